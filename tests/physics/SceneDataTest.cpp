/*
 * Checks that physics components made from scene text or by cloning really take part in the
 * simulation. The first test loads six objects from JSON, runs half a second and then uses casts,
 * logged events and positions to show that the fields arrived. The second clones a box and
 * destroys the original to show that the copy stands on its own.
 */
#include <gtest/gtest.h>

#include "PhysicsScene.h"
#include "combat/Projetil.h"

namespace {

TEST(PhysicsSceneData, EveryPhysicsComponentReadsItsFieldsAndWorksFromAScene) {
    // The list is static and may hold events from earlier tests, which would upset the exact count
    // below.
    ContactLog::Events().clear();
    TestWorld w;
    w.AddObjects(R"({"objects": [
      {"name": "ground", "tag": "Grass", "components": [
        {"type": "MeshCollider", "vertices": [[-10,0,-10],[10,0,-10],[10,0,10],[-10,0,10]], "indices": [0,2,1,0,3,2],
         "navMeshSource": true}]},
      {"name": "crate", "position": [3, 0.5, 0], "layer": 8, "components": [
        {"type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0, 0]}]},
      {"name": "zone", "position": [0, 1, 0], "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 1.5},
        {"type": "ContactLog", "label": "zone"}]},
      {"name": "post", "position": [-3, 0, 0], "components": [
        {"type": "CapsuleCollider", "radius": 0.2, "height": 3, "direction": 1, "center": [0, 1.5, 0]}]},
      {"name": "player", "position": [0, 0.02, 0], "tag": "Player", "components": [
        {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0], "stepOffset": 0.3,
         "slopeLimit": 45, "skinWidth": 0.02, "detectCollisions": true}]},
      {"name": "shot", "position": [0, 4, 5], "components": [
        {"type": "SphereCollider", "radius": 0.1},
        {"type": "Rigidbody", "mass": 2, "useGravity": false, "isKinematic": false, "drag": 0, "angularDrag": 0.05,
         "freezeRotation": true},
        {"type": "Projetil", "velocidade": 6}]}
    ]})");
    w.StepFor(0.5f);

    // Each shape where its fields put it.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, hit, 10.0f, LayerMask::GetMask({8})));
    // The crate's top is at 0.5 + 0.5 = 1, which is 4 below the start.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({-3, 2.0f, -1}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject().name(), "post");
    // The start is 1 from the post's axis and the radius is 0.2. At y = 2 the ray depends on the
    // centre offset too: without it the post would end at y = 1.5.
    EXPECT_NEAR(hit.distance, 0.8f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({8, 1, 8}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.gameObject().tag(), "Grass");
    // The mover stands in the zone; the projectile flies level at its speed.
    EXPECT_EQ(CountEvents("zone.enter:player"), 1);
    auto* shot = w.Find("shot");
    EXPECT_NEAR(shot->transform().position().z, 5 + 6 * 0.5f, 0.1f);
    // With gravity left on, half a second would have dropped the shot by more than a unit.
    EXPECT_NEAR(shot->transform().position().y, 4.0f, 1e-3f);
    auto* cc = w.Find("player")->GetComponent<CharacterController>();
    EXPECT_EQ(cc->radius, 0.3f);
    EXPECT_TRUE(w.Find("ground")->GetComponent<MeshCollider>()->navMeshSource);
}

TEST(PhysicsSceneData, ClonesGetTheirOwnShapes) {
    TestWorld w;
    SceneObject& original = MakeBox(w, "barrel", {0, 0, 5}, {1, 1, 1}, false, "Quebraveis");
    SceneObject& copy = w->Instantiate(original, {4, 0, 5}, Quaternion::identity());
    // The ray runs along x at z = 5, through both boxes at x = 0 and x = 4.
    EXPECT_EQ(Physics::RaycastAll({-10, 0, 5}, {1, 0, 0}).size(), 2u);
    w->Destroy(original);
    w.Step();
    auto hits = Physics::RaycastAll({-10, 0, 5}, {1, 0, 0});
    ASSERT_EQ(hits.size(), 1u);
    // Compared by address, so the remaining collider must belong to the copy itself.
    EXPECT_EQ(&hits[0].gameObject(), &copy);
}

}  // namespace
