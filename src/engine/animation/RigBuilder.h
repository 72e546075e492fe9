#pragma once
// Builds the jointed figures of platform/Rig.h out of primitive meshes.
#include <string>
#include <vector>

#include "platform/Rig.h"

class RigBuilder final {
public:
    // Builds or completes the figure below `root` as `rig` describes; throws SceneDataError
    // naming the object for an unknown kind or weapon.
    static void Build(SceneObject& root, const Rig& rig);
    // The joints a kind has, parents before children.
    [[nodiscard]] static const std::vector<std::string>& Joints(const std::string& kind);
};
