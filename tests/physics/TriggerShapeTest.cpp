// Trigger pairs are answered by exact shape tests of our own, not by the solver's contact
// points: near corners and edges, where boxes' bounds overlap but the shapes do not, a
// trigger must hear what truly touches it and nothing else.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsScene.h"

namespace {

enum class Shape { Box, Sphere, CapsuleY, CapsuleX };

struct Piece {
    Shape shape;
    Vector3 position;
    float yaw = 0;  // degrees about y
};

void AddShape(TestWorld& w, SceneObject& o, Shape s, bool trigger) {
    Collider* c = nullptr;
    switch (s) {
        case Shape::Box:
            c = &w.Add<BoxCollider>(o);  // 1 x 1 x 1
            break;
        case Shape::Sphere:
            c = &w.Add<SphereCollider>(o);  // radius 0.5
            break;
        case Shape::CapsuleY:
        case Shape::CapsuleX: {
            auto& cap = w.Add<CapsuleCollider>(o);
            cap.radius = 0.3f;
            cap.height = 2.0f;
            cap.direction = s == Shape::CapsuleX ? 0 : 1;
            c = &cap;
            break;
        }
    }
    c->isTrigger = trigger;
}

// A static trigger zone and a kinematic body (solid part or a trigger of its own): does the
// zone hear the body after a couple of fixed steps?
bool ZoneHears(const Piece& zone, const Piece& body, bool bodyPartIsTrigger) {
    ContactLog::Events().clear();
    TestWorld w;
    SceneObject& z = w.Create("zone", zone.position);
    z.transform().SetRotation(Quaternion::Euler(0, zone.yaw, 0));
    AddShape(w, z, zone.shape, true);
    w.Add<ContactLog>(z).label = "zone";
    SceneObject& b = w.Create("body", body.position);
    b.transform().SetRotation(Quaternion::Euler(0, body.yaw, 0));
    auto& rb = w.Add<Rigidbody>(b);
    rb.isKinematic = true;
    rb.useGravity = false;
    AddShape(w, b, body.shape, bodyPartIsTrigger);
    w.StepFrames(3);
    return CountEvents("zone.enter:body") == 1;
}

TEST(TriggerShapeTest, ZonesHearExactlyTheShapesThatTouchThem) {
    const float diag = std::sqrt(0.5f);         // half a unit square's diagonal
    const float cube = std::sqrt(3.0f) / 3.0f;  // a unit diagonal's share per axis
    struct Case {
        const char* what;
        Piece zone, body;
        bool touches;
    };
    const Case cases[] = {
        {"boxes face to face", {Shape::Box, {0, 0, 0}}, {Shape::Box, {0.98f, 0, 0}}, true},
        {"boxes a little apart", {Shape::Box, {0, 0, 0}}, {Shape::Box, {1.02f, 0, 0}}, false},
        {"a turned box's corner poking in",
         {Shape::Box, {0, 0, 0}},
         {Shape::Box, {0.5f + diag - 0.02f, 0, 0}, 45},
         true},
        {"a turned box's corner just short",
         {Shape::Box, {0, 0, 0}},
         {Shape::Box, {0.5f + diag + 0.02f, 0, 0}, 45},
         false},
        {"two turned boxes, corners in the bounds' overlap",
         {Shape::Box, {0, 0, 0}, 45},
         {Shape::Box, {1.0f, 0, 1.0f}, 45},
         false},
        {"a ball at a box's corner, touching",
         {Shape::Box, {0, 0, 0}},
         {Shape::Sphere, Vector3{0.5f, 0.5f, 0.5f} + Vector3{cube, cube, cube} * 0.48f},
         true},
        {"a ball off a box's corner",
         {Shape::Box, {0, 0, 0}},
         {Shape::Sphere, Vector3{0.5f, 0.5f, 0.5f} + Vector3{cube, cube, cube} * 0.52f},
         false},
        {"a capsule beside a box's edge, touching",
         {Shape::Box, {0, 0, 0}},
         {Shape::CapsuleY, {0.5f + 0.28f * diag, 0, 0.5f + 0.28f * diag}},
         true},
        {"a capsule off a box's edge",
         {Shape::Box, {0, 0, 0}},
         {Shape::CapsuleY, {0.5f + 0.32f * diag, 0, 0.5f + 0.32f * diag}},
         false},
        {"a lying capsule's end in a box", {Shape::Box, {0, 0, 0}}, {Shape::CapsuleX, {1.45f, 0, 0}}, true},
        {"crossed capsules, touching", {Shape::CapsuleY, {0, 0, 0}}, {Shape::CapsuleX, {0, 0.5f, 0.58f}}, true},
        {"crossed capsules apart", {Shape::CapsuleY, {0, 0, 0}}, {Shape::CapsuleX, {0, 0.5f, 0.62f}}, false},
        {"a ball beside a capsule's cap, touching",
         {Shape::Sphere, {0.5f, 1.3f, 0}},
         {Shape::CapsuleY, {0, 0, 0}},
         true},
        {"a ball beside a capsule's cap, apart",
         {Shape::Sphere, {0.5f, 1.35f, 0}},
         {Shape::CapsuleY, {0, 0, 0}},
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoneHears(c.zone, c.body, false), c.touches) << c.what << " (solid part of a body)";
        EXPECT_EQ(ZoneHears(c.zone, c.body, true), c.touches) << c.what << " (trigger of a body)";
    }
}

// A body's solid parts are tested one by one: the zone hears the part that touches it, and
// hears it leave while another part of the same body stays outside.
TEST(TriggerShapeTest, EachPartOfABodyIsHeardOnItsOwn) {
    ContactLog::Events().clear();
    TestWorld w;
    SceneObject& zone = MakeBox(w, "zone", {0, 0, 0}, {1, 1, 1}, true);
    w.Add<ContactLog>(zone).label = "zone";
    SceneObject& body = w.Create("body", {3, 0, 0});
    auto& rb = w.Add<Rigidbody>(body);
    rb.isKinematic = true;
    rb.useGravity = false;
    SceneObject& near = MakeBox(w, "near", {2, 0, 0}, {1, 1, 1});
    SceneObject& far = MakeBox(w, "far", {4, 0, 0}, {1, 1, 1});
    near.transform().SetParent(&body.transform(), true);
    far.transform().SetParent(&body.transform(), true);
    w.StepFrames(3);
    EXPECT_EQ(CountEvents("zone.enter"), 0);
    body.transform().SetPosition({1.5f, 0, 0});  // near part at 0.5: overlapping by half
    w.StepFrames(3);
    EXPECT_EQ(EventsLike("zone.enter"), std::vector<std::string>{"zone.enter:near"});
    body.transform().SetPosition({-0.5f, 0, 0});  // near part at -1.5: gone, far part at 0.5
    w.StepFrames(3);
    EXPECT_EQ(EventsLike("zone.exit"), std::vector<std::string>{"zone.exit:near"});
    EXPECT_EQ(EventsLike("zone.enter"), (std::vector<std::string>{"zone.enter:near", "zone.enter:far"}));
}

}  // namespace
