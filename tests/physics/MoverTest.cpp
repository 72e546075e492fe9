#include <gtest/gtest.h>

#include "PhysicsScene.h"

namespace {

class MoverTest : public ::testing::Test {
protected:
    void SetUp() override { ContactLog::Events().clear(); }

    // Frames of the player controller's pattern: walk by velocity, then the constant
    // gravity move, both scaled by the frame delta.
    void Drive(CharacterController& cc, Vector3 velocity, float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60.0f) {
            w.Step();
            cc.Move(velocity * Time::deltaTime());
            cc.Move(Vector3{0, Physics::gravity().y, 0} * Time::deltaTime());
        }
    }
    [[nodiscard]] static Vector3 Feet(const CharacterController& cc) { return cc.transform().position(); }

    TestWorld w;
};

TEST_F(MoverTest, FallsAtTheGravityMoveSlidesAlongAWallAndStopsOnTheFloor) {
    MakeFloor(w);
    MakeBox(w, "wall", {2.5f, 2, 0}, {1, 4, 40});
    CharacterController& cc = MakeMover(w, "player", {0, 1, 0});
    Drive(cc, {}, 3.0f / 60.0f);
    // A constant fall of |g| units per second, not an accelerating one.
    EXPECT_NEAR(Feet(cc).y, 1.0f - 9.81f * 3.0f / 60.0f, 1e-3f);
    EXPECT_FALSE(cc.isGrounded());

    Drive(cc, {3, 0, 3}, 2.0f);
    const Vector3 p = Feet(cc);
    EXPECT_LE(p.x, 1.5f);  // held off the wall by its radius
    EXPECT_GT(p.x, 1.4f);
    EXPECT_GT(p.z, 5.5f);  // the blocked part of the move turned along the wall
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
    EXPECT_TRUE(cc.isGrounded());
    // Pushing into the wall only.
    CollisionFlags f = cc.Move({0.2f, 0, 0});
    EXPECT_TRUE(Any(f & CollisionFlags::Sides));
    EXPECT_LE(Feet(cc).x, 1.5f);
}

TEST_F(MoverTest, HitReportsCarryTheTouchedSurfacesTag) {
    MakeFloor(w, "Grass", {-5, 0, 0}, {10, 1, 10});
    MakeFloor(w, "Floor", {5, 0, 0}, {10, 1, 10});
    CharacterController& cc = MakeMover(w, "player", {-2, 0.02f, 0});
    auto& log = w.Add<ContactLog>(cc.gameObject());
    Drive(cc, {}, 0.1f);
    ASSERT_FALSE(log.hitTags.empty());
    EXPECT_EQ(log.hitTags.back(), "Grass");
    // Every gravity move touches the ground again, so the tag follows the ground.
    const size_t before = log.hitTags.size();
    Drive(cc, {0, 0, 0}, 0.5f);
    EXPECT_GE(log.hitTags.size() - before, 29u);
    Drive(cc, {3, 0, 0}, 1.5f);
    EXPECT_EQ(log.hitTags.back(), "Floor");
    EXPECT_NEAR(Feet(cc).x, 2.5f, 0.1f);
}

TEST_F(MoverTest, ClimbsStepsAndGentleSlopesButNotWallsOrSteepSlopes) {
    struct Case {
        const char* what;
        float height;  // of the step's top, or the slope's angle in degrees
        bool slope;
        bool getsOver;
    };
    for (const Case& c : {Case{"low step", 0.25f, false, true}, Case{"high step", 0.6f, false, false},
                          Case{"gentle slope", 30, true, true}, Case{"steep slope", 60, true, false}}) {
        TestWorld world;
        MakeFloor(world);
        if (c.slope) {
            // A long ramp rising along +x from x = 1.
            SceneObject& ramp = MakeBox(world, "ramp", {0, 0, 0}, {20, 0.2f, 4});
            ramp.transform().SetRotation(Quaternion::Euler(0, 0, c.height));
            float a = c.height * Mathf::Deg2Rad;
            ramp.transform().SetPosition({1 + 10 * std::cos(a), 10 * std::sin(a) - 0.1f / std::cos(a), 0});
        } else {
            MakeBox(world, "step", {3, c.height * 0.5f, 0}, {2, c.height, 4});
        }
        CharacterController& cc = MakeMover(world, "player", {0, 0.02f, 0});
        for (float t = 0; t < 1.5f; t += 1.0f / 60.0f) {
            world.Step();
            cc.Move(Vector3{2, 0, 0} * Time::deltaTime());
            cc.Move(Vector3{0, Physics::gravity().y, 0} * Time::deltaTime());
        }
        const Vector3 p = cc.transform().position();
        if (c.getsOver) {
            EXPECT_GT(p.x, 2.2f) << c.what;
            EXPECT_GT(p.y, 0.15f) << c.what;
        } else {
            EXPECT_LT(p.x, 1.6f) << c.what;
            EXPECT_LT(p.y, 0.35f) << c.what;
        }
    }
}

TEST_F(MoverTest, DisabledOrInactiveMoverDoesNothing) {
    MakeFloor(w);
    CharacterController& cc = MakeMover(w, "player", {0, 1, 0});
    auto& log = w.Add<ContactLog>(cc.gameObject());
    cc.SetEnabled(false);
    EXPECT_EQ(cc.Move({0, -5, 0}), CollisionFlags::None);
    EXPECT_EQ(Feet(cc), (Vector3{0, 1, 0}));
    cc.SetEnabled(true);
    cc.gameObject().SetActive(false);
    EXPECT_EQ(cc.Move({0, -5, 0}), CollisionFlags::None);
    EXPECT_EQ(Feet(cc), (Vector3{0, 1, 0}));
    EXPECT_TRUE(log.hitTags.empty());
    EXPECT_TRUE(w.Log().lines().empty());
}

TEST_F(MoverTest, PassesThroughTriggersAndFollowsItsTransform) {
    MakeFloor(w);
    MakeBox(w, "zone-wall", {2, 1, 0}, {0.5f, 2, 4}, true);
    CharacterController& cc = MakeMover(w, "player", {0, 0.02f, 0});
    cc.Move({4, 0, 0});
    EXPECT_NEAR(Feet(cc).x, 4.0f, 1e-4f);
    // Placed from code, it moves on from the new place (a scripted trigger moving the player).
    cc.transform().SetPosition({-6, 0.02f, 3});
    cc.Move({0, 0, 1});
    EXPECT_NEAR(Feet(cc).x, -6.0f, 1e-4f);
    EXPECT_NEAR(Feet(cc).z, 4.0f, 1e-4f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-6, 1, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &cc);
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
}

TEST_F(MoverTest, ShrunkenMoverGoesUnderALowBeam) {
    MakeFloor(w);
    MakeBox(w, "beam", {2, 1.5f, 0}, {0.5f, 1, 4});  // bottom at 1
    CharacterController& cc = MakeMover(w, "player", {0, 0.02f, 0});
    cc.Move({4, 0, 0});
    EXPECT_LT(Feet(cc).x, 1.5f);  // full height: blocked
    // The window jump: a tenth of the height, its bottom where the full one's was.
    cc.transform().SetPosition({0, 0.02f, 0});
    const float h = cc.height;
    cc.height = 0.1f * h;
    cc.center.y = cc.center.y + (h - 0.1f * h) * -0.5f;
    cc.Move({4, 0, 0});
    EXPECT_NEAR(Feet(cc).x, 4.0f, 1e-3f);
    // Its feet stayed on the floor: neither sunk in nor lifted.
    EXPECT_NEAR(Feet(cc).y, 0.02f, 1e-3f);
    EXPECT_NEAR(cc.bounds().min.y, 0.02f, 1e-3f);
}

}  // namespace
