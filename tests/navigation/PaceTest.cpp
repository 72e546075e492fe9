#include <gtest/gtest.h>

#include "platform/Animator.h"
#include "platform/Navigation.h"
#include "support/TestWorld.h"

namespace {

// The enemies' rules leave the agent's speed at 0.1 after every stagger and 0 while hurt;
// their walk and run paces come from the clips (1.2 and 3.0 m/s in this controller).
TEST(NavPace, WalkAndRunPacesComeFromTheClipsAndSpeedZeroStillHolds) {
    struct Case {
        const char* name;
        bool andar, correr;
        float speed;
        float pace;  // expected metres per second once up to speed
    } cases[] = {
        {"walk after a stagger", true, false, 0.1f, 1.2f},
        {"run after a stagger", false, true, 0.1f, 3.0f},
        {"run at the scene's speed", false, true, 3.5f, 3.0f},
        {"standing clip: the agent's own speed", false, false, 0.1f, 0.1f},
        {"speed off while running", false, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w(TestWorld::SourceDir() / "tests/navigation/content");
        SceneObject& floor = w.Create("floor", {0, -0.5f, 0});
        w.Add<NavMeshSource>(floor).size = {80, 1, 10};
        SceneObject& e = w.Create("Aldrok", {-35, 0, 0});
        auto& anim = w.Add<Animator>(e);
        anim.controller = "aldrok_pace";
        auto& agent = w.Add<NavMeshAgent>(e);
        agent.radius = 0.4f;
        agent.acceleration = 20.0f;
        agent.speed = c.speed;
        anim.SetBool("Andar", c.andar);
        anim.SetBool("Correr", c.correr);
        ASSERT_TRUE(agent.SetDestination({35, 0, 0}));
        w.StepFor(1.0f);
        const float x0 = e.transform().position().x;
        w.StepFor(2.0f);
        EXPECT_NEAR((e.transform().position().x - x0) / 2.0f, c.pace, 0.05f);
    }
}

}  // namespace

namespace {

// A stagger as the hit zones play it: SpeedOff (0) while hurt, then SpeedOn (0.1).
TEST(NavPace, AStaggeredWalkerStandsThenWalksOnAtItsClipsPace) {
    TestWorld w(TestWorld::SourceDir() / "tests/navigation/content");
    w.Add<NavMeshSource>(w.Create("floor", {0, -0.5f, 0})).size = {80, 1, 10};
    SceneObject& e = w.Create("Aldrok", {-35, 0, 0});
    auto& anim = w.Add<Animator>(e);
    anim.controller = "aldrok_pace";
    auto& agent = w.Add<NavMeshAgent>(e);
    agent.radius = 0.4f;
    anim.SetBool("Andar", true);
    ASSERT_TRUE(agent.SetDestination({-20, 0, 0}));
    w.StepFor(2.0f);
    agent.speed = 0;  // SpeedOff
    const Vector3 held = e.transform().position();
    w.StepFor(1.0f);
    EXPECT_EQ(e.transform().position(), held);
    agent.speed = 0.1f;  // SpeedOn
    w.StepFor(1.0f);
    const float x0 = e.transform().position().x;
    w.StepFor(2.0f);
    EXPECT_NEAR((e.transform().position().x - x0) / 2.0f, 1.2f, 0.05f);
    w.StepFor(10.0f);
    EXPECT_NEAR(e.transform().position().x, -20.0f, 0.1f);
}

}  // namespace
