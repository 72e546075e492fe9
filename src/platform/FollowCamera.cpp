#include "platform/FollowCamera.h"

#include <cmath>

#include "platform/Camera.h"
#include "platform/Physics.h"
#include "platform/Services.h"

namespace {
// Fraction of the remaining gap closed in `dt` when `seconds` closes 99% of it.
float DampFactor(float seconds, float dt) {
    if (seconds <= 0.0f) return 1.0f;
    return 1.0f - std::exp(-4.6051702f * dt / seconds);
}

bool HasTagUp(const SceneObject& o, const std::string& tag) {
    if (tag.empty()) return false;
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().CompareTag(tag)) return true;
    return false;
}
}  // namespace

FollowCamera::FollowCamera() = default;
FollowCamera::~FollowCamera() = default;

void FollowCamera::Reflect(Reflector& r) {
    r.Field("follow", follow);
    r.Field("camera", camera);
    r.Field("shoulderOffset", shoulderOffset);
    r.Field("verticalArmLength", verticalArmLength);
    r.Field("cameraSide", cameraSide);
    r.Field("cameraDistance", cameraDistance);
    r.Field("damping", damping);
    r.Field("fieldOfView", fieldOfView);
    r.Field("cameraRadius", cameraRadius);
    r.Field("collisionMask", collisionMask);
    r.Field("ignoreTag", ignoreTag);
    r.Field("dampingFromCollision", dampingFromCollision);
    r.Method("Snap", &FollowCamera::Snap);
}

void FollowCamera::Start() {
    if (!camera) camera = GetComponent<Camera>();
    Snap();
}

void FollowCamera::LateUpdate() { Place(Time::deltaTime(), !placed_); }

void FollowCamera::Snap() {
    if (follow) Place(0.0f, true);
}

float FollowCamera::ClearDistance(Vector3 from, Vector3 dir, float maxDistance) const {
    if (maxDistance <= 0.0f) return 0.0f;
    // Nearest first; triggers and the character's own colliders never block the view (the cast
    // leaves the triggers out: a crowd's hit zones round the player are most of what it meets).
    Physics::SphereCastAll(from, cameraRadius, dir, hits_, maxDistance, collisionMask, QueryTriggers::Ignore);
    for (const RaycastHit& hit : hits_) {
        if (hit.collider->isTrigger) continue;
        if (HasTagUp(hit.collider->gameObject(), ignoreTag)) continue;
        return std::max(0.0f, hit.distance);
    }
    return maxDistance;
}

void FollowCamera::Place(float dt, bool snap) {
    const Transform& pivot = follow->transform();
    const Vector3 target = pivot.position();
    const Quaternion view = pivot.rotation();
    const Quaternion yaw = Quaternion::Euler(0.0f, view.eulerAngles().y, 0.0f);

    // Damp the tracked point per axis of the yaw frame: side, up, along the view.
    if (snap) {
        root_ = target;
    } else {
        Vector3 local = Quaternion::Inverse(yaw) * (target - root_);
        local.x *= DampFactor(damping.x, dt);
        local.y *= DampFactor(damping.y, dt);
        local.z *= DampFactor(damping.z, dt);
        root_ += yaw * local;
    }

    const float side = 2.0f * Mathf::Clamp01(cameraSide) - 1.0f;
    const Vector3 shoulder = root_ + yaw * Vector3(shoulderOffset.x * side, shoulderOffset.y, shoulderOffset.z);
    Vector3 hand = shoulder + view * Vector3(0.0f, verticalArmLength, 0.0f);

    // The hand itself must not sit inside a wall beside the character.
    const Vector3 toHand = hand - root_;
    const float handDistance = toHand.magnitude();
    if (handDistance > 1e-4f) {
        const Vector3 dir = toHand / handDistance;
        hand = root_ + dir * ClearDistance(root_, dir, handDistance);
    }

    // Pull in at once when a wall comes between; ease back out once it is gone.
    const Vector3 back = -(view * Vector3::forward());
    const float clear = ClearDistance(hand, back, cameraDistance);
    if (snap || pulledDistance_ < 0.0f || clear < pulledDistance_)
        pulledDistance_ = clear;
    else
        pulledDistance_ += (clear - pulledDistance_) * DampFactor(dampingFromCollision, dt);

    camPos_ = hand + back * pulledDistance_;
    camRot_ = view;
    placed_ = true;

    transform().SetPositionAndRotation(camPos_, camRot_);
    if (camera) {
        Transform& ct = camera->transform();
        if (&ct != &transform()) ct.SetPositionAndRotation(camPos_, camRot_);
        camera->fieldOfView = fieldOfView;
    }
}

REGISTER_COMPONENT(FollowCamera);
