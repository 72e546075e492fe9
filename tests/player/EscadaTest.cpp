#include <gtest/gtest.h>

#include "PlayerRig.h"
#include "player/Escada.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class EscadaTest : public ::testing::Test {
protected:
    void SetUp() override {
        escada = &w.Add<Escada>(*rig.body);
        escada->chc = rig.mover;
        escada->btnObj = &w.Create("BotaoEscada");
        escada->btnObj->SetActive(false);
        w.Step();
    }

    Collider& Zone(const char* tag) {
        SceneObject& o = w.Create(std::string("Zona ") + tag, {0, 1, 0}, tag);
        auto& box = w.Add<BoxCollider>(o);
        box.isTrigger = true;
        return box;
    }
    [[nodiscard]] Vector3 Pos() const { return rig.body->transform().position(); }

    TestWorld w;
    PlayerRig rig{w};
    Escada* escada = nullptr;
};

TEST_F(EscadaTest, HeldButtonClimbsAgainstTheConstantFall) {
    Collider& ladder = Zone("Interagiveis");
    escada->OnTriggerEnter(ladder);
    EXPECT_TRUE(escada->btnObj->activeSelf());

    // Off the floor, so the fall is not stopped by it.
    rig.body->transform().SetPosition({0, 5, 0});
    w.Step();
    escada->Button(true);
    const Vector3 start = Pos();
    w.StepFor(1.0f);
    const Vector3 d = Pos() - start;
    // velocidade 10 up and along x, less |g| from the controller's gravity move.
    EXPECT_NEAR(d.y, 10.0f + Physics::gravity().y, 0.05f);
    EXPECT_NEAR(d.x, 10.0f, 0.05f);
    EXPECT_NEAR(d.z, 0.0f, 1e-3f);

    // Released, it stops climbing at once and falls at |g| per second.
    escada->Button(false);
    const Vector3 top = Pos();
    w.Step();
    EXPECT_NEAR(Pos().y - top.y, Physics::gravity().y * kDt, 1e-3f);
    EXPECT_NEAR(Pos().x, top.x, 1e-4f);
}

TEST_F(EscadaTest, LeavesAtTheTopWithE) {
    Collider& ladder = Zone("Interagiveis");
    Collider& topo = Zone("TopoEscada");
    escada->OnTriggerEnter(ladder);
    escada->Button(true);
    rig.body->transform().SetPosition({0, 5, 0});

    // E below the top changes nothing: the climb goes on that frame.
    Vector3 before = Pos();
    w.KeyPress(Key::E);
    EXPECT_GT(Pos().x, before.x);

    escada->OnTriggerStay(topo);
    w.KeyPress(Key::E);
    before = Pos();
    w.Step();
    EXPECT_NEAR(Pos().x, before.x, 1e-4f) << "off the ladder, the held button does nothing";
    EXPECT_TRUE(escada->btnObj->activeSelf()) << "E at the top leaves the button shown";

    // A stay in the top zone outside any ladder marks the top but climbs nothing.
    escada->OnTriggerStay(topo);
    before = Pos();
    w.Step();
    EXPECT_NEAR(Pos().x, before.x, 1e-4f);

    // Entering again climbs again; leaving hides the button and forgets the top.
    escada->OnTriggerEnter(ladder);
    before = Pos();
    w.Step();
    EXPECT_GT(Pos().x, before.x);
    escada->OnTriggerExit(ladder);
    EXPECT_FALSE(escada->btnObj->activeSelf());
    before = Pos();
    w.Step();
    EXPECT_NEAR(Pos().x, before.x, 1e-4f);
    escada->OnTriggerEnter(ladder);
    w.KeyPress(Key::E);
    before = Pos();
    w.Step();
    EXPECT_GT(Pos().x, before.x) << "the top mark went with the exit, so E below the top stays on";
}

// A ladder against a wall: the sideways part of the climb is stopped by the wall, the rise is
// not, and the zones report through the physics.
TEST_F(EscadaTest, ClimbsAgainstTheWallUpToTheTopZone) {
    SceneObject& wall = w.Create("Parede", {1.0f, 3.0f, 0});
    w.Add<BoxCollider>(wall).size = {0.2f, 6, 4};
    SceneObject& zone = w.Create("Escada", {0.5f, 1.5f, 0}, "Interagiveis");
    auto& z = w.Add<BoxCollider>(zone);
    z.isTrigger = true;
    z.size = {1.2f, 3, 1.5f};
    SceneObject& top = w.Create("Topo", {0.5f, 2.75f, 0}, "TopoEscada");
    auto& t = w.Add<BoxCollider>(top);
    t.isTrigger = true;
    t.size = {1.2f, 0.3f, 1.5f};
    rig.body->transform().SetPosition({0.2f, 0, 0});
    w.StepFrames(3);
    ASSERT_TRUE(PlayerTestAccess::onLadder(*escada));
    EXPECT_TRUE(escada->btnObj->activeSelf());
    EXPECT_FALSE(PlayerTestAccess::atTop(*escada));

    escada->Button(true);
    w.Step();  // the first frame's fall is taken by the floor
    const float start = Pos().y;
    w.StepFor(1.0f);
    const Vector3 p = Pos();
    EXPECT_NEAR(p.y - start, 10.0f + Physics::gravity().y, 0.03f) << "rises at 10 + g per second";
    EXPECT_LT(p.x, 0.9f - rig.mover->radius + 0.01f) << "held at the wall";

    // The capsule's top reaches the top zone once it has risen 0.6.
    for (int i = 0; i < 600 && !PlayerTestAccess::atTop(*escada); ++i) w.Step();
    ASSERT_TRUE(PlayerTestAccess::atTop(*escada));
    EXPECT_NEAR(Pos().y, 0.6f, 0.05f);

    // E at the top lets go: the held button no longer climbs and the constant fall brings it down.
    w.KeyPress(Key::E);
    EXPECT_FALSE(PlayerTestAccess::onLadder(*escada));
    w.StepFor(0.5f);
    EXPECT_NEAR(Pos().y, 0.0f, 0.03f);
    EXPECT_TRUE(escada->btnObj->activeSelf());
}

TEST_F(EscadaTest, ButtonWithoutALadderDoesNothing) {
    rig.body->transform().SetPosition({0, 5, 0});
    escada->Button(true);
    const Vector3 before = Pos();
    w.Step();
    EXPECT_NEAR(Pos().x, before.x, 1e-4f);
}

}  // namespace
