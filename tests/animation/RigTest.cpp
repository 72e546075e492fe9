/*
 * Figures are built from scene text through `Rig` components, driven by an `Animator`, and judged
 * by what ends up in the transform tree, the log and the recorded events. Controllers are added to
 * the system before the objects that name them, and world steps then apply the poses that the
 * checks read. Joint paths such as `Hips/LegL` tie clips and skeleton together, so a clip that
 * poses a joint its figure lacks shows up as a warning. Other cases cover cloning, a figure built
 * late under a running animator, and rejected scene data.
 */
#include <nlohmann/json.hpp>

#include "AnimationFixture.h"
#include "engine/animation/RigBuilder.h"
#include "engine/animation/RigClips.h"
#include "platform/Rendering.h"
#include "platform/Rig.h"

namespace {

// A controller with every clip of a built-in library as a state, to see each pose the figure.
std::string EveryClip(const std::string& library) {
    // The clip names are read from the library text itself, so a clip added there is covered
    // without touching the test.
    auto lib = nlohmann::json::parse(RigClips::Library(library));
    nlohmann::json states = nlohmann::json::array();
    for (auto it = lib["clips"].begin(); it != lib["clips"].end(); ++it)
        states.push_back({{"name", it.key()}, {"clip", it.key()}});
    // Brace depth decides the JSON shape: `{library}` becomes an array of one string, while the
    // extra pair around the layer makes `layers` an array holding one object. Dropping that pair
    // would turn `layers` into the object itself.
    nlohmann::json c = {{"clipLibraries", {library}}, {"layers", {{{"name", "Base"}, {"states", states}}}}};
    return c.dump();
}

class RigTest : public AnimationTest {};

TEST_F(RigTest, EveryLibraryClipPosesTheFigureItWasMadeFor) {
    system().AddController("humanoid-all", EveryClip("humanoid"));
    system().AddController("quadruped-all", EveryClip("quadruped"));
    w.AddObjects(R"({"objects": [
        {"name": "homem", "components": [{"type": "Rig"}, {"type": "Animator", "controller": "humanoid-all"}]},
        {"name": "vaca", "components": [{"type": "Rig", "kind": "cow"}, {"type": "Animator", "controller": "quadruped-all"}]}]})");
    for (const char* name : {"homem", "vaca"}) {
        Animator* a = w.Find(name)->GetComponent<Animator>();
        ASSERT_TRUE(a->hasController());
        const auto clips = system().Controller(std::string(name) == "vaca" ? "quadruped-all" : "humanoid-all")->clips;
        EXPECT_GE(clips.size(), std::string(name) == "vaca" ? 4u : 40u);
        for (const Clip& c : clips) {
            // Playing by clip name works because `EveryClip` names each state after its clip. The
            // step that follows lets the clip pose the figure before the next one replaces it.
            a->Play(c.name);
            w.Step(0.1f);
        }
    }
    // Every part any clip poses exists on its figure: no warning about a missing part.
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Warning), 0) << (w.Log().lines().empty() ? "" : w.Log().lines()[0].text);
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0);
}

TEST_F(RigTest, HumanoidWalksWithTheLibraryClips) {
    system().AddController("aldeao", R"({"parameters": [{"name": "Andar", "type": "bool"}],
        "clipLibraries": ["humanoid"],
        "clips": {"Passos": {"from": "Walk", "events": [{"normalizedTime": 0, "function": "PlayStep"},
                                                         {"normalizedTime": 0.5, "function": "PlayStep", "arg": 1}]}},
        "layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Passos"}],
                    "transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Andar"}], "duration": 0.1}]}]})");
    // The zero alpha in `hair` is what leaves the head without a `Hair` object, and `leftHand`
    // puts the axe under `GripL` instead of `GripR`.
    w.AddObjects(R"({"objects": [{"name": "aldeao", "components": [
        {"type": "Rig", "weapon": "axe", "leftHand": true, "hair": [0, 0, 0, 0]}, {"type": "EventNotes"},
        {"type": "Animator", "controller": "aldeao"}]}]})");
    SceneObject* o = w.Find("aldeao");
    ASSERT_NE(o, nullptr);
    Transform* legL = o->transform().Find("Hips/LegL");
    ASSERT_NE(legL, nullptr);
    EXPECT_NE(o->transform().Find("Hips/Spine/Chest/ArmL/ForearmL/HandL/GripL/AxeHead"), nullptr);
    EXPECT_EQ(o->transform().Find("Hips/Spine/Chest/ArmR/ForearmR/HandR/GripR/AxeHead"), nullptr);
    EXPECT_EQ(o->transform().Find("Hips/Spine/Chest/Neck/Head/Hair"), nullptr);  // bald
    // The feet reach the ground and the head is about the figure's height.
    Transform* foot = o->transform().Find("Hips/LegL/ShinL/FootL");
    EXPECT_NEAR(foot->position().y, 0.06f, 0.02f);
    EXPECT_NEAR(o->transform().Find("Hips/Spine/Chest/Neck/Head")->position().y, 1.6f, 0.05f);

    auto* notes = o->GetComponent<EventNotes>();
    Animator* a = o->GetComponent<Animator>();
    a->SetBool("Andar", true);
    w.Step(0.05f);
    w.StepFor(0.35f, 0.05f);  // 0.4 of the step cycle in: the left leg has swung back
    EXPECT_GT(Quaternion::Angle(legL->localRotation(), Quaternion::identity()), 5.0f);
    EXPECT_GT(a->rootSpeed(), 1.0f);
    // The run ends near 1.4 cycles: past the strike at 1, which is the first event again with
    // argument 0, and short of the one at 1.5.
    w.StepFor(1.0f, 0.05f);
    EXPECT_EQ(notes->notes.size(), 3u);  // strikes at 0, 0.5 and 1 of the cycle
    EXPECT_EQ(notes->args, (std::vector<int>{0, 1, 0}));
}

TEST_F(RigTest, ClonesAndDeclaredJointsAreNotBuiltTwice) {
    class Marker final : public Component {};
    // Registration has to precede `AddObjects`, which looks the type up by this name. Being
    // static, it happens once even if the test body is run again.
    static const TypeRegistrar<Marker> reg{"RigTestMarker"};
    w.AddObjects(R"({"objects": [{"name": "inimigo", "components": [{"type": "Rig", "weapon": "trident"}],
        "children": [{"name": "Head", "position": [5, 5, 5], "components": [{"type": "RigTestMarker"}]}]}]})");
    SceneObject* o = w.Find("inimigo");
    ASSERT_NE(o, nullptr);
    Transform* head = o->transform().Find("Hips/Spine/Chest/Neck/Head");
    ASSERT_NE(head, nullptr);  // the declared joint moved into the skeleton
    EXPECT_NE(head->gameObject().GetComponent<Marker>(), nullptr);
    // The head was declared at height 5 directly under the root, so 0.08 shows that the skeleton's
    // own offset replaced the declared position.
    EXPECT_NEAR(head->localPosition().y, 0.08f, 1e-5f);
    const size_t renderers = o->GetComponentsInChildren<MeshRenderer>().size();
    EXPECT_GE(renderers, 6u);  // the skinned body and the trident's five parts
    SceneObject& copy = w->Instantiate(*o, {3, 0, 0}, Quaternion::identity());
    // If the clone built its figure again on top of the copied children, it would have more
    // renderers than the original.
    EXPECT_EQ(copy.GetComponentsInChildren<MeshRenderer>().size(), renderers);
}

TEST_F(RigTest, EveryOutfitUnderOneAnimatorMoves) {
    system().AddController("andar", R"({"clipLibraries": ["humanoid"],
        "layers": [{"name": "Base", "states": [{"name": "Walk", "clip": "Walk"}]}]})");
    w.AddObjects(R"({"objects": [{"name": "Tolvo", "components": [{"type": "Animator", "controller": "andar"}],
        "children": [{"name": "Outfit1", "components": [{"type": "Rig"}]},
                     {"name": "Outfit2", "active": false, "components": [{"type": "Rig", "shirt": [0.6, 0.1, 0.1, 1]}]}]}]})");
    SceneObject* player = w.Find("Tolvo");
    ASSERT_NE(player, nullptr);
    w.StepFor(0.4f, 0.05f);
    // The second outfit is built when it is first shown, mid-stride of the first: both then
    // move alike, and the first keeps its own rest pose.
    player->transform().Find("Outfit2")->gameObject().SetActive(true);
    w.StepFor(0.2f, 0.05f);
    Transform* leg1 = player->transform().Find("Outfit1/Hips/LegL");
    Transform* leg2 = player->transform().Find("Outfit2/Hips/LegL");
    ASSERT_NE(leg2, nullptr);
    // The 10 degree minimum keeps the next check meaningful: two legs both stuck at rest would
    // also match each other.
    EXPECT_GT(Quaternion::Angle(leg1->localRotation(), Quaternion::identity()), 10.0f);
    EXPECT_LT(Quaternion::Angle(leg1->localRotation(), leg2->localRotation()), 0.01f);
}

TEST_F(RigTest, UnknownKindOrWeaponIsASceneDataFault) {
    EXPECT_THROW(w.AddObjects(R"({"objects": [{"name": "x", "components": [{"type": "Rig", "kind": "dragon"}]}]})"),
                 SceneDataError);
    try {
        w.AddObjects(R"({"objects": [{"name": "y", "components": [{"type": "Rig", "weapon": "bazooka"}]}]})");
        // Reached only when no exception was thrown. The catch form is used here because the
        // message is checked too, and it must quote the rejected value.
        ADD_FAILURE();
    } catch (const SceneDataError& e) {
        EXPECT_NE(std::string(e.what()).find("\"bazooka\""), std::string::npos);
    }
}

}  // namespace
