#include <gtest/gtest.h>

#include "PlayerRig.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class CamTest : public ::testing::Test {
protected:
    void SetUp() override {
        w->input().SetScreenSize(1280, 720);
        w.Step();
        w.Step();  // one late step done: the camera's own choices are in place
    }

    // A drag of one finger this frame.
    void Drag(Vector2 at, Vector2 delta, TouchPhase phase = TouchPhase::Moved) { w.Touch(3, phase, at, delta); }

    [[nodiscard]] float& fovTarget() { return PlayerTestAccess::fovTarget(*rig.cam); }

    TestWorld w;
    PlayerRig rig{w, true};
};

TEST_F(CamTest, TouchLooksOnlyOnTheRightHalfUnlessAiming) {
    // Sensitivity comes from the carried settings every frame.
    rig.data->_sensiGeral = 0.5f;
    Drag({1000, 300}, {10, 4});
    w.Step();
    EXPECT_FLOAT_EQ(Cam::_xInput, 5.0f);
    EXPECT_FLOAT_EQ(Cam::_yInput, -2.0f) << "dragging up looks up";
    EXPECT_FLOAT_EQ(rig.cam->_Sensitivity, 0.5f);

    struct Case {
        const char* what;
        Vector2 at;
        TouchPhase phase;
    };
    for (const Case& c :
         {Case{"left half", {300, 300}, TouchPhase::Moved}, Case{"exactly half", {640, 300}, TouchPhase::Moved},
          Case{"a touch that begins", {1000, 300}, TouchPhase::Began},
          Case{"a touch held still", {1000, 300}, TouchPhase::Stationary}}) {
        SCOPED_TRACE(c.what);
        Drag(c.at, {10, 4}, c.phase);
        w.Step();
        EXPECT_FLOAT_EQ(Cam::_xInput, 5.0f);
        EXPECT_FLOAT_EQ(Cam::_yInput, -2.0f);
        w.Touch(3, TouchPhase::Ended, c.at);
        w.Step();
    }

    // Aiming, any touch anywhere looks; one that begins counts in both steps of its frame.
    rig.hub->M_Mira();
    w.Step();
    Cam::_xInput = 0.0f;
    Drag({300, 300}, {10, 0});
    w.Step();
    EXPECT_FLOAT_EQ(Cam::_xInput, 5.0f);
    Drag({300, 300}, {10, 0}, TouchPhase::Began);
    w.Step();
    EXPECT_FLOAT_EQ(Cam::_xInput, 15.0f);
}

TEST_F(CamTest, PitchStaysWithinItsLimitsAndThePivotFollows) {
    rig.data->_sensiGeral = 1.0f;
    Drag({1000, 300}, {0, -500});
    w.Step();
    EXPECT_FLOAT_EQ(Cam::_yInput, 60.0f);
    Drag({1000, 300}, {0, 500});
    w.Step();
    EXPECT_FLOAT_EQ(Cam::_yInput, -30.0f);
    // The look reaches the pivot in the next late step.
    Cam::_xInput = 40.0f;
    Cam::_yInput = 20.0f;
    w.Step();
    const Vector3 e = rig.pivot->transform().eulerAngles();
    EXPECT_NEAR(e.x, 20.0f, 1e-3f);
    EXPECT_NEAR(e.y, 40.0f, 1e-3f);
    EXPECT_NEAR(rig.cam->x, 40.0f, 1e-4f);
    EXPECT_NEAR(rig.cam->y, 20.0f, 1e-4f);
}

TEST_F(CamTest, JoystickTurnsTheYawByTheFixedStep) {
    rig.data->_sensiGeral = 0.4f;
    rig.Stick(0.5f, 0);
    w.Step();
    // a x sensitivity x 0.5 / F, once a frame, whatever the frame delta.
    EXPECT_NEAR(Cam::_xInput, 0.5f * 0.4f * 0.5f / 0.02f, 1e-4f);
    w.Step(1.0f / 30.0f);
    EXPECT_NEAR(Cam::_xInput, 2 * 0.5f * 0.4f * 0.5f / 0.02f, 1e-4f);
    // A small push is ignored, and the stick never moves the pitch.
    const float yaw = Cam::_xInput;
    rig.Stick(0.05f, 0);
    w.Step();
    EXPECT_FLOAT_EQ(Cam::_xInput, yaw);
    EXPECT_FLOAT_EQ(Cam::_yInput, 0.0f);
}

TEST_F(CamTest, AimingNarrowsTheViewAndMovesTheShoulderOneStepLater) {
    FollowCamera& vc = *rig.follow;
    w.StepFor(2.0f);
    ASSERT_NEAR(vc.fieldOfView, 60.0f, 0.01f);
    ASSERT_EQ(vc.shoulderOffset, rig.cam->_withoutAimShoulderOffset);

    rig.hub->M_Mira();
    w.Step();  // this late step chooses the aim's offset and target
    EXPECT_EQ(vc.shoulderOffset, rig.cam->_withoutAimShoulderOffset);
    EXPECT_FLOAT_EQ(fovTarget(), 30.0f);
    EXPECT_NEAR(vc.fieldOfView, 60.0f, 0.01f);
    w.Step();  // and this one applies them
    EXPECT_EQ(vc.shoulderOffset, rig.cam->_aimWeaponShoulderOffset);
    EXPECT_NEAR(vc.fieldOfView, 60.0f - 30.0f * 5.0f * kDt, 1e-3f);
    w.StepFor(2.0f);
    EXPECT_NEAR(vc.fieldOfView, 30.0f, 0.01f);

    // The stick is held at the centre while aiming.
    rig.Stick(0.8f, 0.8f);
    w.Step();
    EXPECT_FLOAT_EQ(rig.stick->Horizontal(), 0.0f);
    EXPECT_FLOAT_EQ(rig.stick->Vertical(), 0.0f);

    // The knife: its own offset, the full view.
    rig.hub->M_MiraF(true);
    w.StepFor(2.0f);
    EXPECT_EQ(vc.shoulderOffset, rig.cam->_aimKnifeShoulderOffset);
    EXPECT_NEAR(vc.fieldOfView, 60.0f, 0.01f);

    // A grenade: its own offset, and the stick and quick turn still work.
    rig.hub->M_Correr();
    rig.armas->arma1 = false;
    rig.armas->granada = rig.armas->granada1 = true;
    rig.gn1->granadas = 2;
    rig.hub->M_Mira();
    w.StepFor(2.0f);
    EXPECT_TRUE(PlayerController::mira);
    EXPECT_EQ(vc.shoulderOffset, rig.cam->_aimGranadeShoulderOffset);
    EXPECT_NEAR(vc.fieldOfView, 60.0f, 0.01f);
    const float yaw = Cam::_xInput;
    rig.Stick(0.5f, 0);
    w.Step();
    EXPECT_GT(Cam::_xInput, yaw);
}

TEST_F(CamTest, AimBendsTheSpineWithThePitch) {
    Cam::_yInput = 55.0f;
    w.Step();
    rig.hub->M_Mira();
    w.Step();
    const Vector3 spine = rig.cam->spine->transform().localEulerAngles();
    EXPECT_NEAR(spine.x, 55.0f, 1e-3f);
    // Looking steeply down widens the knife's box.
    EXPECT_EQ(rig.knifeBox->center, Vector3(0.24f, 0, 0));
    EXPECT_EQ(rig.knifeBox->size, Vector3(1.5f, 20, 1));
    Cam::_yInput = 10.0f;
    w.Step();
    w.Step();
    EXPECT_EQ(rig.knifeBox->center, Vector3(-0.15f, 0, 0));
    EXPECT_EQ(rig.knifeBox->size, Vector3(0.7f, 20, 1));

    // With a grenade the pitch rolls the spine and tilts the aiming node.
    rig.armas->arma1 = false;
    rig.armas->granada = rig.armas->granada3 = true;
    rig.gn3->granadas = 1;
    w.Step();
    EXPECT_NEAR(rig.cam->spine->transform().localEulerAngles().z, 10.0f, 1e-3f);
    EXPECT_NEAR(rig.cam->miraGN->transform().localEulerAngles().x, 10.0f, 1e-3f);
}

TEST_F(CamTest, QuickTurnIsAHalfTurnWithACoolDown) {
    rig.hub->M_Rotaciona();
    w.Step();
    EXPECT_NEAR(Cam::_xInput, 180.0f, 1e-3f);
    EXPECT_TRUE(rig.anim->GetBool("QuickTurn")) << "the trigger reads set until a transition takes it";
    rig.anim->ResetTrigger("QuickTurn");

    // A press in the cool-down waits for it to end.
    rig.hub->M_Rotaciona();
    w.StepFor(0.5f);
    EXPECT_NEAR(Cam::_xInput, 180.0f, 1e-3f);
    w.StepFor(0.15f);
    EXPECT_NEAR(Cam::_xInput, 360.0f, 1e-3f);

    // Two presses before it can happen cancel each other.
    w.StepFor(1.0f);
    rig.anim->ResetTrigger("QuickTurn");
    rig.hub->M_Rotaciona();
    rig.hub->M_Rotaciona();
    w.StepFor(1.0f);
    EXPECT_NEAR(Cam::_xInput, 360.0f, 1e-3f);
    EXPECT_FALSE(rig.anim->GetBool("QuickTurn"));

    // While aiming a firearm the press is held until the aim ends.
    rig.hub->M_Mira();
    rig.hub->M_Rotaciona();
    w.StepFor(1.0f);
    EXPECT_NEAR(Cam::_xInput, 360.0f, 1e-3f);
    rig.hub->M_Correr();
    w.Step();
    EXPECT_NEAR(Cam::_xInput, 540.0f, 1e-3f);
}

TEST_F(CamTest, DampingFollowsTheWalkingDirection) {
    rig.Stick(0, 1);
    w.Step();
    EXPECT_EQ(rig.follow->damping, Vector3(0, 0, 0.8f));
    rig.Stick(0, -1);
    w.Step();
    EXPECT_EQ(rig.follow->damping, Vector3(0, 0, 0.3f));
    rig.Stick(0.5f, 0);
    w.Step();
    EXPECT_EQ(rig.follow->damping, Vector3(0, 0, 0.3f)) << "turning on the spot keeps it";
}

TEST_F(CamTest, LeavingAimWithTheRunControlLevelsThePitch) {
    rig.hub->M_Mira();
    w.Step();
    Cam::_yInput = 25.0f;
    rig.hub->M_Correr();
    EXPECT_FLOAT_EQ(Cam::_yInput, 0.0f);

    // Not aiming, the run control leaves the pitch alone.
    Cam::_yInput = 25.0f;
    rig.hub->M_Correr();
    EXPECT_FLOAT_EQ(Cam::_yInput, 25.0f);
}

TEST_F(CamTest, DestroyedCameraHearsNoMorePresses) {
    // Its own removals, not only the skipping of a dead owner's entries.
    using G = GlobalPlayerInput;
    for (auto* n : {&G::OnCorrerChanged, &G::OnMiraChanged, &G::OnMiraFChanged, &G::OnRotacionaChanged})
        EXPECT_EQ(n->subscriptions(), n->count());
    EXPECT_EQ(G::OnRotacionaChanged.subscriptions(), 1u);
    const size_t mira = G::OnMiraChanged.subscriptions();
    w->Destroy(*rig.pivot);
    w.Step();
    EXPECT_EQ(G::OnRotacionaChanged.subscriptions(), 0u);
    EXPECT_EQ(G::OnMiraChanged.subscriptions(), mira - 1);
    EXPECT_EQ(G::OnCorrerChanged.subscriptions(), G::OnCorrerChanged.count());
    EXPECT_EQ(G::OnMiraFChanged.subscriptions(), G::OnMiraFChanged.count());
}

}  // namespace
