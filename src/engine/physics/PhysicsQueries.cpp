// Ray casts, sphere casts and overlap tests against the Bullet world.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/ShapeGeometry.h"

namespace {

using Impl = PhysicsSystem::Impl;

// Longest query we hand to Bullet: "infinite" rays end here.
constexpr float kFarDistance = 10000.0f;

// Keeps the nearest hit of each collider.
void KeepNearest(std::vector<RaycastHit>& hits, const RaycastHit& h) {
    for (RaycastHit& e : hits)
        if (e.collider == h.collider) {
            if (h.distance < e.distance) e = h;
            return;
        }
    hits.push_back(h);
}

void SortNearestFirst(std::vector<RaycastHit>& hits) {
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

// Bullet's triangle ray test for meshes; one hit per mesh, its nearest.
class MeshRay final : public btCollisionWorld::RayResultCallback {
public:
    MeshRay() {
        // Triangles count from their front only, so a ray from inside a closed mesh goes out.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            hit = true;
        }
        return m_closestHitFraction;
    }
    bool hit = false;
    btVector3 normal{0, 1, 0};
};

// Colliders whose boxes the ray (fattened by `extent`) or a box passes, on the mask's layers.
class Candidates final : public btBroadphaseRayCallback {
public:
    explicit Candidates(int mask) : mask_(mask) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == static_cast<int>(ObjectKind::Collider)) {
            auto* p = static_cast<ColliderProxy*>(o->getUserPointer());
            if (mask_ & Impl::LayerBit(*p)) found.push_back(p);
        } else if (o->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
            for (ColliderProxy* p : static_cast<const BodyProxy*>(o->getUserPointer())->children)
                if (mask_ & Impl::LayerBit(*p)) found.push_back(p);
        }
        return true;
    }
    void AlongRay(btBroadphaseInterface& bp, const btVector3& from, const btVector3& to, float extent) {
        btVector3 d = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = d.dot(to - from);
        btVector3 e(extent, extent, extent);
        bp.rayTest(from, to, *this, -e, e);
    }
    std::vector<ColliderProxy*> found;

private:
    int mask_;
};

float QueryLength(float maxDistance) {
    if (!(maxDistance >= 0)) return 0;  // negative or NaN: nothing
    return std::min(maxDistance, kFarDistance);
}

}  // namespace

std::vector<RaycastHit> PhysicsSystem::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    const float length = QueryLength(maxDistance);
    if (direction.sqrMagnitude() < 1e-12f || length <= 0) return hits;
    SyncIfMoved();
    const btVector3 from = ToBt(origin);
    const btVector3 dir = ToBt(direction.normalized());
    const btVector3 to = from + dir * length;
    Candidates cands(layerMask);
    cands.AlongRay(*impl_->world.getBroadphase(), from, to, 0);
    for (ColliderProxy* p : cands.found) {
        float distance = 0;
        btVector3 normal;
        if (p->shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
            MeshRay cb;
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), p->object.get(),
                                            p->shape.get(), p->worldTransform, cb);
            if (!cb.hit) continue;
            distance = cb.m_closestHitFraction * length;
            normal = cb.normal.normalized();
        } else if (!shape_geometry::RayConvex(*p, from, dir, length, distance, normal)) {
            // Missed, or the ray starts inside it (a footstep ray leaves its own body).
            continue;
        }
        RaycastHit h;
        h.collider = p->collider;
        h.distance = distance;
        h.point = FromBt(from + dir * distance);
        h.normal = FromBt(normal);
        KeepNearest(hits, h);
    }
    SortNearestFirst(hits);
    return hits;
}

bool PhysicsSystem::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits = RaycastAll(origin, direction, maxDistance, layerMask);
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    return true;
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(Vector3 center, float radius, int layerMask) {
    std::vector<Collider*> found;
    if (!(radius >= 0)) return found;
    SyncIfMoved();
    const btVector3 c = ToBt(center);
    const btVector3 e(radius, radius, radius);
    Candidates cands(layerMask);
    impl_->world.getBroadphase()->aabbTest(c - e, c + e, cands);
    for (ColliderProxy* p : cands.found) {
        shape_geometry::DistanceField field(*p, c - e, c + e);
        if (field.empty()) continue;
        if ((field.ClosestPoint(c) - c).length() <= radius &&
            std::find(found.begin(), found.end(), p->collider) == found.end())
            found.push_back(p->collider);
    }
    return found;
}

std::vector<RaycastHit> PhysicsSystem::SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                     float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    if (!(radius >= 0)) return hits;
    const Vector3 dirV = direction.normalized();
    // What the sphere already touches at its start is hit at distance 0 (a point-blank blast).
    std::vector<Collider*> atStart = OverlapSphere(origin, radius, layerMask);
    for (Collider* c : atStart) {
        RaycastHit h;
        h.collider = c;
        h.point = origin;
        h.normal = -dirV;
        h.distance = 0;
        hits.push_back(h);
    }
    const float length = QueryLength(maxDistance);
    if (direction.sqrMagnitude() < 1e-12f || length <= 0) return hits;
    const btVector3 from = ToBt(origin);
    const btVector3 dir = ToBt(dirV);
    const btVector3 to = from + dir * length;
    Candidates cands(layerMask);
    cands.AlongRay(*impl_->world.getBroadphase(), from, to, radius);
    btVector3 boxMin = from, boxMax = from;
    boxMin.setMin(to);
    boxMax.setMax(to);
    const btVector3 e(radius, radius, radius);
    for (ColliderProxy* p : cands.found) {
        if (std::find(atStart.begin(), atStart.end(), p->collider) != atStart.end()) continue;
        shape_geometry::DistanceField field(*p, boxMin - e, boxMax + e);
        float distance;
        btVector3 point, normal;
        if (!shape_geometry::SweepSphere(field, from, dir, length, radius, distance, point, normal)) continue;
        RaycastHit h;
        h.collider = p->collider;
        h.distance = distance;
        h.point = FromBt(point);
        h.normal = FromBt(normal);
        KeepNearest(hits, h);
    }
    SortNearestFirst(hits);
    return hits;
}
