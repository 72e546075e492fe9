// The queries' shortcuts (the first hit without testing what lies beyond it, boxes that decide
// an overlap or a sweep without the shape, triggers left out, layer bits kept per collider)
// must give what the full tests give.
#include <gtest/gtest.h>

#include <random>

#include "PhysicsScene.h"

namespace {

void ExpectSameHit(const RaycastHit& a, const RaycastHit& b, const std::string& what) {
    EXPECT_EQ(a.collider, b.collider) << what;
    EXPECT_EQ(a.distance, b.distance) << what;
    EXPECT_EQ(a.point, b.point) << what;
    EXPECT_EQ(a.normal, b.normal) << what;
}

// Crowded shapes of every kind, turned, some overlapping, some triggers, a body with parts,
// and two boxes whose near faces are level (a tie for the first hit).
void Clutter(TestWorld& w) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xz(-6, 6), y(0, 2), ang(0, 360), dim(0.2f, 1.5f);
    for (int i = 0; i < 60; ++i) {
        SceneObject& o = w.Create("c" + std::to_string(i), {xz(rng), y(rng), xz(rng)});
        o.transform().SetRotation(Quaternion::Euler(ang(rng), ang(rng), ang(rng)));
        Collider* c = nullptr;
        switch (i % 3) {
            case 0: {
                auto& b = w.Add<BoxCollider>(o);
                b.size = {dim(rng), dim(rng), dim(rng)};
                c = &b;
                break;
            }
            case 1: {
                auto& s = w.Add<SphereCollider>(o);
                s.radius = dim(rng) * 0.5f;
                c = &s;
                break;
            }
            default: {
                auto& k = w.Add<CapsuleCollider>(o);
                k.radius = dim(rng) * 0.3f;
                k.height = dim(rng) * 2;
                k.direction = i % 2;
                c = &k;
                break;
            }
        }
        c->isTrigger = i % 5 == 0;
    }
    SceneObject& body = w.Create("body", {2, 1, 2});
    auto& rb = w.Add<Rigidbody>(body);
    rb.isKinematic = true;
    rb.useGravity = false;
    for (int i = 0; i < 3; ++i) {
        SceneObject& part = MakeBox(w, "part" + std::to_string(i), {2.0f + 0.6f * i, 1, 2}, {0.5f, 0.5f, 0.5f});
        part.transform().SetParent(&body.transform());
    }
    MakeBox(w, "tie-a", {-30, 1, 9}, {1, 1, 1});
    MakeBox(w, "tie-b", {-30, 1.8f, 9}, {1, 1, 1});
    MakeFloor(w);
}

TEST(QueryShortcutTest, FirstHitIsTheNearestOfAllHits) {
    TestWorld w;
    Clutter(w);
    w.Step();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xz(-8, 8), y(-0.5f, 3), unit(-1, 1), len(0.3f, 4.0f);
    int hits = 0;
    for (int i = 0; i < 600; ++i) {
        const Vector3 from{xz(rng), y(rng), xz(rng)};
        Vector3 dir{unit(rng), unit(rng), unit(rng)};
        if (dir.sqrMagnitude() < 1e-3f) continue;
        // Short casts take the swept-box path, long ones the tree's ray walk.
        const float length = i % 3 == 0 ? Physics::Infinity : len(rng);
        const std::string what = "ray " + std::to_string(i);
        const auto all = Physics::RaycastAll(from, dir, length, Physics::AllLayers);
        RaycastHit first;
        const bool hit = Physics::Raycast(from, dir, first, length, Physics::AllLayers);
        ASSERT_EQ(hit, !all.empty()) << what;
        if (hit) ExpectSameHit(first, all.front(), what), ++hits;
    }
    EXPECT_GT(hits, 150);
    // The level faces: the first found of equals, as the all-hits list has it.
    const auto all = Physics::RaycastAll({-30, 1.4f, 0}, {0, 0, 1});
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].distance, all[1].distance);
    RaycastHit first;
    ASSERT_TRUE(Physics::Raycast({-30, 1.4f, 0}, {0, 0, 1}, first));
    ExpectSameHit(first, all.front(), "tie");
}

TEST(QueryShortcutTest, OverlapAndSweepGoByTheShapeNotItsBox) {
    TestWorld w;
    // A box turned 45 degrees: the corners of its world box are empty space.
    SceneObject& turned = MakeBox(w, "turned", {0, 0, 0}, {2, 2, 2});
    turned.transform().SetRotation(Quaternion::Euler(0, 45, 0));
    SceneObject& capsule = w.Create("capsule", {10, 0, 0});
    auto& cap = w.Add<CapsuleCollider>(capsule);
    cap.radius = 0.5f;
    cap.height = 3.0f;
    SceneObject& empty = w.Create("empty-mesh", {20, 0, 0});
    w.Add<MeshCollider>(empty).SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 9});
    SceneObject& ground = w.Create("ground", {30, 0, 0});
    w.Add<MeshCollider>(ground).SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 2, 1, 0, 3, 2});
    w.Step();

    const float h = std::sqrt(2.0f);  // the turned box reaches this far along x and z
    struct Case {
        const char* what;
        Vector3 centre;
        float radius;
        std::vector<std::string> found;
    };
    for (const Case& c : std::vector<Case>{
             {"in its world box's empty corner", {h - 0.1f, 0, h - 0.1f}, 0.3f, {}},
             {"on its turned face", {0.75f, 0, 0.75f}, 0.1f, {"turned"}},
             {"holding its whole box", {0, 0, 0}, 3.0f, {"turned"}},
             {"beside the capsule's round end", {10.45f, 1.45f, 0.45f}, 0.2f, {}},
             {"touching the capsule's end", {10, 1.6f, 0}, 0.2f, {"capsule"}},
             // An endless sphere (the nearest-enemy search's default) reaches meshes too, not an empty one.
             {"everything", {0, 0, 0}, Physics::Infinity, {"turned", "capsule", "ground"}},
         }) {
        std::vector<std::string> names;
        for (Collider* found : Physics::OverlapSphere(c.centre, c.radius)) names.push_back(found->name());
        std::sort(names.begin(), names.end());
        std::vector<std::string> want = c.found;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(names, want) << c.what;
    }

    // A sphere swept past an edge of a box: inside the box grown by the radius, but farther
    // than the radius from the edge, it touches nothing; a little nearer it does.
    SceneObject& block = MakeBox(w, "block", {0, 0, 50}, {2, 2, 2});
    (void)block;
    const float r = 0.5f;
    for (float gap : {r + 0.05f, r - 0.05f}) {
        const float off = 1.0f + gap / std::sqrt(2.0f);
        const auto hits = Physics::SphereCastAll({off, off, 45}, r, {0, 0, 1}, 10.0f);
        EXPECT_EQ(hits.size(), gap < r ? 1u : 0u) << gap;
    }
}

// Boxes nested round one centre file into a chain deeper than the walk's paths hold: the walk
// goes depth first there and still finds every one.
TEST(QueryShortcutTest, ADeepTreeIsWalkedWhole) {
    TestWorld w;
    constexpr int kBoxes = 90;
    for (int i = 0; i < kBoxes; ++i) {
        const float size = 1.0f + 0.1f * static_cast<float>(i);
        MakeBox(w, "shell" + std::to_string(i), {0, 0, 0}, {size, size, size}, true);
    }
    const auto hits = Physics::RaycastAll({0, 0, -20}, {0, 0, 1}, 30.0f);
    ASSERT_EQ(hits.size(), static_cast<size_t>(kBoxes));
    EXPECT_EQ(hits.front().gameObject().name(), "shell" + std::to_string(kBoxes - 1));
    EXPECT_EQ(hits.back().gameObject().name(), "shell0");
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f).size(), static_cast<size_t>(kBoxes));
    RaycastHit first;
    ASSERT_TRUE(Physics::Raycast({0, 0, -20}, {0, 0, 1}, first, 30.0f));
    EXPECT_EQ(first.collider, hits.front().collider);
}

// A crowd's worth of parts (a tree larger than the caches, walked level by level): every
// query still finds exactly what the shapes say, each collider once.
TEST(QueryShortcutTest, ALargeCrowdIsSearchedWhole) {
    TestWorld w;
    std::vector<Collider*> all;
    constexpr int kSide = 66;  // 4356 parts
    for (int i = 0; i < kSide * kSide; ++i) {
        SceneObject& o = MakeBox(w, "p" + std::to_string(i), {0.7f * (i % kSide), 0.5f, 0.7f * (i / kSide)},
                                 {0.4f, 0.6f, 0.4f}, i % 3 != 0);
        o.SetLayer(i % 4 == 0 ? 9 : 0);
        all.push_back(o.GetComponent<BoxCollider>());
    }
    auto sorted = [](std::vector<Collider*> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> at(-2, 48), r(0.1f, 3.0f), unit(-1, 1);
    for (int q = 0; q < 40; ++q) {
        const Vector3 c{at(rng), 0.5f, at(rng)};
        const float radius = r(rng);
        std::vector<Collider*> want;
        for (Collider* k : all)
            if (Vector3::Distance(k->ClosestPoint(c), c) <= radius) want.push_back(k);
        const auto found = Physics::OverlapSphere(c, radius);
        EXPECT_EQ(sorted(found), sorted(want)) << q;
        Vector3 dir{unit(rng), unit(rng) * 0.2f, unit(rng)};
        if (dir.sqrMagnitude() < 1e-3f) continue;
        const float length = q % 2 ? 1.5f : 40.0f;
        const auto hits = Physics::RaycastAll(c, dir, length);
        for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance) << q;
        RaycastHit first;
        ASSERT_EQ(Physics::Raycast(c, dir, first, length), !hits.empty()) << q;
        if (!hits.empty()) ExpectSameHit(first, hits.front(), "crowd ray " + std::to_string(q));
    }
    // The endless sphere of the nearest-enemy search takes every part on its layers, once.
    std::vector<Collider*> enemies;
    for (size_t i = 0; i < all.size(); i += 4) enemies.push_back(all[i]);
    EXPECT_EQ(sorted(Physics::OverlapSphere({0, 0, 0}, Physics::Infinity, LayerMask::GetMask({9}))), sorted(enemies));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, Physics::Infinity).size(), all.size());
}

TEST(QueryShortcutTest, SolidOnlyCastKeepsTheSolidHitsInTheirOrder) {
    TestWorld w;
    MakeBox(w, "start-zone", {0, 0, 0}, {1, 1, 1}, true);
    MakeBox(w, "start-wall", {0.4f, 0, 0}, {0.5f, 3, 3});
    for (int i = 0; i < 6; ++i) MakeBox(w, "b" + std::to_string(i), {0.3f * (i % 2), 0, 2.0f + i}, {1, 1, 0.2f}, i % 2);
    w.Step();
    std::vector<RaycastHit> solid, all;
    Physics::SphereCastAll({0, 0, 0}, 0.3f, {0, 0, 1}, solid, 20.0f, Physics::DefaultRaycastLayers,
                           QueryTriggers::Ignore);
    Physics::SphereCastAll({0, 0, 0}, 0.3f, {0, 0, 1}, all, 20.0f);
    std::vector<RaycastHit> want;
    for (const RaycastHit& h : all)
        if (!h.collider->isTrigger) want.push_back(h);
    ASSERT_EQ(solid.size(), 4u);
    ASSERT_EQ(all.size(), 8u);
    for (size_t i = 0; i < want.size(); ++i) ExpectSameHit(solid[i], want[i], want[i].collider->name());
}

TEST(QueryShortcutTest, LayerChangesReachCollidersAlreadyQueried) {
    TestWorld w;
    SceneObject& own = MakeBox(w, "own", {0, 0, 3}, {1, 1, 1});
    SceneObject& body = w.Create("body", {0, 0, 6});
    auto& rb = w.Add<Rigidbody>(body);
    rb.isKinematic = true;
    rb.useGravity = false;
    SceneObject& part = MakeBox(w, "part", {0, 0, 6}, {1, 1, 1});
    part.transform().SetParent(&body.transform());
    const int enemies = LayerMask::GetMask({9});
    auto seen = [&] {
        std::vector<std::string> names;
        for (const RaycastHit& h : Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 20.0f, enemies))
            names.push_back(h.gameObject().name());
        names.push_back("|");
        for (Collider* c : Physics::OverlapSphere({0, 0, 4.5f}, 3.0f, enemies)) names.push_back(c->name());
        return names;
    };
    EXPECT_EQ(seen(), (std::vector<std::string>{"|"}));
    own.SetLayer(9);
    part.SetLayer(9);
    const auto both = seen();
    EXPECT_EQ(std::count(both.begin(), both.end(), "own"), 2);
    EXPECT_EQ(std::count(both.begin(), both.end(), "part"), 2);
    own.SetLayer(0);
    EXPECT_EQ(seen(), (std::vector<std::string>{"part", "|", "part"}));
    // A collider joining on an object of the layer is seen on it from its first query.
    SceneObject& late = w.Create("late", {0, 0, 1.5f});
    late.SetLayer(9);
    w.Add<SphereCollider>(late).radius = 0.2f;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20.0f, enemies));
    EXPECT_EQ(hit.gameObject().name(), "late");

    // A layer changed while the collider belonged to a body counts once it is on its own again.
    SceneObject& crate = MakeBox(w, "crate", {5, 0, 3}, {1, 1, 1});
    const int plain = LayerMask::GetMask({0});
    EXPECT_TRUE(Physics::Raycast({5, 0, 0}, {0, 0, 1}, 20.0f, plain));
    auto& carried = w.Add<Rigidbody>(crate);
    carried.isKinematic = true;
    carried.useGravity = false;
    EXPECT_TRUE(Physics::Raycast({5, 0, 0}, {0, 0, 1}, 20.0f, plain));
    crate.SetLayer(9);
    EXPECT_FALSE(Physics::Raycast({5, 0, 0}, {0, 0, 1}, 20.0f, plain));
    carried.SetEnabled(false);
    EXPECT_TRUE(Physics::Raycast({5, 0, 0}, {0, 0, 1}, 20.0f, enemies));
    EXPECT_FALSE(Physics::Raycast({5, 0, 0}, {0, 0, 1}, 20.0f, plain));
}

}  // namespace
