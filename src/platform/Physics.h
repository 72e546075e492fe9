#pragma once
// Physics as behaviours see it: colliders, rigid bodies, the character mover, contacts and
// queries. Served by engine/physics (the only code that sees the physics library).
//
// Scene data:
//   {"type": "BoxCollider", "isTrigger": false, "center": [0,0.5,0], "size": [1,1,1], "navMeshSource": true}
//   {"type": "SphereCollider", "radius": 0.5}
//   {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "direction": 1}
//   {"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0,2,1]}
//   {"type": "Rigidbody", "mass": 1, "useGravity": true, "isKinematic": false, "drag": 0}
//   {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0,0.9,0],
//    "stepOffset": 0.3, "slopeLimit": 45, "skinWidth": 0.02}
//
// Contacts (delivered after each fixed step of 0.02 s, to every behaviour of the collider's
// object and, when different, of the object carrying its body or mover; disabled behaviours
// get them too, inactive objects never):
// - A pair reports only when one side belongs to a rigid body or a character mover. A
//   collider belongs to the body or mover on its own object or its nearest ancestor.
// - Trigger enter, then stay at every later fixed step, then exit when the two stop overlapping.
//   Deactivating, disabling or destroying either collider sends no exit; enabled again
//   while still overlapping, the pair enters again.
// - Collision enter when a solid pair starts touching (a non-kinematic body on one side).
// Shape fields (size, radius, centre...) changed from code take effect at the next fixed
// step, the next query after anything moved, or (for a mover) its next Move.
#include <initializer_list>
#include <limits>
#include <vector>

#include "platform/Math.h"
#include "platform/SceneObject.h"

class Rigidbody;
class CharacterController;
struct ColliderProxy;  // engine side of a collider
struct BodyProxy;      // engine side of a rigid body

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Sides a mover touched during its last Move.
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
[[nodiscard]] constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
[[nodiscard]] constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
[[nodiscard]] constexpr bool Any(CollisionFlags f) { return f != CollisionFlags::None; }

// Base of every shape. Its object's layer is the layer queries filter on.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vector3 center{0, 0, 0};     // in the object's local space
    bool navMeshSource = false;  // static geometry the navigation mesh is built from

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The rigid body on this object or its nearest ancestor, or null.
    [[nodiscard]] Rigidbody* attachedRigidbody() const;
    // World-space box around the shape (as it stands now).
    [[nodiscard]] Bounds bounds() const;
    // Appends the shape as world-space triangles (counter-clockwise seen from outside).
    void GetWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& indices) const;
    // The point of the shape nearest `point` (the point itself when inside).
    [[nodiscard]] Vector3 ClosestPoint(Vector3 point) const;

protected:
    friend class PhysicsSystem;
    ColliderProxy* proxy_ = nullptr;
};

class BoxCollider final : public Collider {
public:
    Vector3 size{1, 1, 1};
    void Reflect(Reflector& r) override;
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
    void Reflect(Reflector& r) override;
};

class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis: 0 x, 1 y, 2 z
    void Reflect(Reflector& r) override;
};

// A static triangle mesh (walls, floors, terrain). Used as a trigger it still reports.
// Triangles face the side they are counter-clockwise from; rays hit them from the front only.
class MeshCollider final : public Collider {
public:
    std::vector<Vector3> vertices;  // local space
    std::vector<int> indices;       // three per triangle
    void Reflect(Reflector& r) override;
    // Replaces the mesh; takes effect at once.
    void SetMesh(std::vector<Vector3> verts, std::vector<int> tris);
};

// Moves its object by simulation: gravity, velocity, contacts. Its colliders are those on
// its object and on descendants that have no nearer body.
class Rigidbody final : public Component {
public:
    float mass = 1.0f;
    float drag = 0.0f;  // linear damping per second
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;  // moved only by its transform; pushes others, is not pushed
    bool freezeRotation = false;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Metres per second.
    [[nodiscard]] Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    // Degrees per second about each world axis.
    [[nodiscard]] Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 degreesPerSecond);
    // Force in newtons (Force), or acceleration, impulse, velocity change as the mode says.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // Places the body (and its object) at `position` at once; a kinematic body carries
    // what it touches along.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    [[nodiscard]] Vector3 position() const;

private:
    friend class PhysicsSystem;
    BodyProxy* proxy_ = nullptr;
    Vector3 pendingVelocity_{};  // kept while the body is not in the simulation
    Vector3 pendingAngularVelocity_{};
};

// An upright capsule moved by displacements with collide-and-slide. It is a collider too
// (solid, never a trigger): queries see it and triggers hear it.
class CharacterController final : public Collider {
public:
    float height = 2.0f;
    float radius = 0.5f;
    float stepOffset = 0.3f;       // highest step it climbs
    float slopeLimit = 45.0f;      // steepest slope, in degrees, it walks up
    float skinWidth = 0.02f;       // gap it keeps from what it touches
    bool detectCollisions = true;  // false: rigid bodies pass through it

    CharacterController() { center = {0, 1, 0}; }
    void Reflect(Reflector& r) override;

    // Moves by `displacement` (world units) at once, sliding along what it meets; the hit
    // reports (OnControllerColliderHit, one per collider touched) arrive before it returns.
    // A disabled mover (or one on an inactive object) does nothing and returns None.
    CollisionFlags Move(Vector3 displacement);
    // Move by speed (units per second) times the frame delta, then gravity is not applied.
    bool SimpleMove(Vector3 speed);
    // Touching the ground at the end of the last Move.
    [[nodiscard]] bool isGrounded() const { return Any(collisionFlags_ & CollisionFlags::Below); }
    [[nodiscard]] CollisionFlags collisionFlags() const { return collisionFlags_; }
    // Movement of the last Move divided by the frame delta.
    [[nodiscard]] Vector3 velocity() const { return velocity_; }

private:
    friend class PhysicsSystem;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    Vector3 velocity_{};
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;  // pointing from the other collider towards this one
    float separation = 0;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a behaviour's OnCollisionEnter receives: the other side.
struct Collision {
    Collider* collider = nullptr;
    SceneObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vector3 relativeVelocity;
    std::vector<ContactPoint> contacts;
    [[nodiscard]] Transform& transform() const { return gameObject->transform(); }
};

// What OnControllerColliderHit receives: the collider the mover touched while moving.
struct ControllerColliderHit {
    Collider* collider = nullptr;
    SceneObject* gameObject = nullptr;
    CharacterController* controller = nullptr;
    Vector3 point;
    Vector3 normal;
    Vector3 moveDirection;
    float moveLength = 0;
    [[nodiscard]] Transform& transform() const { return gameObject->transform(); }
    [[nodiscard]] Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    [[nodiscard]] Transform& transform() const { return collider->transform(); }
    [[nodiscard]] SceneObject& gameObject() const { return collider->gameObject(); }
    [[nodiscard]] Rigidbody* rigidbody() const { return collider->attachedRigidbody(); }
};

// Whether a query sees trigger colliders: they do unless it is told to leave them out.
enum class QueryTriggers { Collide, Ignore };

// Queries against the world running the current frame. They see trigger colliders as well
// as solid ones, and only enabled colliders on active objects whose layer is in the mask.
namespace Physics {
inline constexpr int IgnoreRaycastLayer = 2;
inline constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
inline constexpr int AllLayers = ~0;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// First hit along the ray; a collider the ray starts inside is not hit.
bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
             int layerMask = DefaultRaycastLayers);
bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers);
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers);
bool Raycast(const Ray& ray, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers);
// Every collider the ray passes into, nearest first (one hit per collider).
[[nodiscard]] std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                                                 int layerMask = DefaultRaycastLayers);
[[nodiscard]] std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                                 int layerMask = DefaultRaycastLayers);
// Every collider a sphere of `radius` touches when swept along the ray, nearest first; what
// it overlaps at the start comes first, at distance 0 (point = origin, normal = -direction).
[[nodiscard]] std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                    float maxDistance = Infinity, int layerMask = DefaultRaycastLayers);
// The same into a list the caller keeps (cleared first), for casts made every frame.
void SphereCastAll(Vector3 origin, float radius, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                   int layerMask = DefaultRaycastLayers);
// The same with triggers left out as asked (a view only solid things block): the solid hits
// are those of the full cast, in the same order.
void SphereCastAll(Vector3 origin, float radius, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                   int layerMask, QueryTriggers triggers);
// First thing the swept sphere touches (what it overlaps at the start counts, at 0).
bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                int layerMask = DefaultRaycastLayers);
// Colliders touching the sphere, in the order the world finds them.
[[nodiscard]] std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers);
// The same into a list the caller keeps (cleared first), for searches made every frame.
void OverlapSphere(Vector3 center, float radius, std::vector<Collider*>& results, int layerMask = AllLayers);
[[nodiscard]] bool CheckSphere(Vector3 center, float radius, int layerMask = DefaultRaycastLayers);

[[nodiscard]] Vector3 gravity();
void SetGravity(Vector3 g);
// Brings every collider to where its transform stands now, shape fields included.
void SyncTransforms();
}  // namespace Physics

namespace LayerMask {
// The mask of the given layer numbers.
[[nodiscard]] constexpr int GetMask(std::initializer_list<int> layers) {
    int m = 0;
    for (int l : layers) m |= 1 << l;
    return m;
}
}  // namespace LayerMask
