#pragma once
// The animation controller of a scene object: parameters the game writes, layers of state
// machines that pick clips from them, clips that pose the object's parts and call named
// operations (animation events) at set times. Served by engine/animation.
//
// The controller asset is content/animators/<controller>.json (its format is described in
// engine/animation/ControllerLoader.h). Animators advance once per frame in scaled time, in
// the frame's step 7 (after the navigation agents, before LateUpdate). A disabled animator,
// or one on an inactive object, holds its pose and fires nothing; `speed` 0 freezes time and
// events too.
//
// Events: when playback passes an event's time, its operation is called by name on every
// component of the animator's own object that offers it (disabled behaviours too), once per
// pass, in time order, also when one frame steps over several. Events fire on the base layer
// and on layers whose weight is above 0; a blend state fires only its strongest clip's.
//
// Posing: clips key the local position and rotation of named parts below the animator's
// object as offsets from the pose the parts have when the animator first advances. The base
// layer poses in full whatever its weight; each layer above overrides the parts its clips
// pose by its weight. Figures built by a Rig (platform/Rig.h) are posed by the built-in clip
// libraries "humanoid" and "quadruped".
//
// Parameters are read and written by name or by an id from StringToHash(name), computed
// once by the caller and kept: the id calls do no string work. Setting a parameter the
// controller lacks does nothing (one warning per name). Kinds meet sensibly: a trigger fired
// on a bool sets it, a bool written on a trigger sets or clears it, floats and ints convert.
// An animator without a controller (or whose controller failed to load, which logs one error
// naming the file) is a plain parameter store: every Set creates the parameter, so code and
// tests can still read back what was written.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/SceneObject.h"

class AnimatorRuntime;  // engine/animation

// What a layer is playing now.
struct AnimatorStateInfo {
    int nameHash = 0;             // StringToHash of the state's name
    int fullPathHash = 0;         // StringToHash of "Layer.State"
    float length = 0.0f;          // seconds of one pass of the clip at the state's speed
    float normalizedTime = 0.0f;  // passes played: 0..1 in the first, 1..2 in the second...
    float speed = 1.0f;           // the state's speed times the animator's
    bool loop = false;
    // The state's own name, or "Layer.State".
    [[nodiscard]] bool IsName(std::string_view name) const;
};

class Animator final : public Component {
public:
    Animator();
    ~Animator() override;

    // Scene data.
    std::string controller;  // a plain name: content/animators/<controller>.json
    float speed = 1.0f;      // playback speed of every layer; 0 (or below) freezes time and events
    // Advances in real time, also while the game's time scale is 0 (screens shown over a paused
    // game, such as the case's items).
    bool unscaledTime = false;

    void Reflect(Reflector& r) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The id of a parameter, state or layer name (a stable 32-bit hash).
    [[nodiscard]] static int StringToHash(std::string_view name);

    // ---- parameters
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    // A trigger stays set until a transition that needs it is taken (which clears it) or
    // until ResetTrigger.
    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    // 0 / false for a parameter the controller lacks. A trigger reads true while set.
    [[nodiscard]] float GetFloat(std::string_view name) const;
    [[nodiscard]] float GetFloat(int id) const;
    [[nodiscard]] bool GetBool(std::string_view name) const;
    [[nodiscard]] bool GetBool(int id) const;
    [[nodiscard]] int GetInteger(std::string_view name) const;
    [[nodiscard]] int GetInteger(int id) const;
    [[nodiscard]] bool HasParameter(std::string_view name) const;

    // ---- layers (index 0 is the base layer)
    [[nodiscard]] int layerCount() const;
    // -1 when the controller has no layer of that name.
    [[nodiscard]] int GetLayerIndex(std::string_view name) const;
    [[nodiscard]] std::string GetLayerName(int layer) const;
    // Weight in [0, 1] (clamped); an index out of range does nothing / reads 0.
    void SetLayerWeight(int layer, float weight);
    [[nodiscard]] float GetLayerWeight(int layer) const;
    // The state a layer plays (the one being blended to while a transition runs). For a
    // layer out of range: an empty info (length 0).
    [[nodiscard]] AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    [[nodiscard]] bool IsInTransition(int layer) const;
    // Jumps a layer (-1: the first layer that has the state) to a state at a normalised
    // time, without blending and without firing the events before that time.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
    // Blends a layer (-1: the first layer that has the state) to a state over `seconds`.
    void CrossFade(std::string_view stateName, float seconds, int layer = -1);

    // Forward pace in units per second carried by the clips now playing on the base layer
    // (weighted by their blend, times their playback speed); 0 when none carries one or
    // the animator is frozen or disabled. Navigation walks agents at this pace.
    [[nodiscard]] float rootSpeed() const;

    // True once the controller asset is loaded (false for none or a failed load).
    [[nodiscard]] bool hasController() const;
    // Looks the posed parts up again at the next advance (after parts were added or
    // replaced); new parts take their local pose then as their rest pose, parts already
    // posed keep theirs. A Rig built below an animator calls it.
    void Rebind();

    // Reflection wrappers so scene data (buttons, event lists, clip events) can drive it.
    void SetTriggerOp(std::string name) { SetTrigger(name); }
    void ResetTriggerOp(std::string name) { ResetTrigger(name); }
    void PlayOp(std::string state) { Play(state); }

private:
    // The engine side (engine/animation): the controller's state machine for this animator.
    friend class AnimationSystem;
    [[nodiscard]] AnimatorRuntime* runtime() const { return rt_.get(); }
    AnimatorRuntime& EnsureRuntime() const;
    mutable std::unique_ptr<AnimatorRuntime> rt_;
};
