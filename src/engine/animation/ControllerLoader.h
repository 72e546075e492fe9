#pragma once
// Reads animation controllers from JSON. A controller file, content/animators/<name>.json:
//
// {
//   "parameters": [{"name": "Andar", "type": "bool", "default": false},
//                  {"name": "HMove", "type": "float"}, {"name": "QuickTurn", "type": "trigger"}],
//   "clipLibraries": ["humanoid"],      // clips shared by several controllers (optional)
//   "clips": {
//     "Walk": {"length": 1.0, "loop": true, "rootSpeed": 1.4,
//              "events": [{"time": 0.25, "function": "PlayStep"},           // seconds
//                         {"normalizedTime": 0.75, "function": "PlayStep", "arg": 1}],
//              "parts": {"Hips/LegL": {"rotation": [[0, [25, 0, 0]], [0.5, [-25, 0, 0]], [1, [25, 0, 0]]]},
//                        "Hips": {"position": [[0, [0, 0, 0]], [0.25, [0, 0.04, 0]], [0.5, [0, 0, 0]]]}}}
//   },
//   "layers": [
//     {"name": "Base", "weight": 1, "default": "Idle",
//      "states": [{"name": "Idle", "clip": "Idle"},
//                 {"name": "Walk", "clip": "Walk", "speed": 1.2, "loop": true},
//                 {"name": "Move", "blend": {"parameter": "VMove",
//                                             "children": [{"clip": "Idle", "threshold": 0},
//                                                          {"clip": "Walk", "threshold": 1}]}},
//                 {"name": "Strafe", "blend": {"parameters": ["HMove", "VMove"],
//                                               "children": [{"clip": "Walk", "position": [0, 1]}, ...]}}],
//      "transitions": [
//        {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Andar", "mode": "if"}], "duration": 0.2},
//        {"from": "*", "to": "Die", "conditions": [{"parameter": "Morrer"}]},     // "*": any state
//        {"from": "Shoot", "to": "Idle", "exitTime": 0.9, "duration": 0.1, "offset": 0}]}
//   ]
// }
//
// Keys of a part are offsets from its rest pose (position in units, rotation in Euler
// degrees) at times in seconds, ascending; "" names the animator's own object. Condition
// modes: "if" (bool true, trigger set; the default), "ifNot" (bool false), "greater" and
// "less" (float or int against "threshold"), "equals" and "notEquals" (int). A transition
// needs a condition or an exit time. Layers above the first override the ones below by
// their weight, for the parts their clips pose.
//
// A clip library (content/animators/clips/<name>.json) is {"clips": {...}} in the same form;
// "humanoid" and "quadruped" are made in code for the figures of engine/animation/RigBuilder
// (their clips are listed in RigClips.h). A controller clip may start from a library clip and
// add its own events: "WalkSteps": {"from": "Walk", "events": [...]} (keys and length stay).
// Parts are named by their path below the animator's object or, for a name without '/', by
// name: every part of that name anywhere below it is posed (each outfit of a figure moves).
// Anything malformed or unknown is refused with a SceneDataError naming the file and item.
#include <functional>
#include <memory>
#include <string>

#include "engine/animation/ControllerAsset.h"

class ControllerLoader final {
public:
    // Returns the JSON text of a clip library by name (throws SceneDataError when missing).
    using LibraryReader = std::function<std::string(const std::string& name)>;

    // Parses a controller's text; `label` names it in messages (its file).
    [[nodiscard]] static std::shared_ptr<const ControllerAsset> Parse(const std::string& text, const std::string& label,
                                                                      const LibraryReader& readLibrary);
};
