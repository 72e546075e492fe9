// The game's enemy templates in a small walled yard with a real navigation mesh, physics and
// their own animation controllers: each notices the player, goes round the wall and strikes.
#include <algorithm>
#include <cmath>

#include "EnemyFixture.h"
#include "platform/Navigation.h"
#include "world/PortaExit.h"

namespace {

class CenaInimigoTest : public EnemyFixture {
protected:
    void SetUp() override {
        EnemyFixture::SetUp();
        // Ground 30 x 30 and a wall 6 wide between the player at the origin and the enemy.
        w.AddObjects(R"({"objects": [
          {"name": "Chao", "position": [0, -0.5, 0], "tag": "Floor",
           "components": [{"type": "BoxCollider", "size": [30, 1, 30], "navMeshSource": true}]},
          {"name": "Muro", "position": [0, 1.5, 4.5],
           "components": [{"type": "BoxCollider", "size": [6, 3, 0.4], "navMeshSource": true}]}]})");
    }

    // Steps until `feito` or `segundos` pass; records the enemy's widest step aside and nearest approach.
    template <class F>
    void Seguir(Transform& t, float segundos, F feito) {
        for (float s = 0; s < segundos && !feito(); s += 1.0f / 30.0f) {
            w.Step(1.0f / 30.0f);
            lado = std::max(lado, std::fabs(t.position().x));
            perto = std::min(perto, Vector3::Distance(t.position(), jogador->transform().position()));
        }
    }
    float lado = 0.0f;
    float perto = 1e9f;
};

TEST_F(CenaInimigoTest, VillagerNoticesAtTenGoesRoundTheWallAndHurtsThePlayer) {
    // A door's exit zone where the enemy starts, with the still body door zones carry: the
    // enemy's door marker is heard leaving it.
    w.AddObjects(R"({"objects": [{"name": "Porta", "position": [0, 1, 10],
        "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1.5, 2, 1.5]}, {"type": "PortaExit"},
                       {"type": "Rigidbody", "isKinematic": true, "useGravity": false}]}]})");
    auto* porta = w.Find("Porta")->GetComponent<PortaExit>();
    Aldroks& a = Aldrok("Aldeao", {0, 0, 10}, "", "aldrok");
    w.StepFrames(3, 1.0f / 30.0f);
    EXPECT_FALSE(porta->saiuDaPortaZombie);
    EXPECT_TRUE(a.perseguirPlayer);  // exactly 10 away
    EXPECT_TRUE(Bool(a, "Andar"));
    Seguir(a.transform(), 20.0f, [&] { return vida->vidaAtual < 100.0f; });
    EXPECT_GT(lado, 3.0f);  // round the wall's end, not through it
    EXPECT_TRUE(porta->saiuDaPortaZombie);
    EXPECT_LE(perto, 1.3f);
    EXPECT_LT(vida->vidaAtual, 100.0f);
    EXPECT_GE(vida->vidaAtual, 91.0f);      // one hit: 1 to 9
    EXPECT_TRUE(Aldroks::paraAtaqueTodos);  // the hit starts the group pause
    EXPECT_TRUE(jogador->GetComponent<Animator>()->GetBool("Dano"));
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
    EXPECT_EQ(w.Log().Count("não foi encontrada"), 0);
    EXPECT_EQ(w.Log().Count("não existe"), 0);
}

TEST_F(CenaInimigoTest, ChainsawEnemyComesRoundTheWallAndBeheadsThePlayer) {
    AldrokMotoserra& m = Moto("Moto", {0, 0, 10}, "", "aldrok_motoserra");
    w.Step(1.0f / 30.0f);
    EXPECT_TRUE(m.perseguirPlayer);
    Seguir(m.transform(), 30.0f, [&] { return Motoserra::colidindo; });
    EXPECT_GT(lado, 3.0f);
    EXPECT_LE(perto, 0.9f);
    ASSERT_TRUE(Motoserra::colidindo);
    EXPECT_LE(vida->vidaAtual, 0.0f);  // 100 at once
    w.Step(1.0f / 30.0f);
    EXPECT_TRUE(Bool(m, "Cortando"));
    EXPECT_FALSE(m.perseguirPlayer);
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Warning), 0);
}

TEST_F(CenaInimigoTest, TheLaserMeetsAHitZoneFirstSoAShotJustPastItLands) {
    // The laser stops at the first collider on the default layers and a handgun ray reaches 0.1
    // past it: the body capsule (the kick search's layer) must lie inside the body parts.
    Aldrok("Aldeao", {0, 0, 4}, R"("ativaBracoR": false)");
    Moto("Moto", {3, 0, 4});
    w.Step();
    // Legs, hips, belly, chest and head of each.
    const Vector3 mira[] = {{0.1f, 0.5f, 0}, {0, 0.95f, 0}, {0, 1.1f, 0}, {0, 1.35f, 0}, {0, 1.65f, 0}};
    for (float x : {0.0f, 3.0f})
        for (const Vector3& m : mira) {
            const Vector3 de{x + m.x * (x > 0 ? 1.35f : 1.0f), m.y * (x > 0 ? 2.05f / 1.75f : 1.0f), 0};
            SCOPED_TRACE(std::to_string(de.x) + " " + std::to_string(de.y));
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(de, Vector3::forward(), hit, 10.0f));
            EXPECT_NE(hit.collider->GetComponent<LocalDano>(), nullptr) << hit.collider->gameObject().path();
        }
}

}  // namespace
