#pragma once
// What the engine's systems read of scene objects to skip work when nothing changed: a
// transform's version, bumped whenever it or one of its ancestors changes (a system compares it
// with the value it last saw), and counters of any change of pose, of parent and of layer
// anywhere. Behaviours never need these; they live beside the transforms for speed.
#include <cstdint>

#include "platform/SceneObject.h"

struct TransformStamps {
    [[nodiscard]] static uint64_t Version(const Transform& t) { return t.version(); }
    // Bumped whenever any transform changes.
    [[nodiscard]] static uint64_t ChangeCount() { return Transform::changeCount(); }
    // Bumped whenever any transform changes parent (who owns what may have changed).
    [[nodiscard]] static uint64_t HierarchyChangeCount() { return Transform::hierarchyChangeCount(); }
    // Bumped when an object that already has components changes layer (the physics queries
    // keep each collider's layer bit).
    [[nodiscard]] static uint64_t LayerChangeCount() { return SceneObject::layerChangeCount(); }
    // The topmost ancestor of `t` (itself at the root), and the latest stamp of a change at or
    // below a top: while that stays the same, no version in its tree has changed. (Parents
    // changing show in HierarchyChangeCount.)
    [[nodiscard]] static const Transform* Top(const Transform& t) { return t.top_; }
    [[nodiscard]] static uint64_t TreeVersion(const Transform& top) {
        Transform::countLooked_ = true;  // a later change must take a new stamp
        return top.treeVersion_;
    }
};
