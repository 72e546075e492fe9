/*
 * Checks what scene queries (rays, sphere casts, sphere overlaps) report about colliders: which
 * ones, in what order and at what distance. Each test builds its own TestWorld and then calls
 * Physics functions that take no world argument, so that local has to be alive while they run. Hit
 * lists are often reduced to object names, so one comparison covers order, count and membership.
 * Objects are moved, relayered or switched off between queries, often with no w.Step() before the
 * next one, so the query itself has to notice the change.
 */
#include <gtest/gtest.h>

#include "PhysicsScene.h"
#include "platform/Camera.h"

namespace {

// Keeps the order of the hits and any duplicates, so comparing the result with a list also fails
// on a wrong order or on a collider reported twice.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.gameObject().name());
    return out;
}

TEST(RaycastTest, AllHitsThroughTwoHitZonesComeNearestFirst) {
    TestWorld w;
    // Listed far to near, so the order cannot come from creation.
    MakeBox(w, "wall", {0, 1, 12}, {4, 4, 1});
    MakeBox(w, "back", {0, 1, 8}, {1, 1, 1}, false, "inimigo");
    MakeBox(w, "front", {0, 1, 5}, {1, 1, 1}, false, "inimigo");

    // Boxes are placed by their centres, so the near faces lie at 5 - 0.5 = 4.5 and 8 - 0.5 = 7.5.
    // The wall starts at 12 - 0.5 = 11.5, beyond the length of 10, and must be missing here; the
    // unlimited ray further down does reach it.
    auto hits = Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, 10.0f);
    // ASSERT rather than EXPECT, because the lines below index hits[0] and hits[1], which must
    // exist.
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"front", "back"}));
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[1].distance, 7.5f, 1e-3f);
    EXPECT_NEAR(hits[0].point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hits[0].collider->tag(), "inimigo");

    EXPECT_EQ(Names(Physics::RaycastAll({0, 1, 0}, {0, 0, 1})), (std::vector<std::string>{"front", "back", "wall"}));
    // The first hit alone, and nothing short of it.
    RaycastHit first;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, first));
    EXPECT_EQ(first.gameObject().name(), "front");
    // 4.4 ends just short of the front face at 4.5, so the length limit must be measured to the
    // surface and not to the centre or by some looser bound.
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 4.4f));
}

TEST(RaycastTest, RayDoesNotHitWhatItStartsInside) {
    TestWorld w;
    MakeBox(w, "own-body", {0, 1, 0}, {1, 2, 1});
    MakeSphere(w, "own-zone", {0, 1, 0}, 2.0f, true);
    SceneObject& cap = w.Create("own-capsule", {0, 1, 0});
    w.Add<CapsuleCollider>(cap).radius = 0.3f;
    MakeFloor(w, "Grass");

    RaycastHit hit;
    // The start (0, 1, 0) is inside the box, the sphere and the capsule. The sphere's lower
    // surface is at y = -1, within the ray's length of 5, so leaving a shape must not count as a
    // hit either.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, -1, 0}, hit, 5.0f));
    EXPECT_EQ(hit.gameObject().name(), "floor-Grass");
    EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
    // From outside the same colliders are hit.
    EXPECT_EQ(Names(Physics::RaycastAll({0, 1, -5}, {0, 0, 1}, 10.0f)),
              (std::vector<std::string>{"own-zone", "own-body", "own-capsule"}));
}

TEST(RaycastTest, QueriesSeeTriggersAndFollowMovedObjects) {
    TestWorld w;
    SceneObject& zone = MakeBox(w, "zone", {0, 0, 5}, {1, 1, 1}, true);
    // The zone is a trigger, and a ray with no special option must still report it.
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
    // Moved from code, seen at the new place by the very next query.
    zone.transform().SetPosition({10, 0, 5});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
    EXPECT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}, 10.0f));
    // Scale reaches the shape.
    zone.transform().SetLocalScale({30, 1, 1});
    // The zone is still centred at x = 10. A width of 30 makes it span -5 to 25, so the ray at x =
    // 0 that missed it above now hits.
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 10.0f));
}

TEST(RaycastTest, LayerMasksSeeOnlyTheirLayers) {
    TestWorld w;
    struct Placed {
        const char* name;
        int layer;
        float z;
    };
    // The four boxes stand in one line along +z and none hides another from RaycastAll, so only
    // the mask decides which names come back. They are listed by rising z, the order in which the
    // expected names must appear.
    for (Placed p : {Placed{"slot", 6, 2}, Placed{"surface", 10, 4}, Placed{"plain", 0, 6}, Placed{"ignored", 2, 8}}) {
        SceneObject& o = MakeBox(w, p.name, {0, 0, p.z}, {1, 1, 1});
        o.SetLayer(p.layer);
    }
    struct Case {
        int mask;
        std::vector<std::string> seen;
    };
    // A mask holds one bit per layer: 64 is 1 << 6 and sees "slot", 1024 is 1 << 10 and sees
    // "surface". The default mask leaves out layer 2, so "ignored" shows up only with AllLayers.
    for (const Case& c :
         {Case{64, {"slot"}}, Case{1024, {"surface"}}, Case{LayerMask::GetMask({6, 10}), {"slot", "surface"}},
          Case{Physics::DefaultRaycastLayers, {"slot", "surface", "plain"}},
          Case{Physics::AllLayers, {"slot", "surface", "plain", "ignored"}}}) {
        EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, Physics::Infinity, c.mask)), c.seen) << c.mask;
        // The sphere spans z = 1 to 9. The outermost boxes, at 2 and 8, come within 2.5 of its
        // centre, so all four are in reach and the count depends on the mask alone.
        auto overlap = Physics::OverlapSphere({0, 0, 5}, 4.0f, c.mask);
        EXPECT_EQ(overlap.size(), c.seen.size()) << c.mask;
    }
    // A layer change counts at once.
    w.Find("plain")->SetLayer(6);
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, Physics::Infinity, 64)),
              (std::vector<std::string>{"slot", "plain"}));
}

TEST(RaycastTest, GoneCollidersAreNotFound) {
    TestWorld w;
    SceneObject& destroyed = MakeBox(w, "destroyed", {0, 0, 2}, {1, 1, 1});
    SceneObject& inactive = MakeBox(w, "inactive", {0, 0, 4}, {1, 1, 1});
    SceneObject& disabled = MakeBox(w, "disabled", {0, 0, 6}, {1, 1, 1});
    SceneObject& parent = w.Create("parent");
    SceneObject& child = MakeBox(w, "child-of-inactive", {0, 0, 8}, {1, 1, 1});
    child.transform().SetParent(&parent.transform());
    MakeBox(w, "kept", {0, 0, 10}, {1, 1, 1});

    // Four ways for a collider to go: its object destroyed, its object inactive, the component
    // disabled, or a parent inactive. The step after Destroy comes before the queries; the other
    // three changes get no step and must count at once.
    w->Destroy(destroyed);
    w.Step();
    inactive.SetActive(false);
    disabled.GetComponent<BoxCollider>()->SetEnabled(false);
    parent.SetActive(false);
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1})), (std::vector<std::string>{"kept"}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 2}, 0.4f).empty());
    // The swept sphere gets no further than z = 9 + 0.2 = 9.2, short of the face of "kept" at 9.5,
    // so an empty result means that none of the four gone boxes was met.
    EXPECT_TRUE(Physics::SphereCastAll({0, 0, 0}, 0.2f, {0, 0, 1}, 9.0f).empty());

    // Back again when switched on.
    inactive.SetActive(true);
    disabled.GetComponent<BoxCollider>()->SetEnabled(true);
    parent.SetActive(true);
    EXPECT_EQ(Names(Physics::RaycastAll({0, 0, 0}, {0, 0, 1})),
              (std::vector<std::string>{"inactive", "disabled", "child-of-inactive", "kept"}));
}

TEST(SphereCastTest, RadiusFiveCatchesWhatComesWithinFiveOfTheLine) {
    TestWorld w;
    // Tiny targets beside a line along +z: 4.9 and 5.1 from it.
    MakeSphere(w, "near", {4.9f, 0, 6}, 0.01f);
    MakeSphere(w, "far", {-5.1f, 0, 6}, 0.01f);
    MakeSphere(w, "above-near", {0, 4.9f, 8}, 0.01f);
    MakeSphere(w, "beyond-range", {0, 0, 16}, 0.01f);

    // A target is caught when its distance from the line is at most 5 + 0.01. That takes 4.9 and
    // leaves 5.1. Along the line the sphere's front reaches 10 + 5 = 15, so the target at z = 16
    // is missed although it lies right on the line.
    auto hits = Physics::SphereCastAll({0, 0, 0}, 5.0f, {0, 0, 1}, 10.0f);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"near", "above-near"}));
    for (auto& h : hits) EXPECT_GT(h.distance, 0.0f);
}

TEST(SphereCastTest, WhatTheSphereOverlapsAtItsStartComesFirstAtZero) {
    TestWorld w;
    MakeBox(w, "point-blank", {1, 0, 0.5f}, {1, 1, 1}, false, "inimigo");
    MakeBox(w, "ahead", {0, 0, 6}, {1, 1, 1});
    MakeBox(w, "behind", {0, 0, -6}, {1, 1, 1});

    // The nearest point of "point-blank" is (0.5, 0, 0), well inside the radius of 1.5 at the
    // start. The sphere touches "ahead" after 5.5 - 1.5 = 4. The nearest face of "behind" is 5.5
    // away and the cast moves off from it.
    auto hits = Physics::SphereCastAll({0, 0, 0}, 1.5f, {0, 0, 1}, 10.0f);
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"point-blank", "ahead"}));
    // Compared exactly, not with a tolerance: a start overlap is reported as zero, not as a small
    // computed distance.
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point, (Vector3{0, 0, 0}));
    EXPECT_NEAR(hits[1].distance, 4.0f, 1e-2f);
    // With no length at all it still takes what it overlaps.
    EXPECT_EQ(Names(Physics::SphereCastAll({0, 0, 0}, 1.5f, {0, 0, 1}, 0.0f)),
              (std::vector<std::string>{"point-blank"}));
}

TEST(QueryTest, PartsOfABodyAreHitOneByOneWithTheirOwnLayers) {
    TestWorld w;
    SceneObject& enemy = w.Create("enemy", {0, 0, 5});
    auto& rb = w.Add<Rigidbody>(enemy);
    // No gravity and kinematic, so the enemy stays where the test puts it.
    rb.useGravity = false;
    rb.isKinematic = true;
    SceneObject& head = MakeBox(w, "head", {0, 1, 5}, {0.5f, 0.5f, 0.5f}, false, "inimigo");
    head.transform().SetParent(&enemy.transform());
    SceneObject& chest = MakeBox(w, "chest", {0, 0, 5}, {1, 1, 1}, false, "inimigo");
    chest.transform().SetParent(&enemy.transform());
    chest.SetLayer(9);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject().name(), "head");
    // The collider sits on "head" but the Rigidbody on its parent, so a hit must name the part as
    // its object and the parent's body as its rigidbody.
    EXPECT_EQ(hit.rigidbody(), &rb);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject().name(), "chest");
    // The mask has every bit but layer 9, which the chest alone is on. The ray at y = 0 passes
    // under the head, whose lower edge is at 0.75, so nothing is left to hit.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20.0f, ~(1 << 9)));
    // The body carries its parts along.
    enemy.transform().SetPosition({3, 0, 5});
    ASSERT_TRUE(Physics::Raycast({3, 1, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject().name(), "head");
    // Only the chest: the sphere ends at y = 0.2, below the head. Finding the chest centred here
    // also shows that parenting kept its world position, since it was placed at (0, 0, 5) before
    // it got its parent.
    EXPECT_EQ(Physics::OverlapSphere({3, 0, 5}, 0.2f).size(), 1u);
}

TEST(QueryTest, CameraRayThroughTheScreenCentreHitsWhatItLooksAt) {
    TestWorld w;
    w->input().SetScreenSize(800, 600);
    SceneObject& camObj = w.Create("camera", {0, 2, -10});
    w.Add<Camera>(camObj);
    MakeBox(w, "target", {0, 2, 0}, {1, 1, 1});
    MakeBox(w, "off-screen-left", {-30, 2, 0}, {1, 1, 1});
    // (400, 300) is the middle of the 800 x 600 screen set above, so the ray runs straight ahead
    // from the camera at z = -10 and meets the target's near face at z = -0.5.
    Ray ray = camObj.GetComponent<Camera>()->ScreenPointToRay({400, 300});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.gameObject().name(), "target");
    EXPECT_NEAR(hit.point.z, -0.5f, 1e-2f);
}

TEST(QueryTest, MeshColliderIsHitFromItsFrontAndBoundsCoverIt) {
    TestWorld w;
    SceneObject& o = w.Create("terrain", {0, 0, 0}, "Grass");
    auto& mesh = w.Add<MeshCollider>(o);
    // The order of the indices decides the front. For 0, 2, 1 the cross product of the edges (10,
    // 0, 10) and (10, 0, 0) is (0, 100, 0), so the face looks up. Swapping two indices would turn
    // it over and swap the two ray results below.
    mesh.SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 3, 1}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, &mesh);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({1, -3, 1}, {0, 1, 0}));  // from below: its back
    Bounds b = mesh.bounds();
    EXPECT_EQ(b.min, (Vector3{-5, 0, -5}));
    EXPECT_EQ(b.max, (Vector3{5, 0, 5}));
    // Bad indices in scene data are left out instead of read.
    mesh.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 7});
    // Index 7 does not exist among three vertices, so the only triangle is dropped. With valid
    // indices the ray at (0.2, 0.2) would pass through it, since 0.2 + 0.2 is less than 1.
    EXPECT_FALSE(Physics::Raycast({0.2f, 1, 0.2f}, {0, -1, 0}));
}

TEST(QueryTest, ShapesGiveTrianglesAndClosestPoints) {
    TestWorld w;
    SceneObject& o = MakeBox(w, "crate", {2, 0, 0}, {2, 2, 2});
    auto* box = o.GetComponent<BoxCollider>();
    std::vector<Vector3> verts;
    std::vector<int> tris;
    box->GetWorldTriangles(verts, tris);
    // Six faces of two triangles with three indices each.
    ASSERT_EQ(tris.size(), 36u);
    // Every face points away from the centre.
    for (size_t i = 0; i < tris.size(); i += 3) {
        Vector3 a = verts[tris[i]], b = verts[tris[i + 1]], c = verts[tris[i + 2]];
        Vector3 n = Vector3::Cross(b - a, c - a);
        // The normal follows from the winding, and the vector from the box's centre to the
        // triangle's middle points outward, so a positive dot product means the triangle is wound
        // to face out.
        EXPECT_GT(Vector3::Dot(n, (a + b + c) / 3.0f - Vector3{2, 0, 0}), 0.0f) << i;
    }
    EXPECT_EQ(box->ClosestPoint({10, 0.5f, 0}), (Vector3{3, 0.5f, 0}));
    // A point already inside the box is its own closest point; it is not pushed out to the
    // surface.
    EXPECT_EQ(box->ClosestPoint({2.5f, 0, 0}), (Vector3{2.5f, 0, 0}));
    SceneObject& s = MakeSphere(w, "ball", {0, 0, 0}, 1.0f);
    Vector3 p = s.GetComponent<SphereCollider>()->ClosestPoint({0, 5, 0});
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
}

}  // namespace

// Parts of one figure share the poses above them while a sync files them: each part must
// still be found where its own transform puts its centre, after the whole figure moves and
// after only one limb moves, on a uniformly scaled branch and on a stretched one.
TEST(RaycastTest, PartsOfOneFigureAreFoundWhereTheirTransformsPutThem) {
    TestWorld w;
    SceneObject& root = w.Create("root", {3, 0, 0});
    root.transform().SetLocalScale({2, 2, 2});
    auto child = [&](const char* name, Transform& parent, Vector3 at) -> SceneObject& {
        SceneObject& o = w.Create(name);
        o.transform().SetParent(&parent, false);
        // Set after the parenting, because the offset is relative to the parent and scales with
        // it: the spine's (0, 1, 0) under the doubled root ends up at world (3, 2, 0).
        o.transform().SetLocalPosition(at);
        return o;
    };
    SceneObject& spine = child("spine", root.transform(), {0, 1, 0});
    SceneObject& arm = child("arm", spine.transform(), {0.5f, 0.2f, 0});
    SceneObject& stretched = child("stretched", spine.transform(), {-0.5f, 0, 0});
    stretched.transform().SetLocalScale({1, 3, 1});
    std::vector<Collider*> parts;
    auto part = [&](const char* name, Transform& parent, Vector3 at, Vector3 center) {
        SceneObject& o = child(name, parent, at);
        auto& box = w.Add<BoxCollider>(o);
        box.isTrigger = true;
        box.size = {0.05f, 0.05f, 0.05f};
        // The box sits off its object's origin, so a sync that files the part by its position
        // alone, without turning and scaling this offset, would put it in the wrong place.
        box.center = center;
        parts.push_back(&box);
    };
    part("hand", arm.transform(), {0.3f, 0, 0}, {0.1f, 0, 0});
    part("elbow", arm.transform(), {0, 0, 0.2f}, {0, 0.1f, 0});
    part("head", spine.transform(), {0, 0.4f, 0}, {0, 0, 0.1f});
    part("shin", stretched.transform(), {0, -0.2f, 0.1f}, {0, 0.1f, 0});
    part("foot", stretched.transform(), {0.1f, -0.3f, 0}, {0.05f, 0, 0});

    auto checkAll = [&](const char* when) {
        for (Collider* c : parts) {
            const Vector3 at = c->transform().TransformPoint(c->center);
            const auto found = Physics::OverlapSphere(at, 0.01f);
            EXPECT_NE(std::find(found.begin(), found.end(), c), found.end()) << c->name() << " " << when;
            // Finding the part at its centre would also succeed if its shape were far too large.
            // The biggest box here is 0.1 x 0.3 x 0.1 in the world, with corners about 0.17 from
            // its centre, so a point 0.3 away must miss it whichever way the figure is turned.
            const auto beside = Physics::OverlapSphere(at + Vector3{0, 0, 0.3f}, 0.01f);
            EXPECT_EQ(std::find(beside.begin(), beside.end(), c), beside.end()) << c->name() << " " << when;
        }
    };
    w.Step();
    checkAll("placed");
    // No step follows, here or after the limbs turn, so the overlap queries in checkAll have to
    // see the new poses themselves.
    root.transform().SetPositionAndRotation({-2, 1, 4}, Quaternion::Euler(0, 90, 20));
    checkAll("figure moved");
    arm.transform().SetLocalRotation(Quaternion::Euler(40, 0, 0));
    stretched.transform().SetLocalRotation(Quaternion::Euler(0, 0, 30));
    checkAll("limbs moved");
    w.Step();
    // This move is followed by a step before the check, so the new place must also be right when a
    // step comes between the change and the query.
    root.transform().SetPosition({1, 0, -3});
    w.Step();
    checkAll("after a step");
}
