#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/FollowCamera.h"
#include "platform/Physics.h"
#include "support/TestWorld.h"

namespace {

class FollowCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        pivot = &w.Create("CamPivot", {0, 1.5f, 0});
        SceneObject& player = w.Create("Player", {0, 0, 0}, "Player");
        auto& body = w.Add<CapsuleCollider>(player);
        body.center = {0, 1, 0};
        body.height = 2.0f;
        body.radius = 0.4f;

        SceneObject& vcam = w.Create("CineCam");
        follow = &w.Add<FollowCamera>(vcam);
        follow->follow = pivot;
        follow->shoulderOffset = {0.5f, 0, 0};
        follow->verticalArmLength = 0.0f;
        follow->cameraDistance = 3.0f;
        follow->damping = {0, 0, 0};
        SceneObject& lens = w.Create("Main Camera");
        camera = &w.Add<Camera>(lens);
        follow->camera = camera;
        w.Step();
    }

    TestWorld w;
    SceneObject* pivot = nullptr;
    FollowCamera* follow = nullptr;
    Camera* camera = nullptr;
};

TEST_F(FollowCameraTest, SitsBehindTheShoulderAndLooksAlongThePivot) {
    pivot->transform().SetRotation(Quaternion::Euler(0, 90, 0));  // looking along +x
    follow->fieldOfView = 45.0f;
    w.Step();
    // Shoulder to the pivot's right (-z when facing +x), then 3 back along the view.
    const Vector3 p = follow->cameraPosition();
    EXPECT_NEAR(p.x, -3.0f, 1e-3f);
    EXPECT_NEAR(p.y, 1.5f, 1e-3f);
    EXPECT_NEAR(p.z, -0.5f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(camera->transform().rotation(), pivot->transform().rotation()), 0.0f, 0.01f);
    EXPECT_NEAR(Vector3::Distance(camera->transform().position(), p), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 45.0f);

    // Pitched down, the camera rises behind along the view ray.
    pivot->transform().SetRotation(Quaternion::Euler(30, 90, 0));
    w.Step();
    EXPECT_NEAR(follow->cameraPosition().y, 1.5f + 3.0f * std::sin(30.0f * Mathf::Deg2Rad), 1e-3f);

    // The other shoulder, and centred.
    follow->cameraSide = 0.0f;
    pivot->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    w.Step();
    EXPECT_NEAR(follow->cameraPosition().z, 0.5f, 1e-3f);
    follow->cameraSide = 0.5f;
    w.Step();
    EXPECT_NEAR(follow->cameraPosition().z, 0.0f, 1e-3f);
}

TEST_F(FollowCameraTest, PullsInFrontOfAWallAndEasesBackOut) {
    SceneObject& wall = w.Create("Parede", {0.5f, 1.5f, -1.5f});
    w.Add<BoxCollider>(wall).size = {4, 4, 0.2f};
    // A trigger between never blocks the view.
    SceneObject& zone = w.Create("Zona", {0.5f, 1.5f, -0.8f});
    auto& trigger = w.Add<BoxCollider>(zone);
    trigger.isTrigger = true;
    trigger.size = {4, 4, 0.2f};
    w.Step();
    // The wall's near face is 1.4 behind the hand; the lens keeps its radius off it.
    EXPECT_NEAR(follow->cameraPosition().z, -1.4f + follow->cameraRadius, 0.02f);
    EXPECT_NEAR(follow->cameraPosition().x, 0.5f, 1e-3f);

    // Gone, the camera eases back rather than jumping.
    w->Destroy(wall);
    w.Step();
    w.Step();
    const float z = follow->cameraPosition().z;
    EXPECT_LT(z, -1.4f + follow->cameraRadius);
    EXPECT_GT(z, -2.9f);
    w.StepFor(3.0f);
    EXPECT_NEAR(follow->cameraPosition().z, -3.0f, 0.01f);
}

TEST_F(FollowCameraTest, DampingLagsAlongTheViewAndSnapJumps) {
    follow->damping = {0, 0, 0.5f};
    pivot->transform().SetPosition({0, 1.5f, 1.0f});
    w.Step();
    // Sideways and vertical moves follow at once; the move along the view lags.
    const float lagged = follow->trackedPoint().z;
    EXPECT_GT(lagged, 0.0f);
    EXPECT_LT(lagged, 0.5f);
    w.StepFor(0.5f);
    EXPECT_NEAR(follow->trackedPoint().z, 1.0f, 0.02f);

    pivot->transform().SetPosition({2.0f, 3.0f, 5.0f});
    w.Step();
    EXPECT_NEAR(follow->trackedPoint().x, 2.0f, 1e-4f);
    EXPECT_NEAR(follow->trackedPoint().y, 3.0f, 1e-4f);
    EXPECT_LT(follow->trackedPoint().z, 4.0f);
    follow->Snap();
    EXPECT_NEAR(follow->trackedPoint().z, 5.0f, 1e-4f);
}

}  // namespace
