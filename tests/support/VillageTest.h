#pragma once
// The shipped village in a headless world, driven as a player does: the player placed and the
// physics delivering what he stands in, taps of a thumb on the HUD. The first group of
// villagers is held back so nobody comes for the player while a rule is tried.
#include <gtest/gtest.h>

#include <string>

#include "platform/Math.h"
#include "support/TestWorld.h"

class SceneObject;

class VillageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A HUD object by its path below "HUD" (found hidden too).
    SceneObject& Hud(const std::string& path);
    // A tap as a thumb gives it on a control that is shown: down in one frame, up in the next.
    void Tap(const std::string& path);
    // The player stands at `at` facing `yaw` degrees, and `settle` seconds of play pass.
    void StandAt(Vector3 at, float yaw, float settle = 0.3f);

    TestWorld w;
    SceneObject* player = nullptr;  // "Tolvo"
};
