/*
 * After StartRotation, each Update turns the object part of the way toward the target's current
 * position, and stops by itself once under one degree is left.
 */
#include "player/CameraRotation.h"

#include <algorithm>
#include <cmath>

#include "platform/Services.h"

void CameraRotation::Reflect(Reflector& r) {
    r.Field("target", target);
    r.Field("rotationSpeed", rotationSpeed);
    r.Field("initialRotation", initialRotation);
    r.Field("targetRotation", targetRotation);
    r.Method("StartRotation", &CameraRotation::StartRotation);
}

void CameraRotation::Start() { initialRotation = transform().rotation(); }

void CameraRotation::Update() {
    if (!isRotating) return;
    Transform& t = transform();
    targetRotation = Quaternion::LookRotation(target->transform().position() - t.position(), Vector3::up());
    // Speed 2 at dt 0.02 blends 4% of the way, so the turn slows as it closes in.
    const Quaternion now =
        Quaternion::Nlerp(t.rotation(), targetRotation, Mathf::Clamp01(rotationSpeed * Time::deltaTime()));
    t.SetRotation(now);

    // A quaternion and its negative are the same rotation, hence the absolute value; the cap keeps
    // rounding from pushing acos out of its domain.
    const float d = std::min(std::fabs(Quaternion::Dot(now, targetRotation)), 1.0f);
    const float angle = d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
    if (angle < 1.0f) isRotating = false;
}

void CameraRotation::StartRotation() { isRotating = true; }

REGISTER_COMPONENT(CameraRotation);
