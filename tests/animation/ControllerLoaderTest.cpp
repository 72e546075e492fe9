/*
 * Hands controller text straight to the parser, with no world and no files, and checks either the
 * definition it returns or the SceneDataError it throws. Wrap and Layer build a whole controller
 * around the piece a test cares about. The third argument of Parse supplies the text of a clip
 * library by name; null means that libraries cannot be read, so a controller that asks for one is
 * refused.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/animation/ControllerLoader.h"

namespace {

// Each argument is the inside of a JSON list or object, with commas between its items but no
// brackets around them. An empty string gives an empty list or object.
std::string Wrap(const std::string& params, const std::string& clips, const std::string& layers) {
    return R"({"parameters": [)" + params + R"(], "clips": {)" + clips + R"(}, "layers": [)" + layers + "]}";
}
// The kinds matter to the cases below: the float is refused by a plain condition, and the bool by
// "greater".
const std::string kParams = R"({"name": "Andar", "type": "bool"}, {"name": "Vel", "type": "float"},
                              {"name": "Pulo", "type": "trigger"})";
const std::string kClips = R"("Idle": {"length": 1}, "Walk": {"length": 1})";
// One good layer with a state for each clip of kClips, so a test varies the transitions alone. An
// empty argument gives a layer that loads.
std::string Layer(const std::string& transitions) {
    return R"({"name": "Base", "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"}],
               "transitions": [)" +
           transitions + "]}";
}

TEST(ControllerLoader, ReadsAWholeController) {
    auto a = ControllerLoader::Parse(
        Wrap(
            kParams, R"("Idle": {"length": 2},
        "Walk": {"loop": true, "rootSpeed": 1.5, "events": [{"normalizedTime": 0.5, "function": "B"}, {"time": 0.2, "function": "A", "arg": "x"}],
                 "parts": {"Hips/LegL": {"rotation": [[0, [10, 0, 0]], [0.8, [-10, 0, 0]]]}, "": {"position": [[0, [0, 0, 0]]]}}})",
            Layer(
                R"({"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Vel", "mode": "greater", "threshold": 0.1}], "duration": 0.2},
                                                   {"from": "*", "to": "Idle", "conditions": [{"parameter": "Pulo"}]})")),
        "f.json", nullptr);
    ASSERT_EQ(a->params.size(), 3u);
    // Parameters keep the order of the file, so index 2 is Pulo.
    EXPECT_EQ(a->params[2].kind, ParamKind::Trigger);
    const Clip& walk = a->clips[static_cast<size_t>(a->FindClip("Walk"))];
    // The 0.8 comes from the second rotation key of Hips/LegL.
    EXPECT_FLOAT_EQ(walk.length, 0.8f);  // no length given: its last key
    ASSERT_EQ(walk.events.size(), 2u);
    EXPECT_EQ(walk.events[0].method, "A");  // sorted by time: 0.2 s is 0.25 of the clip
    // Event times are stored as fractions of the clip, whichever way the file gives them: 0.2 s /
    // 0.8 s = 0.25. That puts A before B, which stands at 0.5 and comes first in the file.
    EXPECT_FLOAT_EQ(walk.events[0].time, 0.25f);
    EXPECT_EQ(walk.events[0].arg.AsString(), "x");
    // The empty path counts as a part of its own beside Hips/LegL.
    ASSERT_EQ(a->parts.size(), 2u);
    // Looked up by path, so the test does not depend on the order of the parts.
    auto leg = std::find_if(a->parts.begin(), a->parts.end(), [](const PartDef& p) { return p.path == "Hips/LegL"; });
    ASSERT_NE(leg, a->parts.end());
    // The flags tell which channels some clip moves; LegL has rotation keys and no position keys.
    EXPECT_TRUE(leg->rotation);
    EXPECT_FALSE(leg->position);
    const LayerDef& base = a->layers[0];
    // A transition from "*" is listed under anyState and not under the states, so Idle keeps just
    // its own one to Walk.
    EXPECT_EQ(base.anyState.size(), 1u);
    EXPECT_EQ(base.states[0].transitions.size(), 1u);
    EXPECT_EQ(base.transitions[0].conditions[0].op, Condition::Op::Greater);
}

// Each bad file is refused with its name and the item at fault.
TEST(ControllerLoader, RefusesBadFilesNamingFileAndItem) {
    // The fragment is text the error message must contain; an empty one means the file must load.
    struct Case {
        std::string text;
        std::string fragment;
    };
    // Apart from the first few, the cases break one thing in a file built from the good pieces
    // above, so the message can be pinned to that item. If kParams, kClips or Layer stopped
    // loading, many cases would fail for another reason; the case with the empty fragment shows
    // that they do load.
    const std::vector<Case> cases = {
        {"{not json", "not valid JSON"},
        {R"({"layers": []})", "needs a list of layers"},
        {Wrap(kParams, kClips, Layer("")) + " ", ""},  // sanity: this one loads
        {R"({"layerz": []})", "unknown field \"layerz\""},
        {Wrap(R"({"name": "A", "type": "bool"}, {"name": "A", "type": "float"})", kClips, Layer("")),
         "parameter \"A\": named twice"},
        {Wrap(R"({"name": "A", "type": "vector"})", kClips, Layer("")), "parameter \"A\": type must be"},
        {Wrap(kParams, kClips, Layer(R"({"from": "Idle", "to": "Wlak", "conditions": [{"parameter": "Andar"}]})")),
         "layer \"Base\", transition 0: unknown state \"Wlak\""},
        {Wrap(kParams, kClips, Layer(R"({"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Correr"}]})")),
         "condition 0: unknown parameter \"Correr\""},
        {Wrap(kParams, kClips, Layer(R"({"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Vel"}]})")),
         "\"if\" needs a bool or trigger parameter"},
        {Wrap(
             kParams, kClips,
             Layer(
                 R"({"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Andar", "mode": "greater", "threshold": 1}]})")),
         "needs a float or int parameter"},
        {Wrap(kParams, kClips, Layer(R"({"from": "Idle", "to": "Walk"})")), "needs a condition or an exit time"},
        {Wrap(kParams, kClips, Layer(R"({"from": "Idle", "to": "Walk", "exitTime": 0.5, "duration": -1})")),
         "duration out of range"},
        {Wrap(kParams, R"("Idle": {"length": 0})", R"({"name": "B", "states": [{"name": "S", "clip": "Idle"}]})"),
         "clip \"Idle\": length out of range"},
        {Wrap(kParams, R"("Idle": {"length": 1, "events": [{"time": 2, "function": "X"}]})",
              R"({"name": "B", "states": [{"name": "S", "clip": "Idle"}]})"),
         "an event lies past the clip's length"},
        {Wrap(kParams, R"("Idle": {"parts": {"Arm": {"rotation": [[0.5, [0,0,0]], [0.2, [0,0,0]]]}}})",
              R"({"name": "B", "states": [{"name": "S", "clip": "Idle"}]})"),
         "part \"Arm\" rotation: key times must not go back"},
        {Wrap(kParams, kClips, R"({"name": "B", "states": [{"name": "S", "clip": "Run"}]})"),
         "state \"S\": unknown clip \"Run\""},
        {Wrap(kParams, kClips, R"({"name": "B", "states": [{"name": "S"}, {"name": "S"}]})"),
         "state \"S\": named twice"},
        {Wrap(kParams, kClips, R"({"name": "B", "weight": 2, "states": [{"name": "S"}]})"), "weight must be in [0, 1]"},
        {Wrap(kParams, kClips, R"({"name": "B", "default": "X", "states": [{"name": "S"}]})"), "unknown state \"X\""},
        {R"({"clipLibraries": ["humanoid"], "layers": [{"name": "B", "states": [{"name": "S"}]}]})",
         "no library can be read here"},
    };
    for (const Case& c : cases) {
        if (c.fragment.empty()) {
            EXPECT_NO_THROW((void)ControllerLoader::Parse(c.text, "animators/x.json", nullptr));
            continue;
        }
        try {
            (void)ControllerLoader::Parse(c.text, "animators/x.json", nullptr);
            // Reached when Parse returns, which means a bad file was accepted. An exception of
            // another type is not caught below and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.fragment;
        } catch (const SceneDataError& e) {
            std::string m = e.what();
            // Both the file name given to Parse and the item must be in the message.
            EXPECT_NE(m.find("animators/x.json"), std::string::npos) << m;
            EXPECT_NE(m.find(c.fragment), std::string::npos) << m;
        }
    }
}

TEST(ControllerLoader, ClipLibrariesShareClips) {
    // Stands in for reading library files: it knows one name and throws for the rest.
    auto read = [](const std::string& name) -> std::string {
        if (name == "humanoid") return R"({"clips": {"Walk": {"length": 1.2}}})";
        throw SceneDataError("no library " + name);
    };
    // The controller has no clips of its own, so its state can find Walk in the library alone.
    auto a = ControllerLoader::Parse(
        R"({"clipLibraries": ["humanoid"], "layers": [{"name": "B", "states": [{"name": "W", "clip": "Walk"}]}]})",
        "c.json", read);
    EXPECT_FLOAT_EQ(a->clips[0].length, 1.2f);
    EXPECT_THROW(
        (void)ControllerLoader::Parse(
            R"({"clipLibraries": ["humanoid"], "clips": {"Walk": {}}, "layers": [{"name": "B", "states": [{"name": "W"}]}]})",
            "c.json", read),
        SceneDataError);  // a clip defined twice
}

}  // namespace
