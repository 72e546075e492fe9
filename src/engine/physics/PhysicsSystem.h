#pragma once
#include <cstdio>
// The physics of one world, served by Bullet: colliders and rigid bodies follow their scene
// objects, the simulation steps at the frame's fixed step, contacts go to the behaviours,
// and the queries of platform/Physics.h run here. This header shows no Bullet type; the
// library stays inside engine/physics.
#include <memory>
#include <vector>

#include "engine/WorldSystem.h"
#include "platform/Physics.h"
#include "platform/World.h"

class PhysicsSystem final : public WorldSystem {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The physics of `world`, or null when the world runs without it.
    [[nodiscard]] static PhysicsSystem* Of(const World& world) { return world.GetSystem<PhysicsSystem>(); }

    void FixedStep(float dt) override;

    // Components join the simulation when enabled on an active object and leave when not.
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    // A mesh collider's triangles changed.
    void MeshChanged(MeshCollider& c);

    // Rigid body state; a body not in the simulation keeps what it was given.
    [[nodiscard]] Vector3 Velocity(const Rigidbody& rb) const;
    void SetVelocity(Rigidbody& rb, Vector3 v);
    [[nodiscard]] Vector3 AngularVelocity(const Rigidbody& rb) const;  // degrees per second
    void SetAngularVelocity(Rigidbody& rb, Vector3 degreesPerSecond);
    void AddForce(Rigidbody& rb, Vector3 force, ForceMode mode);
    void MovePosition(Rigidbody& rb, Vector3 p);
    void MoveRotation(Rigidbody& rb, Quaternion q);

    // The character mover's collide-and-slide; hit reports are sent before it returns.
    CollisionFlags Move(CharacterController& cc, Vector3 displacement);

    // Queries (see platform/Physics.h for their meaning).
    // While set, every query writes a line of what it was asked and what it found (colliders by
    // their physics id, floats exactly), so two builds' runs can be compared result for result.
    static inline std::FILE* queryLog = nullptr;
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask);
    [[nodiscard]] std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                     int layerMask);
    [[nodiscard]] std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                        float maxDistance, int layerMask);
    void SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance, int layerMask,
                       std::vector<RaycastHit>& hits, QueryTriggers triggers = QueryTriggers::Collide);
    [[nodiscard]] std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask);
    void OverlapSphere(Vector3 center, float radius, int layerMask, std::vector<Collider*>& found,
                       QueryTriggers triggers = QueryTriggers::Collide);

    [[nodiscard]] Vector3 gravity() const { return gravity_; }
    void SetGravity(Vector3 g);
    // Brings every collider and body to its transform and shape fields now.
    void SyncTransforms();

    struct Impl;

    // The engine side of a component (null while it is out of the simulation).
    [[nodiscard]] static ColliderProxy*& ProxyOf(Collider& c) { return c.proxy_; }
    [[nodiscard]] static BodyProxy*& ProxyOf(Rigidbody& rb) { return rb.proxy_; }
    [[nodiscard]] static ColliderProxy* ProxyOf(const Collider& c) { return c.proxy_; }
    [[nodiscard]] static BodyProxy* ProxyOf(const Rigidbody& rb) { return rb.proxy_; }

private:
    // Syncs when anything moved since the last sync (queries and Move call it).
    void SyncIfMoved();
    // Every hit along the ray, nearest first, into `hits`.
    void RaycastInto(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                     std::vector<RaycastHit>& hits);
    // The queries themselves (the public ones add the query log's line).
    void FindRayHits(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                     std::vector<RaycastHit>& hits);
    bool FindFirstHit(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask);
    void FindOverlaps(Vector3 center, float radius, int layerMask, std::vector<Collider*>& found,
                      QueryTriggers triggers);
    void FindSphereHits(Vector3 origin, float radius, Vector3 direction, float maxDistance, int layerMask,
                        std::vector<RaycastHit>& hits, QueryTriggers triggers);

    World& world_;
    Vector3 gravity_{0, -9.81f, 0};
    std::unique_ptr<Impl> impl_;
};
