/*
 * Drives the controller frame by frame and checks its action states, turning, walking speeds,
 * animator values and HUD objects. A test presses the hub or holds the rig's stick, steps the
 * world, then compares flags and positions. Presses change the flags and the aim display at once,
 * while movement, turning and button highlights are read after a step, so the place of each step
 * matters. Tests that compare several setups build a new world and rig for each one, and the rig's
 * constructor clears the class-wide flags the previous one left.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PlayerRig.h"

namespace {

// Length of one frame, used to turn speeds and rates per second into the change expected from a
// single step.
constexpr float kDt = 1.0f / 60.0f;

class PlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override { w.Step(); }  // first frame: subscriptions

    [[nodiscard]] Vector3 Pos() const { return rig.body->transform().position(); }

    TestWorld w;
    PlayerRig rig{w};
};

// A snapshot of the action state: five class-wide flags and ativaMirando, which belongs to the
// controller instance. The field order is the order of the values in the table rows, so the two
// must change together.
struct Flags {
    bool mira, miraF, correr, ataque, ataqueF, ativaMirando;
    bool operator==(const Flags&) const = default;
};

Flags Now(const PlayerController& pc) {
    return {PlayerController::mira,   PlayerController::miraF,   PlayerController::correr,
            PlayerController::ataque, PlayerController::ataqueF, pc.ativaMirando};
}

// Rows are compared as text so that a failure names each flag instead of printing raw bytes.
std::string Show(const Flags& f) {
    auto b = [](bool v) { return v ? "1" : "0"; };
    return std::string("mira ") + b(f.mira) + " miraF " + b(f.miraF) + " correr " + b(f.correr) + " ataque " +
           b(f.ataque) + " ataqueF " + b(f.ataqueF) + " ativaMirando " + b(f.ativaMirando);
}

// The rows form one walk: each starts from the state the row before it left, so they cannot be
// reordered or run alone. For example, the second aim press fires because the first one already
// raised the aim, and the third turns ataque off again.
TEST_F(PlayerControllerTest, PressesWalkTheActionStateTable) {
    GlobalPlayerInput& hub = *rig.hub;
    struct Row {
        const char* press;
        std::function<void()> act;
        Flags after;  // mira, miraF, correr, ataque, ataqueF, ativaMirando
    };
    const std::vector<Row> rows = {
        {"run from Free", [&] { hub.M_Correr(); }, {false, false, true, false, false, false}},
        // The pending run is cleared by the next movement step.
        {"aim while running", [&] { hub.M_Mira(); }, {true, false, false, false, false, true}},
        {"aim press while aiming fires", [&] { hub.M_Mira(); }, {true, false, false, true, false, true}},
        {"and again toggles it back", [&] { hub.M_Mira(); }, {true, false, false, false, false, true}},
        {"knife aim from Aiming", [&] { hub.M_MiraF(true); }, {false, true, false, false, true, false}},
        {"knife attack toggles", [&] { hub.M_AtqueF(); }, {false, true, false, false, false, false}},
        {"knife aim in Knife toggles too", [&] { hub.M_MiraF(true); }, {false, true, false, false, true, false}},
        {"aim from Knife", [&] { hub.M_Mira(); }, {true, false, false, false, true, true}},
        {"run leaves aim without running", [&] { hub.M_Correr(); }, {false, false, false, false, true, false}},
        {"run", [&] { hub.M_Correr(); }, {false, false, true, false, true, false}},
        {"run again walks", [&] { hub.M_Correr(); }, {false, false, false, false, true, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.press);
        row.act();
        w.Step();
        EXPECT_EQ(Show(Now(*rig.pc)), Show(row.after));
        EXPECT_EQ(rig.anim->GetBool("Mira"), row.after.mira);
        EXPECT_EQ(rig.anim->GetBool("MiraF"), row.after.miraF);
        // ataqueF stays true through the last four rows, after the knife is put away, so the
        // animator flag must depend on miraF as well.
        EXPECT_EQ(rig.anim->GetBool("AtaqueF"), row.after.miraF && row.after.ataqueF);
        EXPECT_EQ(rig.Shown(rig.pc->joystickUI), !row.after.mira && !row.after.miraF);
        // mirando covers both aims, the firearm's and the knife's.
        EXPECT_EQ(rig.pc->mirando, row.after.mira || row.after.miraF);
    }
}

// Takes one controller through firearm, knife, run and grenade without stepping, so each display
// change is the work of the press itself. What one weapon leaves visible is the start for the
// next.
TEST_F(PlayerControllerTest, AimDisplayFollowsTheSelectedWeapon) {
    PlayerController& pc = *rig.pc;
    rig.hub->M_Mira();
    EXPECT_TRUE(rig.Shown(pc.armaObject));
    EXPECT_TRUE(rig.Shown(pc.fire2UI));
    EXPECT_TRUE(rig.Shown(pc.runUI));
    EXPECT_FALSE(rig.Shown(pc.facaObject));
    EXPECT_FALSE(rig.Shown(pc.fireFaca2UI));
    for (auto* o : {&pc.recargaUI, &pc.miraLaser, &pc.miraLaser2, &pc.pontoLaser}) EXPECT_TRUE(rig.Shown(*o));

    // Knife aim swaps the models and controls but leaves the laser alone.
    rig.hub->M_MiraF(true);
    EXPECT_TRUE(rig.Shown(pc.facaObject));
    EXPECT_TRUE(rig.Shown(pc.fireFaca2UI));
    EXPECT_FALSE(rig.Shown(pc.fire2UI));
    EXPECT_FALSE(rig.Shown(pc.recargaUI));
    EXPECT_FALSE(rig.Shown(pc.armaObject));
    EXPECT_TRUE(rig.Shown(pc.miraLaser));

    // Run from the knife: knife and laser away, firearm back in hand.
    rig.hub->M_Correr();
    EXPECT_FALSE(rig.Shown(pc.facaObject));
    EXPECT_FALSE(rig.Shown(pc.miraLaser));
    EXPECT_FALSE(rig.Shown(pc.pontoLaser));
    EXPECT_TRUE(rig.Shown(pc.armaObject));
    EXPECT_TRUE(rig.Shown(pc.joystickUI));

    // A grenade is aimed without reload control or laser.
    rig.armas->arma1 = false;
    // The grenade flag and its kind are both set, and the kind is stocked below, because an empty
    // kind cannot keep its aim.
    rig.armas->granada = rig.armas->granada1 = true;
    rig.gn1->granadas = 2;
    rig.hub->M_Mira();
    EXPECT_TRUE(rig.Shown(pc.fire2UI));
    // The run above put the laser away, so this checks that a grenade aim does not bring it back.
    for (auto* o : {&pc.recargaUI, &pc.miraLaser, &pc.miraLaser2, &pc.pontoLaser}) EXPECT_FALSE(rig.Shown(*o));
}

// Holds the state between a dropped aim and the controller's next frame: mira is false,
// ativaMirando still true. The press is then taken as a shot and raises ataque, but must not bring
// back the weapon model or the animator's aim.
TEST_F(PlayerControllerTest, FirePressAfterTheAimWasDroppedDoesNotRedrawIt) {
    PlayerController& pc = *rig.pc;
    rig.hub->M_Mira();
    w.Step();
    // The firing system drops the aim of an empty grenade kind without clearing ativaMirando.
    PlayerController::mira = false;
    pc.armaObject->SetActive(false);
    rig.anim->SetBool("Mira", false);
    rig.hub->M_Mira();
    EXPECT_TRUE(PlayerController::ataque);
    EXPECT_FALSE(PlayerController::mira);
    EXPECT_FALSE(rig.Shown(pc.armaObject));
    EXPECT_FALSE(rig.anim->GetBool("Mira"));
}

// One frame in a fresh world with the stick at (h, v) and the given state.
float TurnRateAfterOneFrame(float h, float v, const std::function<void(PlayerRig&)>& state) {
    // A world of its own for each call, so that no turn rate or pressed state carries over from
    // the row before.
    TestWorld w;
    PlayerRig rig(w);
    w.Step();
    rig.Stick(h, v);
    // Runs after the first step, when the controller already hears the hub, so a press made here
    // counts. Rows that need just the stick pass a null function.
    if (state) state(rig);
    w.Step();
    return rig.velocidadeR();
}

// The rates come from the stick and the state together. A sideways push of 0.5 gives 5 and one of
// 0.95 gives 25, so the switch lies between them; aiming gives 30 even at rest. A scene stop at
// rest gives 5 where plain rest gives 0, so the character can still turn.
TEST(PlayerControllerTurning, RateDependsOnWhatTheCharacterDoes) {
    struct Case {
        const char* what;
        float h, v;
        std::function<void(PlayerRig&)> state;
        float rate;
    };
    const std::vector<Case> cases = {
        {"at rest", 0, 0, nullptr, 0},
        {"walking forward", 0, 1, nullptr, 5},
        {"turning on the spot", 0.5f, 0, nullptr, 5},
        {"stick hard to the side", 0.95f, 0, nullptr, 25},
        {"walking back", 0, -0.5f, nullptr, 25},
        {"running", 0, 1, [](PlayerRig& r) { r.hub->M_Correr(); }, 25},
        {"aiming", 0, 0, [](PlayerRig& r) { r.hub->M_Mira(); }, 30},
        {"knife", 0, 1, [](PlayerRig& r) { r.hub->M_MiraF(true); }, 30},
        {"stopped by the scene, at rest", 0, 0, [](PlayerRig&) { PlayerController::paraMovimento = true; }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(TurnRateAfterOneFrame(c.h, c.v, c.state), c.rate);
    }
    // The rig clears this flag when it is built, not when it goes away, so the last row's value
    // would otherwise stay set.
    PlayerController::paraMovimento = false;
}

// Facing is updated before the new rate is chosen. The first step after the stick moves therefore
// turns at the idle rate of 0 and merely stores 5, and the second is the first to turn.
TEST_F(PlayerControllerTest, FacingUsesTheRateThePreviousFrameLeft) {
    w.StepFrames(3);
    ASSERT_FLOAT_EQ(rig.velocidadeR(), 0.0f);
    // At rest the camera turns around a character that keeps its facing.
    rig.pivot->transform().SetRotation(Quaternion::Euler(20, 90, 0));
    w.StepFrames(10);
    EXPECT_NEAR(rig.Yaw(), 0.0f, 1e-3f);

    rig.Stick(0, 1);
    w.Step();  // still the idle rate: no turn yet
    EXPECT_NEAR(rig.Yaw(), 0.0f, 1e-3f);
    w.Step();  // rate 5 at 1/60 s: a twelfth of the way
    // 5 / 60 is one twelfth, and a twelfth of 90 degrees is 7.5; the bounds leave room around
    // that.
    EXPECT_GT(rig.Yaw(), 4.0f);
    EXPECT_LT(rig.Yaw(), 11.0f);
    w.StepFor(3.0f);
    EXPECT_NEAR(rig.Yaw(), 90.0f, 1.0f);
    // Only the yaw is taken from the pivot.
    const Vector3 e = rig.body->transform().eulerAngles();
    // The pivot is pitched 20 degrees, so a copied pitch would show here.
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
}

// Speeds are measured over a full second, which also gives VMove time to settle on its target.
// Walking back is faster than walking forward, 2.5 against 2.
TEST(PlayerControllerMoving, WalksRunsAndBacksAtTheirSpeeds) {
    struct Case {
        const char* what;
        float v;
        bool run;
        float dz;  // per second along +z, the way the character faces
        float vmove;
    };
    for (const Case& c : {Case{"walk", 1.0f, false, 2.0f, 0.3f}, Case{"run", 1.0f, true, 4.0f, 1.01f},
                          Case{"walk back", -1.0f, false, -2.5f, -1.0f}}) {
        SCOPED_TRACE(c.what);
        TestWorld tw;
        PlayerRig r(tw);
        tw.Step();
        if (c.run) r.hub->M_Correr();
        r.Stick(0, c.v);
        const Vector3 start = r.body->transform().position();
        tw.StepFor(1.0f);
        const Vector3 d = r.body->transform().position() - start;
        EXPECT_NEAR(d.z, c.dz, 0.05f);
        EXPECT_NEAR(d.x, 0.0f, 1e-3f);
        EXPECT_NEAR(d.y, 0.0f, 0.05f) << "the constant fall keeps it on the floor";
        EXPECT_NEAR(r.anim->GetFloat("VMove"), c.vmove, 0.01f);
        EXPECT_EQ(PlayerController::correr, c.run);
    }
}

// At a forward push of 0.4 HMove takes the stick's 0.3, and at 0.8 it fades to 0. The static
// horizontalMove keeps the 0.3, so just the animation blend is held back, not the input.
TEST_F(PlayerControllerTest, WalkingBlendsHMoveOnlyAtLowForwardSpeed) {
    rig.Stick(0.3f, 0.4f);
    w.StepFor(1.0f);
    EXPECT_NEAR(rig.anim->GetFloat("HMove"), 0.3f, 0.01f);
    rig.Stick(0.3f, 0.8f);
    w.StepFor(1.0f);
    EXPECT_NEAR(rig.anim->GetFloat("HMove"), 0.0f, 0.01f);
    EXPECT_NEAR(PlayerController::horizontalMove, 0.3f, 1e-4f);
    EXPECT_NEAR(PlayerController::verticalMove, 0.8f, 1e-4f);
}

// The run is ended after the frame's movement has been chosen: the flag is already false, yet the
// body goes 4 / 60 = 0.067 forward. The backward speed of 2.5 starts one frame later.
TEST_F(PlayerControllerTest, PullingBackEndsTheRunAfterOneLastStrideForward) {
    rig.hub->M_Correr();
    rig.Stick(0, 1);
    w.StepFor(0.5f);
    ASSERT_TRUE(PlayerController::correr);

    rig.Stick(0, -1);
    Vector3 before = Pos();
    w.Step();
    EXPECT_FALSE(PlayerController::correr);
    EXPECT_NEAR(Pos().z - before.z, 4.0f * kDt, 1e-3f) << "this frame still runs forward";

    before = Pos();
    w.Step();
    EXPECT_NEAR(Pos().z - before.z, -2.5f * kDt, 1e-3f);
    EXPECT_TRUE(rig.Shown(rig.pc->quickTurnButton));
    EXPECT_FALSE(rig.Shown(rig.pc->runButton));
}

// Unlike pulling back, a sharp turn leaves no last stride. VMove eases towards 0 at rate 10, so
// one frame takes off 10 / 60 and leaves five sixths.
TEST_F(PlayerControllerTest, SharpTurnWhileRunningStopsAtOnce) {
    rig.hub->M_Correr();
    rig.Stick(0, 1);
    w.StepFor(0.5f);
    const float vmove = rig.anim->GetFloat("VMove");
    rig.Stick(-0.75f, 0.2f);
    const Vector3 before = Pos();
    w.Step();
    EXPECT_FALSE(PlayerController::correr);
    EXPECT_NEAR(Pos().z - before.z, 0.0f, 1e-4f);
    EXPECT_NEAR(rig.anim->GetFloat("VMove"), vmove * (1.0f - 10.0f * kDt), 1e-3f);
}

TEST_F(PlayerControllerTest, AimingHoldsTheCharacterAndSettlesTheBlend) {
    rig.hub->M_Correr();
    rig.Stick(0.3f, 1);
    w.StepFor(0.5f);
    // Set by hand so there is a sideways blend to settle: 0.5 has to come down to about 0.167 in
    // one frame.
    rig.anim->SetFloat("HMove", 0.5f);
    rig.hub->M_Mira();
    const float vmove = rig.anim->GetFloat("VMove");
    const Vector3 before = Pos();
    w.Step();
    EXPECT_FALSE(PlayerController::correr);
    EXPECT_NEAR((Pos() - before).magnitude(), 0.0f, 1e-4f);
    // Rate 40 at 1/60 s closes two thirds of the way.
    EXPECT_NEAR(rig.anim->GetFloat("VMove"), vmove / 3.0f, 1e-3f);
    EXPECT_NEAR(rig.anim->GetFloat("HMove"), 0.5f / 3.0f, 1e-3f);
    EXPECT_FALSE(rig.Shown(rig.pc->quickTurnButton));
}

// The body starts 1 above the floor so that there is room to fall. The first step already falls
// and also stores the walking turn rate, so the second shows a fall that has not sped up and a
// turn that goes on under the stop.
TEST_F(PlayerControllerTest, StoppedByTheSceneStillFallsAndTurns) {
    rig.body->transform().SetPosition({0, 1, 0});
    rig.pivot->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    rig.Stick(0, 1);
    w.Step();
    rig.pc->AtivaParaMovimento();
    EXPECT_TRUE(PlayerController::paraMovimento);
    const Vector3 before = Pos();
    const float yaw = rig.Yaw();
    w.Step();
    const Vector3 d = Pos() - before;
    EXPECT_NEAR(d.z, 0.0f, 1e-4f) << "no walking";
    EXPECT_NEAR(d.y, Physics::gravity().y * kDt, 1e-3f) << "a constant fall of |g| per second";
    EXPECT_GT(rig.Yaw(), yaw);
    rig.pc->DesativaParaMovimento();
    EXPECT_FALSE(PlayerController::paraMovimento);
}

TEST_F(PlayerControllerTest, ButtonHighlightsFollowTheState) {
    PlayerController& pc = *rig.pc;
    // Joins the names of the lit highlights, so one comparison proves the expected one is on and
    // the other two are off.
    auto lit = [&] {
        return std::string(rig.Shown(pc.efeitoButtonRun) ? "run " : "") +
               (rig.Shown(pc.efeitoButtonMira) ? "mira " : "") + (rig.Shown(pc.efeitoButtonMiraF) ? "miraF" : "");
    };
    w.Step();
    EXPECT_EQ(lit(), "");
    rig.hub->M_Correr();
    w.Step();
    EXPECT_EQ(lit(), "run ");
    rig.hub->M_Mira();
    w.Step();
    EXPECT_EQ(lit(), "mira ");
    rig.hub->M_MiraF(true);
    w.Step();
    EXPECT_EQ(lit(), "miraF");
}

// The notifiers are static and outlive the controller, so a subscription left behind would stay in
// their lists. The count of 1 beforehand shows that the later 0 comes from a removal.
TEST_F(PlayerControllerTest, DestroyedControllerHearsNoMorePresses) {
    // Its own removals, not only the skipping of a dead owner's entries.
    using G = GlobalPlayerInput;
    const auto all = {&G::OnMiraChanged,   &G::OnMiraFChanged,     &G::OnAtaqueFChanged,
                      &G::OnCorrerChanged, &G::OnInteragirChanged, &G::OnChuteChanged};
    EXPECT_EQ(G::OnMiraChanged.subscriptions(), 1u);
    w->Destroy(*rig.body);
    w.Step();
    for (auto* n : all) EXPECT_EQ(n->subscriptions(), 0u);
    // The hub is an object of its own and can still be pressed; rig.pc and rig.body must not be
    // used any more.
    rig.hub->M_Mira();
    EXPECT_FALSE(PlayerController::mira);
}

}  // namespace
