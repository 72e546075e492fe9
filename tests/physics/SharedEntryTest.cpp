// A villager's parts share one entry of the broad phase. Whatever the parts and their owners
// do (walk, jitter, jump across the village, leave, come back), every pair of touching boxes
// that may pair must be kept, and every query must find every part whose box it meets, as
// when each part had a leaf of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "PhysicsScene.h"
#include "engine/physics/CrowdBroadphase.h"

namespace {

using Proxy = CrowdBroadphase::Proxy;
constexpr int kOwnedGroup = 1, kLooseGroup = 2;
constexpr int kLooseTree = 1;

struct Collect final : btBroadphaseAabbCallback {
    std::set<int> ids;
    bool process(const btBroadphaseProxy* p) override {
        ids.insert(p->m_uniqueId);
        return true;
    }
};

std::set<std::pair<int, int>> PairsOf(CrowdBroadphase& bp) {
    std::set<std::pair<int, int>> out;
    btBroadphasePairArray& pairs = bp.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const int a = pairs[i].m_pProxy0->m_uniqueId, b = pairs[i].m_pProxy1->m_uniqueId;
        out.insert({std::min(a, b), std::max(a, b)});
    }
    return out;
}

struct Part {
    Proxy proxy;
    btVector3 offset;  // from its villager
    btScalar half;
    bool filed = false;
};
struct Villager {
    btVector3 at;
    std::vector<Part> parts;
};

struct Crowd {
    btCollisionDispatcher* dispatcher = nullptr;
    // The parts' proxies are the villagers' storage: they must outlive the broad phase, which
    // reads what is still filed as it goes (as a world removes its objects before it).
    std::vector<Villager> villagers;
    CrowdBroadphase bp{0.8f};
    std::vector<btBroadphaseProxy*> owned;  // bodies and movers walking among them

    static void BoxOf(const Villager& v, const Part& p, btVector3& lo, btVector3& hi) {
        const btVector3 h(p.half, p.half, p.half);
        lo = v.at + p.offset - h;
        hi = v.at + p.offset + h;
    }
    void File(Villager& v, Part& p) {
        btVector3 lo, hi;
        BoxOf(v, p, lo, hi);
        bp.AddProxy(p.proxy, lo, hi, nullptr, kLooseGroup, kOwnedGroup, &v);
        p.filed = true;
    }
    void Move(Villager& v, Part& p) {
        btVector3 lo, hi;
        BoxOf(v, p, lo, hi);
        bp.setAabb(&p.proxy, lo, hi, dispatcher);
    }
    std::vector<const Proxy*> FiledParts() const {
        std::vector<const Proxy*> out;
        for (const Villager& v : villagers)
            for (const Part& p : v.parts)
                if (p.filed) out.push_back(&p.proxy);
        return out;
    }
    void ExpectEveryTouchingPairKept() {
        const auto pairs = PairsOf(bp);
        for (const btBroadphaseProxy* o : owned)
            for (const Proxy* p : FiledParts()) {
                if (!TestAabbAgainstAabb2(o->m_aabbMin, o->m_aabbMax, p->m_aabbMin, p->m_aabbMax)) continue;
                const int x = std::min(o->m_uniqueId, p->m_uniqueId), y = std::max(o->m_uniqueId, p->m_uniqueId);
                ASSERT_TRUE(pairs.count({x, y})) << "part " << p->m_uniqueId << " touches " << o->m_uniqueId;
            }
    }
    void ExpectQueriesFindEveryPart(const btVector3& lo, const btVector3& hi) {
        Collect box;
        bp.aabbTest(lo, hi, box);
        for (const Proxy* p : FiledParts())
            if (TestAabbAgainstAabb2(lo, hi, p->m_aabbMin, p->m_aabbMax)) {
                ASSERT_TRUE(box.ids.count(p->m_uniqueId)) << "part " << p->m_uniqueId;
            }
    }
};

void MakeCrowd(Crowd& c, int villagers, int parts, std::mt19937& rng) {
    std::uniform_real_distribution<float> place(-20, 20), off(-0.6f, 0.6f), size(0.1f, 0.3f);
    c.villagers.resize(static_cast<size_t>(villagers));  // fixed: the parts' proxies stay put
    for (Villager& v : c.villagers) {
        v.at = btVector3(place(rng), 0, place(rng));
        v.parts.resize(static_cast<size_t>(parts));
        for (Part& p : v.parts) {
            p.offset = btVector3(off(rng), 1 + off(rng), off(rng));
            p.half = size(rng);
            c.File(v, p);
        }
    }
}

TEST(SharedEntryTest, AVillagersPartsAreOneLeafAndAStreetIsNot) {
    std::mt19937 rng(3);
    Villager street;  // before the crowd: its parts' proxies must outlive the broad phase
    Crowd c;
    MakeCrowd(c, 20, 12, rng);
    EXPECT_EQ(c.bp.leavesIn(kLooseTree), 20);
    // One owner's parts along a street: those beyond an entry's reach have leaves of their own.
    street.at = btVector3(0, 0, 40);
    street.parts.resize(6);
    for (size_t i = 0; i < street.parts.size(); ++i) {
        street.parts[i].offset = btVector3(10.0f * static_cast<float>(i), 0, 0);
        street.parts[i].half = 0.5f;
        c.File(street, street.parts[i]);
    }
    EXPECT_EQ(c.bp.leavesIn(kLooseTree), 20 + 6);
    c.ExpectQueriesFindEveryPart(btVector3(-100, -10, -100), btVector3(100, 10, 100));
    // The last part to leave takes the entry with it; a part filed again makes a new one.
    Villager& v = c.villagers[0];
    for (Part& p : v.parts) {
        c.bp.RemoveProxy(p.proxy, c.dispatcher);
        p.filed = false;
    }
    EXPECT_EQ(c.bp.leavesIn(kLooseTree), 19 + 6);
    c.File(v, v.parts[3]);
    EXPECT_EQ(c.bp.leavesIn(kLooseTree), 20 + 6);
    c.ExpectQueriesFindEveryPart(v.at - btVector3(2, 2, 2), v.at + btVector3(2, 2, 2));
}

TEST(SharedEntryTest, WalkingJumpingAndLeavingPartsKeepTheirPairsAndAreFound) {
    std::mt19937 rng(11);
    Crowd c;
    MakeCrowd(c, 30, 10, rng);
    std::uniform_real_distribution<float> place(-20, 20), step(-0.12f, 0.12f), jitter(-0.05f, 0.05f), chance(0, 1);
    std::vector<btVector3> ownedAt;
    for (int i = 0; i < 12; ++i) {
        const btVector3 at(place(rng), 1, place(rng)), h(0.5f, 1, 0.5f);
        c.owned.push_back(c.bp.createProxy(at - h, at + h, BOX_SHAPE_PROXYTYPE, nullptr, kOwnedGroup,
                                           kOwnedGroup | kLooseGroup, c.dispatcher));
        ownedAt.push_back(at);
    }
    for (int frame = 0; frame < 240; ++frame) {
        for (Villager& v : c.villagers) {
            // Most walk; now and then one is carried across the village at once.
            v.at +=
                chance(rng) < 0.01f ? btVector3(place(rng), 0, place(rng)) - v.at : btVector3(step(rng), 0, step(rng));
            for (Part& p : v.parts) {
                p.offset += btVector3(jitter(rng), jitter(rng), jitter(rng));  // the animation
                if (p.filed && chance(rng) < 0.004f) {
                    c.bp.RemoveProxy(p.proxy, c.dispatcher);
                    p.filed = false;
                } else if (!p.filed && chance(rng) < 0.05f) {
                    c.File(v, p);
                } else if (p.filed) {
                    c.Move(v, p);
                }
            }
        }
        // Bodies and movers wander among them and bring new pairs of their own.
        for (size_t i = 0; i < c.owned.size(); ++i) {
            ownedAt[i] += btVector3(step(rng) * 3, 0, step(rng) * 3);
            const btVector3 h(0.5f, 1, 0.5f);
            c.bp.setAabb(c.owned[i], ownedAt[i] - h, ownedAt[i] + h, c.dispatcher);
        }
        c.bp.calculateOverlappingPairs(c.dispatcher);
        c.ExpectEveryTouchingPairKept();
        const btVector3 q(place(rng), 1, place(rng));
        c.ExpectQueriesFindEveryPart(q - btVector3(3, 1, 3), q + btVector3(3, 1, 3));
        if (::testing::Test::HasFatalFailure()) return;
    }
    for (btBroadphaseProxy* o : c.owned) c.bp.destroyProxy(o, c.dispatcher);
}

// Through the physics: villagers of a dozen parts (triggers and solids, two layers) walk and
// jump; every overlap and every ray finds exactly what the shapes say, and a falling ball
// lands on a part of a villager that has just jumped there.
TEST(SharedEntryTest, QueriesAndContactsReachThePartsOfMovedVillagers) {
    ContactLog::Events().clear();
    TestWorld w;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> place(-15, 15), off(-0.5f, 0.5f), step(-0.1f, 0.1f), chance(0, 1);
    std::vector<SceneObject*> villagers;
    std::vector<Collider*> all;
    for (int i = 0; i < 25; ++i) {
        SceneObject& v = w.Create("v" + std::to_string(i), {place(rng), 0, place(rng)});
        villagers.push_back(&v);
        for (int k = 0; k < 12; ++k) {
            SceneObject& part =
                MakeBox(w, "v" + std::to_string(i) + "." + std::to_string(k), {}, {0.3f, 0.4f, 0.3f}, k % 3 == 0);
            part.transform().SetParent(&v.transform());
            part.transform().SetLocalPosition({off(rng), 1 + off(rng), off(rng)});
            part.SetLayer(k % 2 ? 9 : 0);
            all.push_back(part.GetComponent<BoxCollider>());
        }
    }
    auto sorted = [](std::vector<Collider*> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    for (int frame = 0; frame < 60; ++frame) {
        for (SceneObject* v : villagers) {
            Vector3 at = v->transform().position();
            at = chance(rng) < 0.03f ? Vector3{place(rng), 0, place(rng)} : at + Vector3{step(rng), 0, step(rng)};
            v->transform().SetPosition(at);
        }
        w.Step();
        const Vector3 c{place(rng), 1, place(rng)};
        const float radius = 1 + chance(rng) * 3;
        for (int mask : {Physics::AllLayers, LayerMask::GetMask({9})}) {
            std::vector<Collider*> want;
            for (Collider* k : all)
                if ((mask & (1 << k->gameObject().layer())) && Vector3::Distance(k->ClosestPoint(c), c) <= radius)
                    want.push_back(k);
            ASSERT_EQ(sorted(Physics::OverlapSphere(c, radius, mask)), sorted(want)) << frame;
        }
        // A ray from above onto a villager's place meets its parts, nearest first.
        const Vector3 top =
            villagers[static_cast<size_t>(frame) % villagers.size()]->transform().position() + Vector3{0, 5, 0};
        const auto hits = Physics::RaycastAll(top, Vector3::down(), 10.0f);
        std::vector<Collider*> hit;
        for (const RaycastHit& h : hits) hit.push_back(h.collider);
        std::vector<Collider*> want;
        for (Collider* k : all) {
            const Bounds b = k->bounds();
            if (b.min.x < top.x && top.x < b.max.x && b.min.z < top.z && top.z < b.max.z) want.push_back(k);
        }
        EXPECT_EQ(sorted(hit), sorted(want)) << frame;
    }
    // One jumps far and a ball falls on its highest solid part.
    SceneObject& v = *villagers[0];
    v.transform().SetPosition({60, 0, 60});
    w.Step();
    SceneObject* highest = nullptr;
    for (Transform* t : v.transform().children()) {
        SceneObject& o = t->gameObject();
        if (o.GetComponent<Collider>()->isTrigger) continue;
        if (!highest || o.transform().position().y > highest->transform().position().y) highest = &o;
    }
    ASSERT_NE(highest, nullptr);
    SceneObject& ball = MakeSphere(w, "ball", highest->transform().position() + Vector3{0, 3, 0}, 0.1f);
    w.Add<Rigidbody>(ball);
    w.Add<ContactLog>(ball).label = "ball";
    w.StepFor(1.5f);
    EXPECT_EQ(CountEvents("ball.collide:" + highest->name()), 1);
}

}  // namespace
