// The roadside ammunition box as a player meets it with the keys, and the knife stance as his
// thumb leaves it: what the HUD offers follows what he does.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/UISystem.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "player/Cam.h"
#include "player/PlayerController.h"
#include "support/VillageTest.h"

namespace {

class ItemReachTest : public VillageTest {
protected:
    void SetUp() override {
        VillageTest::SetUp();
        w->GetSystem<UISystem>()->keyboardJoystick = true;
    }
    float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

// Walked up to with W from each of eight sides, the camera looking the way he walks, the box
// offers its button as he comes in, once, and keeps it up while he stands against it.
TEST_F(ItemReachTest, TheRoadsideBoxOffersItsButtonFromEverySide) {
    SceneObject& interact = Hud("Todas/BotaoInteragir");
    const Vector3 c = w.Find("CaixaPistola1")->transform().position();
    for (int side = 0; side < 8; ++side) {
        SCOPED_TRACE(side);
        const float a = side * 45.0f * 0.01745329f;
        const float facing = side * 45.0f + 180.0f;
        Cam::_xInput = facing;
        StandAt(c + Vector3{std::sin(a), 0, std::cos(a)} * 3.0f, facing, 0.4f);
        ASSERT_FALSE(interact.activeSelf());
        int blinks = 0;
        bool was = false;
        auto watch = [&] {
            w.Step();
            if (interact.activeSelf() != was) ++blinks, was = !was;
        };
        w.KeyDown(Key::W);
        for (int f = 0; f < 180 && Flat(player->transform().position(), c) > 0.6f; ++f) watch();
        w.KeyUp(Key::W);
        EXPECT_LE(Flat(player->transform().position(), c), 0.6f) << "he did not get to the box";
        for (int f = 0; f < 60; ++f) watch();
        EXPECT_TRUE(interact.activeSelf()) << "no button standing against the box";
        EXPECT_EQ(blinks, 1) << "the button came and went on the way in";
        StandAt({0, 0, -36}, 0);
        EXPECT_FALSE(interact.activeSelf()) << "still offered once he left";
    }
}

// A weapon chosen in the knife stance draws it and leaves the stance as it was (the knife attack
// control up, no walking); the run control then leaves the stance and he walks again.
TEST_F(ItemReachTest, TheRunControlLeavesTheKnifeStanceAfterAWeaponSwitch) {
    auto& pc = *player->GetComponent<PlayerController>();
    SceneObject& golpe = Hud("Todas/BotaoFacaAtaque");
    SceneObject& stick = Hud("Todas/Joystick");
    Cam::_xInput = 0;
    Tap("Todas/BotaoFaca");
    Tap("Todas/BotaoFaca");
    Tap("Todas/Armas/BotaoPistola");
    w.StepFor(0.2f);
    EXPECT_TRUE(PlayerController::miraF);
    EXPECT_TRUE(golpe.activeSelf());
    EXPECT_FALSE(stick.activeSelf());
    EXPECT_TRUE(pc.armaObject->activeSelf());
    const Vector3 start = player->transform().position();
    w.KeyDown(Key::W);
    w.StepFor(0.5f);
    EXPECT_LT(Flat(player->transform().position(), start), 0.05f) << "walked in the knife stance";
    w.KeyUp(Key::W);

    Tap("Todas/BotaoCorrer");
    EXPECT_FALSE(PlayerController::miraF);
    EXPECT_FALSE(PlayerController::correr);
    EXPECT_FALSE(golpe.activeSelf());
    EXPECT_FALSE(pc.facaObject->activeSelf());
    EXPECT_TRUE(stick.activeSelf());
    EXPECT_TRUE(pc.armaObject->activeSelf());
    w.KeyDown(Key::W);
    w.StepFor(1.0f);
    w.KeyUp(Key::W);
    EXPECT_GT(Flat(player->transform().position(), start), 1.0f) << "no walking after leaving the stance";
}

}  // namespace
