#pragma once
// Builds the jointed figures of platform/Rig.h: the humanoid's joints with one skinned body
// over them (engine/render/FigureMesh.h), the cow's parts out of primitive meshes.
#include <string>
#include <vector>

#include "engine/render/FigureMesh.h"
#include "platform/Rig.h"

class RigBuilder final {
public:
    // Builds or completes the figure below `root` as `rig` describes; throws SceneDataError
    // naming the object for an unknown kind or weapon.
    static void Build(SceneObject& root, const Rig& rig);
    // The look a humanoid rig asks for (its object's path seeds a villager without a seed);
    // throws SceneDataError for an unknown look.
    [[nodiscard]] static FigureLook LookOf(const Rig& rig, const std::string& path);
    // The joints a kind has, parents before children.
    [[nodiscard]] static const std::vector<std::string>& Joints(const std::string& kind);
};
