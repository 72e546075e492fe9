#include <gtest/gtest.h>

#include "engine/render/PrimitiveMeshes.h"

// Every primitive is convex (the plane and quad are flat), so each triangle must face away
// from the shape's centre: the renderer culls back faces, and a flipped one would vanish.
TEST(PrimitiveMeshes, EveryTriangleFacesOutwardAndFitsTheBounds) {
    struct Case {
        PrimitiveType type;
        Vector3 inside;  // a point behind every face
        Bounds bounds;
    } cases[] = {
        {PrimitiveType::Cube, {0, 0, 0}, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
        {PrimitiveType::Sphere, {0, 0, 0}, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}},
        {PrimitiveType::Capsule, {0, 0, 0}, {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}},
        {PrimitiveType::Cylinder, {0, 0, 0}, {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}},
        {PrimitiveType::Plane, {0, -1, 0}, {{-5, 0, -5}, {5, 0, 5}}},
        {PrimitiveType::Quad, {0, 0, 1}, {{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}},
    };
    for (const Case& c : cases) {
        MeshData m = PrimitiveMeshes::Build(c.type);
        ASSERT_FALSE(m.indices.empty()) << m.name;
        ASSERT_EQ(m.normals.size(), m.positions.size());
        ASSERT_EQ(m.uvs.size(), m.positions.size());
        for (const Vector3& p : m.positions) {
            Bounds grown{c.bounds.min - Vector3{1e-4f, 1e-4f, 1e-4f}, c.bounds.max + Vector3{1e-4f, 1e-4f, 1e-4f}};
            EXPECT_TRUE(grown.Contains(p)) << m.name << " " << p.ToString();
        }
        int faces = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            Vector3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], d = m.positions[m.indices[t + 2]];
            Vector3 n = Vector3::Cross(b - a, d - a);
            if (n.sqrMagnitude() < 1e-12f) continue;  // the poles' collapsed quads
            ++faces;
            Vector3 centroid = (a + b + d) / 3.0f;
            EXPECT_GT(Vector3::Dot(n, centroid - c.inside), 0) << m.name << " triangle " << t / 3;
            // The stored normals agree with the winding.
            EXPECT_GT(Vector3::Dot(n, m.normals[m.indices[t]]), 0) << m.name << " triangle " << t / 3;
        }
        EXPECT_GT(faces, 0);
    }
}

TEST(PrimitiveMeshes, CompleteMakesNormalsAndUvsForABareMesh) {
    MeshData m;
    m.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    m.indices = {0, 1, 2};
    PrimitiveMeshes::Complete(m);
    ASSERT_EQ(m.normals.size(), 3u);
    EXPECT_NEAR(m.normals[0].y, 1, 1e-5);
    ASSERT_EQ(m.uvs.size(), 3u);
    EXPECT_EQ(m.uvs[1], Vector2(0, 1));  // a floor takes x and z
}
