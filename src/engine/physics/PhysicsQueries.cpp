// Ray casts, sphere casts and overlap tests against the Bullet world.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/TransformStamps.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/ShapeGeometry.h"

namespace {

using Impl = PhysicsSystem::Impl;

// The query log's lines: floats in hex, exactly as computed.
void LogV(std::FILE* f, Vector3 v) { std::fprintf(f, " %a,%a,%a", v.x, v.y, v.z); }
void LogHits(std::FILE* f, const std::vector<RaycastHit>& hits) {
    for (const RaycastHit& h : hits) {
        std::fprintf(f, " | %u %a", PhysicsSystem::ProxyOf(*h.collider)->id, h.distance);
        LogV(f, h.point);
        LogV(f, h.normal);
    }
    std::fputc('\n', f);
}

// Longest query we hand to Bullet: "infinite" rays end here.
constexpr float kFarDistance = 10000.0f;
// Casts up to this long look up their candidates by their swept box.
constexpr float kShortCast = 2.0f;
// Shapes lie inside their broad-phase boxes with room to spare (Bullet adds 2 cm round each):
// a box test decides only when it is this clear, else the exact test does.
constexpr float kBoxSlack = 1e-3f;

// A collider a query may reach, with the broad-phase box it was found by (its own, or its
// body's for a part of a body) and, along a ray, where the ray enters that box.
struct Candidate {
    ColliderProxy* p;
    const btBroadphaseProxy* box;
    bool ownBox;
    float entry;
};

// Kept from query to query, so a steady frame's queries allocate nothing once they have grown.
thread_local ScratchPool<CrowdBroadphase::Proxy*> leafLists;
thread_local ScratchPool<Candidate> candidatePool;
thread_local std::vector<const btDbvtNode*> walkStack;

// Where btCollisionObject keeps its user pointer and index, to ask for them from memory a few
// leaves ahead.
struct UserFields final : btCollisionObject {
    [[nodiscard]] const void* at() const { return &m_userObjectPointer; }
};
const std::ptrdiff_t kUserFieldsOffset = [] {
    const UserFields o;
    return static_cast<const char*>(o.at()) - reinterpret_cast<const char*>(static_cast<const btCollisionObject*>(&o));
}();

// Whether a leaf may hold something on the mask: a collider whose layer bit its broad-phase
// proxy already keeps is told from the proxy alone.
bool MayMatch(const CrowdBroadphase::Proxy& p, int mask) {
    return mask == ~0 || !p.queryLayerBit || (mask & p.queryLayerBit);
}

// A leaf met, or the parts of a shared entry whose own boxes `meets`, in the entry's order (a
// part whose own box it misses would fail the candidates' box test anyway).
template <class Meets>
void PutLeaf(CrowdBroadphase::Proxy* proxy, const Meets& meets, std::vector<CrowdBroadphase::Proxy*>& out) {
    if (!proxy->parts) {
        out.push_back(proxy);
        return;
    }
    const auto& entry = *static_cast<const CrowdBroadphase::Shared*>(proxy);
    const size_t n = entry.members.size();
    for (size_t i = 0; i < n; ++i) {
        if (!meets(entry.boxes[i])) continue;
        CrowdBroadphase::Proxy* m = entry.members[i];
        __builtin_prefetch(m);
        __builtin_prefetch(&m->queryLayerBit);
        out.push_back(m);
    }
}

// The leaves of one tree whose boxes `meets`, depth first (the second child first), as the
// broad phase's own aabbTest and rayTest visit them; each node is asked from memory when pushed.
template <class Meets>
void DepthFirst(const btDbvt& tree, const Meets& meets, std::vector<CrowdBroadphase::Proxy*>& out) {
    std::vector<const btDbvtNode*>& stack = walkStack;
    if (stack.size() < 128) stack.resize(128);
    size_t depth = 0;
    stack[depth++] = tree.m_root;
    while (depth) {
        const btDbvtNode* n = stack[--depth];
        if (!meets(n->volume)) continue;
        if (n->isinternal()) {
            __builtin_prefetch(n->childs[0]);
            __builtin_prefetch(n->childs[1]);
            if (depth + 2 > stack.size()) stack.resize(stack.size() * 2);
            stack[depth++] = n->childs[0];
            stack[depth++] = n->childs[1];
        } else {
            auto* proxy = static_cast<CrowdBroadphase::Proxy*>(n->data);
            __builtin_prefetch(proxy);
            __builtin_prefetch(&proxy->queryLayerBit);
            PutLeaf(proxy, meets, out);
        }
    }
}

// A node waiting in the walk, with its place in that depth-first order: a bit a level from
// the top bit down, 0 for the second child (met first).
struct Pending {
    const btDbvtNode* node;
    uint64_t path;
    int depth;
};
struct Met {
    CrowdBroadphase::Proxy* proxy;
    uint64_t path;
};
thread_local std::vector<Pending> walkQueue;
thread_local std::vector<Met> walkMet;

// The leaves of the broad phase's trees whose boxes `meets` (of a large tree, only those that
// may hold something on the mask), tree by tree in the order its own aabbTest and rayTest visit
// them (the order of a query's results follows it). A large tree's nodes lie all over the heap,
// more than the caches hold, and a depth-first walk waits for each in turn: it is walked level
// by level instead, asking for the nodes queued a few ahead, and its leaves are put back in the
// depth-first order by their paths (a tree deeper than a path holds is walked depth first). A
// small tree stays in the caches, where the depth-first walk does less.
constexpr int kLevelWalkLeaves = 4096;
template <class Meets>
void CollectLeaves(const CrowdBroadphase& bp, const Meets& meets, int mask, std::vector<CrowdBroadphase::Proxy*>& out) {
    constexpr size_t kAhead = 8;
    std::vector<Pending>& queue = walkQueue;
    std::vector<Met>& met = walkMet;
    for (int t = 0; t < CrowdBroadphase::kTrees; ++t) {
        const btDbvt& tree = bp.tree(t);
        if (!tree.m_root) continue;
        if (tree.m_leaves < kLevelWalkLeaves) {
            DepthFirst(tree, meets, out);
            continue;
        }
        // Sized once for the whole tree (its nodes, its leaves) and written in place: a query
        // of the whole village queues every node, and a push a node was a call with a check.
        const size_t leafCount = static_cast<size_t>(tree.m_leaves);
        if (queue.size() < 2 * leafCount) queue.resize(2 * leafCount);
        if (met.size() < leafCount) met.resize(leafCount);
        Pending* const pending = queue.data();
        Met* const found = met.data();
        size_t queued = 0, metCount = 0;
        pending[queued++] = {tree.m_root, 0, 0};
        bool deep = false;
        for (size_t i = 0; i < queued; ++i) {
            if (i + kAhead < queued) __builtin_prefetch(pending[i + kAhead].node);
            const Pending q = pending[i];
            const btDbvtNode* n = q.node;
            if (!meets(n->volume)) continue;
            if (n->isinternal()) {
                if (q.depth >= 63) {
                    deep = true;
                    break;
                }
                // A narrow query's queue is short, too short to ask ahead in: its nodes are asked
                // for as they are queued, and met after the rest of this level. (A wide query's
                // would be gone from the cache again before they are met.)
                if (queued - i <= kAhead * 4) {
                    __builtin_prefetch(n->childs[0]);
                    __builtin_prefetch(n->childs[1]);
                }
                pending[queued++] = {n->childs[1], q.path, q.depth + 1};
                pending[queued++] = {n->childs[0], q.path | (uint64_t{1} << (63 - q.depth)), q.depth + 1};
            } else {
                auto* proxy = static_cast<CrowdBroadphase::Proxy*>(n->data);
                __builtin_prefetch(proxy);
                __builtin_prefetch(&proxy->queryLayerBit);
                found[metCount++] = {proxy, q.path};
            }
        }
        if (deep) {
            DepthFirst(tree, meets, out);
            continue;
        }
        // Leaves off the mask go before the sort; their proxies have come from memory meanwhile.
        size_t kept = 0;
        for (size_t i = 0; i < metCount; ++i)
            if (MayMatch(*found[i].proxy, mask)) found[kept++] = found[i];
        if (kept < 16) {
            for (size_t i = 1; i < kept; ++i)
                for (size_t j = i; j > 0 && found[j].path < found[j - 1].path; --j) std::swap(found[j], found[j - 1]);
        } else {
            std::sort(found, found + kept, [](const Met& a, const Met& b) { return a.path < b.path; });
        }
        for (size_t i = 0; i < kept; ++i) PutLeaf(found[i].proxy, meets, out);
    }
}

// The colliders behind `leaves` on the mask's layers whose boxes pass `inBox` (which also
// gives the ray's entry), in order. The layer is read from the broad-phase proxy once known,
// else from the collider's proxy (and kept in the broad-phase one); the Bullet objects and
// proxies of leaves that may match are asked from memory a few leaves ahead.
template <class InBox>
void CandidatesOf(const std::vector<CrowdBroadphase::Proxy*>& leaves, const InBox& inBox, int mask,
                  std::vector<Candidate>& out) {
    const size_t n = leaves.size();
    constexpr size_t kObjectAhead = 6, kProxyAhead = 3;
    for (size_t i = 0; i < n; ++i) {
        if (i + kObjectAhead < n && MayMatch(*leaves[i + kObjectAhead], mask))
            __builtin_prefetch(static_cast<const char*>(leaves[i + kObjectAhead]->m_clientObject) + kUserFieldsOffset);
        if (i + kProxyAhead < n && MayMatch(*leaves[i + kProxyAhead], mask))
            __builtin_prefetch(
                static_cast<const btCollisionObject*>(leaves[i + kProxyAhead]->m_clientObject)->getUserPointer());
        CrowdBroadphase::Proxy* proxy = leaves[i];
        if (!MayMatch(*proxy, mask)) continue;
        float entry = 0;
        if (!inBox(*proxy, entry)) continue;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == static_cast<int>(ObjectKind::Collider)) {
            auto* p = static_cast<ColliderProxy*>(o->getUserPointer());
            if (mask == ~0) {
                out.push_back({p, proxy, true, entry});
                continue;
            }
            proxy->queryLayerBit = Impl::LayerBit(*p);
            if (mask & proxy->queryLayerBit) out.push_back({p, proxy, true, entry});
        } else if (o->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
            for (ColliderProxy* p : static_cast<const BodyProxy*>(o->getUserPointer())->children)
                if (mask == ~0 || (mask & Impl::LayerBit(*p))) out.push_back({p, proxy, false, entry});
        }
    }
}

// Colliders whose boxes a box of `halfExtents` meets moving from `from` to `to`. A short cast
// (a footstep ray, a mover's step) is bounded well by its swept box, and the tree's box test
// is cheaper than its ray test; the exact tests come after either way.
void CastCandidates(Impl& impl, const btVector3& from, const btVector3& to, const btVector3& halfExtents, int mask,
                    std::vector<Candidate>& out) {
    impl.CheckLayers();
    auto leaves = leafLists.Get();
    const btVector3 d = to - from;
    if (d.length2() <= kShortCast * kShortCast) {
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        lo -= halfExtents;
        hi += halfExtents;
        const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
        CollectLeaves(
            impl.broadphase, [&](const btDbvtVolume& v) { return Intersect(v, box); }, mask, leaves.list());
        // Where the ray enters each box, for queries that want only the nearest hit: the slabs
        // of the box grown by the cast's extents (a start inside enters at 0).
        const btVector3 dir = d.fuzzyZero() ? btVector3(0, 0, 0) : d.normalized();
        btVector3 inv(0, 0, 0);
        bool along[3];
        for (int i = 0; i < 3; ++i) {
            along[i] = std::fabs(dir[i]) >= 1e-12f;
            if (along[i]) inv[i] = 1 / dir[i];
        }
        CandidatesOf(
            leaves.list(),
            [&](const btBroadphaseProxy& p, float& entry) {
                if (!TestAabbAgainstAabb2(lo, hi, p.m_aabbMin, p.m_aabbMax)) return false;
                float t0 = 0;
                for (int i = 0; i < 3; ++i) {
                    if (!along[i]) continue;
                    const float a = (p.m_aabbMin[i] - halfExtents[i] - from[i]) * inv[i];
                    const float b = (p.m_aabbMax[i] + halfExtents[i] - from[i]) * inv[i];
                    t0 = std::max(t0, std::min(a, b));
                }
                entry = t0;
                return true;
            },
            mask, out);
        return;
    }
    const btVector3 dir = d.normalized();
    btVector3 inv;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
        inv[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        signs[i] = inv[i] < 0;
    }
    const btScalar lambdaMax = dir.dot(d);
    // The tree's own ray walk: nodes grown by the cast's extents, met within its length.
    CollectLeaves(
        impl.broadphase,
        [&](const btDbvtVolume& v) {
            const btVector3 bounds[2] = {v.Mins() - halfExtents, v.Maxs() + halfExtents};
            btScalar tmin = 1;
            return btRayAabb2(from, inv, signs, bounds, tmin, 0, lambdaMax);
        },
        mask, leaves.list());
    CandidatesOf(
        leaves.list(),
        [&](const btBroadphaseProxy& p, float& entry) {
            const btVector3 bounds[2] = {p.m_aabbMin - halfExtents, p.m_aabbMax + halfExtents};
            btScalar t = 0;
            if (!btRayAabb2(from, inv, signs, bounds, t, 0, lambdaMax)) return false;
            entry = std::max(btScalar(0), t);
            return true;
        },
        mask, out);
}

// Colliders whose boxes touch a box.
void BoxCandidates(Impl& impl, const btVector3& aabbMin, const btVector3& aabbMax, int mask,
                   std::vector<Candidate>& out) {
    impl.CheckLayers();
    auto leaves = leafLists.Get();
    const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    CollectLeaves(
        impl.broadphase, [&](const btDbvtVolume& v) { return Intersect(v, box); }, mask, leaves.list());
    CandidatesOf(
        leaves.list(),
        [&](const btBroadphaseProxy& p, float&) {
            return TestAabbAgainstAabb2(aabbMin, aabbMax, p.m_aabbMin, p.m_aabbMax);
        },
        mask, out);
}

// Asks for what a candidate's exact test reads (its frame and its shape) a few candidates ahead.
void PrefetchShapeOf(const std::vector<Candidate>& list, size_t i) {
    if (i >= list.size()) return;
    const ColliderProxy* p = list[i].p;
    __builtin_prefetch(&p->worldTransform);
    __builtin_prefetch(p->shape.get());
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

float QueryLength(float maxDistance) {
    if (!(maxDistance >= 0)) return 0;  // negative or NaN: nothing
    return std::min(maxDistance, kFarDistance);
}

// A ray's start, unit direction, end and length; false for a ray with no direction or no length.
struct RayLine {
    btVector3 from, dir, to;
    float length;
};
bool RayLineOf(Vector3 origin, Vector3 direction, float maxDistance, RayLine& r) {
    r.length = QueryLength(maxDistance);
    if (direction.sqrMagnitude() < 1e-12f || r.length <= 0) return false;
    r.from = ToBt(origin);
    r.dir = ToBt(direction.normalized());
    r.to = r.from + r.dir * r.length;
    return true;
}

// How a sphere stands to a box that holds a convex shape: wholly holding it, clear of it, or
// too close to tell without the shape.
enum class SphereAndBox { Holds, Apart, Unsure };
SphereAndBox Classify(const btVector3& c, float radius, const btVector3& lo, const btVector3& hi) {
    btScalar nearest = 0, farthest = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar below = lo[i] - c[i], above = c[i] - hi[i];
        const btScalar out = std::max({below, above, btScalar(0)});
        nearest += out * out;
        const btScalar far = std::max(std::fabs(c[i] - lo[i]), std::fabs(hi[i] - c[i]));
        farthest += far * far;
    }
    const btScalar inner = std::max(btScalar(0), radius - kBoxSlack), outer = radius + kBoxSlack;
    if (farthest <= inner * inner) return SphereAndBox::Holds;
    if (nearest > outer * outer) return SphereAndBox::Apart;
    return SphereAndBox::Unsure;
}

// A shape whose nearest point to anything is a point of it (not a mesh, which may have none).
bool IsConvexKind(const ColliderProxy& p) { return p.kind != 3; }

}  // namespace

void PhysicsSystem::Impl::CheckLayers() {
    const uint64_t now = TransformStamps::LayerChangeCount();
    if (layersSeen == now) return;
    layersSeen = now;
    for (auto& p : colliders) {
        p->layerBit = 0;
        p->filed.queryLayerBit = 0;  // also while out of the broad phase: it may be filed again
        if (p->object)
            if (btBroadphaseProxy* h = p->object->getBroadphaseHandle())
                static_cast<CrowdBroadphase::Proxy*>(h)->queryLayerBit = 0;
    }
}

Impl::CandidateList PhysicsSystem::Impl::CandidatesAlong(const btVector3& from, const btVector3& to,
                                                         const btVector3& halfExtents, int mask) {
    CandidateList out = candidateLists.Get();
    auto found = candidatePool.Get();
    CastCandidates(*this, from, to, halfExtents, mask, found.list());
    for (const Candidate& c : found) out.list().push_back(c.p);
    return out;
}

Impl::CandidateList PhysicsSystem::Impl::CandidatesIn(const btVector3& aabbMin, const btVector3& aabbMax, int mask) {
    CandidateList out = candidateLists.Get();
    auto found = candidatePool.Get();
    BoxCandidates(*this, aabbMin, aabbMax, mask, found.list());
    for (const Candidate& c : found) out.list().push_back(c.p);
    return out;
}

std::vector<RaycastHit> PhysicsSystem::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    RaycastInto(origin, direction, maxDistance, layerMask, hits);
    return hits;
}

// Each collider is met once: it has one entry in the trees, its own or one part of one body's.
void PhysicsSystem::RaycastInto(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                std::vector<RaycastHit>& hits) {
    FindRayHits(origin, direction, maxDistance, layerMask, hits);
    if (queryLog) {
        std::fprintf(queryLog, "rayall %d %a", layerMask, maxDistance);
        LogV(queryLog, origin);
        LogV(queryLog, direction);
        LogHits(queryLog, hits);
    }
}

void PhysicsSystem::FindRayHits(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                std::vector<RaycastHit>& hits) {
    hits.clear();
    RayLine r;
    if (!RayLineOf(origin, direction, maxDistance, r)) return;
    SyncIfMoved();
    auto cands = candidatePool.Get();
    CastCandidates(*impl_, r.from, r.to, btVector3(0, 0, 0), layerMask, cands.list());
    const std::vector<Candidate>& list = cands.list();
    for (size_t i = 0; i < list.size(); ++i) {
        PrefetchShapeOf(list, i + 2);
        ColliderProxy* p = list[i].p;
        float distance = 0;
        btVector3 normal;
        // A miss, or the ray starts inside it (a footstep ray leaves its own body).
        if (!shape_geometry::RayShape(*p, r.from, r.dir, r.length, distance, normal)) continue;
        RaycastHit h;
        h.collider = p->collider;
        h.distance = distance;
        h.point = FromBt(r.from + r.dir * distance);
        h.normal = FromBt(normal);
        hits.push_back(h);
    }
    SortNearestFirst(hits);
}

bool PhysicsSystem::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask) {
    if (!queryLog) return FindFirstHit(origin, direction, hit, maxDistance, layerMask);
    RaycastHit h;
    const bool found = FindFirstHit(origin, direction, &h, maxDistance, layerMask);
    std::fprintf(queryLog, "ray %d %a", layerMask, maxDistance);
    LogV(queryLog, origin);
    LogV(queryLog, direction);
    if (found) {
        if (hit) *hit = h;
        LogHits(queryLog, {h});
    } else {
        std::fputc('\n', queryLog);
    }
    return found;
}

bool PhysicsSystem::FindFirstHit(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask) {
    // Every ray of a frame (footsteps, the laser) comes here. The nearest hit (the first found
    // of equals) is the answer: a collider whose box the ray enters beyond it is not tested.
    RayLine r;
    if (!RayLineOf(origin, direction, maxDistance, r)) return false;
    SyncIfMoved();
    auto cands = candidatePool.Get();
    CastCandidates(*impl_, r.from, r.to, btVector3(0, 0, 0), layerMask, cands.list());
    const std::vector<Candidate>& list = cands.list();
    ColliderProxy* best = nullptr;
    float bestDistance = 0;
    btVector3 bestNormal(0, 0, 0);
    for (size_t i = 0; i < list.size(); ++i) {
        PrefetchShapeOf(list, i + 2);
        if (best && list[i].entry > bestDistance + kBoxSlack) continue;
        ColliderProxy* p = list[i].p;
        float distance = 0;
        btVector3 normal;
        if (!shape_geometry::RayShape(*p, r.from, r.dir, r.length, distance, normal)) continue;
        if (best && !(distance < bestDistance)) continue;
        best = p;
        bestDistance = distance;
        bestNormal = normal;
    }
    if (!best) return false;
    if (hit) {
        hit->collider = best->collider;
        hit->distance = bestDistance;
        hit->point = FromBt(r.from + r.dir * bestDistance);
        hit->normal = FromBt(bestNormal);
    }
    return true;
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(Vector3 center, float radius, int layerMask) {
    std::vector<Collider*> found;
    OverlapSphere(center, radius, layerMask, found);
    return found;
}

void PhysicsSystem::OverlapSphere(Vector3 center, float radius, int layerMask, std::vector<Collider*>& found,
                                  QueryTriggers triggers) {
    FindOverlaps(center, radius, layerMask, found, triggers);
    if (queryLog) {
        std::fprintf(queryLog, "sphere %d %d %a", layerMask, triggers == QueryTriggers::Ignore ? 0 : 1, radius);
        LogV(queryLog, center);
        for (Collider* c : found) std::fprintf(queryLog, " %u", ProxyOf(*c)->id);
        std::fputc('\n', queryLog);
    }
}

void PhysicsSystem::FindOverlaps(Vector3 center, float radius, int layerMask, std::vector<Collider*>& found,
                                 QueryTriggers triggers) {
    found.clear();
    if (!(radius >= 0)) return;
    SyncIfMoved();
    const btVector3 c = ToBt(center);
    const btVector3 e(radius, radius, radius);
    auto cands = candidatePool.Get();
    BoxCandidates(*impl_, c - e, c + e, layerMask, cands.list());
    const std::vector<Candidate>& list = cands.list();
    for (size_t i = 0; i < list.size(); ++i) {
        const Candidate& k = list[i];
        ColliderProxy* p = k.p;
        if (triggers == QueryTriggers::Ignore && p->trigger()) continue;
        // A shape within its own box: a sphere holding the box holds the shape (the nearest-enemy
        // search covers the whole village), one clear of the box misses it.
        if (k.ownBox && IsConvexKind(*p)) {
            const SphereAndBox s = Classify(c, radius, k.box->m_aabbMin, k.box->m_aabbMax);
            if (s == SphereAndBox::Holds) {
                found.push_back(p->collider);
                continue;
            }
            if (s == SphereAndBox::Apart) continue;
        }
        PrefetchShapeOf(list, i + 1);
        shape_geometry::DistanceField field(*p, c - e, c + e);
        if (field.empty()) continue;
        if ((field.ClosestPoint(c) - c).length() <= radius) found.push_back(p->collider);
    }
}

std::vector<RaycastHit> PhysicsSystem::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                                     int layerMask) {
    std::vector<RaycastHit> hits;
    SphereCastAll(origin, radius, direction, maxDistance, layerMask, hits);
    return hits;
}

void PhysicsSystem::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance, int layerMask,
                                  std::vector<RaycastHit>& hits, QueryTriggers triggers) {
    FindSphereHits(origin, radius, direction, maxDistance, layerMask, hits, triggers);
    if (queryLog) {
        std::fprintf(queryLog, "spherecast %d %d %a %a", layerMask, triggers == QueryTriggers::Ignore ? 0 : 1, radius,
                     maxDistance);
        LogV(queryLog, origin);
        LogV(queryLog, direction);
        LogHits(queryLog, hits);
    }
}

void PhysicsSystem::FindSphereHits(Vector3 origin, float radius, Vector3 direction, float maxDistance, int layerMask,
                                   std::vector<RaycastHit>& hits, QueryTriggers triggers) {
    hits.clear();
    if (!(radius >= 0)) return;
    const Vector3 dirV = direction.normalized();
    // What the sphere already touches at its start is hit at distance 0 (a point-blank blast).
    thread_local ScratchPool<Collider*> startLists;
    auto startLease = startLists.Get();
    std::vector<Collider*>& atStart = startLease.list();
    FindOverlaps(origin, radius, layerMask, atStart, triggers);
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
    auto cands = candidatePool.Get();
    CastCandidates(*impl_, from, to, e, layerMask, cands.list());
    btVector3 boxMin = from, boxMax = from;
    boxMin.setMin(to);
    boxMax.setMax(to);
    const float reach = radius + kBoxSlack;
    for (const Candidate& k : cands) {
        ColliderProxy* p = k.p;
        if (triggers == QueryTriggers::Ignore && p->trigger()) continue;
        // The sphere never comes near a box that holds the shape: no sweep.
        if (k.ownBox &&
            shape_geometry::SegmentAabbDistance2(from, to, k.box->m_aabbMin, k.box->m_aabbMax) > reach * reach)
            continue;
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
        hits.push_back(h);
    }
    SortNearestFirst(hits);
}
