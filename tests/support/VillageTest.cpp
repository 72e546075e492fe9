/*
 * Loads the village scene for each test, resets the class-wide values on both sides of it, and
 * turns taps and placements into touches and stepped frames.
 */
#include "support/VillageTest.h"

#include "platform/SceneObject.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "support/ClassWide.h"

void VillageTest::SetUp() {
    // Comes before the load, so the scene's objects already start from neutral values.
    ClassWide::Neutral();
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(2);
    ASSERT_EQ(w->activeScene().name, "Aldeia");
    w.Find("Aldroks/Grupo")->SetActive(false);
    player = w.Find("Tolvo");
    ASSERT_NE(player, nullptr);
}

void VillageTest::TearDown() { ClassWide::Neutral(); }

SceneObject& VillageTest::Hud(const std::string& path) {
    Transform* t = w.Find("HUD")->transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->gameObject();
}

void VillageTest::Tap(const std::string& path) {
    SceneObject& o = Hud(path);
    ASSERT_TRUE(o.activeInHierarchy()) << path << " is not on the screen";
    const Vector2 at = ScreenRectOf(o).center();
    // Both touches use finger 9, so the lift belongs to this press; each needs its own frame to be
    // delivered.
    w.Touch(9, TouchPhase::Began, at);
    w.Step();
    w.Touch(9, TouchPhase::Ended, at);
    w.Step();
}

void VillageTest::StandAt(Vector3 at, float yaw, float settle) {
    player->transform().SetPosition(at);
    player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
    w.StepFor(settle);
}
