#include <gtest/gtest.h>

#include <functional>

#include "engine/TransformStamps.h"
#include "support/TestWorld.h"

// What the physics and the navigation rely on: once a part's version has been read, any
// change of it or of anything above it shows as a new version at the next read, however many
// changes came in between, also after the part moved under another parent; a change elsewhere
// leaves it alone.
TEST(TransformVersion, ChangesAboveAReadPartShowAndOthersDoNot) {
    TestWorld w;
    Transform& root = w.Create("root").transform();
    Transform& arm = w.Create("arm").transform();
    Transform& hand = w.Create("hand").transform();
    Transform& mesh = w.Create("mesh").transform();  // below the root, never read until the end
    Transform& group = w.Create("group").transform();
    Transform& other = w.Create("other").transform();
    other.SetParent(&group);
    arm.SetParent(&root);
    hand.SetParent(&arm);
    mesh.SetParent(&root);

    const struct {
        const char* what;
        std::function<void()> change;
        bool shows;
    } steps[] = {
        {"root moved",
         [&] {
             root.SetPosition({1, 0, 0});
         },
         true},
        {"nothing", [] {}, false},
        {"arm turned", [&] { arm.SetLocalRotation(Quaternion::Euler(0, 30, 0)); }, true},
        {"the hand itself",
         [&] {
             hand.SetLocalPosition({0, 1, 0});
         },
         true},
        {"a part beside it",
         [&] {
             mesh.SetLocalPosition({0, 2, 0});
         },
         false},
        {"root then arm, unread between",
         [&] {
             root.SetPosition({2, 0, 0});
             arm.SetLocalPosition({0, 0, 1});
         },
         true},
        {"another object",
         [&] {
             other.SetPosition({5, 0, 0});
         },
         false},
        {"its arm moved under another", [&] { arm.SetParent(&other); }, true},
        {"the group above it now moved",
         [&] {
             group.SetPosition({6, 0, 0});
         },
         true},
        {"its old root moved",
         [&] {
             root.SetPosition({0, 0, 3});
         },
         false},
        {"its arm made a root of its own", [&] { arm.SetParent(nullptr); }, true},
        {"that root moved, then the group",
         [&] {
             arm.SetPosition({1, 1, 1});
             group.SetPosition({7, 0, 0});
         },
         true},
        {"the group it left moved",
         [&] {
             group.SetPosition({8, 0, 0});
         },
         false},
        {"back under the group, after it moved unread",
         [&] {
             group.SetPosition({9, 0, 0});
             arm.SetParent(&other);
         },
         true},
    };
    uint64_t seen = TransformStamps::Version(hand);
    for (const auto& s : steps) {
        s.change();
        const uint64_t now = TransformStamps::Version(hand);
        EXPECT_EQ(now != seen, s.shows) << s.what;
        seen = now;
    }
    // A part read for the first time follows from then on.
    const uint64_t meshSeen = TransformStamps::Version(mesh);
    root.SetPosition({3, 0, 0});
    EXPECT_NE(TransformStamps::Version(mesh), meshSeen);
}
