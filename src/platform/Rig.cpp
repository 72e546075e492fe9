/*
 * Reads a figure's settings from scene data and has RigBuilder make its parts, once on waking and
 * again when the outfit changes.
 */
#include "platform/Rig.h"

#include "engine/animation/RigBuilder.h"
#include "platform/Animator.h"
#include "platform/Reflect.h"

REGISTER_COMPONENT(Rig);

void Rig::Reflect(Reflector& r) {
    r.Field("kind", kind);
    r.Field("height", height);
    r.Field("bulk", bulk);
    r.Field("skin", skin);
    r.Field("shirt", shirt);
    r.Field("pants", pants);
    r.Field("shoes", shoes);
    r.Field("hair", hair);
    r.Field("weapon", weapon);
    r.Field("leftHand", leftHand);
    r.Field("look", look);
    r.Field("seed", seed);
    r.Field("outfit", outfit);
    r.Field("separateHead", separateHead);
}

void Rig::SetOutfit(int number) {
    // Both must match to skip the rebuild: outfit 0 on a figure with another look still builds,
    // although `outfit` is already 0.
    if (look == "outfit" && outfit == number) return;
    look = "outfit";
    outfit = number;
    RigBuilder::Build(gameObject(), *this);
}

void Rig::Awake() {
    RigBuilder::Build(gameObject(), *this);
    // A figure shown after its animator started (an outfit switched on) joins its pose.
    if (Animator* a = GetComponentInParent<Animator>()) a->Rebind();
}
