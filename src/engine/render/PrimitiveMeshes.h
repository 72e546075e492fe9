#pragma once
// The built-in shapes as triangle meshes, in the sizes MeshRenderer::localBounds gives:
// cube and sphere 1 across, capsule and cylinder 2 tall and 1 across, plane 10 x 10 facing up,
// quad 1 x 1 facing -z. Triangles wind so that cross(b - a, c - a) points outwards.
#include <memory>

#include "platform/Rendering.h"

class PrimitiveMeshes final {
public:
    // The shape's mesh, built once and shared (null for Custom).
    [[nodiscard]] static std::shared_ptr<const MeshData> Get(PrimitiveType type);
    // Builds a fresh copy (tests, generators).
    [[nodiscard]] static MeshData Build(PrimitiveType type);
    // Fills in flat normals and box-projected uvs where a generated mesh left them empty.
    static void Complete(MeshData& mesh);
};
