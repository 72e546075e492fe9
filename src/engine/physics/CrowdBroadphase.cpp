#include "engine/physics/CrowdBroadphase.h"

namespace {

// Pairs every leaf met with `self` (the pair cache asks the world's filter first).
struct PairFinder : btDbvt::ICollide {
    PairFinder(btOverlappingPairCache& cache, btBroadphaseProxy* self, int& found)
        : cache(cache), self(self), found(found) {}
    void Process(const btDbvtNode* n) override {
        auto* other = static_cast<btBroadphaseProxy*>(n->data);
        if (other == self) return;
        cache.addOverlappingPair(self, other);
        ++found;
    }
    btOverlappingPairCache& cache;
    btBroadphaseProxy* self;
    int& found;
};

// Hands each leaf met to a query's call-back.
struct AabbReporter : btDbvt::ICollide {
    explicit AabbReporter(btBroadphaseAabbCallback& cb) : cb(cb) {}
    void Process(const btDbvtNode* n) override { cb.process(static_cast<btBroadphaseProxy*>(n->data)); }
    btBroadphaseAabbCallback& cb;
};

}  // namespace

CrowdBroadphase::CrowdBroadphase(btScalar margin) : margin_(margin) {}

CrowdBroadphase::~CrowdBroadphase() {
    // The world removes its objects before its broad phase goes; what is left is freed here.
    struct Free : btDbvt::ICollide {
        void Process(const btDbvtNode* n) override {
            auto* p = static_cast<Proxy*>(n->data);
            if (p->ours) delete p;
        }
    } free;
    for (btDbvt& t : trees_)
        if (t.m_root) btDbvt::enumLeaves(t.m_root, free);
}

int CrowdBroadphase::TreeOf(int group) {
    if (group == kTreeGroups[0]) return 0;
    if (group == kTreeGroups[1]) return 1;
    return 2;
}

btBroadphaseProxy* CrowdBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int /*shapeType*/,
                                                void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                btDispatcher* /*dispatcher*/) {
    auto* p = new Proxy();
    p->ours = true;
    AddProxy(*p, aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask);
    return p;
}

void CrowdBroadphase::AddProxy(Proxy& p, const btVector3& aabbMin, const btVector3& aabbMax, void* userPtr,
                               int collisionFilterGroup, int collisionFilterMask) {
    p.m_clientObject = userPtr;
    p.m_collisionFilterGroup = collisionFilterGroup;
    p.m_collisionFilterMask = collisionFilterMask;
    p.m_uniqueId = ++nextId_;
    p.m_aabbMin = aabbMin;
    p.m_aabbMax = aabbMax;
    p.tree = TreeOf(collisionFilterGroup);
    p.fatMin = aabbMin - btVector3(margin_, margin_, margin_);
    p.fatMax = aabbMax + btVector3(margin_, margin_, margin_);
    p.leaf = trees_[p.tree].insert(btDbvtVolume::FromMM(p.fatMin, p.fatMax), &p);
    FindPairs(p);
}

void CrowdBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<Proxy*>(proxy);
    RemoveProxy(*p, dispatcher);
    if (p->ours) delete p;
}

void CrowdBroadphase::RemoveProxy(Proxy& p, btDispatcher* dispatcher) {
    trees_[p.tree].remove(p.leaf);
    p.leaf = nullptr;
    pairs_.removeOverlappingPairsContainingProxy(&p, dispatcher);
    needCleanup_ = true;
}

void CrowdBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* /*dispatcher*/) {
    auto* p = static_cast<Proxy*>(proxy);
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    const btVector3& lo = p->fatMin;
    const btVector3& hi = p->fatMax;
    if (lo.x() <= aabbMin.x() && lo.y() <= aabbMin.y() && lo.z() <= aabbMin.z() && aabbMax.x() <= hi.x() &&
        aabbMax.y() <= hi.y() && aabbMax.z() <= hi.z())
        return;  // still inside the box it is filed with: nothing new can meet it
    Refile(*p);
}

void CrowdBroadphase::Refile(Proxy& p) {
    p.fatMin = p.m_aabbMin - btVector3(margin_, margin_, margin_);
    p.fatMax = p.m_aabbMax + btVector3(margin_, margin_, margin_);
    btDbvtVolume volume = btDbvtVolume::FromMM(p.fatMin, p.fatMax);
    trees_[p.tree].update(p.leaf, volume);
    FindPairs(p);
    needCleanup_ = true;
}

void CrowdBroadphase::FindPairs(Proxy& p) {
    const btDbvtVolume volume = btDbvtVolume::FromMM(p.fatMin, p.fatMax);
    PairFinder finder(pairs_, &p, newPairs_);
    for (int t = 0; t < kTrees; ++t) {
        // A tree of one group is searched only when the proxy's mask takes that group: the
        // filter would refuse every pair found there.
        const bool may = t == 2 || p.tree == 2 || (p.m_collisionFilterMask & kTreeGroups[t]);
        if (may && trees_[t].m_root) trees_[t].collideTV(trees_[t].m_root, volume, finder);
    }
}

void CrowdBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

void CrowdBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
    struct Reporter : btDbvt::ICollide {
        explicit Reporter(btBroadphaseRayCallback& cb) : cb(cb) {}
        void Process(const btDbvtNode* n) override { cb.process(static_cast<btBroadphaseProxy*>(n->data)); }
        btBroadphaseRayCallback& cb;
    } reporter(rayCallback);
    for (btDbvt& t : trees_)
        if (t.m_root)
            t.rayTestInternal(t.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                              rayCallback.m_lambda_max, aabbMin, aabbMax, rayStack_, reporter);
}

void CrowdBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    AabbReporter reporter(callback);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    for (btDbvt& t : trees_)
        if (t.m_root) t.collideTV(t.m_root, bounds, reporter);
}

void CrowdBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // As Bullet's own broad phase: a pass of tree upkeep for the moving, one more for every
    // hundred leaves of the still.
    for (btDbvt& t : trees_)
        if (t.m_root) t.optimizeIncremental(1 + t.m_leaves / 100);
    // Pairs whose filed boxes have parted are dropped a tenth at a step (at least as many as
    // were found), as Bullet's does: a pair that parts stays a little while, answered "apart"
    // by the exact tests.
    if (needCleanup_) {
        btBroadphasePairArray& pairs = pairs_.getOverlappingPairArray();
        if (pairs.size() > 0) {
            int count = btMin(pairs.size(), btMax<int>(newPairs_, (pairs.size() * 10) / 100));
            for (int i = 0; i < count; ++i) {
                btBroadphasePair& pair = pairs[(cleanupAt_ + i) % pairs.size()];
                auto* a = static_cast<Proxy*>(pair.m_pProxy0);
                auto* b = static_cast<Proxy*>(pair.m_pProxy1);
                if (!TestAabbAgainstAabb2(a->fatMin, a->fatMax, b->fatMin, b->fatMax)) {
                    pairs_.removeOverlappingPair(a, b, dispatcher);
                    --count;
                    --i;
                }
            }
            cleanupAt_ = pairs.size() > 0 ? (cleanupAt_ + count) % pairs.size() : 0;
        }
    }
    needCleanup_ = false;
    newPairs_ = 1;
}

void CrowdBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    btDbvtVolume bounds;
    bool any = false;
    for (const btDbvt& t : trees_) {
        if (!t.m_root) continue;
        if (any)
            Merge(bounds, t.m_root->volume, bounds);
        else
            bounds = t.m_root->volume;
        any = true;
    }
    if (!any) bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
    aabbMin = bounds.Mins();
    aabbMax = bounds.Maxs();
}
