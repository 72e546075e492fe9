// What shots, hits and hurts show in the village: where the effects are made and of what kind,
// the red edges that follow the player's health, and the camera's kick that moves the picture
// but never the aim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "combat/Laser.h"
#include "combat/TiroSystem.h"
#include "combat/TiroSystemEfeitos.h"
#include "platform/Camera.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/UI.h"
#include "player/Cam.h"
#include "player/PlayerController.h"
#include "player/VidaJogador.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

class ShotEffectsTest : public ::testing::Test {
protected:
    void SetUp() override { Start(w); }
    void TearDown() override { ClassWide::Neutral(); }

    static void Start(TestWorld& tw) {
        ClassWide::Neutral();
        tw->LoadScene(tw->BuildIndexOf("Aldeia"));
        tw.StepFrames(2);
        ASSERT_EQ(tw->activeScene().name, "Aldeia");
        if (SceneObject* o = tw.Find("Aldroks/Grupo")) o->SetActive(false);
    }
    static void Tap(TestWorld& tw, const std::string& path) {
        Transform* t = tw.Find("HUD")->transform().Find(path);
        ASSERT_NE(t, nullptr) << path;
        const Vector2 at = ScreenRectOf(t->gameObject()).center();
        tw.Touch(9, TouchPhase::Began, at);
        tw.Step();
        tw.Touch(9, TouchPhase::Ended, at);
        tw.Step();
    }
    // Where shots start and the way they go (the firing system's own muzzle point).
    static Transform& Muzzle(TestWorld& tw) {
        auto* tiro = tw->FindObjectOfType<TiroSystem>();
        EXPECT_NE(tiro, nullptr);
        return *tiro->pontoTiroAR;
    }
    // A wall of the given texture across the aim, `ahead` units along it.
    void WallAhead(const std::string& texture, float ahead) {
        const Transform& muzzle = Muzzle(w);
        const Vector3 at = muzzle.position() + muzzle.forward() * ahead;
        const Vector3 e = Quaternion::LookRotation(muzzle.forward()).eulerAngles();
        w->AddObjectsFromText(R"({"objects": [{"name": "Parede", "position": [)" + std::to_string(at.x) + "," +
                                  std::to_string(at.y) + "," + std::to_string(at.z) + R"(], "rotation": [)" +
                                  std::to_string(e.x) + "," + std::to_string(e.y) + "," + std::to_string(e.z) +
                                  R"(], "scale": [4, 4, 0.3], "components": [
                {"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "Cube", "texture": ")" +
                                  texture + R"("}]}]})",
                              "test wall");
    }
    // The one-shot effects alive now, of one kind.
    std::vector<ParticleEffect*> Made(ParticleKind kind) {
        std::vector<ParticleEffect*> out;
        for (ParticleEffect* e : w->FindObjectsOfType<ParticleEffect>())
            if (e->kind == kind && e->gameObject().name() == "Fx") out.push_back(e);
        return out;
    }
    static float NearestTo(const std::vector<ParticleEffect*>& list, Vector3 p) {
        float best = 1e9f;
        for (ParticleEffect* e : list) best = std::min(best, Vector3::Distance(e->transform().position(), p));
        return best;
    }

    TestWorld w;
};

TEST_F(ShotEffectsTest, AHandgunShotFlashesAtTheMuzzleAndMarksTheSurfaceWhereTheLaserLands) {
    struct Caso {
        const char* texture;
        ParticleKind impact;
    };
    for (const Caso c : {Caso{"stone", ParticleKind::Sparks}, Caso{"planks", ParticleKind::Dust}}) {
        SCOPED_TRACE(c.texture);
        TearDown();
        SetUp();
        Tap(w, "Todas/BotaoMira");
        w.StepFor(0.8f);
        ASSERT_TRUE(PlayerController::mira);
        WallAhead(c.texture, 5.0f);
        w.StepFor(0.3f);  // the laser finds the wall
        const Transform& muzzle = Muzzle(w);
        RaycastHit wall;
        ASSERT_TRUE(Physics::Raycast(muzzle.position(), muzzle.forward(), wall, Laser::distancia + 0.2f));
        ASSERT_EQ(wall.collider->gameObject().name(), "Parede");

        const Vector3 from = muzzle.position();
        Tap(w, "Todas/BotaoFogo");
        const std::vector<ParticleEffect*> flashes = Made(ParticleKind::MuzzleFlash);
        ASSERT_EQ(flashes.size(), 1u);
        EXPECT_LT(NearestTo(flashes, from), 0.3f);
        EXPECT_GT(Vector3::Dot(flashes[0]->transform().up(), muzzle.forward()), 0.95f);  // sprays along the barrel

        const std::vector<ParticleEffect*> impacts = Made(c.impact);
        ASSERT_EQ(impacts.size(), 1u);
        EXPECT_LT(NearestTo(impacts, wall.point), 0.3f);
        EXPECT_GT(Vector3::Dot(impacts[0]->transform().up(), wall.normal), 0.95f);
        EXPECT_LT(NearestTo(Made(ParticleKind::BulletHole), wall.point), 0.3f);
        EXPECT_TRUE(Made(ParticleKind::Blood).empty());
        // Effects are never something a shot or a step can meet.
        for (ParticleEffect* e : w->FindObjectsOfType<ParticleEffect>())
            if (e->gameObject().name() == "Fx") {
                EXPECT_EQ(e->GetComponent<Collider>(), nullptr);
            }

        // The mark fades and every effect goes.
        w.StepFor(12.0f);
        for (ParticleEffect* e : w->FindObjectsOfType<ParticleEffect>()) EXPECT_NE(e->gameObject().name(), "Fx");
    }
}

TEST_F(ShotEffectsTest, AShotVillagerBleedsWhereTheRayMeetsHimAndStainsTheGroundBelow) {
    Transform* g = w.Find("Aldroks")->transform().Find("Grupo");  // hidden by SetUp
    ASSERT_NE(g, nullptr);
    SceneObject* grupo = &g->gameObject();
    grupo->SetActive(true);
    ASSERT_GT(grupo->transform().childCount(), 0);
    SceneObject* aldrok = &grupo->transform().GetChild(0)->gameObject();
    Tap(w, "Todas/BotaoMira");
    w.StepFor(0.8f);
    const Transform& muzzle = Muzzle(w);
    // Stand him in the line of fire, facing the player, his hips at the laser's height.
    Vector3 at = muzzle.position() + muzzle.forward() * 4.0f;
    at.y = w.Find("Tolvo")->transform().position().y;
    aldrok->transform().SetPosition(at);
    w.StepFor(0.2f);
    std::vector<RaycastHit> hits = Physics::RaycastAll(muzzle.position(), muzzle.forward(), Laser::distancia + 0.1f);
    const auto zone = std::find_if(hits.begin(), hits.end(),
                                   [](const RaycastHit& h) { return h.collider->gameObject().CompareTag("inimigo"); });
    ASSERT_NE(zone, hits.end()) << "the laser does not reach the villager";
    EXPECT_EQ(TiroEfeitos::ImpactoDe(*zone->collider), ParticleKind::Blood);

    Tap(w, "Todas/BotaoFogo");
    const std::vector<ParticleEffect*> blood = Made(ParticleKind::Blood);
    ASSERT_FALSE(blood.empty());
    float nearest = 1e9f;
    for (const RaycastHit& h : hits)
        if (h.collider->gameObject().CompareTag("inimigo")) nearest = std::min(nearest, NearestTo(blood, h.point));
    EXPECT_LT(nearest, 0.3f);
    // The stain lies on the ground under him, not on his own body.
    const std::vector<ParticleEffect*> stains = Made(ParticleKind::BloodStain);
    ASSERT_FALSE(stains.empty());
    for (ParticleEffect* s : stains) {
        EXPECT_LT(s->transform().position().y, at.y + 0.3f);
        EXPECT_GT(s->transform().up().y, 0.9f);
    }
}

TEST_F(ShotEffectsTest, TheRedEdgesFollowThePlayersHealthAndPulseOnEachHit) {
    auto& vida = *w.Find("Tolvo")->GetComponent<VidaJogador>();
    w.StepFor(1.0f);
    EXPECT_FLOAT_EQ(ScreenEffects::vignette(), 0.0f);

    vida.DiminuirVida(10);  // an axe's blow
    w.Step();
    const float hit = ScreenEffects::vignette();
    EXPECT_GT(hit, 0.3f);
    w.StepFor(1.0f);
    EXPECT_FLOAT_EQ(ScreenEffects::vignette(), 0.0f) << "at 90 the pulse passes and leaves nothing";

    // Low health keeps the edges red, never clear however long the wait.
    vida.DiminuirVida(55);
    w.StepFor(1.0f);
    float least = 1, most = 0;
    for (int i = 0; i < 120; ++i) {
        w.Step();
        least = std::min(least, ScreenEffects::vignette());
        most = std::max(most, ScreenEffects::vignette());
    }
    EXPECT_GT(least, 0.3f);
    EXPECT_GT(most, least) << "it throbs";

    // Deeper as health falls; a herb eases it.
    for (const auto& [lower, higher] : {std::pair{0.3f, 0.5f}, std::pair{0.5f, 0.62f}})
        EXPECT_GT(ScreenEffects::VignetteFor(lower, 10, 0.25f), ScreenEffects::VignetteFor(higher, 10, 0.25f));
    vida.ervaVerde = 1;
    vida.UsarVida();
    w.StepFor(1.0f);
    EXPECT_LT(ScreenEffects::vignette(), least);
}

TEST_F(ShotEffectsTest, AShotKicksThePictureWhileTheAimAndTheLaserStayOnTarget) {
    Tap(w, "Todas/BotaoMira");
    w.StepFor(0.8f);
    WallAhead("stone", 6.0f);
    w.StepFor(0.5f);
    const float yaw = Cam::_xInput, pitch = Cam::_yInput, reach = Laser::distancia;
    ASSERT_GT(reach, 1.0f);

    Tap(w, "Todas/BotaoFogo");
    float kick = ScreenEffects::viewOffset().x;
    for (int frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        // The camera's yaw and pitch, which the aim follows, are untouched, and the laser still
        // ends on the wall (the gun moves only by the firing animation's own pose).
        ASSERT_EQ(Cam::_xInput, yaw);
        ASSERT_EQ(Cam::_yInput, pitch);
        ASSERT_NEAR(Laser::distancia, reach, 0.5f);
        w.Step();
        kick = std::max(kick, ScreenEffects::viewOffset().x);
    }
    EXPECT_GT(kick, 0.5f) << "the picture kicks up";
    EXPECT_FLOAT_EQ(ScreenEffects::viewOffset().x, 0.0f) << "and settles";
}

TEST_F(ShotEffectsTest, TheShotgunsPelletsSpreadAroundTheAim) {
    const Vector3 aim = Vector3(0.3f, -0.1f, 1).normalized();
    const std::vector<Vector3> pellets = TiroEfeitos::Chumbos(aim);
    ASSERT_GE(pellets.size(), 6u);
    float widest = 0;
    for (const Vector3& p : pellets) {
        const float deg = std::acos(std::min(1.0f, Vector3::Dot(p, aim))) * Mathf::Rad2Deg;
        EXPECT_LT(deg, 10.0f);
        widest = std::max(widest, deg);
    }
    EXPECT_GT(widest, 3.0f);
}

}  // namespace
