// A collider of no body or mover lives in the broad phase only: its box there is worked out
// from what its shape was built with, and its Bullet object is brought to its pose only when
// Bullet's narrow phase needs it. Both must give what Bullet itself would.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsScene.h"
#include "engine/physics/BulletWorld.h"

namespace {

enum class Kind { Box, Sphere, CapsuleX, CapsuleY, CapsuleZ };

Collider& AddShape(TestWorld& w, SceneObject& o, Kind k) {
    switch (k) {
        case Kind::Box: {
            auto& b = w.Add<BoxCollider>(o);
            b.size = {1.2f, 0.3f, 0.7f};
            b.center = {0.1f, 0.2f, 0};
            return b;
        }
        case Kind::Sphere: {
            auto& s = w.Add<SphereCollider>(o);
            s.radius = 0.4f;
            return s;
        }
        default: {
            auto& c = w.Add<CapsuleCollider>(o);
            c.radius = 0.3f;
            c.height = 1.6f;
            c.direction = static_cast<int>(k) - static_cast<int>(Kind::CapsuleX);
            c.center = {0, 0.5f, 0};
            return c;
        }
    }
}

TEST(LooseColliderTest, ItsBoxInTheBroadPhaseIsTheOneBulletWouldFile) {
    TestWorld w;
    for (Kind k : {Kind::Box, Kind::Sphere, Kind::CapsuleX, Kind::CapsuleY, Kind::CapsuleZ}) {
        SCOPED_TRACE(static_cast<int>(k));
        SceneObject& root = w.Create("root", {1, 0, 2});
        root.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
        SceneObject& part = w.Create("part");
        part.transform().SetParent(&root.transform(), false);
        part.transform().SetLocalPosition({0, 0.8f, 0});
        Collider& c = AddShape(w, part, k);
        for (int frame = 0; frame < 4; ++frame) {
            // Turned about two axes and walked, as a bone of a villager.
            root.transform().SetRotation(Quaternion::Euler(10.0f * frame, 37.0f * frame, 0));
            part.transform().SetLocalRotation(Quaternion::Euler(0, 0, 25.0f * frame));
            root.transform().SetPosition({1 + 0.3f * frame, 0, 2});
            PhysicsSystem::Of(w.world())->SyncTransforms();
            const ColliderProxy* p = PhysicsSystem::ProxyOf(c);
            ASSERT_TRUE(p && p->loose && p->inWorld);
            btVector3 lo, hi;
            p->shape->getAabb(p->worldTransform, lo, hi);
            const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
            lo -= threshold;
            hi += threshold;
            for (int i = 0; i < 3; ++i) {
                EXPECT_FLOAT_EQ(p->filed.m_aabbMin[i], lo[i]) << "frame " << frame << " axis " << i;
                EXPECT_FLOAT_EQ(p->filed.m_aabbMax[i], hi[i]) << "frame " << frame << " axis " << i;
            }
        }
    }
}

// A ball dropped on a loose solid that walked and turned there, or was put there at once, lands
// on it where it now is, not where it was.
TEST(LooseColliderTest, ABodyMeetsALooseSolidWhereItMovedTo) {
    struct Case {
        Kind kind;
        bool teleport;
        float top;  // height of its top over its object's position
    };
    const Case cases[] = {{Kind::Box, false, 0.15f},
                          {Kind::Box, true, 0.15f},
                          {Kind::Sphere, false, 0.4f},
                          {Kind::CapsuleX, true, 0.3f},
                          {Kind::CapsuleZ, false, 0.3f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.kind) * 2 + k.teleport);
        ContactLog::Events().clear();
        TestWorld w;
        MakeFloor(w, "Floor", {0, -3, 0});
        SceneObject& solid = w.Create("solid", {0, 0, 0});
        Collider& c = AddShape(w, solid, k.kind);
        c.center = {0, 0, 0};
        w.Step();
        w.Step();
        // To (6, 0, 0), turning about the vertical on the way (a box a whole turn).
        for (int i = 1; i <= 30; ++i) {
            const float f = k.teleport ? 1.0f : i / 30.0f;
            const float yaw = (k.kind == Kind::Box ? 360.0f : 90.0f) * f;
            solid.transform().SetPositionAndRotation({6 * f, 0, 0}, Quaternion::Euler(0, yaw, 0));
            w.Step();
        }
        SceneObject& ball = MakeSphere(w, "ball", {6, 2, 0}, 0.25f);
        w.Add<Rigidbody>(ball);
        w.Add<ContactLog>(ball).label = "ball";
        w.StepFor(1.5f);
        EXPECT_EQ(CountEvents("ball.collide:solid"), 1);
        EXPECT_EQ(CountEvents("ball.collide:floor"), 0);
        if (k.kind != Kind::Sphere) {  // a ball on a ball rolls off
            EXPECT_NEAR(ball.transform().position().y, k.top + 0.25f, 0.06f);
        }
    }
}

}  // namespace

// A query brings up to date only the loose colliders it can meet (its layers, triggers or
// not); one that needs the others finds them where they moved to, even with nothing moved in
// between.
TEST(LooseColliderTest, AQueryOfSomeLayersLeavesTheRestForTheNextThatNeedsThem) {
    TestWorld w;
    SceneObject& zone = MakeBox(w, "zone", {0, 1, 0}, {1, 1, 1}, true);  // a hit zone, layer 0
    SceneObject& body = MakeBox(w, "body", {0, 1, 0}, {1, 1, 1});        // a body capsule
    body.SetLayer(9);
    w.Step();
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->name());
        std::sort(out.begin(), out.end());
        return out;
    };
    using Names = std::vector<std::string>;
    for (float x : {10.0f, 20.0f}) {
        zone.transform().SetPosition({x, 1, 0});
        body.transform().SetPosition({x, 1, 0});
        EXPECT_EQ(names(Physics::OverlapSphere({x, 1, 0}, 0.2f, 1 << 9)), Names{"body"});
        // Solids only, as the camera casts.
        std::vector<RaycastHit> hits;
        Physics::SphereCastAll({x, 3, 0}, 0.2f, {0, -1, 0}, hits, 5.0f, Physics::AllLayers, QueryTriggers::Ignore);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].collider->name(), "body");
        // Nothing moved since, and the zone was left out of both: this ray needs it.
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({x, 3, 0}, {0, -1, 0}, hit, 5.0f, 1 << 0));
        EXPECT_EQ(hit.collider->name(), "zone");
        EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
        EXPECT_EQ(names(Physics::OverlapSphere({x, 1, 0}, 0.2f)), (Names{"body", "zone"}));
        EXPECT_TRUE(Physics::OverlapSphere({x - 10, 1, 0}, 0.2f).empty());
    }
}
