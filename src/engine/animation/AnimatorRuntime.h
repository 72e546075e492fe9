#pragma once
// The live side of one Animator: parameter values, where each layer's state machine stands,
// and the parts it poses. It runs on the shared ControllerAsset; nothing here allocates or
// touches strings once loaded, except the first warnings and the first binding of parts.
// What a frame reads of one animator is kept small and together (hundreds of them advance
// every frame): parameter values without their names, layers, and one array of bound parts
// holding the transform and its rest pose; the pose is summed in scratch lists shared by
// every animator.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/ControllerAsset.h"
#include "platform/Animator.h"

class AnimatorRuntime final {
public:
    struct Param {
        ParamKind kind = ParamKind::Float;
        float f = 0.0f;
        int i = 0;  // ints, bools and triggers
    };

    // An event that playback passed, to be called after the step.
    struct Fired {
        const ClipEvent* event;
    };

    // The controller name this runtime was loaded for (what Animator::controller held).
    std::string loadedFor;
    bool loadAttempted = false;
    // Slot in AnimationSystem's list while the animator advances (-1 when not listed).
    int systemIndex = -1;

    // Starts over on `asset` (null: a plain parameter store): defaults, default states.
    void Load(std::shared_ptr<const ControllerAsset> asset);
    [[nodiscard]] const std::shared_ptr<const ControllerAsset>& asset() const { return asset_; }

    // ---- parameters
    [[nodiscard]] int FindParam(int hash) const;
    // Adds a parameter of `kind` (the store of an animator without a controller).
    int AddParam(int hash, ParamKind kind);
    [[nodiscard]] const Param& param(int index) const { return params_[static_cast<size_t>(index)]; }
    // Writes a value in the parameter's own kind (floats and ints convert, bools and triggers
    // read non-zero as set).
    void WriteFloat(int index, float v);
    void WriteInt(int index, int v);
    // True the first time a name is reported (so each missing name warns once).
    bool FirstWarning(int hash);
    bool FirstMissingEvent(const std::string& method);

    // ---- layers
    [[nodiscard]] int layerCount() const { return static_cast<int>(layers_.size()); }
    [[nodiscard]] float weight(int layer) const { return layers_[static_cast<size_t>(layer)].weight; }
    void SetWeight(int layer, float w) { layers_[static_cast<size_t>(layer)].weight = w; }
    [[nodiscard]] AnimatorStateInfo StateInfo(int layer, float animatorSpeed) const;
    [[nodiscard]] bool InTransition(int layer) const { return layers_[static_cast<size_t>(layer)].prev >= 0; }
    // Jumps or blends a layer to a state (by the state's hash); false when it has none.
    bool Play(int layer, int stateHash, float normalizedTime);
    bool CrossFade(int layer, int stateHash, float seconds);
    // The first layer that has a state of that hash, or -1.
    [[nodiscard]] int LayerWithState(int stateHash) const;

    // Advances every layer by `dt` seconds of animation time (already times the animator's
    // speed, above 0): transitions, then time; passed events are appended to `fired`.
    void Step(float dt, std::vector<Fired>& fired);
    // Writes the blended pose onto the bound parts (binds them below `root` the first time).
    // `destroyed` counts the objects the world has destroyed so far: while it stays the same
    // the bound parts are all alive, and their links need no look.
    void Pose(Transform& root, uint64_t destroyed);
    // Makes the next pose look the parts up again; parts already bound keep their rest pose.
    void Unbind() { bound_ = false; }

    // ---- save hooks
    // What a saved game keeps of the runtime: parameter values and where each layer stands,
    // by names' ids (not places in the asset), so a controller edited since still takes what
    // it can.
    struct Saved {
        struct P {
            int hash = 0;
            ParamKind kind = ParamKind::Float;
            float f = 0.0f;
            int i = 0;
        };
        struct L {
            int layer = 0;  // the layer's id
            float weight = 1.0f;
            int state = 0;  // the state's id
            float norm = 0.0f, lastNorm = 0.0f;
            bool fresh = true;
            int prev = 0;  // the state blended from (0: none)
            float prevNorm = 0.0f;
            bool prevFresh = false;
            float blendTime = 0.0f, blendDuration = 0.0f;
        };
        std::vector<P> params;
        std::vector<L> layers;
    };
    [[nodiscard]] Saved Save() const;
    // Puts a saved state on: parameters by id (converted to the parameter's kind), layers by
    // id, states by id; what the asset no longer has is left as it is.
    void Restore(const Saved& s);

    // Forward pace of the base layer's clips, units per second of animation time. Kept until
    // the layers step, enter a state or a parameter changes (navigation asks several times a
    // frame).
    [[nodiscard]] float RootSpeed() const;

private:
    struct Layer {
        float weight = 1.0f;
        int state = 0;
        float norm = 0.0f;      // normalised time of `state`
        float lastNorm = 0.0f;  // before the last advance (exit times look at the pass)
        bool fresh = true;      // not advanced since it was entered: an event at its start is due
        int prev = -1;          // state blended from while a transition runs
        float prevNorm = 0.0f;
        bool prevFresh = false;
        float blendTime = 0.0f;
        float blendDuration = 0.0f;
        // The transitions were looked at with these parameter values in this state and none
        // was taken: while nothing of it changes (and no exit time is in play) none will be.
        uint32_t quietParams = 0;
        int quietState = -1;
        bool quietBlending = false;
    };
    // A transform posed by a part of the asset; a name without a path may bind several
    // (each outfit of a figure carries its own "ArmL").
    struct Bone {
        Transform* t = nullptr;
        int slot = -1;
        bool position = false;  // what the asset's part poses, beside the transform
        bool rotation = false;
        Vector3 restPos{};
        Quaternion restRot{};
        // The pose when no layer poses its part this frame, made once at binding.
        Vector3 atRestPos{};
        Quaternion atRestRot{};
    };

    [[nodiscard]] const StateDef& state(int layer, int s) const;
    [[nodiscard]] bool ConditionsHold(const Transition& t) const;
    [[nodiscard]] bool ExitReached(const Transition& t, const Layer& l, const StateDef& s) const;
    void Take(int layer, const Transition& t);
    void Enter(Layer& l, int state, float offset, float duration);
    // Normalised blend weights of a blend state's children into blend_ (size of children).
    void BlendWeights(const StateDef& s) const;
    [[nodiscard]] float StateLength(const StateDef& s) const;
    [[nodiscard]] float MakeRootSpeed() const;
    // Advances one state's time; collects its events when `events`.
    void Advance(const StateDef& s, float& norm, float& lastNorm, bool& fresh, float dt, bool events,
                 std::vector<Fired>& fired);
    void CollectEvents(const Clip& c, bool loop, float from, float to, bool inclusive, std::vector<Fired>& fired) const;
    // Adds a state's pose at `norm`, weighted by `w`, into the layer accumulators.
    void SampleState(const StateDef& s, float norm, float w);
    void Bind(Transform& root, uint64_t destroyed);
    // Drops the bones whose part was destroyed (a severed head).
    void DropDeadBones();

    std::shared_ptr<const ControllerAsset> asset_;
    std::vector<Param> params_;
    std::vector<int> plainHashes_;  // ids of a plain store's parameters (a controller has its table)
    uint32_t paramVersion_ = 1;     // goes up whenever a parameter's value changes
    uint32_t layersVersion_ = 1;    // goes up whenever a layer steps or enters a state
    mutable uint32_t rootParams_ = 0, rootLayers_ = 0;  // what rootCache_ was made from
    mutable float rootCache_ = 0.0f;
    std::vector<Layer> layers_;
    std::vector<int> warned_;
    std::vector<std::string> warnedEvents_;
    mutable std::vector<float> blend_;  // scratch: weights of one blend state's children

    // Posing: the transforms bound to the asset's parts, and their links' tokens, read only
    // when objects were destroyed since the last look.
    bool bound_ = false;
    std::vector<Bone> bones_;
    std::vector<Life> boneLives_;
    uint64_t checkedDestroyed_ = 0;
};
