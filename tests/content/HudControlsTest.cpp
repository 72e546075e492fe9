// The village's HUD controls, driven by fingers on the screen as a player's thumbs would.
#include <gtest/gtest.h>

#include "platform/Physics.h"
#include "platform/Services.h"
#include "platform/UI.h"
#include "player/Escada.h"
#include "support/TestWorld.h"

namespace {

class HudControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        // No villager comes for the player while the controls are tried.
        for (const char* path : {"Aldroks/Grupo"})
            if (SceneObject* o = w.Find(path)) o->SetActive(false);
    }
    // HUD objects are found hidden too.
    SceneObject& Hud(const std::string& path) {
        Transform* t = w.Find("HUD")->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return t->gameObject();
    }
    Vector2 CentreOf(const std::string& path) { return ScreenRectOf(Hud(path)).center(); }
    void Finger(int id, TouchPhase phase, Vector2 at) {
        w.Touch(id, phase, at);
        w.Step();
    }

    TestWorld w;
};

TEST_F(HudControlsTest, LadderClimbsWhileTheClimbButtonIsHeld) {
    SceneObject& player = *w.Find("Tolvo");
    SceneObject& zone = *w.Find("CasaA/ZonaEscada");
    player.transform().SetPosition(zone.transform().position() - Vector3(0, 1.5f, 0));
    w.StepFor(0.3f);
    SceneObject& climb = Hud("Todas/BotaoEscada");
    ASSERT_TRUE(climb.activeInHierarchy());

    auto& escada = *player.GetComponent<Escada>();
    const Vector2 at = CentreOf("Todas/BotaoEscada");
    const float start = player.transform().position().y;
    Finger(0, TouchPhase::Began, at);
    EXPECT_TRUE(escada.button);
    w.StepFor(0.3f);
    const float held = player.transform().position().y;
    EXPECT_GT(held, start + 0.6f);

    // Let go half-way: the climb stops and the climber drops back.
    Finger(0, TouchPhase::Ended, at);
    EXPECT_FALSE(escada.button);
    w.StepFor(0.2f);
    EXPECT_LT(player.transform().position().y, held - 0.1f);

    // Held to the top: he comes out on the loft's floor, and leaving the ladder hides the button,
    // which lets go of the climb though the finger is still down.
    Finger(1, TouchPhase::Began, at);
    w.StepFor(2.0f);
    EXPECT_NEAR(player.transform().position().y, 3.0f, 0.1f);
    EXPECT_FALSE(climb.activeInHierarchy());
    EXPECT_FALSE(escada.button);
    Finger(1, TouchPhase::Ended, at);
    w.StepFor(0.5f);
    EXPECT_NEAR(player.transform().position().y, 3.0f, 0.1f);
}

}  // namespace
