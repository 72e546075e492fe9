#include <gtest/gtest.h>

#include "PlayerRig.h"
#include "platform/Camera.h"
#include "player/CameraRotation.h"
#include "player/PlayerAudio.h"
#include "player/VidaJogador.h"

namespace {

// The player as scene data wires it: every field by its scene name, the camera pivot, the
// follow camera and the death camera, on a grass field with a wall behind.
class PlayerSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPlayerStatics();
        TempDataManager::instance = nullptr;
        w.LoadScene("tests/player/fixtures/jogador.scene.json");
        player = w.Find("Player");
        pc = player->GetComponent<PlayerController>();
        vida = player->GetComponent<VidaJogador>();
        hub = w.Find("Hub")->GetComponent<GlobalPlayerInput>();
        camera = w.Find("Main Camera");
        w->input().SetScreenSize(1280, 720);
        follow = w.Find("CineCam")->GetComponent<FollowCamera>();
        w.Step();
        w.Step();
    }

    TestWorld w;
    SceneObject* player = nullptr;
    PlayerController* pc = nullptr;
    VidaJogador* vida = nullptr;
    GlobalPlayerInput* hub = nullptr;
    SceneObject* camera = nullptr;
    FollowCamera* follow = nullptr;
};

TEST_F(PlayerSceneTest, CameraSitsBehindTheShoulderInFrontOfTheWall) {
    const Vector3 cam = camera->transform().position();
    const Vector3 body = player->transform().position();
    // 2.5 behind the pivot would be inside the wall at z -4.5: the lens stops short of its face.
    EXPECT_LT(cam.z, body.z - 1.5f);
    EXPECT_GT(cam.z, -4.35f);
    EXPECT_NEAR(cam.x, 0.6f, 0.05f) << "over the right shoulder";
    EXPECT_GT(cam.y, 1.5f);

    // Aiming: the weapon's offset and a narrower view, a step after the choice.
    hub->M_Mira();
    w.StepFor(2.0f);
    EXPECT_EQ(follow->shoulderOffset, Vector3(0.8f, 0.1f, 0.8f));
    EXPECT_NEAR(camera->GetComponent<Camera>()->fieldOfView, 30.0f, 0.05f);
    EXPECT_TRUE(player->GetComponent<Animator>()->GetBool("Mira"));
}

TEST_F(PlayerSceneTest, WalkingCarriesThePivotAndTheCameraFollows) {
    // Away from the wall, then the camera yaw turned right: the body turns to it as it walks.
    auto* stick = w.Find("HUD/Joystick")->GetComponent<VirtualJoystick>();
    PointerEvent e;
    e.pointerId = 5;
    e.position = stick->screenRect().center() + Vector2(0, stick->radius());
    stick->PointerDown(e);
    const Vector3 start = player->transform().position();
    const Vector3 camStart = camera->transform().position();
    w.StepFor(1.0f);
    const Vector3 moved = player->transform().position() - start;
    EXPECT_NEAR(moved.z, 2.0f, 0.05f);
    EXPECT_GT((camera->transform().position() - camStart).z, 1.0f) << "it follows, with a lag";
    // Stopped clear of the wall, it settles 2.5 behind the pivot.
    stick->ResetToCentre();
    w.StepFor(3.0f);
    EXPECT_NEAR(camera->transform().position().z, player->transform().position().z - 2.5f, 0.05f);
    stick->PointerDown(e);

    Cam::_xInput = 90.0f;
    w.StepFor(2.0f);
    EXPECT_NEAR(player->transform().eulerAngles().y, 90.0f, 1.0f);
    EXPECT_NEAR(w.Find("Player/CamPivot")->transform().eulerAngles().y, 90.0f, 1e-3f) << "no feedback from its parent";
    const Vector3 cam = camera->transform().position();
    const Vector3 body = player->transform().position();
    EXPECT_LT(cam.x, body.x - 1.0f) << "behind the character, now facing +x";
}

TEST_F(PlayerSceneTest, AnimationEventsReachTheBodyOperationsByName) {
    auto* steps = player->GetComponent<PlayerAudio>();
    ASSERT_EQ(steps->currentList, steps->grassSteps) << "the constant fall keeps the mover on the grass";
    ASSERT_TRUE(CallMethod(*steps, "PlayStep"));
    auto* source = player->GetComponent<AudioSource>();
    ASSERT_FALSE(source->voices().empty());
    EXPECT_EQ(source->voices().back().clip.name(), "passo_grama");

    ASSERT_TRUE(CallMethod(*vida, "SomFaca"));
    EXPECT_TRUE(vida->colisorFaca->activeSelf());
    ASSERT_TRUE(CallMethod(*vida, "DesativaDanoFaca"));
    EXPECT_FALSE(vida->colisorFaca->activeSelf());
    ASSERT_TRUE(CallMethod(*vida, "SemCabeca"));
    EXPECT_TRUE(vida->_headTolvoMafia->activeSelf()) << "outfit 4 from the carried settings";
    EXPECT_FALSE(vida->_headTolvoNormal->activeSelf());
}

TEST_F(PlayerSceneTest, DeathTurnsTheDeathCameraAndSwitchesThePlayerOff) {
    ASSERT_TRUE(CallMethod(*vida, "DiminuirVida", Arg(80.0f)));
    w.Step();
    EXPECT_FALSE(camera->activeSelf());
    EXPECT_FALSE(vida->todasUI->activeSelf());
    EXPECT_FALSE(pc->enabled());
    auto* death = w.Find("CameraMorte")->GetComponent<CameraRotation>();
    EXPECT_TRUE(death->rotating());
    w.StepFor(3.0f);
    EXPECT_FALSE(death->rotating());
    w.StepFor(12.0f);
    EXPECT_TRUE(vida->telaGameOverVideo->activeSelf());
    EXPECT_TRUE(vida->restartButtonUI->gameObject().activeSelf());
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
}

}  // namespace
