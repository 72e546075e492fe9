/*
 * Gives game code access by name or id to an animator's parameters, layers and states, while the
 * state machine itself lives in an AnimatorRuntime. Calls that need the runtime go through
 * EnsureRuntime, which builds it on demand and reloads it when the controller name has changed.
 * Parameter reads and writes then resolve the name or id to an index through Slot and work on that
 * index. Enabling and disabling joins or leaves the AnimationSystem; the runtime object is kept
 * meanwhile.
 */
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimatorRuntime.h"
#include "platform/Reflect.h"
#include "platform/World.h"

REGISTER_COMPONENT(Animator);

bool AnimatorStateInfo::IsName(std::string_view name) const {
    // The argument is hashed once and tested against both stored hashes, so "Idle" and "Base.Idle"
    // both match a state Idle on a layer Base.
    int h = HashName(name);
    return h == nameHash || h == fullPathHash;
}

Animator::Animator() = default;
Animator::~Animator() = default;

int Animator::StringToHash(std::string_view name) { return HashName(name); }

void Animator::Reflect(Reflector& r) {
    r.Field("controller", controller);
    r.Field("speed", speed);
    r.Field("unscaledTime", unscaledTime);
    r.Method("SetTrigger", &Animator::SetTriggerOp);
    r.Method("ResetTrigger", &Animator::ResetTriggerOp);
    r.Method("Play", &Animator::PlayOp);
}

void Animator::Awake() { EnsureRuntime(); }

void Animator::OnEnable() {
    if (auto* sys = world().GetSystem<AnimationSystem>()) sys->Add(*this);
}

void Animator::OnDisable() {
    if (auto* sys = world().GetSystem<AnimationSystem>()) sys->Remove(*this);
}

// Leaves the system here as well, since it was handed this object by reference and must not reach
// it once it is destroyed.
void Animator::OnDestroy() {
    if (auto* sys = world().GetSystem<AnimationSystem>()) sys->Remove(*this);
}

// Const so that getters can call it too; rt_ is mutable for this. The returned reference stays
// good until the animator is destroyed, as the runtime is created once and only its asset is
// swapped.
AnimatorRuntime& Animator::EnsureRuntime() const {
    if (!rt_) rt_ = std::make_unique<AnimatorRuntime>();
    // Renaming the controller takes effect at the next call: going from "a" to "b" no longer
    // matches loadedFor, so b is loaded into the same runtime.
    if (!rt_->loadAttempted || rt_->loadedFor != controller) {
        // Noted before loading, so a name that fails isn't tried again on each parameter call.
        rt_->loadAttempted = true;
        rt_->loadedFor = controller;
        std::shared_ptr<const ControllerAsset> asset;
        // With no name, owner or system the asset stays null, and Load gets that null, leaving a
        // plain parameter store.
        if (!controller.empty() && owner_)
            if (auto* sys = world().GetSystem<AnimationSystem>()) asset = sys->Controller(controller);
        rt_->Load(std::move(asset));
    }
    return *rt_;
}

bool Animator::hasController() const { return EnsureRuntime().asset() != nullptr; }

void Animator::Rebind() { EnsureRuntime().Unbind(); }

// ------------------------------------------------------------------ parameters

namespace {
// The parameter slot for a name or id: created in a plain store, warned once when missing.
int Slot(const Animator& a, AnimatorRuntime& rt, int hash, std::string_view name, ParamKind kind, bool create) {
    int i = rt.FindParam(hash);
    if (i >= 0) return i;
    // Setters pass create, getters don't: reading an unknown name from a plain store gives -1 here
    // and leaves no parameter behind.
    if (!rt.asset()) return create ? rt.AddParam(hash, kind) : -1;
    // An id can't be turned back into its name, so calls by id are reported as # and the number.
    std::string shown = name.empty() ? "#" + std::to_string(hash) : std::string(name);
    if (rt.FirstWarning(hash))
        Debug::LogWarning("Animator " + a.gameObject().path() + ": o parâmetro \"" + shown +
                          "\" não existe no controlador \"" + a.controller + "\".");
    return -1;
}

// Non-float kinds keep their value in i, so an int 3 reads as 3.0 and a set trigger as 1.0.
float ReadFloat(const AnimatorRuntime::Param& p) { return p.kind == ParamKind::Float ? p.f : static_cast<float>(p.i); }
}  // namespace

void Animator::SetFloat(std::string_view name, float value) {
    AnimatorRuntime& rt = EnsureRuntime();
    // The kind passed here matters only when the slot is created; an existing one is found by
    // hash, whatever its kind.
    if (int i = Slot(*this, rt, HashName(name), name, ParamKind::Float, true); i >= 0) rt.WriteFloat(i, value);
}
void Animator::SetFloat(int id, float value) {
    AnimatorRuntime& rt = EnsureRuntime();
    if (int i = Slot(*this, rt, id, {}, ParamKind::Float, true); i >= 0) rt.WriteFloat(i, value);
}
void Animator::SetBool(std::string_view name, bool value) {
    AnimatorRuntime& rt = EnsureRuntime();
    if (int i = Slot(*this, rt, HashName(name), name, ParamKind::Bool, true); i >= 0) rt.WriteInt(i, value);
}
void Animator::SetBool(int id, bool value) {
    AnimatorRuntime& rt = EnsureRuntime();
    if (int i = Slot(*this, rt, id, {}, ParamKind::Bool, true); i >= 0) rt.WriteInt(i, value);
}
void Animator::SetInteger(std::string_view name, int value) {
    AnimatorRuntime& rt = EnsureRuntime();
    if (int i = Slot(*this, rt, HashName(name), name, ParamKind::Int, true); i >= 0) rt.WriteInt(i, value);
}
void Animator::SetInteger(int id, int value) {
    AnimatorRuntime& rt = EnsureRuntime();
    if (int i = Slot(*this, rt, id, {}, ParamKind::Int, true); i >= 0) rt.WriteInt(i, value);
}
void Animator::SetTrigger(std::string_view name) {
    AnimatorRuntime& rt = EnsureRuntime();
    if (int i = Slot(*this, rt, HashName(name), name, ParamKind::Trigger, true); i >= 0) rt.WriteInt(i, 1);
}
void Animator::SetTrigger(int id) {
    AnimatorRuntime& rt = EnsureRuntime();
    if (int i = Slot(*this, rt, id, {}, ParamKind::Trigger, true); i >= 0) rt.WriteInt(i, 1);
}
void Animator::ResetTrigger(std::string_view name) {
    AnimatorRuntime& rt = EnsureRuntime();
    if (int i = Slot(*this, rt, HashName(name), name, ParamKind::Trigger, true); i >= 0) rt.WriteInt(i, 0);
}
void Animator::ResetTrigger(int id) {
    AnimatorRuntime& rt = EnsureRuntime();
    if (int i = Slot(*this, rt, id, {}, ParamKind::Trigger, true); i >= 0) rt.WriteInt(i, 0);
}

float Animator::GetFloat(std::string_view name) const {
    AnimatorRuntime& rt = EnsureRuntime();
    int i = Slot(*this, rt, HashName(name), name, ParamKind::Float, false);
    return i >= 0 ? ReadFloat(rt.param(i)) : 0.0f;
}
float Animator::GetFloat(int id) const {
    AnimatorRuntime& rt = EnsureRuntime();
    int i = Slot(*this, rt, id, {}, ParamKind::Float, false);
    return i >= 0 ? ReadFloat(rt.param(i)) : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    AnimatorRuntime& rt = EnsureRuntime();
    int i = Slot(*this, rt, HashName(name), name, ParamKind::Bool, false);
    // Whatever the kind, non-zero is true: a float of 0.5 and an int of -1 both count.
    return i >= 0 && ReadFloat(rt.param(i)) != 0.0f;
}
bool Animator::GetBool(int id) const {
    AnimatorRuntime& rt = EnsureRuntime();
    int i = Slot(*this, rt, id, {}, ParamKind::Bool, false);
    return i >= 0 && ReadFloat(rt.param(i)) != 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    AnimatorRuntime& rt = EnsureRuntime();
    int i = Slot(*this, rt, HashName(name), name, ParamKind::Int, false);
    if (i < 0) return 0;
    const auto& p = rt.param(i);
    // The cast cuts towards zero, so 2.9 gives 2 and -2.9 gives -2.
    return p.kind == ParamKind::Float ? static_cast<int>(p.f) : p.i;
}
int Animator::GetInteger(int id) const {
    AnimatorRuntime& rt = EnsureRuntime();
    int i = Slot(*this, rt, id, {}, ParamKind::Int, false);
    if (i < 0) return 0;
    const auto& p = rt.param(i);
    return p.kind == ParamKind::Float ? static_cast<int>(p.f) : p.i;
}
bool Animator::HasParameter(std::string_view name) const { return EnsureRuntime().FindParam(HashName(name)) >= 0; }

// ------------------------------------------------------------------ layers

int Animator::layerCount() const { return EnsureRuntime().layerCount(); }

int Animator::GetLayerIndex(std::string_view name) const {
    AnimatorRuntime& rt = EnsureRuntime();
    if (!rt.asset()) return -1;
    int i = rt.asset()->FindLayer(HashName(name));
    // The hash finds a candidate and the text confirms it, so another name with the same hash
    // isn't taken for the layer.
    if (i < 0 || rt.asset()->layers[static_cast<size_t>(i)].name != name) return -1;
    return i;
}

std::string Animator::GetLayerName(int layer) const {
    AnimatorRuntime& rt = EnsureRuntime();
    if (layer < 0 || layer >= rt.layerCount()) return {};
    return rt.asset()->layers[static_cast<size_t>(layer)].name;
}

void Animator::SetLayerWeight(int layer, float weight) {
    AnimatorRuntime& rt = EnsureRuntime();
    if (layer < 0 || layer >= rt.layerCount()) return;
    rt.SetWeight(layer, weight >= 0.0f ? std::min(weight, 1.0f) : 0.0f);  // NaN reads as 0
}

float Animator::GetLayerWeight(int layer) const {
    AnimatorRuntime& rt = EnsureRuntime();
    if (layer < 0 || layer >= rt.layerCount()) return 0.0f;
    return rt.weight(layer);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    return EnsureRuntime().StateInfo(layer, speed);
}

bool Animator::IsInTransition(int layer) const {
    AnimatorRuntime& rt = EnsureRuntime();
    return layer >= 0 && layer < rt.layerCount() && rt.InTransition(layer);
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    AnimatorRuntime& rt = EnsureRuntime();
    int h = HashName(stateName);
    // Any negative layer means a search by state, not just -1. When the runtime's Play then
    // reports failure, the warning comes on each call, unlike a missing parameter, which warns
    // once.
    if (layer < 0) layer = rt.LayerWithState(h);
    if (!rt.Play(layer, h, normalizedTime))
        Debug::LogWarning("Animator " + gameObject().path() + ": o estado \"" + std::string(stateName) +
                          "\" não existe.");
}

void Animator::CrossFade(std::string_view stateName, float seconds, int layer) {
    AnimatorRuntime& rt = EnsureRuntime();
    int h = HashName(stateName);
    if (layer < 0) layer = rt.LayerWithState(h);
    if (!rt.CrossFade(layer, h, seconds))
        Debug::LogWarning("Animator " + gameObject().path() + ": o estado \"" + std::string(stateName) +
                          "\" não existe.");
}

float Animator::rootSpeed() const {
    // Written as a negated test so that a NaN speed counts as frozen too. With clips carrying 1.4
    // units per second, a speed of 0.5 gives 0.7.
    if (!(speed > 0.0f) || !isActiveAndEnabled()) return 0.0f;
    return EnsureRuntime().RootSpeed() * speed;
}
