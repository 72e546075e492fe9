#pragma once
// A loaded animation controller: parameters, clips and layers of state machines, with every
// name already turned into an index so the per-frame work touches no strings. Shared,
// read-only, by every animator that names it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/Reflect.h"

enum class ParamKind : uint8_t { Float, Int, Bool, Trigger };

struct ParamDef {
    std::string name;
    int hash = 0;
    ParamKind kind = ParamKind::Float;
    float defFloat = 0.0f;
    int defInt = 0;  // bools and triggers too (0 / 1)
};

template <class T>
struct Keyframe {
    float time;  // seconds into the clip
    T value;
};

// The keys of one part in one clip, as offsets from the part's rest pose.
struct PartCurve {
    int slot = -1;  // index into ControllerAsset::parts
    std::vector<Keyframe<Vector3>> position;
    std::vector<Keyframe<Quaternion>> rotation;
};

struct ClipEvent {
    float time = 0.0f;  // normalised: 0 at the start of the clip, 1 at its end
    std::string method;
    Arg arg;
};

struct Clip {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = true;
    float rootSpeed = 0.0f;  // forward pace it carries, units per second
    std::vector<PartCurve> curves;
    std::vector<ClipEvent> events;  // sorted by time
};

// A transition's test of one parameter.
struct Condition {
    enum class Op : uint8_t { If, IfNot, Greater, Less, Equals, NotEquals };
    int param = -1;
    Op op = Op::If;
    float threshold = 0.0f;
};

struct Transition {
    int from = -1;  // -1: from any state
    int to = -1;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 0.0f;             // normalised time of the source state
    float duration = 0.0f;             // seconds of blend
    float offset = 0.0f;               // normalised time the destination starts at
    bool canTransitionToSelf = false;  // any-state transitions only
};

// One clip of a blend state and where it sits in the blend space.
struct BlendChild {
    int clip = -1;
    float threshold = 0.0f;  // 1D
    Vector2 position{};      // 2D
};

struct StateDef {
    std::string name;
    int hash = 0;
    int fullPathHash = 0;
    int clip = -1;  // single clip; -1 for a blend state or an empty state
    float speed = 1.0f;
    bool loop = true;
    // Blend: one parameter (1D, by thresholds, sorted) or two (2D, by positions).
    std::vector<BlendChild> blend;
    int blendX = -1;
    int blendY = -1;               // -1: 1D
    std::vector<int> transitions;  // indices into LayerDef::transitions, in file order
};

struct LayerDef {
    std::string name;
    int hash = 0;
    float weight = 1.0f;
    int defaultState = 0;
    std::vector<StateDef> states;
    std::vector<Transition> transitions;
    std::vector<int> anyState;  // indices of transitions with from == -1, in file order
    // Per state: a transition looked at in it waits on an exit time (so its outcome may
    // change with time alone, not only with the parameters). Made by Finish.
    std::vector<uint8_t> timedChecks;
};

// What the clips of a controller pose of one part.
struct PartDef {
    std::string path;  // below the animator's object ('/' between names); "" is the object itself
    bool position = false;
    bool rotation = false;
};

struct ControllerAsset {
    std::string name;
    std::vector<ParamDef> params;
    std::vector<Clip> clips;
    std::vector<LayerDef> layers;
    std::vector<PartDef> parts;  // every part any clip poses
    // Open addressing from a parameter's id to its index (-1: empty), kept under half full.
    std::vector<int32_t> paramTable;

    // Makes the lookup tables once everything is read (the loader calls it).
    void Finish();

    // The parameter of an id, or -1: one probe of paramTable, no scan (the game's rules set
    // parameters by id every frame).
    [[nodiscard]] int FindParam(int hash) const;
    [[nodiscard]] int FindLayer(int hash) const;
    [[nodiscard]] int FindState(int layer, int hash) const;
    [[nodiscard]] int FindClip(std::string_view name) const;
};

// Stable 32-bit FNV-1a of a name (what Animator::StringToHash returns).
[[nodiscard]] int HashName(std::string_view s);
