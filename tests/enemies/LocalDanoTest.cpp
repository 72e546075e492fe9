// Hit zones: handgun and knife marks become damage, the hurt pose, the pain sound and a stagger.
#include "EnemyFixture.h"
#include "player/GlobalPlayerInput.h"

namespace {

class LocalDanoTest : public EnemyFixture {
protected:
    void Faca(LocalDano& z) {
        // The knife volume touching the zone, as the physics reports it.
        SceneObject& faca = w.Create("Faca", {0, 0, 0}, "FacaTolvo");
        auto& c = w.Add<BoxCollider>(faca);
        z.OnTriggerEnter(c);
        w->Destroy(faca);
    }
};

TEST_F(LocalDanoTest, ThreeHandgunHitsKillAVillagerAnd86TheChainsawEnemy) {
    Aldroks& a = Aldrok("A", {0, 0, 30});
    AldrokMotoserra& m = Moto("M", {5, 0, 30});
    w.Step();
    LocalDano& cabeca = Zona("A", "Head");
    for (int i = 0; i < 2; ++i) {
        cabeca.atingindoTiro = true;
        w.Step();
    }
    EXPECT_EQ(a.vidaAldrok, 30);
    EXPECT_TRUE(Bool(a, "DanoCabeca"));
    cabeca.atingindoTiro = true;
    w.Step();
    w.Step();
    EXPECT_EQ(a.vidaAldrok, 0);
    EXPECT_TRUE(Bool(a, "Morrer"));

    LocalDano& perna = Zona("M", "LegL");
    int tiros = 0;
    while (m.vidaAldrok > 0 && tiros < 100) {
        perna.atingindoTiro = true;
        w.Step();
        ++tiros;
    }
    EXPECT_EQ(tiros, 86);
}

TEST_F(LocalDanoTest, KnifeHitsFollowTheParityOfKnifeAimPressesAndAContactWithThemOffClearsAPendingHit) {
    Aldroks& a = Aldrok("A", {0, 0, 30});
    w.Step();
    LocalDano& peito = Zona("A", "Chest");
    Faca(peito);
    w.Step();
    EXPECT_EQ(a.vidaAldrok, 100);  // no knife-aim press yet
    GlobalPlayerInput::OnMiraFChanged.Raise(true);
    Faca(peito);
    w.Step();
    EXPECT_EQ(a.vidaAldrok, 90);
    GlobalPlayerInput::OnMiraFChanged.Raise(false);  // even: off
    Faca(peito);
    w.Step();
    EXPECT_EQ(a.vidaAldrok, 90);
    GlobalPlayerInput::OnMiraFChanged.Raise(true);
    Faca(peito);  // pending...
    GlobalPlayerInput::OnMiraFChanged.Raise(false);
    Faca(peito);  // ...cleared by a contact with the toggles off
    w.Step();
    EXPECT_EQ(a.vidaAldrok, 90);
}

TEST_F(LocalDanoTest, StaggerHoldsTheEnemyNewHitsDoNotRestartItAndTheKillingHitIsSilent) {
    Aldroks& a = Aldrok("A", {0, 0, 30});
    w.Step();
    LocalDano& braco = Zona("A", "ArmR");  // 0.8 s stagger
    auto* dor = w.Find("A/Sons/Dor")->GetComponent<AudioSource>();
    braco.atingindoTiro = true;
    w.Step();
    EXPECT_TRUE(dor->isPlaying());
    EXPECT_TRUE(braco.contadorFeridBool);
    w.Step();
    EXPECT_FLOAT_EQ(a.agent->speed, 0.0f);
    w.StepFor(0.5f);
    EXPECT_FALSE(Bool(a, "DanoBracoR"));  // the pose ends after half a second
    braco.atingindoTiro = true;           // a new hit raises the pose again, the timer runs on
    w.Step();
    EXPECT_TRUE(Bool(a, "DanoBracoR"));
    w.StepFor(0.3f);
    EXPECT_FALSE(braco.contadorFeridBool);
    EXPECT_FLOAT_EQ(a.agent->speed, 0.1f);  // after a stagger: 0.1, whatever it was

    dor->Stop();
    braco.atingindoTiro = true;
    w.Step();
    braco.atingindoTiro = true;
    w.Step();  // 30 -> -5: no pain sound for the kill
    dor->Stop();
    braco.atingindoTiro = true;
    w.Step();
    EXPECT_FALSE(dor->isPlaying());
    // A staggered zone of a dead enemy does not advance its timer.
    const float t = braco.contadorFerido;
    w.StepFor(0.5f);
    EXPECT_FLOAT_EQ(braco.contadorFerido, t);
}

TEST_F(LocalDanoTest, HitOnTheFallenEnemyInItsWindowMakesItGetUpHalfASecondLater) {
    Aldroks& a = Aldrok("A", {0, 0, 30});
    w.Step();
    a.AtivaCaido();
    LocalDano& cabeca = Zona("A", "Head");
    cabeca.atingindoTiro = true;  // before the window: no reaction
    w.Step();
    w.StepFor(1.0f);
    EXPECT_TRUE(a.caido);
    w.StepFor(0.3f);
    ASSERT_TRUE(a.ativaDanoCaido);
    cabeca.atingindoTiro = true;
    w.Step();
    EXPECT_TRUE(a.GetComponent<Animator>()->GetBool("DanoCaido"));
    w.StepFor(0.45f);
    EXPECT_TRUE(a.caido);
    w.StepFor(0.1f);
    EXPECT_FALSE(a.caido);
}

TEST_F(LocalDanoTest, AZonePointedAtAnotherEnemysAnimatorHurtsThatEnemy) {
    Aldroks& a = Aldrok("A", {0, 0, 30});
    Aldroks& b = Aldrok("B", {5, 0, 30});
    w.Step();
    LocalDano& cabeca = Zona("A", "Head");
    cabeca.atingindoTiro = true;
    w.Step();
    EXPECT_EQ(a.vidaAldrok, 65);
    cabeca.animator = b.GetComponent<Animator>();
    cabeca.atingindoTiro = true;
    w.Step();
    EXPECT_EQ(a.vidaAldrok, 65);
    EXPECT_EQ(b.vidaAldrok, 65);
    EXPECT_TRUE(Bool(b, "DanoCabeca"));
}

TEST_F(LocalDanoTest, ThePlayersKnifeVolumeReachesAZoneThroughThePhysics) {
    Aldroks& a = Aldrok("A", {0, 0, 1});
    w.Step();
    GlobalPlayerInput::OnMiraFChanged.Raise(true);
    // The knife's volume on the player's body, switched on by the swing at the top of the enemy's head.
    SceneObject& faca = w->CreateObject("Faca", &jogador->transform());
    faca.SetTag("FacaTolvo");
    faca.SetLayer(2);
    faca.transform().SetLocalPosition(Zona("A", "Head").transform().position() + Vector3{0, 0.2f, 0});
    auto& volume = w.Add<BoxCollider>(faca);
    volume.isTrigger = true;
    volume.size = {0.1f, 0.1f, 0.1f};
    w.StepFrames(3);
    EXPECT_EQ(a.vidaAldrok, 90);  // one contact, one knife hit
}

}  // namespace
