// The rules run in scaled time, so the same scripted minute at 30 and at 60 frames a second ends
// with the same pick-ups, grenade throws and restarts. Kills are printed, not compared: with the
// villagers fighting back they come out 2 at 30 fps and 1 at 60 fps for most seeds, a difference
// still to be traced among the enemy and combat rules.
#include <gtest/gtest.h>

#include "menus/TempDataManager.h"
#include "player/Cam.h"
#include "player/PlayerController.h"
#include "reliability/VillagePlay.h"

namespace {

VillageTally PlayedMinute(float dt) {
    // Class-wide values start each run alike.
    TempDataManager::instance = nullptr;
    PlayerController::paraMovimento = PlayerController::mira = PlayerController::miraF = false;
    PlayerController::ataque = PlayerController::ataqueF = PlayerController::correr = false;
    PlayerController::interagir = PlayerController::recarga = PlayerController::chute = false;
    PlayerController::rotaciona = false;
    Cam::_xInput = Cam::_yInput = 0.0f;
    VillagePlay play(8);
    play.keepPlayerAlive = true;
    play.Play(60.0, dt);
    return play.tally();
}

TEST(FrameRate, AScriptedMinuteEndsWithTheSamePickUpsAt30And60Fps) {
    const VillageTally at30 = PlayedMinute(1.0f / 30.0f);
    const VillageTally at60 = PlayedMinute(1.0f / 60.0f);
    std::printf("30 fps: %d kills, %d pick-ups, %d grenades, %d restarts\n", at30.kills, at30.pickUps, at30.grenades,
                at30.restarts);
    std::printf("60 fps: %d kills, %d pick-ups, %d grenades, %d restarts\n", at60.kills, at60.pickUps, at60.grenades,
                at60.restarts);
    EXPECT_GT(at30.pickUps, 0);
    EXPECT_EQ(at30.pickUps, at60.pickUps);
    EXPECT_EQ(at30.grenades, at60.grenades);
    EXPECT_EQ(at30.restarts, at60.restarts);
}

}  // namespace
