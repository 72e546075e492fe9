// The broad phase keeps a tree per pair-filter group and searches a moved proxy only against
// the trees its mask takes. Whatever it skips, every pair of proxies whose own boxes overlap
// and whose groups and masks let them pair must be in the pair cache after any move, and the
// queries must report every proxy whose box they meet, in every tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/CrowdBroadphase.h"

namespace {

struct Groups {
    int group, mask;
};
// A body or mover's part, a loose part, and a group of neither kind.
constexpr Groups kOwned{1, 1 | 2}, kLoose{2, 1}, kOther{4, 1 | 2 | 4};

bool MayPair(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    return (a->m_collisionFilterGroup & b->m_collisionFilterMask) &&
           (b->m_collisionFilterGroup & a->m_collisionFilterMask);
}

bool BoxesMeet(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    return TestAabbAgainstAabb2(a->m_aabbMin, a->m_aabbMax, b->m_aabbMin, b->m_aabbMax);
}

std::set<std::pair<int, int>> PairsOf(CrowdBroadphase& bp) {
    std::set<std::pair<int, int>> out;
    btBroadphasePairArray& pairs = bp.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        int a = pairs[i].m_pProxy0->m_uniqueId, b = pairs[i].m_pProxy1->m_uniqueId;
        out.insert({std::min(a, b), std::max(a, b)});
    }
    return out;
}

struct Collect final : btBroadphaseAabbCallback {
    std::set<int> ids;
    bool process(const btBroadphaseProxy* p) override {
        ids.insert(p->m_uniqueId);
        return true;
    }
};

struct CollectRay final : btBroadphaseRayCallback {
    std::set<int> ids;
    bool process(const btBroadphaseProxy* p) override {
        ids.insert(p->m_uniqueId);
        return true;
    }
};

struct Fixture {
    btCollisionDispatcher* dispatcher = nullptr;  // the pair cache frees no algorithms here
    CrowdBroadphase bp{0.8f};
    std::vector<btBroadphaseProxy*> proxies;

    btBroadphaseProxy* Add(Groups g, btVector3 centre, btScalar half) {
        btVector3 h(half, half, half);
        btBroadphaseProxy* p =
            bp.createProxy(centre - h, centre + h, BOX_SHAPE_PROXYTYPE, nullptr, g.group, g.mask, dispatcher);
        proxies.push_back(p);
        return p;
    }
    void Move(btBroadphaseProxy* p, btVector3 centre, btScalar half) {
        btVector3 h(half, half, half);
        bp.setAabb(p, centre - h, centre + h, dispatcher);
    }
    // Every pair that may report and whose boxes meet is in the cache.
    void ExpectEveryTouchingPairKept() {
        const auto pairs = PairsOf(bp);
        for (size_t i = 0; i < proxies.size(); ++i)
            for (size_t j = i + 1; j < proxies.size(); ++j) {
                const btBroadphaseProxy* a = proxies[i];
                const btBroadphaseProxy* b = proxies[j];
                if (!MayPair(a, b) || !BoxesMeet(a, b)) continue;
                const int x = std::min(a->m_uniqueId, b->m_uniqueId), y = std::max(a->m_uniqueId, b->m_uniqueId);
                ASSERT_TRUE(pairs.count({x, y})) << "proxies " << x << " and " << y << " touch but are not paired";
            }
    }
};

TEST(CrowdBroadphase, LoosePartsPairOnlyWithOwnedOnesAndPairsFollowMoves) {
    Fixture f;
    btBroadphaseProxy* owned = f.Add(kOwned, {0, 0, 0}, 0.5f);
    btBroadphaseProxy* loose1 = f.Add(kLoose, {0.5f, 0, 0}, 0.5f);
    btBroadphaseProxy* loose2 = f.Add(kLoose, {0.6f, 0, 0}, 0.5f);
    btBroadphaseProxy* far = f.Add(kLoose, {50, 0, 0}, 0.5f);
    auto pairs = PairsOf(f.bp);
    EXPECT_EQ(pairs, (std::set<std::pair<int, int>>{{owned->m_uniqueId, loose1->m_uniqueId},
                                                    {owned->m_uniqueId, loose2->m_uniqueId}}));
    // The far part walks in a little at a time and teleports the rest of the way.
    f.Move(far, {49, 0, 0}, 0.5f);
    f.Move(far, {0, 0.2f, 0}, 0.5f);
    EXPECT_TRUE(PairsOf(f.bp).count({owned->m_uniqueId, far->m_uniqueId}));
    // The owned part leaves them all; its pairs go within a few steps of clean-up.
    f.Move(owned, {0, 0, 80}, 0.5f);
    for (int step = 0; step < 12; ++step) f.bp.calculateOverlappingPairs(f.dispatcher);
    EXPECT_TRUE(PairsOf(f.bp).empty());
    // And it comes back to them.
    f.Move(owned, {0.3f, 0, 0}, 0.5f);
    EXPECT_EQ(PairsOf(f.bp).size(), 3u);
    f.bp.destroyProxy(loose1, f.dispatcher);
    f.proxies.erase(std::find(f.proxies.begin(), f.proxies.end(), loose1));
    EXPECT_EQ(PairsOf(f.bp).size(), 2u);
    f.ExpectEveryTouchingPairKept();
}

TEST(CrowdBroadphase, RandomWalksKeepEveryTouchingPairAndQueriesSeeEveryTree) {
    Fixture f;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(-6, 6), step(-0.15f, 0.15f), size(0.05f, 0.6f), chance(0, 1);
    const Groups kinds[3] = {kOwned, kLoose, kOther};
    struct Walker {
        btBroadphaseProxy* p;
        btVector3 at;
        float half;
    };
    std::vector<Walker> walkers;
    for (int i = 0; i < 90; ++i) {
        btVector3 at(place(rng), place(rng) * 0.3f, place(rng));
        float half = size(rng);
        walkers.push_back({f.Add(kinds[i % 3], at, half), at, half});
    }
    for (int frame = 0; frame < 300; ++frame) {
        for (Walker& w : walkers) {
            if (chance(rng) < 0.3f) continue;  // some stand still
            w.at +=
                chance(rng) < 0.01f ? btVector3(place(rng), 0, place(rng)) - w.at : btVector3(step(rng), 0, step(rng));
            if (chance(rng) < 0.05f) w.half = size(rng);
            f.Move(w.p, w.at, w.half);
        }
        f.bp.calculateOverlappingPairs(f.dispatcher);
        f.ExpectEveryTouchingPairKept();
        if (::testing::Test::HasFatalFailure()) return;
    }
    // A box and a ray across the middle report every proxy whose own box they meet.
    const btVector3 lo(-2, -1, -2), hi(2, 1, 2);
    Collect box;
    f.bp.aabbTest(lo, hi, box);
    CollectRay ray;
    const btVector3 from(-7, 0, 0.1f), to(7, 0, 0.1f);
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
        ray.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        ray.m_signs[i] = ray.m_rayDirectionInverse[i] < 0;
    }
    ray.m_lambda_max = dir.dot(to - from);
    f.bp.rayTest(from, to, ray);
    std::set<int> groupsSeen;
    for (const Walker& w : walkers) {
        if (TestAabbAgainstAabb2(lo, hi, w.p->m_aabbMin, w.p->m_aabbMax)) {
            EXPECT_TRUE(box.ids.count(w.p->m_uniqueId));
            groupsSeen.insert(w.p->m_collisionFilterGroup);
        }
        const btVector3 bounds[2] = {w.p->m_aabbMin, w.p->m_aabbMax};
        btScalar t = 0;
        if (btRayAabb2(from, ray.m_rayDirectionInverse, ray.m_signs, bounds, t, 0, ray.m_lambda_max)) {
            EXPECT_TRUE(ray.ids.count(w.p->m_uniqueId));
        }
    }
    EXPECT_EQ(groupsSeen.size(), 3u);
}

}  // namespace
