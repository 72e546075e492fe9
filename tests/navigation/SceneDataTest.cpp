/*
 * Builds a small level from scene JSON and checks that the navigation mesh, the agent's fields and
 * the off-mesh link all follow that data. One helper writes the level with a chosen agent radius;
 * each test loads it into a fresh world and asks for paths. The tests also count or time builds,
 * to tell a link being switched from a real rebuild and a fresh build from a cached one.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/navigation/NavigationSystem.h"
#include "platform/Navigation.h"
#include "support/TestWorld.h"

namespace {

// Two rooms joined by a 1.2 m door in a wall along z = 0, and a ledge 1.5 m up that only a
// ladder (an off-mesh link between two marker objects) reaches.
std::string Scene(float agentRadius) {
    // The walls are 9.4 wide and centred at x = -5.3 and 5.3, so their inner ends lie at -0.6 and
    // 0.6. The ledge spans y = 0 to 1.5 and z = -10 to -6; its height is far over maxClimb 0.4,
    // and the ladder's ends sit 0.6 either side of its front edge.
    return R"({"objects": [
      {"name": "Nav", "components": [{"type": "NavMeshSettings", "agentRadius": )" +
           std::to_string(agentRadius) + R"(, "agentHeight": 1.8, "maxClimb": 0.4, "maxSlope": 45}]},
      {"name": "Chao", "position": [0, -0.5, 0], "components": [{"type": "NavMeshSource", "size": [20, 1, 20]}]},
      {"name": "ParedeEsq", "position": [-5.3, 1.5, 0], "components": [{"type": "NavMeshSource", "size": [9.4, 3, 0.3]}]},
      {"name": "ParedeDir", "position": [5.3, 1.5, 0], "components": [{"type": "NavMeshSource", "size": [9.4, 3, 0.3]}]},
      {"name": "Laje", "position": [0, 0.75, -8], "components": [{"type": "NavMeshSource",
         "vertices": [[-3, 0.75, -2], [3, 0.75, -2], [3, 0.75, 2], [-3, 0.75, 2], [-3, -0.75, -2], [3, -0.75, -2], [3, -0.75, 2], [-3, -0.75, 2]],
         "indices": [0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 3, 0, 4, 3, 4, 7]}]},
      {"name": "Escada", "tag": "Floor", "components": [{"type": "OffMeshLink", "start": {"ref": "Escada/Baixo"},
         "end": {"ref": "Escada/Cima"}, "bidirectional": true}],
       "children": [{"name": "Baixo", "position": [0, 0, -5.4]}, {"name": "Cima", "position": [0, 1.5, -6.6]}]},
      {"name": "Aldrok", "position": [0, 0, 6], "components": [{"type": "NavMeshAgent", "speed": 2.5,
         "radius": 0.35, "stoppingDistance": 0.5, "angularSpeed": 360, "acceleration": 12}]}
    ]})";
}

TEST(NavSceneData, AgentRadiusFromTheSceneDecidesWhetherTheDoorLetsAgentsThrough) {
    struct Case {
        float radius;
        bool through;
    } cases[] = {{0.3f, true}, {0.4f, true}, {0.7f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        TestWorld w;
        w.AddObjects(Scene(c.radius));
        std::vector<Vector3> corners;
        EXPECT_EQ(NavMesh::CalculatePath({0, 0, 6}, {0, 0, -3}, corners), c.through);
        if (c.through) {
            // Through the door, not round anything else.
            for (Vector3 p : corners) EXPECT_LT(std::fabs(p.x), 0.7f);
        }
    }
}

TEST(NavSceneData, FieldsLinksAndMeshesComeFromTheScene) {
    TestWorld w;
    w.AddObjects(Scene(0.3f));
    SceneObject* o = w.Find("Aldrok");
    ASSERT_NE(o, nullptr);
    auto* a = o->GetComponent<NavMeshAgent>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->speed, 2.5f);
    // The agent's own radius is a separate field from the 0.3 given to the mesh settings.
    EXPECT_EQ(a->radius, 0.35f);
    EXPECT_EQ(a->stoppingDistance, 0.5f);
    auto* link = w.Find("Escada")->GetComponent<OffMeshLink>();
    EXPECT_EQ(link->endPosition(), Vector3(0, 1.5f, -6.6f));

    // The ledge's top (a mesh source) is walkable and reached by the ladder only.
    Vector3 top;
    ASSERT_TRUE(NavMesh::SamplePosition({0, 1.5f, -8}, 0.5f, top));
    EXPECT_NEAR(top.y, 1.5f, 0.2f);
    std::vector<Vector3> corners;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 6}, {0, 1.5f, -8}, corners));
    ASSERT_TRUE(a->SetDestination({0, 1.5f, -8}));
    bool climbed = false;
    // Stops at the first frame on the link, or fails after 900 frames. The tag belongs to the
    // ladder object, so it also proves which link was taken.
    for (int i = 0; i < 60 * 15 && !climbed; ++i) {
        w.Step();
        if (a->isOnOffMeshLink()) climbed = a->currentOffMeshLinkObject()->CompareTag("Floor");
    }
    EXPECT_TRUE(climbed);
    w.StepFor(3.0f);
    EXPECT_NEAR(o->transform().position().y, 1.5f, 0.2f);
    // Stopping distance 0.5 plus a little slack.
    EXPECT_LT(a->remainingDistance(), 0.6f);

    // Without the ladder the ledge is out of reach; with it again, reachable. The mesh stays.
    const int builds = w->GetSystem<NavigationSystem>()->buildCount();
    link->SetEnabled(false);
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 6}, {0, 1.5f, -8}, corners));
    link->SetEnabled(true);
    EXPECT_TRUE(NavMesh::CalculatePath({0, 0, 6}, {0, 1.5f, -8}, corners));
    EXPECT_EQ(w->GetSystem<NavigationSystem>()->buildCount(), builds);
    // A link added later joins at the next build.
    SceneObject& second = w.Create("Escada2", {}, "Grass");
    auto& extra = w.Add<OffMeshLink>(second);
    extra.startPoint = {2, 0, -5.4f};
    extra.endPoint = {2, 1.5f, -6.6f};
    // With the first ladder off, a path can only come from the new link.
    link->SetEnabled(false);
    EXPECT_TRUE(NavMesh::CalculatePath({0, 0, 6}, {0, 1.5f, -8}, corners));
    EXPECT_EQ(w->GetSystem<NavigationSystem>()->buildCount(), builds + 1);
}

TEST(NavSceneData, TheSameGeometryAgainTakesItsMeshFromTheCache) {
    double firstMs = -1;
    for (int round = 0; round < 2; ++round) {
        TestWorld w;
        w.AddObjects(Scene(0.45f));  // a radius no other test uses: the first build is real
        auto& nav = *w->GetSystem<NavigationSystem>();
        // Asked before the build time is read, since no frame is stepped here. The second world
        // gets exactly 0 ms, so the cache must outlive the first.
        EXPECT_GT(nav.polygonCount(), 0);
        if (round == 0)
            firstMs = nav.lastBuildMilliseconds();
        else
            EXPECT_EQ(nav.lastBuildMilliseconds(), 0.0);
    }
    EXPECT_GT(firstMs, 0.0);
}

}  // namespace
