// Ray casts, sphere casts and overlap tests against the Bullet world.
#include <algorithm>
#include <cmath>

#include "engine/physics/BulletWorld.h"
#include "engine/physics/ShapeGeometry.h"

namespace {

using Impl = PhysicsSystem::Impl;

// Longest query we hand to Bullet: "infinite" rays end here.
constexpr float kFarDistance = 10000.0f;
// Casts up to this long look up their candidates by their swept box.
constexpr float kShortCast = 2.0f;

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
    // Insertion sort: stable like std::stable_sort, and it needs no buffer from the heap for a
    // query's few hits.
    for (size_t i = 1; i < hits.size(); ++i) {
        const RaycastHit h = hits[i];
        size_t j = i;
        for (; j > 0 && h.distance < hits[j - 1].distance; --j) hits[j] = hits[j - 1];
        hits[j] = h;
    }
}

class Candidates final : public btBroadphaseRayCallback {
public:
    Candidates(int mask, std::vector<ColliderProxy*>& out) : found(out), mask_(mask) {}
    // The tree holds enlarged boxes: a query also checks the shapes' own boxes, which the
    // proxies keep, so a mover's sweeps and a shot's ray test only what they can reach.
    void InBox(const btVector3& aabbMin, const btVector3& aabbMax) {
        inBox_ = true;
        boxMin_ = aabbMin;
        boxMax_ = aabbMax;
    }
    void AlongRay(const btVector3& from, const btVector3& halfExtents) {
        alongRay_ = true;
        from_ = from;
        halfExtents_ = halfExtents;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (inBox_ && !TestAabbAgainstAabb2(boxMin_, boxMax_, proxy->m_aabbMin, proxy->m_aabbMax)) return true;
        if (alongRay_) {
            const btVector3 bounds[2] = {proxy->m_aabbMin - halfExtents_, proxy->m_aabbMax + halfExtents_};
            btScalar t = 0;
            if (!btRayAabb2(from_, m_rayDirectionInverse, m_signs, bounds, t, 0, m_lambda_max)) return true;
        }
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
    std::vector<ColliderProxy*>& found;

private:
    int mask_;
    bool inBox_ = false, alongRay_ = false;
    btVector3 boxMin_{0, 0, 0}, boxMax_{0, 0, 0};
    btVector3 from_{0, 0, 0}, halfExtents_{0, 0, 0};
};

float QueryLength(float maxDistance) {
    if (!(maxDistance >= 0)) return 0;  // negative or NaN: nothing
    return std::min(maxDistance, kFarDistance);
}

}  // namespace

Impl::CandidateList PhysicsSystem::Impl::CandidatesAlong(const btVector3& from, const btVector3& to,
                                                        const btVector3& halfExtents, int mask) {
    CandidateList out = candidateLists.Get();
    Candidates c(mask, out.list());
    btVector3 d = to - from;
    // A short cast (a footstep ray, a mover's step) is bounded well by its swept box, and the
    // tree's box test is cheaper than its ray test; the exact tests come after either way.
    if (d.length2() <= kShortCast * kShortCast) {
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        c.InBox(lo - halfExtents, hi + halfExtents);
        world.getBroadphase()->aabbTest(lo - halfExtents, hi + halfExtents, c);
        return out;
    }
    d.normalize();
    for (int i = 0; i < 3; ++i) {
        c.m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
        c.m_signs[i] = c.m_rayDirectionInverse[i] < 0;
    }
    c.m_lambda_max = d.dot(to - from);
    c.AlongRay(from, halfExtents);
    world.getBroadphase()->rayTest(from, to, c, -halfExtents, halfExtents);
    return out;
}

Impl::CandidateList PhysicsSystem::Impl::CandidatesIn(const btVector3& aabbMin, const btVector3& aabbMax, int mask) {
    CandidateList out = candidateLists.Get();
    Candidates c(mask, out.list());
    c.InBox(aabbMin, aabbMax);
    world.getBroadphase()->aabbTest(aabbMin, aabbMax, c);
    return out;
}

std::vector<RaycastHit> PhysicsSystem::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    RaycastInto(origin, direction, maxDistance, layerMask, hits);
    return hits;
}

void PhysicsSystem::RaycastInto(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                std::vector<RaycastHit>& hits) {
    hits.clear();
    const float length = QueryLength(maxDistance);
    if (direction.sqrMagnitude() < 1e-12f || length <= 0) return;
    SyncIfMoved();
    const btVector3 from = ToBt(origin);
    const btVector3 dir = ToBt(direction.normalized());
    const btVector3 to = from + dir * length;
    for (ColliderProxy* p : impl_->CandidatesAlong(from, to, btVector3(0, 0, 0), layerMask)) {
        float distance = 0;
        btVector3 normal;
        // A miss, or the ray starts inside it (a footstep ray leaves its own body).
        if (!shape_geometry::RayShape(*p, from, dir, length, distance, normal)) continue;
        RaycastHit h;
        h.collider = p->collider;
        h.distance = distance;
        h.point = FromBt(from + dir * distance);
        h.normal = FromBt(normal);
        KeepNearest(hits, h);
    }
    SortNearestFirst(hits);
}

bool PhysicsSystem::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask) {
    // Every ray of a frame (footsteps, the laser) comes here: the hits go in a reused list.
    auto lease = impl_->hitLists.Get();
    std::vector<RaycastHit>& hits = lease.list();
    RaycastInto(origin, direction, maxDistance, layerMask, hits);
    if (hits.empty()) return false;
    if (hit) *hit = hits.front();
    return true;
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(Vector3 center, float radius, int layerMask) {
    std::vector<Collider*> found;
    OverlapSphere(center, radius, layerMask, found);
    return found;
}

void PhysicsSystem::OverlapSphere(Vector3 center, float radius, int layerMask, std::vector<Collider*>& found) {
    found.clear();
    if (!(radius >= 0)) return;
    SyncIfMoved();
    const btVector3 c = ToBt(center);
    const btVector3 e(radius, radius, radius);
    for (ColliderProxy* p : impl_->CandidatesIn(c - e, c + e, layerMask)) {
        shape_geometry::DistanceField field(*p, c - e, c + e);
        if (field.empty()) continue;
        if ((field.ClosestPoint(c) - c).length() <= radius &&
            std::find(found.begin(), found.end(), p->collider) == found.end())
            found.push_back(p->collider);
    }
}

std::vector<RaycastHit> PhysicsSystem::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                                     int layerMask) {
    std::vector<RaycastHit> hits;
    SphereCastAll(origin, radius, direction, maxDistance, layerMask, hits);
    return hits;
}

void PhysicsSystem::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance, int layerMask,
                                  std::vector<RaycastHit>& hits) {
    hits.clear();
    if (!(radius >= 0)) return;
    const Vector3 dirV = direction.normalized();
    // What the sphere already touches at its start is hit at distance 0 (a point-blank blast).
    thread_local ScratchPool<Collider*> startLists;
    auto startLease = startLists.Get();
    std::vector<Collider*>& atStart = startLease.list();
    OverlapSphere(origin, radius, layerMask, atStart);
    for (Collider* c : atStart) {
        RaycastHit h;
        h.collider = c;
        h.point = origin;
        h.normal = -dirV;
        h.distance = 0;
        hits.push_back(h);
    }
    const float length = QueryLength(maxDistance);
    if (direction.sqrMagnitude() < 1e-12f || length <= 0) return;
    const btVector3 from = ToBt(origin);
    const btVector3 dir = ToBt(dirV);
    const btVector3 to = from + dir * length;
    const btVector3 e(radius, radius, radius);
    Impl::CandidateList cands = impl_->CandidatesAlong(from, to, e, layerMask);
    btVector3 boxMin = from, boxMax = from;
    boxMin.setMin(to);
    boxMax.setMax(to);
    for (ColliderProxy* p : cands) {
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
}
