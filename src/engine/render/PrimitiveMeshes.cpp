/*
 * Builds the fixed shapes as vertex and index arrays and keeps one shared copy of each. The first
 * call to Get runs Build for all six shapes, and Build hands each to its own builder. Round shapes
 * start as a profile of rows, which Lathe spins around y; Disc closes the cylinder's ends. Lathe
 * and Disc number their vertices from the mesh's current size, so parts can be appended to one
 * mesh in turn. Complete stands apart: neither Get nor Build calls it, and it fills in normals and
 * uvs for a mesh passed in by the caller.
 */
#include "engine/render/PrimitiveMeshes.h"

#include <array>
#include <cmath>
#include <mutex>

namespace {
// The three arrays grow together because one index addresses all of them.
void AddVertex(MeshData& m, Vector3 p, Vector3 n, Vector2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
}

// Two triangles a b c, a c d; the quad runs a b c d clockwise seen from its front.
void AddQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

MeshData Cube() {
    MeshData m;
    m.name = "Cube";
    struct Face {
        Vector3 n, u, v;  // normal, then the face's right and up seen from outside
    };
    // Each face has four vertices of its own, 24 in all, so normals stay sharp at the edges. In
    // every row cross(v, u) equals n; a new or changed row must keep that, or its triangles face
    // inwards.
    const std::array<Face, 6> faces{{{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
                                     {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                                     {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                     {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                     {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
                                     {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}}};
    for (const Face& f : faces) {
        auto base = static_cast<uint32_t>(m.positions.size());
        Vector3 c = f.n * 0.5f;
        AddVertex(m, c - f.u * 0.5f - f.v * 0.5f, f.n, {0, 0});
        AddVertex(m, c - f.u * 0.5f + f.v * 0.5f, f.n, {0, 1});
        AddVertex(m, c + f.u * 0.5f + f.v * 0.5f, f.n, {1, 1});
        AddVertex(m, c + f.u * 0.5f - f.v * 0.5f, f.n, {1, 0});
        AddQuad(m, base, base + 1, base + 2, base + 3);
    }
    return m;
}

// A surface of revolution around y: `rings` + 1 rows of `segments` + 1 vertices, each row
// given by its height, radius and the normal's (radial, up) parts.
struct Row {
    // v is the row's texture coordinate. Hemisphere leaves it 0, and its callers set it once the
    // halves are joined.
    float y, r, nr, ny, v;
};
// Rows must run from bottom to top; the reverse order would turn the triangles inwards.
void Lathe(MeshData& m, const std::vector<Row>& rows, int segments) {
    auto base = static_cast<uint32_t>(m.positions.size());
    for (const Row& row : rows)
        for (int s = 0; s <= segments; ++s) {
            // The last column repeats the first one's position but with u = 1. Sharing the
            // vertices would squeeze the whole texture backwards into the final segment.
            float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            float cx = std::sin(a), cz = std::cos(a);
            AddVertex(m, {cx * row.r, row.y, cz * row.r}, Vector3{cx * row.nr, row.ny, cz * row.nr}.normalized(),
                      {static_cast<float>(s) / static_cast<float>(segments), row.v});
        }
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < rows.size(); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // With 20 segments the stride is 21, so row 1, column 3 gives a = base + 24 and b =
            // base + 45.
            uint32_t a = base + r * stride + s;  // lower row
            uint32_t b = a + stride;             // upper row
            // At a pole one row has practically no radius, so one triangle of each quad there has
            // no area and the other closes the cap.
            AddQuad(m, a, a + 1, b + 1, b);
        }
}

// The rim has its own vertices and does not share the wall's, since the two need different normals
// at the same place.
void Disc(MeshData& m, float y, float r, bool up, int segments) {
    auto centre = static_cast<uint32_t>(m.positions.size());
    Vector3 n{0, up ? 1.0f : -1.0f, 0};
    AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        AddVertex(m, {std::sin(a) * r, y, std::cos(a) * r}, n, {0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        uint32_t a = centre + 1 + s, b = a + 1;
        // The angle runs from +z towards +x, which makes centre, a, b face up; a downward disc
        // swaps the last two.
        if (up)
            m.indices.insert(m.indices.end(), {centre, a, b});
        else
            m.indices.insert(m.indices.end(), {centre, b, a});
    }
}

// Gives rings + 1 rows from bottom to top, as Lathe needs. Sine and cosine of the latitude serve
// as both the offset from the centre and the unit normal.
std::vector<Row> Hemisphere(float centreY, float r, bool top, int rings) {
    std::vector<Row> rows;
    for (int i = 0; i <= rings; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(rings);
        // From the pole (bottom) up to the equator, or from the equator up to the pole.
        float phi = top ? t * Mathf::PI * 0.5f : -Mathf::PI * 0.5f + t * Mathf::PI * 0.5f;
        rows.push_back({centreY + std::sin(phi) * r, std::cos(phi) * r, std::cos(phi), std::sin(phi), 0});
    }
    return rows;
}

MeshData Sphere() {
    MeshData m;
    m.name = "Sphere";
    std::vector<Row> rows = Hemisphere(0, 0.5f, false, 8);
    std::vector<Row> upper = Hemisphere(0, 0.5f, true, 8);
    // Both halves contain the equator, so the upper one's copy is skipped: 9 + 9 - 1 = 17 rows,
    // with no band of zero height.
    rows.insert(rows.end(), upper.begin() + 1, upper.end());
    for (size_t i = 0; i < rows.size(); ++i) rows[i].v = static_cast<float>(i) / static_cast<float>(rows.size() - 1);
    Lathe(m, rows, 20);
    return m;
}

MeshData Capsule() {
    MeshData m;
    m.name = "Capsule";
    std::vector<Row> rows = Hemisphere(-0.5f, 0.5f, false, 5);
    std::vector<Row> upper = Hemisphere(0.5f, 0.5f, true, 5);
    // Here both equators stay, at y = -0.5 and 0.5: the band between them is the straight wall.
    rows.insert(rows.end(), upper.begin(), upper.end());
    // Follows height, not row number, because the wall is a single band yet half the capsule's
    // height: it gets v from 0.25 to 0.75.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].v = (rows[i].y + 1.0f) * 0.5f;
    Lathe(m, rows, 16);
    return m;
}

MeshData Cylinder() {
    MeshData m;
    m.name = "Cylinder";
    // Wall normals are purely radial, and the discs bring their own vertical ones, so the rims
    // stay hard.
    Lathe(m, {{-1.0f, 0.5f, 1, 0, 0}, {1.0f, 0.5f, 1, 0, 1}}, 20);
    Disc(m, 1.0f, 0.5f, true, 20);
    Disc(m, -1.0f, 0.5f, false, 20);
    return m;
}

MeshData Plane() {
    MeshData m;
    m.name = "Plane";
    const int n = 10;  // a grid, so point lights and fog vary across it per vertex too
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            float u = static_cast<float>(i) / n, v = static_cast<float>(j) / n;
            AddVertex(m, {u * 10.0f - 5.0f, 0, v * 10.0f - 5.0f}, {0, 1, 0}, {u, v});
        }
    for (uint32_t j = 0; j < n; ++j)
        for (uint32_t i = 0; i < n; ++i) {
            // b is the same column one row further along z, so a, b, b + 1 faces up.
            uint32_t a = j * (n + 1) + i, b = a + (n + 1);
            AddQuad(m, a, b, b + 1, a + 1);
        }
    return m;
}

MeshData Quad() {
    MeshData m;
    m.name = "Quad";
    Vector3 n{0, 0, -1};
    AddVertex(m, {-0.5f, -0.5f, 0}, n, {0, 0});
    AddVertex(m, {-0.5f, 0.5f, 0}, n, {0, 1});
    AddVertex(m, {0.5f, 0.5f, 0}, n, {1, 1});
    AddVertex(m, {0.5f, -0.5f, 0}, n, {1, 0});
    AddQuad(m, 0, 1, 2, 3);
    return m;
}
}  // namespace

MeshData PrimitiveMeshes::Build(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Cube:
            return Cube();
        case PrimitiveType::Sphere:
            return Sphere();
        case PrimitiveType::Capsule:
            return Capsule();
        case PrimitiveType::Cylinder:
            return Cylinder();
        case PrimitiveType::Plane:
            return Plane();
        case PrimitiveType::Quad:
            return Quad();
        case PrimitiveType::Custom:
            break;
    }
    return {};
}

std::shared_ptr<const MeshData> PrimitiveMeshes::Get(PrimitiveType type) {
    // Concurrent first callers wait until the table is full; afterwards it is only read.
    static std::once_flag once;
    static std::array<std::shared_ptr<const MeshData>, 6> meshes;
    std::call_once(once, [] {
        for (int i = 0; i < 6; ++i)
            meshes[static_cast<size_t>(i)] = std::make_shared<MeshData>(Build(static_cast<PrimitiveType>(i)));
    });
    auto i = static_cast<size_t>(type);
    // The table is indexed by enum value, so the built-in shapes must hold 0 to 5. Anything beyond
    // gives null.
    return i < meshes.size() ? meshes[i] : nullptr;
}

void PrimitiveMeshes::Complete(MeshData& m) {
    const size_t n = m.positions.size();
    // A partly filled array counts as missing and is recomputed whole.
    if (m.normals.size() != n) {
        m.normals.assign(n, Vector3{});
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
            // A triangle naming a vertex that does not exist is skipped; it adds to no normal, but
            // its indices stay in the mesh.
            if (a >= n || b >= n || c >= n) continue;
            Vector3 fn = Vector3::Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
            // The cross product is left unnormalised: its length is twice the triangle's area, so
            // large triangles weigh more where several share a vertex. Vertices used by one
            // triangle come out flat.
            m.normals[a] += fn, m.normals[b] += fn, m.normals[c] += fn;
        }
        // Vertices in no triangle, or whose normals cancel out, get up, since a zero vector has no
        // direction.
        for (Vector3& v : m.normals) v = v.sqrMagnitude() > 0 ? v.normalized() : Vector3::up();
    }
    // Has to follow the normals, which choose the projection.
    if (m.uvs.size() != n) {
        // Box projection: each vertex takes the two axes across its normal's main axis.
        m.uvs.resize(n);
        for (size_t i = 0; i < n; ++i) {
            Vector3 p = m.positions[i],
                    a{std::fabs(m.normals[i].x), std::fabs(m.normals[i].y), std::fabs(m.normals[i].z)};
            // Ties go to y first, then x: a normal of (0.6, 0.6, 0.5) takes x and z. The uvs are
            // plain positions, so they can leave 0 to 1 and repeat once per unit on a tiling
            // texture.
            if (a.y >= a.x && a.y >= a.z)
                m.uvs[i] = {p.x, p.z};
            else if (a.x >= a.z)
                m.uvs[i] = {p.z, p.y};
            else
                m.uvs[i] = {p.x, p.y};
        }
    }
}
