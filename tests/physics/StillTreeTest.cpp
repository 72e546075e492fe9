// A sync passes over trees of transforms that did not change since it last looked; whatever
// changes in a tree (its top, a bone deep below, a part moved to another tree, a part added)
// must still reach the queries, however the syncs and the changes interleave.
#include <gtest/gtest.h>

#include "PhysicsScene.h"

namespace {

// A villager-like tree: a root, a bone below it, a hit zone below the bone.
struct Figure {
    SceneObject* root;
    SceneObject* bone;
    SceneObject* zone;
};

Figure MakeFigure(TestWorld& w, const std::string& name, Vector3 at) {
    SceneObject& root = w.Create(name, at);
    SceneObject& bone = w.Create(name + "Bone");
    bone.transform().SetParent(&root.transform(), false);
    bone.transform().SetLocalPosition({0, 1, 0});
    SceneObject& zone = MakeBox(w, name + "Zone", {}, {0.4f, 0.4f, 0.4f}, true);
    zone.transform().SetParent(&bone.transform(), false);
    zone.transform().SetLocalPosition({0, 0.5f, 0});
    return {&root, &bone, &zone};
}

// The name of what a downward ray through (x, z) meets first, or "" for nothing.
std::string Below(float x, float z) {
    RaycastHit hit;
    if (!Physics::Raycast({x, 5, z}, {0, -1, 0}, hit, 10.0f)) return "";
    return hit.collider->name();
}

}  // namespace

TEST(StillTreeTest, ChangesAnywhereInATreeReachTheQueriesBetweenSyncs) {
    TestWorld w;
    Figure a = MakeFigure(w, "A", {0, 0, 0});
    Figure b = MakeFigure(w, "B", {10, 0, 0});
    w.Step();
    EXPECT_EQ(Below(0, 0), "AZone");
    EXPECT_EQ(Below(10, 0), "BZone");

    // Only the other tree moves: A's zone stays where it was found.
    b.root->transform().SetPosition({10, 0, 3});
    EXPECT_EQ(Below(10, 3), "BZone");
    EXPECT_EQ(Below(0, 0), "AZone");

    // A bone deep in a tree that the last sync passed over.
    a.bone->transform().SetLocalPosition({2, 1, 0});
    EXPECT_EQ(Below(2, 0), "AZone");
    EXPECT_EQ(Below(0, 0), "");

    // Two changes to the same tree with only a query of nothing in between, then the top.
    a.zone->transform().SetLocalPosition({0, 0.5f, 1});
    EXPECT_EQ(Below(2, 1), "AZone");
    a.zone->transform().SetLocalPosition({0, 0.5f, 2});
    a.root->transform().SetPosition({0, 0, 5});
    EXPECT_EQ(Below(2, 7), "AZone");
    EXPECT_EQ(Below(2, 2), "");

    // A part moved into the other tree follows that tree from now on.
    a.zone->transform().SetParent(&b.bone->transform(), false);
    a.zone->transform().SetLocalPosition({1, 0.5f, 0});
    EXPECT_EQ(Below(11, 3), "AZone");
    b.root->transform().SetPosition({20, 0, 0});
    EXPECT_EQ(Below(21, 0), "AZone");
    EXPECT_EQ(Below(20, 0), "BZone");
    EXPECT_EQ(Below(11, 3), "");

    // A part added to a tree that was already seen, then moved with it.
    SceneObject& extra = MakeBox(w, "Extra", {}, {0.4f, 0.4f, 0.4f}, true);
    extra.transform().SetParent(&a.bone->transform(), false);
    EXPECT_EQ(Below(2, 5), "Extra");
    a.root->transform().SetPosition({0, 0, -5});
    EXPECT_EQ(Below(2, -5), "Extra");
    EXPECT_EQ(Below(2, 5), "");

    // The fixed steps' syncs in between change nothing of it.
    w.StepFrames(3);
    a.bone->transform().SetLocalPosition({-2, 1, 0});
    EXPECT_EQ(Below(-2, -5), "Extra");
    EXPECT_EQ(Below(2, -5), "");
}
