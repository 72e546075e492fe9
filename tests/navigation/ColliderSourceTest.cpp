#include <gtest/gtest.h>

#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "support/TestWorld.h"

namespace {

// Ground and walls usually come from the scene's colliders: only solid ones marked
// `navMeshSource` shape the mesh.
TEST(NavColliderSource, OnlySolidMarkedCollidersShapeTheMesh) {
    struct Case {
        const char* name;
        bool marked, trigger;
        bool wallBlocks;
    } cases[] = {
        {"marked solid wall", true, false, true},
        {"unmarked wall", false, false, false},
        {"marked trigger", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        SceneObject& ground = w.Create("ground", {0, -0.5f, 0});
        auto& g = w.Add<BoxCollider>(ground);
        g.size = {20, 1, 20};
        g.navMeshSource = true;
        // A wall right across the ground, turned and scaled through its transform.
        SceneObject& wall = w.Create("wall", {0, 1, 0});
        wall.transform().SetEulerAngles({0, 90, 0});
        wall.transform().SetLocalScale({2, 1, 1});
        auto& b = w.Add<BoxCollider>(wall);
        b.size = {0.2f, 2, 20};  // 0.4 thick once scaled, lying along x once turned
        b.navMeshSource = c.marked;
        b.isTrigger = c.trigger;
        std::vector<Vector3> corners;
        EXPECT_EQ(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, corners), !c.wallBlocks);
        Vector3 hit;
        EXPECT_TRUE(NavMesh::SamplePosition({3, 0, -3}, 0.5f, hit));
    }
}

TEST(NavColliderSource, AMeshColliderIsWalkableGroundAndTheWalkerIsNot) {
    TestWorld w;
    SceneObject& ramp = w.Create("ramp");
    auto& m = w.Add<MeshCollider>(ramp);
    // A 10 x 10 m quad rising 2 m along z (about 11 degrees).
    m.SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 2, 5}, {-5, 2, 5}}, {0, 3, 2, 0, 2, 1});
    m.navMeshSource = true;
    // A character standing on it must not become ground of its own.
    SceneObject& walker = w.Create("walker", {0, 1, 0});
    auto& cc = w.Add<CharacterController>(walker);
    cc.navMeshSource = true;
    auto& agent = w.Add<NavMeshAgent>(walker);
    agent.radius = 0.4f;
    ASSERT_TRUE(agent.SetDestination({0, 2, 4}));
    w.StepFor(4.0f);
    EXPECT_NEAR(walker.transform().position().z, 4.0f, 0.3f);
    EXPECT_NEAR(walker.transform().position().y, 1.8f, 0.2f);
    Vector3 hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 3.5f, 0}, 0.5f, hit));  // no top of a capsule
}

}  // namespace
