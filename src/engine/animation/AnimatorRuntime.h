#pragma once
// The live side of one Animator: parameter values, where each layer's state machine stands,
// and the parts it poses. It runs on the shared ControllerAsset; nothing here allocates or
// touches strings once loaded, except the first warnings and the first binding of parts.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/ControllerAsset.h"
#include "platform/Animator.h"

class AnimatorRuntime final {
public:
    struct Param {
        std::string name;
        int hash = 0;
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
    int AddParam(int hash, std::string_view name, ParamKind kind);
    [[nodiscard]] Param& param(int index) { return params_[static_cast<size_t>(index)]; }
    [[nodiscard]] const Param& param(int index) const { return params_[static_cast<size_t>(index)]; }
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
    void Pose(Transform& root);
    // Makes the next pose look the parts up again; parts already bound keep their rest pose.
    void Unbind() { bound_ = false; }

    // Forward pace of the base layer's clips, units per second of animation time.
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
    };
    // A transform posed by a part of the asset; a name without a path may bind several
    // (each outfit of a figure carries its own "ArmL").
    struct Target {
        int slot = -1;
        Ref<Transform> t;
        Vector3 restPos{};
        Quaternion restRot{};
    };

    [[nodiscard]] const StateDef& state(int layer, int s) const;
    [[nodiscard]] bool ConditionsHold(const Transition& t) const;
    [[nodiscard]] bool ExitReached(const Transition& t, const Layer& l, const StateDef& s) const;
    void Take(int layer, const Transition& t);
    void Enter(Layer& l, int state, float offset, float duration);
    // Normalised blend weights of a blend state's children into blend_ (size of children).
    void BlendWeights(const StateDef& s) const;
    [[nodiscard]] float StateLength(const StateDef& s) const;
    // Advances one state's time; collects its events when `events`.
    void Advance(const StateDef& s, float& norm, float& lastNorm, bool& fresh, float dt, bool events,
                 std::vector<Fired>& fired);
    void CollectEvents(const Clip& c, bool loop, float from, float to, bool inclusive, std::vector<Fired>& fired) const;
    // Adds a state's pose at `norm`, weighted by `w`, into the layer accumulators.
    void SampleState(const StateDef& s, float norm, float w);
    void SampleClip(const Clip& c, bool loop, float norm, float w);
    void Bind(Transform& root);

    std::shared_ptr<const ControllerAsset> asset_;
    std::vector<Param> params_;
    std::vector<Layer> layers_;
    std::vector<int> warned_;
    std::vector<std::string> warnedEvents_;
    mutable std::vector<float> blend_;  // scratch: weights of one blend state's children

    // Posing: one entry per part of the asset.
    bool bound_ = false;
    std::vector<Target> targets_;
    std::vector<Vector3> accPos_, layerPos_;
    std::vector<Quaternion> accRot_, layerRot_;
    std::vector<float> layerW_;       // weight of the layer's states on each part
    std::vector<int> layerTouched_;   // parts the layer's states pose
    std::vector<int> stamp_;          // layer stamp per part: layerTouched_ without clearing
    int stampNow_ = 0;
};
