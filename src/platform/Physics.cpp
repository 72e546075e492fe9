/*
 * Gives colliders, rigid bodies and the character mover their scene-data fields, and connects them
 * and the global queries to a PhysicsSystem. Components join the system of their own world in
 * OnEnable and leave it in OnDisable or OnDestroy, while the free functions in Physics ask the
 * system of the current world. Either lookup can give null, and then calls fall back to an empty
 * or default answer. Shape geometry is worked out here without the system: FrameOf places a shape,
 * the scaled sizes are applied in that frame, and GetWorldTriangles, bounds and ClosestPoint build
 * on both.
 */
#include "platform/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsSystem.h"
#include "platform/World.h"

// Collider itself is not registered, only the classes that give it a shape. A new shape also needs
// its own branch in Collider::GetWorldTriangles and Collider::ClosestPoint: without one it yields
// no triangles, and its bounds shrink to the transform's position.
REGISTER_COMPONENT(BoxCollider);
REGISTER_COMPONENT(SphereCollider);
REGISTER_COMPONENT(CapsuleCollider);
REGISTER_COMPONENT(MeshCollider);
REGISTER_COMPONENT(Rigidbody);
REGISTER_COMPONENT(CharacterController);

namespace {

// Goes through the component's own world, not World::Current(), so a component keeps talking to
// the system it was added to even while another world is current.
PhysicsSystem* SystemOf(const Component& c) { return PhysicsSystem::Of(c.world()); }

PhysicsSystem* CurrentSystem() {
    World* w = World::Current();
    return w ? PhysicsSystem::Of(*w) : nullptr;
}

// Sizes need the scale without its sign: a mirrored object with scale (-2, 1, 1) would otherwise
// get a negative half extent, and std::clamp(p.x, -h.x, h.x) requires its low bound not to exceed
// the high one.
Vector3 AbsScale(const Transform& t) {
    Vector3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// A shape in its own frame: where its local points go in the world.
struct Frame {
    Vector3 origin;
    Quaternion rotation;
    // Rotation and offset only, no scale, so lengths in the frame are already world metres.
    // Callers must scale sizes and mesh vertices before passing points in.
    [[nodiscard]] Vector3 ToWorld(Vector3 p) const { return origin + rotation * p; }
    [[nodiscard]] Vector3 ToLocal(Vector3 p) const { return Quaternion::Inverse(rotation) * (p - origin); }
};

// The centre goes through the whole transform, so it picks up the object's scale and rotation here
// and must not be scaled again by callers.
Frame FrameOf(const Collider& c) {
    const Transform& t = c.transform();
    // A character mover's capsule stays upright however its object is turned or tilted; only its
    // centre follows the object's rotation.
    Quaternion r = dynamic_cast<const CharacterController*>(&c) ? Quaternion::identity() : t.rotation();
    return {t.TransformPoint(c.center), r};
}

// Capsule along local axis `axis`: radius and half length of its straight part.
struct CapsuleDims {
    int axis;
    float radius;
    float halfSegment;
};

// Height includes both round caps, so the straight part is what remains after taking the radius
// off each half: height 2 and radius 0.5 at scale 1 give a half segment of 0.5. It is held at 0
// when the caps use up the whole height, which leaves a sphere.
CapsuleDims CapsuleOf(const Collider& c) {
    const Vector3 s = AbsScale(c.transform());
    if (auto* cc = dynamic_cast<const CharacterController*>(&c)) {
        const float height = cc->height * s.y;
        // The radius follows the wider of the two horizontal scales but is capped at half the
        // height, so a mover never grows taller than its height: height 1 with radius 0.8 becomes
        // a sphere of radius 0.5.
        float r = std::min(cc->radius * std::max(s.x, s.z), height * 0.5f);
        return {1, r, std::max(height * 0.5f - r, 0.0f)};
    }
    auto& cap = static_cast<const CapsuleCollider&>(c);
    // Keeps a bad direction from scene data from indexing past the three scale components below.
    int axis = std::clamp(cap.direction, 0, 2);
    // The thickness takes the larger scale of the two axes across the capsule. For direction 0 (x)
    // these are 1 and 2, so y and z count and x stretches only the height.
    float r = cap.radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    return {axis, r, std::max(cap.height * s[axis] * 0.5f - r, 0.0f)};
}

Vector3 AxisVector(int axis) { return axis == 0 ? Vector3::right() : axis == 1 ? Vector3::up() : Vector3::forward(); }

// A unit sphere as a grid of latitude rings, for triangles of spheres and capsule caps.
void AppendSphereish(const Frame& f, float radius, int axis, float halfSegment, std::vector<Vector3>& verts,
                     std::vector<int>& indices) {
    constexpr int kRings = 8, kSegments = 12;
    const Vector3 a = AxisVector(axis);
    const Vector3 b = AxisVector((axis + 1) % 3);
    const Vector3 c = AxisVector((axis + 2) % 3);
    // The caller's list may already hold other shapes, so the new indices are offset by the
    // vertices present before this one.
    const int base = static_cast<int>(verts.size());
    for (int i = 0; i <= kRings; ++i) {
        float phi = Mathf::PI * static_cast<float>(i) / kRings;  // 0 at the top pole
        // Rings up to and including the equator are pushed towards the top end, the rest towards
        // the bottom. With radius 0.5 and half segment 0.5 the top pole lies at 1.0, half of a
        // capsule 2 high.
        float along = std::cos(phi) * radius + (i <= kRings / 2 ? halfSegment : -halfSegment);
        float ring = std::sin(phi) * radius;
        for (int j = 0; j < kSegments; ++j) {
            float th = 2 * Mathf::PI * static_cast<float>(j) / kSegments;
            verts.push_back(f.ToWorld(a * along + b * (std::cos(th) * ring) + c * (std::sin(th) * ring)));
        }
        // The equator ring above sits at the top end only. Without this second full-width ring,
        // the triangles would run from there straight to the first, narrower ring of the lower cap
        // and the sides would taper.
        if (i == kRings / 2 && halfSegment > 0) {
            // The straight part: a second ring at the same latitude on the other end.
            for (int j = 0; j < kSegments; ++j) {
                float th = 2 * Mathf::PI * static_cast<float>(j) / kSegments;
                verts.push_back(
                    f.ToWorld(a * (-halfSegment) + b * (std::cos(th) * radius) + c * (std::sin(th) * radius)));
            }
        }
    }
    // Counted from what was added, since the extra ring is optional: a sphere has 108 vertices in
    // 9 rows, a capsule 120 in 10.
    const int rows = static_cast<int>(verts.size() - static_cast<size_t>(base)) / kSegments;
    for (int i = 0; i + 1 < rows; ++i)
        for (int j = 0; j < kSegments; ++j) {
            // The last segment joins back to the first (11 to 0), closing the ring without a
            // duplicate seam vertex.
            int j2 = (j + 1) % kSegments;
            int p00 = base + i * kSegments + j, p01 = base + i * kSegments + j2;
            int p10 = base + (i + 1) * kSegments + j, p11 = base + (i + 1) * kSegments + j2;
            indices.insert(indices.end(), {p00, p01, p10, p01, p11, p10});
        }
}

}  // namespace

// ------------------------------------------------------------------ colliders

void Collider::Reflect(Reflector& r) {
    r.Field("isTrigger", isTrigger);
    r.Field("center", center);
    r.Field("navMeshSource", navMeshSource);
}

void Collider::OnEnable() {
    if (PhysicsSystem* ps = SystemOf(*this)) ps->AddCollider(*this);
}

void Collider::OnDisable() {
    if (PhysicsSystem* ps = SystemOf(*this)) ps->RemoveCollider(*this);
}

// Repeats the removal OnDisable makes, so a collider disabled before it is destroyed reaches
// RemoveCollider twice.
void Collider::OnDestroy() {
    if (PhysicsSystem* ps = SystemOf(*this)) ps->RemoveCollider(*this);
}

// Searches this object first, then its parents, and the nearest body wins. On one object the body
// is looked for before the mover, so an object carrying both still returns its Rigidbody.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent()) {
        SceneObject& o = t->gameObject();
        if (auto* rb = o.GetComponent<Rigidbody>()) return rb;
        if (o.GetComponent<CharacterController>()) return nullptr;  // a mover's parts are its own
    }
    return nullptr;
}

// Measured from the generated triangles, so each call builds the whole shape. A rotated sphere or
// capsule can reach slightly beyond the box, since only the grid's vertices are counted. A mesh
// without vertices gives a box of zero size at the transform's position.
Bounds Collider::bounds() const {
    std::vector<Vector3> verts;
    std::vector<int> indices;
    GetWorldTriangles(verts, indices);
    Bounds b;
    if (verts.empty()) {
        b.min = b.max = transform().position();
        return b;
    }
    b.min = b.max = verts[0];
    for (Vector3 v : verts) {
        b.min = {std::min(b.min.x, v.x), std::min(b.min.y, v.y), std::min(b.min.z, v.z)};
        b.max = {std::max(b.max.x, v.x), std::max(b.max.y, v.y), std::max(b.max.z, v.z)};
    }
    return b;
}

// Appends to both lists without clearing them, so several colliders can be gathered into one mesh.
void Collider::GetWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& indices) const {
    const Frame f = FrameOf(*this);
    const Vector3 s = AbsScale(transform());
    if (auto* box = dynamic_cast<const BoxCollider*>(this)) {
        // Half extents in world metres: size (1, 3, 8) at scale 1 gives (0.5, 1.5, 4), and corner
        // 5 (binary 101) lies at +x, -y, +z.
        const Vector3 h = Vector3::Scale(box->size, s) * 0.5f;
        const int base = static_cast<int>(verts.size());
        for (int i = 0; i < 8; ++i)
            verts.push_back(f.ToWorld({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z}));
        // Corner i has x from bit 0, y from bit 1, z from bit 2; faces wound to face out.
        static constexpr int kFaces[12][3] = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5},   // -x, +x
                                              {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},   // -y, +y
                                              {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};  // -z, +z
        for (auto& t : kFaces) indices.insert(indices.end(), {base + t[0], base + t[1], base + t[2]});
    } else if (auto* sph = dynamic_cast<const SphereCollider*>(this)) {
        // The largest scale counts, so an unevenly scaled sphere stays round: radius 0.5 at scale
        // (1, 3, 2) becomes 1.5. Half segment 0 leaves out the straight part.
        AppendSphereish(f, sph->radius * std::max({s.x, s.y, s.z}), 1, 0, verts, indices);
    } else if (dynamic_cast<const CapsuleCollider*>(this) || dynamic_cast<const CharacterController*>(this)) {
        CapsuleDims d = CapsuleOf(*this);
        AppendSphereish(f, d.radius, d.axis, d.halfSegment, verts, indices);
    } else if (auto* mesh = dynamic_cast<const MeshCollider*>(this)) {
        const int base = static_cast<int>(verts.size());
        const int nv = static_cast<int>(mesh->vertices.size());
        for (Vector3 v : mesh->vertices) verts.push_back(f.ToWorld(Vector3::Scale(v, s)));
        // Testing i + 2 drops one or two leftover indices at the end, and avoids the unsigned wrap
        // that size() - 2 would give on an empty list.
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            int a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
            // A triangle naming a vertex that does not exist is skipped whole; the others keep
            // their numbering because all vertices were appended first.
            if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
            indices.insert(indices.end(), {base + a, base + b, base + c});
        }
    }
}

// Works in the shape's frame, where each primitive reduces to a clamp, and turns the result back
// to world space. A point already inside a primitive is its own closest point.
Vector3 Collider::ClosestPoint(Vector3 point) const {
    const Frame f = FrameOf(*this);
    const Vector3 s = AbsScale(transform());
    const Vector3 p = f.ToLocal(point);
    if (auto* box = dynamic_cast<const BoxCollider*>(this)) {
        const Vector3 h = Vector3::Scale(box->size, s) * 0.5f;
        return f.ToWorld({std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y), std::clamp(p.z, -h.z, h.z)});
    }
    if (auto* sph = dynamic_cast<const SphereCollider*>(this)) {
        const float r = sph->radius * std::max({s.x, s.y, s.z});
        // The inside test also covers a point at the exact centre, which has no direction to
        // normalize.
        return p.magnitude() <= r ? point : f.ToWorld(p.normalized() * r);
    }
    if (dynamic_cast<const CapsuleCollider*>(this) || dynamic_cast<const CharacterController*>(this)) {
        CapsuleDims d = CapsuleOf(*this);
        Vector3 axis = AxisVector(d.axis);
        // Nearest point on the capsule's core line; the surface lies one radius from it. With
        // radius 0.5 and half segment 0.5 along y, local point (2, 0.2, 0) projects to (0, 0.2, 0)
        // and ends at (0.5, 0.2, 0).
        Vector3 onSegment = axis * std::clamp(Vector3::Dot(p, axis), -d.halfSegment, d.halfSegment);
        Vector3 off = p - onSegment;
        return off.magnitude() <= d.radius ? point : f.ToWorld(onSegment + off.normalized() * d.radius);
    }
    // A mesh: the nearest point on its surface's bounding box will do for the game's uses.
    Bounds b = bounds();
    // A point within the box comes back unchanged, even when it is not on the mesh. The box is
    // rebuilt from all the vertices on each call.
    return {std::clamp(point.x, b.min.x, b.max.x), std::clamp(point.y, b.min.y, b.max.y),
            std::clamp(point.z, b.min.z, b.max.z)};
}

void BoxCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("size", size);
}

void SphereCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("radius", radius);
}

void CapsuleCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("radius", radius);
    r.Field("height", height);
    r.Field("direction", direction);
}

void MeshCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    r.Field("vertices", vertices);
    r.Field("indices", indices);
}

// Use this to change a mesh at run time: assigning the two fields directly does not notify the
// system. They are filled before MeshChanged, which is handed this collider.
void MeshCollider::SetMesh(std::vector<Vector3> verts, std::vector<int> tris) {
    vertices = std::move(verts);
    indices = std::move(tris);
    if (PhysicsSystem* ps = SystemOf(*this)) ps->MeshChanged(*this);
}

// ------------------------------------------------------------------ rigid body

void Rigidbody::Reflect(Reflector& r) {
    r.Field("mass", mass);
    r.Field("drag", drag);
    r.Field("angularDrag", angularDrag);
    r.Field("useGravity", useGravity);
    r.Field("isKinematic", isKinematic);
    r.Field("freezeRotation", freezeRotation);
}

void Rigidbody::OnEnable() {
    if (PhysicsSystem* ps = SystemOf(*this)) ps->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsSystem* ps = SystemOf(*this)) ps->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
    if (PhysicsSystem* ps = SystemOf(*this)) ps->RemoveBody(*this);
}

// With a system present its value is the answer; the pending one is read only when there is none.
Vector3 Rigidbody::velocity() const {
    PhysicsSystem* ps = SystemOf(*this);
    return ps ? ps->Velocity(*this) : pendingVelocity_;
}

void Rigidbody::SetVelocity(Vector3 v) {
    // Stored even when a system takes the value too, so the last velocity set is still on the
    // component if the system is absent later.
    pendingVelocity_ = v;
    if (PhysicsSystem* ps = SystemOf(*this)) ps->SetVelocity(*this, v);
}

Vector3 Rigidbody::angularVelocity() const {
    PhysicsSystem* ps = SystemOf(*this);
    return ps ? ps->AngularVelocity(*this) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 degreesPerSecond) {
    pendingAngularVelocity_ = degreesPerSecond;
    if (PhysicsSystem* ps = SystemOf(*this)) ps->SetAngularVelocity(*this, degreesPerSecond);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (PhysicsSystem* ps = SystemOf(*this)) ps->AddForce(*this, force, mode);
}

// Writes the transform at once without going through the system, so nothing between the old and
// new place is tested here.
void Rigidbody::MovePosition(Vector3 p) { transform().SetPosition(p); }

void Rigidbody::MoveRotation(Quaternion q) { transform().SetRotation(q); }

Vector3 Rigidbody::position() const { return transform().position(); }

// ------------------------------------------------------------------ character mover

void CharacterController::Reflect(Reflector& r) {
    // Lists center itself instead of calling Collider::Reflect, so isTrigger and navMeshSource are
    // not among a mover's scene-data fields.
    r.Field("center", center);
    r.Field("height", height);
    r.Field("radius", radius);
    r.Field("stepOffset", stepOffset);
    r.Field("slopeLimit", slopeLimit);
    r.Field("skinWidth", skinWidth);
    r.Field("detectCollisions", detectCollisions);
}

// The displacement is in metres for this call, not a speed; the caller applies the frame time. An
// inactive or disabled mover stays put and reports no contact.
CollisionFlags CharacterController::Move(Vector3 displacement) {
    if (!isActiveAndEnabled()) return CollisionFlags::None;
    PhysicsSystem* ps = SystemOf(*this);
    if (!ps) return CollisionFlags::None;
    return ps->Move(*this, displacement);
}

bool CharacterController::SimpleMove(Vector3 speed) {
    // The vertical part is dropped and no gravity is added here: speed (3, 5, 0) over 0.02 s moves
    // by (0.06, 0, 0). The ground state is asked after the move, not before.
    Move(Vector3{speed.x, 0, speed.z} * world().time().deltaTime);
    return isGrounded();
}

// ------------------------------------------------------------------ queries

namespace Physics {

// Without a current world or system this is a plain miss, and hit keeps what the caller had in it.
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    PhysicsSystem* ps = CurrentSystem();
    return ps && ps->Raycast(origin, direction, &hit, maxDistance, layerMask);
}

bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    PhysicsSystem* ps = CurrentSystem();
    // Null tells the system that the caller wants only the yes or no.
    return ps && ps->Raycast(origin, direction, nullptr, maxDistance, layerMask);
}

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
}

bool Raycast(const Ray& ray, float maxDistance, int layerMask) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask);
}

std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    PhysicsSystem* ps = CurrentSystem();
    return ps ? ps->RaycastAll(origin, direction, maxDistance, layerMask) : std::vector<RaycastHit>{};
}

std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask);
}

std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                      int layerMask) {
    PhysicsSystem* ps = CurrentSystem();
    return ps ? ps->SphereCastAll(origin, radius, direction, maxDistance, layerMask) : std::vector<RaycastHit>{};
}

void SphereCastAll(Vector3 origin, float radius, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                   int layerMask) {
    // Queries that do not say how to treat triggers include them.
    SphereCastAll(origin, radius, direction, hits, maxDistance, layerMask, QueryTriggers::Collide);
}

void SphereCastAll(Vector3 origin, float radius, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                   int layerMask, QueryTriggers triggers) {
    // Cleared before the system is looked up, so a reused list holds no hits of an earlier query
    // when there is no system.
    hits.clear();
    if (PhysicsSystem* ps = CurrentSystem())
        ps->SphereCastAll(origin, radius, direction, maxDistance, layerMask, hits, triggers);
}

bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits = SphereCastAll(origin, radius, direction, maxDistance, layerMask);
    if (hits.empty()) return false;
    // Takes the front entry, so the result depends on the order in which SphereCastAll lists its
    // hits. On a miss, hit is left as it was.
    hit = hits.front();
    return true;
}

std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask) {
    PhysicsSystem* ps = CurrentSystem();
    return ps ? ps->OverlapSphere(center, radius, layerMask) : std::vector<Collider*>{};
}

void OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results, int layerMask) {
    results.clear();
    if (PhysicsSystem* ps = CurrentSystem()) ps->OverlapSphere(center, radius, layerMask, results);
}

bool CheckSphere(Vector3 center, float radius, int layerMask) {
    // Gathers the full list of overlaps just to see whether it is empty, so it costs as much as
    // OverlapSphere.
    return !OverlapSphere(center, radius, layerMask).empty();
}

Vector3 gravity() {
    PhysicsSystem* ps = CurrentSystem();
    // Without a system callers still get a usable downward pull. SetGravity does nothing in that
    // state, so a value set then is not remembered.
    return ps ? ps->gravity() : Vector3{0, -9.81f, 0};
}

void SetGravity(Vector3 g) {
    if (PhysicsSystem* ps = CurrentSystem()) ps->SetGravity(g);
}

void SyncTransforms() {
    if (PhysicsSystem* ps = CurrentSystem()) ps->SyncTransforms();
}

}  // namespace Physics
