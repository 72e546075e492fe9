/*
 * Steps a camera through simulated frames and measures the angle between its facing and the
 * target. The turn begins only at StartRotation, narrows the angle each frame, ends by itself on
 * the first frame below 1 degree, and can be started again from wherever the camera then faces.
 */
#include <gtest/gtest.h>

#include "player/CameraRotation.h"
#include "support/TestWorld.h"

namespace {

float AngleToTarget(const Transform& cam, Vector3 target) {
    return Quaternion::Angle(cam.rotation(), Quaternion::LookRotation(target - cam.position()));
}

TEST(CameraRotationTest, TurnsTowardTheTargetAndStopsWithinOneDegree) {
    TestWorld w;
    SceneObject& alvo = w.Create("Alvo", {10, 0, 0});
    SceneObject& cam = w.Create("CameraMorte");
    auto& rot = w.Add<CameraRotation>(cam);
    rot.target = &alvo;
    w.Step();
    EXPECT_FALSE(rot.rotating());
    EXPECT_FLOAT_EQ(AngleToTarget(cam.transform(), alvo.transform().position()), 90.0f) << "idle until asked";

    rot.StartRotation();
    w.Step();
    // Speed 2 at 60 frames a second blends a thirtieth of the way each frame.
    const float first = AngleToTarget(cam.transform(), alvo.transform().position());
    EXPECT_NEAR(first, 90.0f * 29.0f / 30.0f, 1.0f);

    int frames = 1;
    // The cap of 1000 frames keeps a turn that never ends from hanging the run; the check after
    // the loop then fails instead.
    while (rot.rotating() && frames < 1000) {
        const float before = AngleToTarget(cam.transform(), alvo.transform().position());
        w.Step();
        ++frames;
        EXPECT_LT(AngleToTarget(cam.transform(), alvo.transform().position()), before);
    }
    EXPECT_FALSE(rot.rotating());
    const float last = AngleToTarget(cam.transform(), alvo.transform().position());
    EXPECT_LT(last, 1.0f);
    EXPECT_GT(last, 0.9f * 29.0f / 30.0f) << "it stops on the first frame below 1 degree";
    EXPECT_EQ(rot.initialRotation, Quaternion::identity());

    // Stopped, it holds; asked again, it follows the target to its new place.
    alvo.transform().SetPosition({0, 0, -10});
    // The camera still faces within 1 degree of +x and the target now lies along -z, hence about
    // 90 degrees with a tolerance of 2.
    w.StepFrames(5);
    EXPECT_NEAR(AngleToTarget(cam.transform(), alvo.transform().position()), 90.0f, 2.0f);
    rot.StartRotation();
    w.StepFor(5.0f);
    EXPECT_FALSE(rot.rotating());
    EXPECT_LT(AngleToTarget(cam.transform(), alvo.transform().position()), 1.0f);
}

}  // namespace
