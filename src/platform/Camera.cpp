/*
 * Turns a camera's lens settings and its object's transform into drawing matrices and conversions
 * between screen pixels and world space. Screen size comes from the world's input state on each
 * call and is scaled by the normalised viewport, so a resize needs no notification.
 * ScreenPointToRay and WorldToScreenPoint undo one another through the same half-angle tangent and
 * aspect scaling, so a change to one must be matched in the other.
 */
#include "platform/Camera.h"

#include "platform/World.h"

void Camera::Reflect(Reflector& r) {
    r.Field("fieldOfView", fieldOfView);
    r.Field("nearClipPlane", nearClipPlane);
    r.Field("farClipPlane", farClipPlane);
    r.Field("depth", depth);
    r.Field("backgroundColor", backgroundColor);
    r.Field("clearDepthOnly", clearDepthOnly);
    r.Field("cullingMask", cullingMask);
    // The rectangle passes through the reflector as two vectors. They are loaded first, so a field
    // the reflector leaves alone keeps its value when both are copied back.
    Vector2 vpPos{viewport.x, viewport.y}, vpSize{viewport.width, viewport.height};
    r.Field("viewportPosition", vpPos);
    r.Field("viewportSize", vpSize);
    viewport = {vpPos.x, vpPos.y, vpSize.x, vpSize.y};
}

float Camera::aspect() const {
    const InputState& in = world().input();
    float w = static_cast<float>(in.screenWidth()) * viewport.width;
    float h = static_cast<float>(in.screenHeight()) * viewport.height;
    // A zero height would divide by zero, so it reads as 16:9. The left half of a 1920x1080 screen
    // gives 960 / 1080, about 0.89.
    return h > 0 ? w / h : 16.0f / 9.0f;
}

Matrix4 Camera::viewMatrix() const {
    // World to camera space looking down -z, as GL's clip space wants; our cameras look along
    // +z with +x to the right, so the rows are right, up and back (a look-at built for a
    // right-handed world would mirror the picture left to right).
    const Transform& t = transform();
    const Vector3 p = t.position();
    const Quaternion q = t.rotation();
    const Vector3 r = q * Vector3::right(), u = q * Vector3::up(), f = q * Vector3::forward();
    Matrix4 v;
    // The last column moves the eye to the origin. A camera at (0, 0, -10) facing +z gets m[14] =
    // -10, so the world origin lands at z = -10, ten units ahead.
    v.m[0] = r.x, v.m[4] = r.y, v.m[8] = r.z, v.m[12] = -Vector3::Dot(r, p);
    v.m[1] = u.x, v.m[5] = u.y, v.m[9] = u.z, v.m[13] = -Vector3::Dot(u, p);
    v.m[2] = -f.x, v.m[6] = -f.y, v.m[10] = -f.z, v.m[14] = Vector3::Dot(f, p);
    v.m[3] = 0, v.m[7] = 0, v.m[11] = 0, v.m[15] = 1;
    return v;
}

Matrix4 Camera::projectionMatrix() const {
    return Matrix4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(Vector2 p) const {
    const InputState& in = world().input();
    float vx = static_cast<float>(in.screenWidth()) * viewport.x;
    float vy = static_cast<float>(in.screenHeight()) * viewport.y;
    float vw = static_cast<float>(in.screenWidth()) * viewport.width;
    float vh = static_cast<float>(in.screenHeight()) * viewport.height;
    // Maps the viewport's edges to -1 and 1, and an empty viewport to its centre. With x and width
    // both 0.5 on a 1920 screen, pixel 1440 gives 480 / 960 * 2 - 1 = 0.
    float nx = vw > 0 ? ((p.x - vx) / vw) * 2.0f - 1.0f : 0.0f;
    float ny = vh > 0 ? ((p.y - vy) / vh) * 2.0f - 1.0f : 0.0f;
    float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    Vector3 local{nx * tanHalf * aspect(), ny * tanHalf, 1.0f};
    const Transform& t = transform();
    Vector3 dir = t.TransformDirection(local).normalized();
    // The start lies nearClipPlane along the ray itself, so away from the centre it is slightly
    // short of the flat near plane.
    return {t.position() + dir * nearClipPlane, dir};
}

Vector3 Camera::WorldToScreenPoint(Vector3 point) const {
    const Transform& t = transform();
    Vector3 local = t.InverseTransformDirection(point - t.position());
    const InputState& in = world().input();
    float vw = static_cast<float>(in.screenWidth()) * viewport.width;
    float vh = static_cast<float>(in.screenHeight()) * viewport.height;
    // Points level with or behind the camera have no projection, and dividing by their depth would
    // blow up or mirror them. Callers must test z, as x and y are then just -1.
    if (local.z <= 1e-5f) return {-1, -1, local.z};
    float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    float nx = local.x / (local.z * tanHalf * aspect());
    float ny = local.y / (local.z * tanHalf);
    return {static_cast<float>(in.screenWidth()) * viewport.x + (nx + 1) * 0.5f * vw,
            static_cast<float>(in.screenHeight()) * viewport.y + (ny + 1) * 0.5f * vh, local.z};
}

Camera* Camera::main() {
    World* w = World::Current();
    if (!w) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : w->FindObjectsOfType<Camera>()) {
        if (!c->enabled()) continue;
        if (c->CompareTag("MainCamera")) return c;
        // Only a fallback: the search goes on, since a tagged camera may come later.
        if (!first) first = c;
    }
    return first;
}

REGISTER_COMPONENT(Camera);
