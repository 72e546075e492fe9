#include <gtest/gtest.h>

#include <cmath>

#include "engine/navigation/NavigationSystem.h"
#include "platform/Behaviour.h"
#include "platform/Navigation.h"
#include "platform/Reflect.h"
#include "support/TestWorld.h"

namespace {

// Sets its agent's destination every frame, as the enemies do while they chase.
class Chaser final : public Behaviour {
public:
    Ref<Transform> target;
    Vector3 point{};
    bool lastAnswer = false;
    void Update() override {
        auto* agent = GetComponent<NavMeshAgent>();
        lastAnswer = agent->SetDestination(target ? target->position() : point);
    }
};
REGISTER_COMPONENT(Chaser);

float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A 30 x 30 m floor with its top at y = 0.
class AgentTest : public ::testing::Test {
protected:
    TestWorld w;

    SceneObject& Box(const char* name, Vector3 center, Vector3 size) {
        SceneObject& o = w.Create(name, center);
        w.Add<NavMeshSource>(o).size = size;
        return o;
    }
    void Floor() { Box("floor", {0, -0.5f, 0}, {30, 1, 30}); }
    NavMeshAgent& Agent(const char* name, Vector3 at, float speed = 3.5f) {
        SceneObject& o = w.Create(name, at);
        auto& a = w.Add<NavMeshAgent>(o);
        a.speed = speed;
        a.radius = 0.4f;
        a.acceleration = 20.0f;
        return a;
    }
    Chaser& Chase(NavMeshAgent& a, Vector3 point) {
        auto& c = w.Add<Chaser>(a.gameObject());
        c.point = point;
        return c;
    }
    NavigationSystem& Nav() { return *w->GetSystem<NavigationSystem>(); }
};

TEST_F(AgentTest, WalksRoundAWallToItsDestinationWithoutCrossingIt) {
    Floor();
    // A wall across the floor from x = -15 to x = 4: the way from z = -6 to z = 6 goes round its end.
    Box("wall", {-5.5f, 1, 0}, {19, 2, 0.4f});
    std::vector<Vector3> corners;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -6}, {0, 0, 6}, corners));
    ASSERT_GE(corners.size(), 3u);
    bool roundTheEnd = false;
    for (Vector3 c : corners) roundTheEnd |= c.x > 4.0f;
    EXPECT_TRUE(roundTheEnd);

    NavMeshAgent& a = Agent("enemy", {0, 0, -6});
    Chase(a, {0, 0, 6});
    bool crossed = false;
    for (int i = 0; i < 60 * 12; ++i) {
        w.Step();
        Vector3 p = a.transform().position();
        crossed |= p.x < 4.0f && std::fabs(p.z) < 0.2f + 0.3f;
    }
    EXPECT_FALSE(crossed);
    EXPECT_LT(Flat(a.transform().position(), {0, 0, 6}), 0.3f);
    // Feet on the floor: the mesh sits at most one cell height (5 cm) above the ground.
    EXPECT_NEAR(a.transform().position().y, 0.0f, 0.051f);
    EXPECT_LT(a.remainingDistance(), 0.3f);
}

TEST_F(AgentTest, CatchesUpWithAMovingTarget) {
    Floor();
    SceneObject& player = w.Create("player", {-8, 0, 8});
    NavMeshAgent& a = Agent("enemy", {8, 0, -8});
    auto& c = w.Add<Chaser>(a.gameObject());
    c.target = &player.transform();
    // The player walks at 1.5 m/s along x; the agent runs at 3.5 m/s.
    float worst = 0;
    for (int i = 0; i < 60 * 10; ++i) {
        player.transform().SetPosition({-8 + 1.5f * i / 60.0f, 0, 8});
        w.Step();
        if (i > 60 * 8) worst = std::max(worst, Flat(a.transform().position(), player.transform().position()));
    }
    EXPECT_TRUE(c.lastAnswer);
    EXPECT_LT(worst, 0.8f);
    EXPECT_GT(a.velocity().magnitude(), 1.0f);  // still following, at the player's pace
}

// Whatever holds an agent, it stays put while a path is there to follow.
TEST_F(AgentTest, HeldAgentsDoNotMove) {
    struct Case {
        const char* name;
        void (*hold)(NavMeshAgent&);
    };
    const Case cases[] = {
        {"speed 0", [](NavMeshAgent& a) { a.speed = 0; }},
        {"stopped", [](NavMeshAgent& a) { a.isStopped = true; }},
        {"disabled", [](NavMeshAgent& a) { a.SetEnabled(false); }},
        {"inactive object", [](NavMeshAgent& a) { a.gameObject().SetActive(false); }},
        {"time scale 0", [](NavMeshAgent&) { Time::SetTimeScale(0); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestWorld tw;
        SceneObject& floor = tw.Create("floor", {0, -0.5f, 0});
        tw.Add<NavMeshSource>(floor).size = {30, 1, 30};
        SceneObject& o = tw.Create("enemy", {-10, 0, 0});
        auto& a = tw.Add<NavMeshAgent>(o);
        a.radius = 0.4f;
        ASSERT_TRUE(a.SetDestination({10, 0, 0}));
        tw.StepFor(1.0f);
        const Vector3 before = o.transform().position();
        ASSERT_GT(before.x, -9.0f);  // it was walking
        k.hold(a);
        tw.StepFor(2.0f);
        EXPECT_EQ(o.transform().position(), before);
        Time::SetTimeScale(1);
    }
}

TEST_F(AgentTest, SpeedZeroKeepsThePathAndIsNotPushed) {
    Floor();
    NavMeshAgent& held = Agent("held", {0, 0, 0});
    ASSERT_TRUE(held.SetDestination({0, 0, 10}));
    held.speed = 0;
    w.StepFor(0.5f);
    const Vector3 at = held.transform().position();
    EXPECT_TRUE(held.hasPath());
    // Another agent walks straight through the held one's spot.
    NavMeshAgent& other = Agent("other", {0, 0, -5});
    Chase(other, {0, 0, 0.1f});
    w.StepFor(3.0f);
    EXPECT_EQ(held.transform().position(), at);
    EXPECT_GT(Flat(other.transform().position(), at), 0.5f);
    // Let go (SpeedOn's 0.1 is a pace too): it walks on to the destination it kept.
    held.speed = 3.5f;
    w.StepFor(5.0f);
    EXPECT_LT(Flat(held.transform().position(), {0, 0, 10}), 0.3f);
}

TEST_F(AgentTest, DisabledAgentNeitherPlansNorKeepsItsPath) {
    Floor();
    NavMeshAgent& a = Agent("enemy", {0, 0, 0});
    ASSERT_TRUE(a.SetDestination({5, 0, 0}));
    const Vector3 at = a.transform().position();
    a.SetEnabled(false);
    EXPECT_FALSE(a.SetDestination({-5, 0, 0}));
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_EQ(a.remainingDistance(), 0.0f);
    w.StepFor(1.0f);
    EXPECT_EQ(a.transform().position(), at);
    // Enabled again it stands on the mesh with no path.
    a.SetEnabled(true);
    w.StepFor(1.0f);
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_FALSE(a.hasPath());
    EXPECT_LT(Flat(a.transform().position(), {0, 0, 0}), 0.01f);
}

// Twelve agents from all sides chase the same point, as a pack chases the player.
TEST(NavPack, APackChasingOnePointSpreadsRoundItAndSettles) {
    for (float stop : {0.0f, 1.0f}) {
        SCOPED_TRACE(stop);
        TestWorld w;
        w.Add<NavMeshSource>(w.Create("floor", {0, -0.5f, 0})).size = {30, 1, 30};
        std::vector<NavMeshAgent*> pack;
        for (int i = 0; i < 12; ++i) {
            const float ang = i * 30.0f * Mathf::Deg2Rad;
            auto& a = w.Add<NavMeshAgent>(w.Create("enemy", {10 * std::cos(ang), 0, 10 * std::sin(ang)}));
            a.radius = 0.4f;
            a.stoppingDistance = stop;
            w.Add<Chaser>(a.gameObject()).point = {0, 0, 0};
            pack.push_back(&a);
        }
        w.StepFor(10.0f);
        float closest = 1e9f, farthest = 0, fastest = 0;
        for (size_t i = 0; i < pack.size(); ++i) {
            const Vector3 p = pack[i]->transform().position();
            farthest = std::max(farthest, Flat(p, {0, 0, 0}));
            fastest = std::max(fastest, pack[i]->velocity().magnitude());
            for (size_t j = i + 1; j < pack.size(); ++j)
                closest = std::min(closest, Flat(p, pack[j]->transform().position()));
        }
        EXPECT_GT(closest, 0.5f);   // two radii are 0.8: some squeeze, no stacking
        EXPECT_LT(farthest, 3.0f);  // and they all came
        // With a stopping distance they stand round it instead of jostling for the spot.
        if (stop > 0) {
            EXPECT_LT(fastest, 0.05f);
        }
    }
}

TEST_F(AgentTest, CrossesAnOffMeshLinkAndReportsItsObjectWhileOnIt) {
    // Two floors 2 m apart, the far one 1 m higher (a window): only the link joins them.
    Box("near", {-6, -0.5f, 0}, {10, 1, 10});
    Box("far", {6, 0.5f, 0}, {10, 1, 10});
    SceneObject& window = w.Create("window", {0, 0, 0}, "Grass");
    auto& link = w.Add<OffMeshLink>(window);
    link.startPoint = {-1.2f, 0, 0};
    link.endPoint = {1.2f, 1, 0};
    link.bidirectional = false;

    std::vector<Vector3> corners;
    EXPECT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 1, 0}, corners));
    EXPECT_FALSE(NavMesh::CalculatePath({6, 1, 0}, {-6, 0, 0}, corners));  // one way only

    NavMeshAgent& a = Agent("enemy", {-6, 0, 2});
    Chase(a, {6, 1, 2});
    int framesOnLink = 0;
    std::string tagOnLink;
    for (int i = 0; i < 60 * 10; ++i) {
        w.Step();
        if (a.isOnOffMeshLink()) {
            ++framesOnLink;
            ASSERT_NE(a.currentOffMeshLinkObject(), nullptr);
            tagOnLink = a.currentOffMeshLinkObject()->tag();
            EXPECT_EQ(a.currentOffMeshLink(), &link);
            const float x = a.transform().position().x;
            EXPECT_TRUE(x > -2.5f && x < 2.5f) << x;
        } else {
            EXPECT_EQ(a.currentOffMeshLinkObject(), nullptr);
        }
    }
    EXPECT_GT(framesOnLink, 3);
    EXPECT_EQ(tagOnLink, "Grass");
    EXPECT_LT(Flat(a.transform().position(), {6, 1, 2}), 0.3f);
    EXPECT_NEAR(a.transform().position().y, 1.0f, 0.2f);
}

TEST_F(AgentTest, AClosedLinkIsNotTakenByAnAgentAlreadyOnItsWay) {
    Box("near", {-6, -0.5f, 0}, {10, 1, 10});
    Box("far", {6, -0.5f, 0}, {10, 1, 10});
    auto& link = w.Add<OffMeshLink>(w.Create("gap", {0, 0, 0}));
    link.startPoint = {-1.2f, 0, 0};
    link.endPoint = {1.2f, 0, 0};
    NavMeshAgent& a = Agent("enemy", {-8, 0, 0}, 2.0f);
    Chase(a, {6, 0, 0});
    w.StepFor(0.5f);
    link.SetEnabled(false);
    bool onLink = false;
    for (int i = 0; i < 60 * 8; ++i) {
        w.Step();
        onLink |= a.isOnOffMeshLink();
    }
    EXPECT_FALSE(onLink);
    EXPECT_LT(a.transform().position().x, -0.8f);
    link.SetEnabled(true);
    w.StepFor(8.0f);
    EXPECT_LT(Flat(a.transform().position(), {6, 0, 0}), 0.3f);
}

TEST_F(AgentTest, StopsAtItsStoppingDistanceAndFollowsWhenTheTargetLeaves) {
    Floor();
    NavMeshAgent& a = Agent("enemy", {-8, 0, 0});
    a.stoppingDistance = 1.5f;
    Chaser& c = Chase(a, {0, 0, 0});
    w.StepFor(5.0f);
    const float d = Flat(a.transform().position(), {0, 0, 0});
    EXPECT_NEAR(d, 1.5f, 0.2f);
    EXPECT_LT(a.velocity().magnitude(), 0.05f);
    c.point = {0, 0, 8};
    w.StepFor(5.0f);
    EXPECT_NEAR(Flat(a.transform().position(), {0, 0, 8}), 1.5f, 0.3f);
}

TEST_F(AgentTest, AgentsKeepTheirWayWhenTheCrowdGrowsAndTheMeshIsRebuilt) {
    Floor();
    auto& settings = w.Add<NavMeshSettings>(w.Create("nav"));
    std::vector<NavMeshAgent*> agents;
    // A block at one end, all going to the other: 60 first, then 10 more than the crowd
    // first holds.
    for (int i = 0; i < 70; ++i) {
        if (i == 60) w.Step();
        NavMeshAgent& a = Agent("enemy", {-12.0f + (i % 10) * 1.2f, 0, -12.0f + (i / 10) * 1.2f});
        agents.push_back(&a);
    }
    // Asked once: the way has to survive the crowd's growth and the new mesh by itself.
    for (int i = 0; i < 70; ++i)
        ASSERT_TRUE(agents[i]->SetDestination({-6.0f + (i % 10) * 1.2f, 0, 4.0f + (i / 10) * 1.2f}));
    w.StepFor(1.0f);
    for (NavMeshAgent* a : agents) EXPECT_TRUE(a->isOnNavMesh());
    const int builds = Nav().buildCount();
    settings.Rebuild();
    w.StepFor(11.0f);
    EXPECT_EQ(Nav().buildCount(), builds + 1);
    // Each came the 18 m to its own spot (give or take the press of its neighbours).
    for (NavMeshAgent* a : agents) {
        EXPECT_LT(Flat(a->transform().position(), a->destination()), 1.5f);
        EXPECT_TRUE(a->hasPath());
    }
}

TEST_F(AgentTest, MovedFromOutsideItCarriesOnFromThere) {
    Floor();
    NavMeshAgent& a = Agent("enemy", {-8, 0, 0});
    Chase(a, {8, 0, 0});
    w.StepFor(0.5f);
    a.transform().SetPosition({0, 0, -10});  // a scripted trigger moves it
    w.Step();
    EXPECT_LT(Flat(a.transform().position(), {0, 0, -10}), 0.1f);
    w.StepFor(6.0f);
    EXPECT_LT(Flat(a.transform().position(), {8, 0, 0}), 0.3f);
}

TEST_F(AgentTest, TargetsAndAgentsOffTheMeshAreRefused) {
    Floor();
    NavMeshAgent& a = Agent("enemy", {0, 0, 0});
    EXPECT_FALSE(a.SetDestination({100, 0, 0}));
    EXPECT_FALSE(a.hasPath());
    NavMeshAgent& lost = Agent("lost", {0, 50, 0});
    EXPECT_FALSE(lost.SetDestination({1, 0, 0}));
    w.Step();
    EXPECT_FALSE(lost.isOnNavMesh());
    EXPECT_EQ(lost.transform().position(), Vector3(0, 50, 0));
    Vector3 hit;
    EXPECT_TRUE(NavMesh::SamplePosition({3, 0.5f, 3}, 1.0f, hit));
    EXPECT_NEAR(hit.y, 0.0f, 0.15f);
    EXPECT_FALSE(NavMesh::SamplePosition({3, 5, 3}, 1.0f, hit));
    // A size of nothing in the scene data still walks.
    NavMeshAgent& odd = Agent("odd", {-5, 0, -5});
    odd.radius = 0;
    odd.height = 0;
    ASSERT_TRUE(odd.SetDestination({-5, 0, 5}));
    w.StepFor(4.0f);
    EXPECT_LT(Flat(odd.transform().position(), {-5, 0, 5}), 0.3f);
}

TEST_F(AgentTest, UnusableSettingsLeaveNoMeshAndAWarning) {
    Floor();
    auto& s = w.Add<NavMeshSettings>(w.Create("nav"));
    s.cellSize = 0;
    NavMeshAgent& a = Agent("enemy", {0, 0, 0});
    EXPECT_FALSE(a.SetDestination({5, 0, 0}));
    EXPECT_TRUE(w.Log().Contains("Malha de navegação não construída"));
    EXPECT_EQ(NavMesh::PolygonCount(), 0);
    // Fixed and rebuilt, the same agent walks.
    s.cellSize = 0.2f;
    s.Rebuild();
    EXPECT_TRUE(a.SetDestination({5, 0, 0}));
    EXPECT_GT(NavMesh::PolygonCount(), 0);
}

}  // namespace
