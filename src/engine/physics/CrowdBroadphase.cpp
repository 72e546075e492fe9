/*
 * Files proxies in three bounding-volume trees chosen by filter group and keeps the overlapping
 * pairs in one hashed cache. A proxy is filed either as a leaf of its own or as a part of its
 * owner's shared entry, and after that setAabb re-files it only when its box leaves the enlarged
 * one. Filing and re-filing search the trees and add pairs at once, but parted pairs stay until
 * calculateOverlappingPairs, run once a step, comes round to them. Leaf data is therefore either a
 * plain proxy or an entry, and code that walks a tree tells them apart by `parts`.
 */
#include "engine/physics/CrowdBroadphase.h"

#include <algorithm>

namespace {

using Proxy = CrowdBroadphase::Proxy;

// Pairs every leaf met with `self` (the pair cache asks the world's filter first); of a shared
// entry, the parts whose own enlarged boxes meet self's.
struct PairFinder : btDbvt::ICollide {
    PairFinder(btOverlappingPairCache& cache, Proxy* self, int& found) : cache(cache), self(self), found(found) {}
    void Process(const btDbvtNode* n) override {
        auto* other = static_cast<Proxy*>(n->data);
        if (other->parts) {
            // The entry's box is a union with a margin round it, so meeting it says nothing of a
            // given part. The entry may also be self's own, hence the check against self.
            for (Proxy* m : *other->parts)
                if (m != self && TestAabbAgainstAabb2(self->fatMin, self->fatMax, m->fatMin, m->fatMax)) Pair(m);
            return;
        }
        if (other != self) Pair(other);
    }
    void Pair(Proxy* other) {
        cache.addOverlappingPair(self, other);
        // Counts meetings, not new pairs: one the filter refuses or the cache already holds is
        // counted too.
        ++found;
    }
    btOverlappingPairCache& cache;
    Proxy* self;
    int& found;
};

// Hands each leaf met (each part of a shared entry) to a query's call-back.
void Report(const btDbvtNode* n, btBroadphaseAabbCallback& cb) {
    auto* p = static_cast<Proxy*>(n->data);
    if (!p->parts) {
        cb.process(p);
        return;
    }
    for (Proxy* m : *p->parts) cb.process(m);
}
struct AabbReporter : btDbvt::ICollide {
    explicit AabbReporter(btBroadphaseAabbCallback& cb) : cb(cb) {}
    void Process(const btDbvtNode* n) override { Report(n, cb); }
    btBroadphaseAabbCallback& cb;
};

// Faces that touch count as held, so a box exactly filling the outer one needs no re-filing.
bool Holds(const btVector3& lo, const btVector3& hi, const btVector3& innerLo, const btVector3& innerHi) {
    return lo.x() <= innerLo.x() && lo.y() <= innerLo.y() && lo.z() <= innerLo.z() && innerHi.x() <= hi.x() &&
           innerHi.y() <= hi.y() && innerHi.z() <= hi.z();
}

}  // namespace

CrowdBroadphase::CrowdBroadphase(btScalar margin) : margin_(margin) {}

CrowdBroadphase::~CrowdBroadphase() {
    // The world removes its objects before its broad phase goes; what is left is freed here.
    struct Free : btDbvt::ICollide {
        // An entry must be deleted as a Shared, since Proxy has no virtual destructor and the
        // vectors would leak. Its parts need no freeing: createProxy passes no owner, so each
        // part's storage is the caller's. The nodes stay valid during the walk and go with the
        // trees.
        void Process(const btDbvtNode* n) override {
            auto* p = static_cast<Proxy*>(n->data);
            if (p->parts)
                delete static_cast<Shared*>(p);
            else if (p->ours)
                delete p;
        }
    } free;
    for (btDbvt& t : trees_)
        if (t.m_root) btDbvt::enumLeaves(t.m_root, free);
}

// Compares the whole group, not single bits: group 3 (1 and 2 together) goes to the third tree.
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
                               int collisionFilterGroup, int collisionFilterMask, const void* owner) {
    p.m_clientObject = userPtr;
    p.m_collisionFilterGroup = collisionFilterGroup;
    p.m_collisionFilterMask = collisionFilterMask;
    // The pair cache orders and hashes a pair by these ids, so no two filed proxies may share one.
    p.m_uniqueId = ++nextId_;
    p.m_aabbMin = aabbMin;
    p.m_aabbMax = aabbMax;
    p.tree = TreeOf(collisionFilterGroup);
    p.fatMin = aabbMin - btVector3(margin_, margin_, margin_);
    p.fatMax = aabbMax + btVector3(margin_, margin_, margin_);
    // Cleared first because the caller may file the same storage again after RemoveProxy.
    p.shared = nullptr;
    p.leaf = nullptr;
    // A part that joined an entry keeps a null leaf, as only the entry has a node.
    if (!owner || !Join(p, owner)) p.leaf = trees_[p.tree].insert(btDbvtVolume::FromMM(p.fatMin, p.fatMax), &p);
    FindPairs(p);
}

// On false, `p` is unchanged and the caller must give it a leaf of its own. No second entry is
// made for the owner: the map keeps naming the first, so a 33rd part is filed alone.
bool CrowdBroadphase::Join(Proxy& p, const void* owner) {
    auto it = shared_.find(owner);
    if (it == shared_.end()) {
        auto* s = new Shared();
        s->parts = &s->members;
        s->ours = true;
        s->key = owner;
        s->tree = p.tree;
        s->m_collisionFilterGroup = p.m_collisionFilterGroup;
        s->m_collisionFilterMask = p.m_collisionFilterMask;
        s->members.push_back(&p);
        s->boxes.push_back(btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax));
        p.shared = s;
        p.sharedIndex = 0;
        // Needs the member already in the list. As the entry has no leaf yet, this also inserts it
        // in the tree.
        Refit(*s);
        shared_.emplace(owner, s);
        return true;
    }
    Shared& s = *it->second;
    if (s.tree != p.tree || s.m_collisionFilterMask != p.m_collisionFilterMask || s.members.size() >= kSharedParts)
        return false;
    btVector3 lo = p.m_aabbMin, hi = p.m_aabbMax;
    for (const btDbvtVolume& b : s.boxes) {
        lo.setMin(b.Mins());
        hi.setMax(b.Maxs());
    }
    // Measured on the parts' own boxes, without margins. With one part at x 0 to 1, another at 2.4
    // to 3.4 joins (span 3.4), but one at 3 to 4 is refused (span 4).
    const btVector3 span = hi - lo;
    if (span.x() > kSharedReach || span.y() > kSharedReach || span.z() > kSharedReach) return false;
    p.sharedIndex = static_cast<uint32_t>(s.members.size());
    s.members.push_back(&p);
    s.boxes.push_back(btDbvtVolume::FromMM(p.m_aabbMin, p.m_aabbMax));
    p.shared = &s;
    if (!Holds(s.fatMin, s.fatMax, p.fatMin, p.fatMax)) Refit(s);
    return true;
}

// The margin is applied twice: with 0.1, a part's box 0 to 1 is filed as -0.1 to 1.1, and the
// entry as -0.2 to 1.2. The second one lets a part be re-filed without a tree update. Working from
// the present members also shrinks the box after parts have left. The entry must have at least one
// member.
void CrowdBroadphase::Refit(Shared& s) {
    btVector3 lo = s.members.front()->fatMin, hi = s.members.front()->fatMax;
    for (const Proxy* m : s.members) {
        lo.setMin(m->fatMin);
        hi.setMax(m->fatMax);
    }
    s.m_aabbMin = lo;
    s.m_aabbMax = hi;
    s.fatMin = lo - btVector3(margin_, margin_, margin_);
    s.fatMax = hi + btVector3(margin_, margin_, margin_);
    btDbvtVolume volume = btDbvtVolume::FromMM(s.fatMin, s.fatMax);
    if (s.leaf)
        trees_[s.tree].update(s.leaf, volume);
    else
        s.leaf = trees_[s.tree].insert(volume, &s);
}

void CrowdBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<Proxy*>(proxy);
    // The pairs must go while the proxy is still alive, since the cache finds them through it.
    RemoveProxy(*p, dispatcher);
    if (p->ours) delete p;
}

void CrowdBroadphase::RemoveProxy(Proxy& p, btDispatcher* dispatcher) {
    if (Shared* s = p.shared) {
        // The entry keeps its box until a part next leaves it; the last part takes it away.
        s->members.erase(s->members.begin() + p.sharedIndex);
        // `members` and `boxes` run in parallel, so both lose the same index.
        s->boxes.erase(s->boxes.begin() + p.sharedIndex);
        // Later parts have moved down one place: after removing index 1 of four, the old 2 and 3
        // become 1 and 2. setAabb writes through these indices.
        for (size_t i = p.sharedIndex; i < s->members.size(); ++i)
            s->members[i]->sharedIndex = static_cast<uint32_t>(i);
        p.shared = nullptr;
        if (s->members.empty()) {
            trees_[s->tree].remove(s->leaf);
            shared_.erase(s->key);
            delete s;
        }
    } else {
        trees_[p.tree].remove(p.leaf);
    }
    p.leaf = nullptr;
    pairs_.removeOverlappingPairsContainingProxy(&p, dispatcher);
    needCleanup_ = true;
}

void CrowdBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* /*dispatcher*/) {
    auto* p = static_cast<Proxy*>(proxy);
    p->m_aabbMin = aabbMin;
    p->m_aabbMax = aabbMax;
    // Done before the early return, because searches read a part's box from the entry and would
    // otherwise see its old place.
    if (p->shared) p->shared->boxes[p->sharedIndex] = btDbvtVolume::FromMM(aabbMin, aabbMax);
    if (Holds(p->fatMin, p->fatMax, aabbMin, aabbMax)) return;  // inside its filed box: nothing new can meet it
    Refile(*p);
}

void CrowdBroadphase::Refile(Proxy& p) {
    p.fatMin = p.m_aabbMin - btVector3(margin_, margin_, margin_);
    p.fatMax = p.m_aabbMax + btVector3(margin_, margin_, margin_);
    if (Shared* s = p.shared) {
        // Parts are searched by their own enlarged boxes, so the entry's box need only go on
        // holding them.
        if (!Holds(s->fatMin, s->fatMax, p.fatMin, p.fatMax)) Refit(*s);
    } else {
        btDbvtVolume volume = btDbvtVolume::FromMM(p.fatMin, p.fatMax);
        trees_[p.tree].update(p.leaf, volume);
    }
    FindPairs(p);
    // Pairs the proxy has moved away from are left for calculateOverlappingPairs.
    needCleanup_ = true;
}

void CrowdBroadphase::FindPairs(Proxy& p) {
    const btDbvtVolume volume = btDbvtVolume::FromMM(p.fatMin, p.fatMax);
    PairFinder finder(pairs_, &p, newPairs_);
    // For example, a group 1 proxy with mask 2 skips the first tree and searches the second and
    // third. A proxy of the third tree searches all three.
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
        void Process(const btDbvtNode* n) override { Report(n, cb); }
        btBroadphaseRayCallback& cb;
    } reporter(rayCallback);
    // The caller must have filled in the callback's inverse direction, signs and length. The
    // length is passed by value for each tree, so a callback that shortens it affects only the
    // trees still to come.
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
            // With 250 pairs and newPairs_ at 1, 25 are checked. With 5 pairs the tenth rounds
            // down to 0, and newPairs_, never below 1, still gets one checked.
            int count = btMin(pairs.size(), btMax<int>(newPairs_, (pairs.size() * 10) / 100));
            for (int i = 0; i < count; ++i) {
                btBroadphasePair& pair = pairs[(cleanupAt_ + i) % pairs.size()];
                auto* a = static_cast<Proxy*>(pair.m_pProxy0);
                auto* b = static_cast<Proxy*>(pair.m_pProxy1);
                if (!TestAabbAgainstAabb2(a->fatMin, a->fatMax, b->fatMin, b->fatMax)) {
                    // The cache fills the freed slot with its last pair, so the same index is
                    // looked at again. Lowering `count` keeps the work at the planned number of
                    // checks, and as it shrinks along with the array, the modulo above never
                    // divides by zero.
                    pairs_.removeOverlappingPair(a, b, dispatcher);
                    --count;
                    --i;
                }
            }
            // Moves on past the pairs that were kept: if 3 of 25 were dropped, the next pass
            // starts 22 further on.
            cleanupAt_ = pairs.size() > 0 ? (cleanupAt_ + count) % pairs.size() : 0;
        }
    }
    // Until something is re-filed or removed, later steps skip the scan.
    needCleanup_ = false;
    newPairs_ = 1;
}

// The result encloses the enlarged boxes, so it is larger than the proxies' own. With nothing
// filed it is a zero-sized box at the origin.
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
