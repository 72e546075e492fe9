#include <cmath>

#include "AnimationFixture.h"

namespace {

const char* kRigController = R"({
  "parameters": [{"name": "Vel", "type": "float", "default": 1}, {"name": "Lado", "type": "float"}],
  "clips": {
    "Swing": {"length": 1, "rootSpeed": 2,
              "parts": {"Hips/LegL": {"rotation": [[0, [0, 0, 0]], [0.5, [40, 0, 0]], [1, [0, 0, 0]]]},
                        "Hips": {"position": [[0, [0, 0, 0]], [1, [0, 0.2, 0]]]}}},
    "Still": {"length": 1, "parts": {"Hips/LegL": {"rotation": [[0, [0, 0, 0]]]}}},
    "Aim": {"length": 1, "parts": {"Arm": {"rotation": [[0, [90, 0, 0]]]}, "Ghost": {"rotation": [[0, [5, 0, 0]]]}}},
    "Brace": {"length": 1, "parts": {"Hips/LegL": {"rotation": [[0, [-30, 0, 0]]]}}},
    "Left": {"length": 1, "rootSpeed": 5},
    "Right": {"length": 1, "rootSpeed": 7}
  },
  "layers": [
    {"name": "Base", "default": "Walk",
     "states": [{"name": "Walk", "clip": "Swing"}, {"name": "Stand", "clip": "Still"},
                {"name": "Move", "blend": {"parameter": "Vel", "children": [{"clip": "Swing", "threshold": 1}, {"clip": "Still", "threshold": 0}]}},
                {"name": "Strafe", "blend": {"parameters": ["Lado", "Vel"], "children": [{"clip": "Left", "position": [-1, 0]}, {"clip": "Right", "position": [1, 0]}]}}],
     "transitions": [{"from": "Walk", "to": "Stand", "conditions": [{"parameter": "Vel", "mode": "less", "threshold": 0.1}], "duration": 0.5}]},
    {"name": "Upper", "weight": 0, "states": [{"name": "Aim", "clip": "Aim"}, {"name": "Brace", "clip": "Brace"}]}
  ]
})";

class PoseTest : public AnimationTest {
protected:
    void SetUp() override {
        system().AddController("rig", kRigController);
        SceneObject& root = w.Create("modelo");
        hips = &w->CreateObject("Hips", &root.transform()).transform();
        hips->SetLocalPosition({0, 1, 0});
        leg = &w->CreateObject("LegL", hips).transform();
        leg->SetLocalPosition({-0.1f, -0.1f, 0});
        arm = &w->CreateObject("Arm", &root.transform()).transform();
        arm->SetLocalRotation(Quaternion::Euler(0, 0, 10));
        anim = &w.Add<Animator>(root);
        anim->controller = "rig";
    }
    static float Off(Quaternion a, Quaternion b) { return Quaternion::Angle(a, b); }

    Transform* hips = nullptr;
    Transform* leg = nullptr;
    Transform* arm = nullptr;
    Animator* anim = nullptr;
};

TEST_F(PoseTest, ClipKeysOffsetThePartsFromTheirRestPose) {
    w.StepFrames(5, 0.05f);  // 0.25 s into the swing
    EXPECT_LT(Off(leg->localRotation(), Quaternion::Euler(20, 0, 0)), 0.1f);
    EXPECT_NEAR(hips->localPosition().y, 1.05f, 1e-4f);
    EXPECT_NEAR(leg->localPosition().x, -0.1f, 1e-6f);  // rotation keys only: its position is left alone
    EXPECT_LT(Off(arm->localRotation(), Quaternion::Euler(0, 0, 10)), 0.01f);  // no clip of the base poses it
    // Looping: 1.25 s is the same pose as 0.25 s.
    w.StepFrames(20, 0.05f);
    EXPECT_LT(Off(leg->localRotation(), Quaternion::Euler(20, 0, 0)), 0.1f);
    EXPECT_EQ(w.Log().Count("\"Ghost\""), 1);  // a part missing from the model warns when the parts are bound
}

TEST_F(PoseTest, UpperLayerOverridesItsPartsByItsWeight) {
    const int upper = anim->GetLayerIndex("Upper");
    anim->SetLayerWeight(upper, 1.0f);
    w.Step(0.05f);
    EXPECT_LT(Off(arm->localRotation(), Quaternion::Euler(0, 0, 10) * Quaternion::Euler(90, 0, 0)), 0.1f);
    anim->SetLayerWeight(upper, 0.5f);
    w.Step(0.05f);
    EXPECT_LT(Off(arm->localRotation(), Quaternion::Euler(0, 0, 10) * Quaternion::Euler(45, 0, 0)), 0.1f);
    // The legs stay with the base layer: the upper layer does not pose them.
    EXPECT_GT(Off(leg->localRotation(), Quaternion::identity()), 1.0f);
    anim->SetLayerWeight(upper, 0.0f);
    w.Step(0.05f);
    EXPECT_LT(Off(arm->localRotation(), Quaternion::Euler(0, 0, 10)), 0.01f);  // back to rest
    EXPECT_EQ(w.Log().Count("\"Ghost\""), 1);                                  // and only once
}

TEST_F(PoseTest, TransitionsBlendPosesOverTheirDuration) {
    w.StepFrames(5, 0.05f);  // swing at 20 degrees
    anim->SetFloat("Vel", 0.0f);
    w.Step(0.05f);
    EXPECT_TRUE(anim->IsInTransition(0));
    const float mid = Off(leg->localRotation(), Quaternion::identity());
    EXPECT_GT(mid, 1.0f);
    EXPECT_LT(mid, 24.0f);  // partway between the swing (about 24 degrees now) and standing
    w.StepFor(0.5f, 0.05f);
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_LT(Off(leg->localRotation(), Quaternion::identity()), 0.01f);
    EXPECT_NEAR(hips->localPosition().y, 1.0f, 1e-5f);  // the stand clip leaves the hips at rest
}

TEST_F(PoseTest, UpperLayerBlendsFromTheLowerPoseForPartsItsOldStateLeftAlone) {
    w.StepFrames(10, 0.05f);  // the base swing at its peak, 40 degrees
    const int upper = anim->GetLayerIndex("Upper");
    anim->SetLayerWeight(upper, 1.0f);
    anim->CrossFade("Brace", 0.2f, upper);
    w.Step(0.1f);
    // Halfway from the base's 32 degrees to the brace's -30: the aim state never posed the leg.
    EXPECT_LT(Off(leg->localRotation(), Quaternion::Euler(1, 0, 0)), 0.5f);
    w.Step(0.1f);
    EXPECT_LT(Off(leg->localRotation(), Quaternion::Euler(-30, 0, 0)), 0.1f);
}

TEST_F(PoseTest, DisabledAnimatorHoldsItsPose) {
    w.StepFrames(5, 0.05f);
    Quaternion held = leg->localRotation();
    anim->SetEnabled(false);
    w.StepFrames(5, 0.05f);
    EXPECT_EQ(leg->localRotation(), held);
}

TEST_F(PoseTest, BlendStatesMixTheirClipsByParameters) {
    anim->Play("Move");
    anim->SetFloat("Vel", 0.5f);
    w.Step(0.05f);
    EXPECT_NEAR(anim->rootSpeed(), 1.0f, 1e-5f);  // halfway between 0 and 2
    anim->SetFloat("Vel", 4.0f);
    EXPECT_NEAR(anim->rootSpeed(), 2.0f, 1e-5f);  // past the last threshold: that clip alone

    anim->Play("Strafe");
    anim->SetFloat("Lado", 1.0f);
    anim->SetFloat("Vel", 0.0f);
    EXPECT_NEAR(anim->rootSpeed(), 7.0f, 1e-5f);  // on a child's position: that child alone
    anim->SetFloat("Lado", 0.0f);
    EXPECT_NEAR(anim->rootSpeed(), 6.0f, 1e-4f);  // midway: both alike
    // A NaN from a rule blends as 0 instead of poisoning the pose.
    anim->SetFloat("Lado", std::nanf(""));
    w.Step(0.05f);
    EXPECT_NEAR(anim->rootSpeed(), 6.0f, 1e-4f);
    EXPECT_TRUE(std::isfinite(hips->localPosition().y));
}

}  // namespace

namespace {

TEST_F(PoseTest, DestroyedPartIsLeftAloneAndItsMemoryNeverPosed) {
    w.StepFrames(5, 0.05f);
    // The leg goes (a severed limb); objects made next may take its place in memory.
    w->Destroy(leg->gameObject());
    w.Step(0.05f);
    std::vector<Transform*> newcomers;
    for (int i = 0; i < 8; ++i) {
        Transform& t = w->CreateObject("LegL").transform();
        t.SetLocalRotation(Quaternion::Euler(0, 0, 7));
        newcomers.push_back(&t);
    }
    const float hipsBefore = hips->localPosition().y;
    w.StepFrames(3, 0.05f);
    for (Transform* t : newcomers) EXPECT_LT(Off(t->localRotation(), Quaternion::Euler(0, 0, 7)), 1e-4f);
    EXPECT_NE(hips->localPosition().y, hipsBefore);  // the rest of the figure still moves
}

}  // namespace
