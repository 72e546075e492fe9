/*
 * Compares whole poses with recorded ones, bit for bit. SetUp registers the controller below and
 * builds a small figure; the test changes parameters, steps a fixed number of frames, and collects
 * the six parts at five moments through Poses, as text to set against kEarlier. The moments form
 * one continuous run, so changing a frame count, a frame length or a parameter alters the later
 * ones too. Numbers recorded anew must come from the same sequence.
 */
#include <cstdio>

#include "AnimationFixture.h"

// The pose made now must stay the pose made before posing was reorganised: the numbers below
// were written down from the earlier code (a blend state, a 2D blend, a transition and a layer
// crossfade caught mid-way, a part posed under two outfits, a clip played once past its end).
namespace {

// Keys are [time, [x, y, z]] and act as offsets from the pose a part has in SetUp. The Spine shows
// it: Strike ends with it at [0, 0, 0], and the fourth recorded pose then has x = 0x1.1de58cp-5,
// the sine of 2 degrees, which is its rest tilt of 4 degrees. Clips name different parts: Idle
// moves just the Hips and Run leaves the Arm out, so the blends also cover parts that some of
// their clips do not move.
const char* kController = R"({
  "parameters": [{"name": "Vel", "type": "float"}, {"name": "Lado", "type": "float"},
                 {"name": "Parar", "type": "bool"}, {"name": "Golpe", "type": "trigger"}],
  "clips": {
    "Walk": {"length": 0.8, "parts": {
        "Hips": {"position": [[0, [0, 0, 0]], [0.2, [0, 0.05, 0.01]], [0.4, [0, 0, 0]], [0.6, [0, 0.05, -0.01]], [0.8, [0, 0, 0]]],
                 "rotation": [[0, [0, 4, 0]], [0.4, [0, -4, 0]], [0.8, [0, 4, 0]]]},
        "Hips/LegL": {"rotation": [[0, [-30, 0, 0]], [0.4, [30, 0, 2]], [0.8, [-30, 0, 0]]]},
        "Hips/LegR": {"rotation": [[0, [30, 0, 0]], [0.4, [-30, 0, -2]], [0.8, [30, 0, 0]]]},
        "Arm": {"rotation": [[0, [20, 0, -5]], [0.4, [-20, 0, -5]], [0.8, [20, 0, -5]]]}}},
    "Run": {"length": 0.5, "parts": {
        "Hips": {"position": [[0, [0, -0.05, 0]], [0.25, [0, 0.08, 0]], [0.5, [0, -0.05, 0]]]},
        "Hips/LegL": {"rotation": [[0, [-55, 0, 0]], [0.25, [50, 3, 0]], [0.5, [-55, 0, 0]]]},
        "Hips/LegR": {"rotation": [[0, [50, 0, 0]], [0.25, [-55, -3, 0]], [0.5, [50, 0, 0]]]}}},
    "Idle": {"length": 2, "parts": {"Hips": {"position": [[0, [0, 0, 0]], [1, [0, -0.01, 0]], [2, [0, 0, 0]]]}}},
    "SideL": {"length": 0.6, "parts": {"Hips": {"rotation": [[0, [0, 0, 8]], [0.6, [0, 0, 8]]]},
                                        "Hips/LegL": {"rotation": [[0, [0, 0, -20]], [0.3, [0, 0, 10]], [0.6, [0, 0, -20]]]}}},
    "SideR": {"length": 0.6, "parts": {"Hips": {"rotation": [[0, [0, 0, -8]], [0.6, [0, 0, -8]]]},
                                        "Hips/LegR": {"rotation": [[0, [0, 0, 20]], [0.3, [0, 0, -10]], [0.6, [0, 0, 20]]]}}},
    "Strike": {"length": 0.7, "loop": false, "parts": {
        "Arm": {"rotation": [[0, [0, 0, 0]], [0.3, [-110, 20, 0]], [0.7, [40, -10, 5]]],
                "position": [[0, [0, 0, 0]], [0.7, [0, 0, 0.1]]]},
        "Hips/Spine": {"rotation": [[0, [0, 0, 0]], [0.35, [10, -25, 0]], [0.7, [0, 0, 0]]]}}},
    "Empty": {"length": 1}
  },
  "layers": [
    {"name": "Base", "default": "Move",
     "states": [{"name": "Move", "blend": {"parameter": "Vel", "children": [
                    {"clip": "Idle", "threshold": 0}, {"clip": "Walk", "threshold": 1}, {"clip": "Run", "threshold": 2.5}]}},
                {"name": "Strafe", "speed": 1.3, "blend": {"parameters": ["Lado", "Vel"], "children": [
                    {"clip": "SideL", "position": [-1, 0]}, {"clip": "SideR", "position": [1, 0]}, {"clip": "Walk", "position": [0, 1]}]}},
                {"name": "Stop", "clip": "Idle"}],
     "transitions": [{"from": "Move", "to": "Strafe", "conditions": [{"parameter": "Lado", "mode": "greater", "threshold": 0.2}], "duration": 0.3},
                     {"from": "*", "to": "Stop", "conditions": [{"parameter": "Parar"}], "duration": 0.25}]},
    {"name": "Arms", "weight": 0.7, "default": "Empty",
     "states": [{"name": "Empty", "clip": "Empty"}, {"name": "Strike", "clip": "Strike"}],
     "transitions": [{"from": "Empty", "to": "Strike", "conditions": [{"parameter": "Golpe"}], "duration": 0.15},
                     {"from": "Strike", "to": "Empty", "exitTime": 0.9, "duration": 0.2}]}
  ]
})";

// Hips, Spine, LegL, LegR and the two arms at each moment of the test below.
const std::vector<std::vector<std::string>> kEarlier = {
    {"0x0p+0 0x1.eba06cp-1 0x1.1eb856p-9 | 0x0p+0 0x1.4369dcp-5 0x0p+0 0x1.ff99d2p-1",
     "0x0p+0 0x1.99999ap-3 0x1.47ae14p-7 | 0x1.1de58cp-5 0x0p+0 0x0p+0 0x1.ffb028p-1",
     "-0x1.99999ap-4 -0x1.99999ap-5 0x0p+0 | -0x1.9dd54ap-4 -0x1.297a7cp-9 0x1.3b688ap-6 0x1.fd488ep-1",
     "0x1.99999ap-4 -0x1.99999ap-5 0x0p+0 | 0x1.9dd54ap-4 -0x1.297a7cp-9 -0x1.3b688ap-6 0x1.fd488ep-1",
     "0x1.99999ap-3 0x1.333334p-2 0x0p+0 | 0x1.0f19d2p-4 0x1.44215ep-7 0x1.40e962p-4 0x1.fd465cp-1",
     "0x1.ae147ap-3 0x1.28f5c2p-2 0x0p+0 | 0x1.1ba1e2p-4 0x1.afe25ap-5 0x1.113be4p-4 0x1.fce998p-1"},
    {"0x0p+0 0x1.f30a3ep-1 0x1.0eca8ap-8 | 0x0p+0 0x1.cb74a2p-6 0x0p+0 0x1.ffcc74p-1",
     "0x0p+0 0x1.99999ap-3 0x1.47ae14p-7 | 0x1.5eaep-5 -0x1.49a96p-6 0x1.146de4p-10 0x1.ff6d38p-1",
     "-0x1.99999ap-4 -0x1.99999ap-5 0x0p+0 | -0x1.c50276p-5 0x1.09ddb2p-8 0x1.2cd77cp-6 0x1.ff203cp-1",
     "0x1.99999ap-4 -0x1.99999ap-5 0x0p+0 | 0x1.0b63ecp-5 -0x1.e97ea8p-8 -0x1.8d6398p-6 0x1.ff8fecp-1",
     "0x1.99999ap-3 0x1.333334p-2 0x1.2f684cp-8 | -0x1.77abp-4 0x1.58283ap-9 0x1.bcb6c8p-4 0x1.faccfap-1",
     "0x1.ae147ap-3 0x1.28f5c2p-2 0x1.2f684cp-8 | -0x1.655926p-4 0x1.7e10b6p-5 0x1.a94eeap-4 0x1.fab50ap-1"},
    {"0x0p+0 0x1.fc921p-1 0x1.482dap-8 | -0x1.c120c4p-16 0x1.40baap-6 -0x1.0bfe06p-10 0x1.ffe6d2p-1",
     "0x0p+0 0x1.99999ap-3 0x1.47ae14p-7 | 0x1.320ed8p-4 -0x1.a0c37cp-4 0x1.5d7768p-8 0x1.fbe58cp-1",
     "-0x1.99999ap-4 -0x1.99999ap-5 0x0p+0 | 0x1.2c01dep-3 0x1.a8db5p-8 0x1.6394a8p-6 0x1.fa581p-1",
     "0x1.99999ap-4 -0x1.99999ap-5 0x0p+0 | -0x1.43666p-3 -0x1.564f6ep-8 -0x1.b86b94p-6 0x1.f961bcp-1",
     "0x1.99999ap-3 0x1.333334p-2 0x1.7e4b18p-6 | -0x1.0a0814p-1 0x1.f6144p-8 0x1.57f328p-3 0x1.ace86cp-1",
     "0x1.ae147ap-3 0x1.28f5c2p-2 0x1.7e4b18p-6 | -0x1.06258ep-1 0x1.8fa88ep-5 0x1.770f96p-3 0x1.acf5fp-1"},
    {"0x0p+0 0x1.f04246p-1 0x1.f8c66p-9 | -0x1.c1294ep-15 0x1.70b452p-5 -0x1.0c031ep-9 0x1.ff7ae8p-1",
     "0x0p+0 0x1.99999ap-3 0x1.47ae14p-7 | 0x1.1de58cp-5 0x0p+0 0x0p+0 0x1.ffb028p-1",
     "-0x1.99999ap-4 -0x1.99999ap-5 0x0p+0 | -0x1.24adcep-3 -0x1.bba914p-9 0x1.236a7cp-6 0x1.faa8fp-1",
     "0x1.99999ap-4 -0x1.99999ap-5 0x0p+0 | 0x1.249834p-3 -0x1.bb8852p-9 -0x1.d19508p-7 0x1.fab14cp-1",
     "0x1.99999ap-3 0x1.333334p-2 0x1.ddddep-6 | 0x1.59035cp-3 -0x1.03ee4cp-7 0x1.85cb28p-4 0x1.f64efcp-1",
     "0x1.ae147ap-3 0x1.28f5c2p-2 0x1.ddddep-6 | 0x1.604422p-3 0x1.11e64ep-5 0x1.4449eep-4 0x1.f67232p-1"},
    {"0x0p+0 0x1.edc57ep-1 0x1.8c0f42p-9 | -0x1.a31efcp-16 0x1.62e9b8p-6 -0x1.f42cbp-11 0x1.ffe13p-1",
     "0x0p+0 0x1.99999ap-3 0x1.47ae14p-7 | 0x1.1de58cp-5 0x0p+0 0x0p+0 0x1.ffb028p-1",
     "-0x1.99999ap-4 -0x1.99999ap-5 0x0p+0 | 0x1.1b2b68p-5 -0x1.715866p-11 0x1.6cf4bcp-6 0x1.ff911ap-1",
     "0x1.99999ap-4 -0x1.99999ap-5 0x0p+0 | -0x1.1afc32p-5 -0x1.711ad8p-11 -0x1.6bf1bap-6 0x1.ff9162p-1",
     "0x1.99999ap-3 0x1.333334p-2 0x0p+0 | -0x1.714cb8p-6 -0x1.b989a6p-9 0x1.5f5914p-4 0x1.fdfabcp-1",
     "0x1.ae147ap-3 0x1.28f5c2p-2 0x0p+0 | -0x1.3a53c6p-6 0x1.4a36fcp-5 0x1.3f76a8p-4 0x1.fdedaap-1"},
};

class PoseNumbersTest : public AnimationTest {
protected:
    // Runs before the test body. The controller is registered first, then the parts are made from
    // the root down, since each needs its parent's transform, and the animator comes last, when
    // the figure is complete.
    void SetUp() override {
        system().AddController("numbers", kController);
        SceneObject& root = w.Create("figura");
        auto part = [this](const char* name, Transform* parent, Vector3 p, Quaternion r) {
            Transform& t = w->CreateObject(name, parent).transform();
            // The local pose given here is the rest pose. No clip moves the position of LegL, so
            // it stays at -0.1, -0.05, 0 in all the recorded moments.
            t.SetLocalPosition(p);
            t.SetLocalRotation(r);
            return &t;
        };
        hips = part("Hips", &root.transform(), {0, 0.95f, 0}, Quaternion::Euler(0, 3, 0));
        spine = part("Spine", hips, {0, 0.2f, 0.01f}, Quaternion::Euler(4, 0, 0));
        legL = part("LegL", hips, {-0.1f, -0.05f, 0}, Quaternion::Euler(0, 0, 2));
        legR = part("LegR", hips, {0.1f, -0.05f, 0}, Quaternion::Euler(0, 0, -2));
        // Two outfits, each with its own arm: both are posed.
        Transform* outfitA = part("OutfitA", spine, {}, Quaternion::identity());
        Transform* outfitB = part("OutfitB", spine, {}, Quaternion::identity());
        // The clips call this part just "Arm", and two objects bear that name under different
        // parents. Their rest poses differ slightly, so each must be posed from its own: the
        // recorded x stays 0.2 for one and 0.21 for the other.
        armA = part("Arm", outfitA, {0.2f, 0.3f, 0}, Quaternion::Euler(0, 0, 12));
        armB = part("Arm", outfitB, {0.21f, 0.29f, 0}, Quaternion::Euler(0, 5, 11));
        anim = &w.Add<Animator>(root);
        anim->controller = "numbers";
    }

    // "x y z | x y z w" of a part's local pose, each float as its exact hexadecimal.
    static std::string Pose(const Transform& t) {
        const Vector3 p = t.localPosition();
        const Quaternion q = t.localRotation();
        char buf[256];
        // Hexadecimal keeps each bit of a float, where decimals would round small differences
        // away: 0x1.99999ap-3 is the float nearest to 0.2. A negative zero also differs from zero
        // in this form. The text is compared as it stands, so the spacing, the bar and the order
        // must stay as in kEarlier.
        std::snprintf(buf, sizeof buf, "%a %a %a | %a %a %a %a", double(p.x), double(p.y), double(p.z), double(q.x),
                      double(q.y), double(q.z), double(q.w));
        return buf;
    }
    std::vector<std::string> Poses() const {
        // The same order as the rows of kEarlier and the names in the test.
        return {Pose(*hips), Pose(*spine), Pose(*legL), Pose(*legR), Pose(*armA), Pose(*armB)};
    }

    // The world owns these objects; the pointers are just for reading their poses.
    Transform *hips = nullptr, *spine = nullptr, *legL = nullptr, *legR = nullptr, *armA = nullptr, *armB = nullptr;
    Animator* anim = nullptr;
};

TEST_F(PoseNumbersTest, PosesMatchTheEarlierCode) {
    // Each moment: what the rules did before it, then the poses of its frame.
    std::vector<std::vector<std::string>> got;
    // Vel 0.6 lies between the thresholds 0 of Idle and 1 of Walk.
    anim->SetFloat("Vel", 0.6f);
    w.StepFrames(7, 1.0f / 60.0f);  // a 1D blend between idle and walk
    got.push_back(Poses());
    anim->SetFloat("Vel", 1.8f);
    // The trigger concerns the Arms layer alone, while the base layer goes on with the new Vel of
    // 1.8, which lies between Walk at 1 and Run at 2.5.
    anim->SetTrigger("Golpe");
    w.StepFrames(5, 1.0f / 60.0f);  // walk into run; the arms layer fading into the strike
    // Five frames are 0.083 s of the 0.15 s fade, 5/9 of it. The arm's z offset shows all three
    // factors: Strike gives 0.1 * 0.0833 / 0.7 = 0.0119, times the layer weight 0.7, times 5/9,
    // makes 0.00463, the recorded 0x1.2f684cp-8.
    EXPECT_TRUE(anim->IsInTransition(1));
    got.push_back(Poses());
    // Above the threshold of 0.2, so the base layer leaves Move for Strafe. Nine frames are 0.15 s
    // of its 0.3 s blend, and Vel stays at 1.8 as the other axis of the 2D blend.
    anim->SetFloat("Lado", 0.45f);
    w.StepFrames(9, 1.0f / 60.0f);  // halfway into the 2D strafe blend; the strike at its peak
    EXPECT_TRUE(anim->IsInTransition(0));
    got.push_back(Poses());
    w.StepFrames(31, 1.0f / 60.0f);  // the strike held at its end, fading out from 0.9
    EXPECT_TRUE(anim->IsInTransition(1));
    // During a fade the state being entered counts as the current one. Strike still has 5/12 of
    // the pose here, which the arm's z confirms: 0.1 * 0.7 * 5/12 = 0.0292, the recorded
    // 0x1.ddddep-6.
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(1).IsName("Empty"));
    got.push_back(Poses());
    anim->SetBool("Parar", true);
    anim->SetLayerWeight(1, 0.35f);
    // Six frames of 1/45 s are 0.133 s, a little over half of the 0.25 s blend to Stop. The fade
    // out of Strike has passed its 0.2 s by then, so the arm's z offset is back to 0.
    w.StepFrames(6, 1.0f / 45.0f);  // an any-state transition mid-way, at another frame rate
    EXPECT_TRUE(anim->IsInTransition(0));
    got.push_back(Poses());
    // A fatal check, because the loop uses the index of `got` in kEarlier as well.
    ASSERT_EQ(got.size(), kEarlier.size());
    const char* names[] = {"Hips", "Spine", "LegL", "LegR", "Arm (A)", "Arm (B)"};
    // Each part is checked by itself without stopping, so a failure lists all the parts and
    // moments that changed.
    for (size_t m = 0; m < got.size(); ++m)
        for (size_t i = 0; i < got[m].size(); ++i)
            EXPECT_EQ(got[m][i], kEarlier[m][i]) << "moment " << m << ", " << names[i];
}

}  // namespace
