#include "engine/navigation/NavMeshTileCheck.h"

#include <DetourNavMesh.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Far above any village tile (tens of thousands of polygons); keeps the size sums in range.
constexpr int kMaxCount = 1 << 20;
// Coordinates are metres of a village: anything past this is a damaged figure.
constexpr float kMaxCoordinate = 1e6f;

constexpr float kMinTileSide = 1.0f;

bool Finite(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; }

size_t Align4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

bool Fail(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

}  // namespace

bool CheckNavMeshTile(const unsigned char* data, size_t size, std::string& why) {
    if (!data || size < sizeof(dtMeshHeader)) return Fail(why, "shorter than a tile header");
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC) return Fail(why, "not a Detour tile");
    if (h.version != DT_NAVMESH_VERSION) return Fail(why, "tile version " + std::to_string(h.version));

    const int counts[] = {h.polyCount,      h.vertCount,   h.maxLinkCount,    h.detailMeshCount, h.detailVertCount,
                          h.detailTriCount, h.bvNodeCount, h.offMeshConCount, h.offMeshBase};
    for (int c : counts)
        if (c < 0 || c > kMaxCount) return Fail(why, "a count out of range (" + std::to_string(c) + ")");
    if (h.polyCount == 0 || h.vertCount < 3) return Fail(why, "no polygons");
    // Detour threads its free-link list through maxLinkCount links before anything else.
    if (h.maxLinkCount == 0) return Fail(why, "no links");
    if (h.offMeshBase + h.offMeshConCount != h.polyCount)
        return Fail(why, "off-mesh connections do not end the polygon list");
    const int ground = h.offMeshBase;
    if (h.detailMeshCount != ground) return Fail(why, "detail meshes do not match the polygons");

    const float figures[] = {h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bvQuantFactor, h.bmin[0],
                             h.bmin[1],        h.bmin[2],        h.bmax[0],       h.bmax[1],       h.bmax[2]};
    for (float f : figures)
        if (!Finite(f)) return Fail(why, "a header figure is not finite");
    // Queries visit every tile cell their box meets, by the tile's width and depth: a sliver of
    // a tile makes one query walk millions of cells. A mesh that small is simply built again.
    if (!(h.bmax[0] - h.bmin[0] >= kMinTileSide) || !(h.bmax[1] >= h.bmin[1]) ||
        !(h.bmax[2] - h.bmin[2] >= kMinTileSide))
        return Fail(why, "bounds narrower than a metre");
    if (h.bvQuantFactor < 0) return Fail(why, "negative bounding-volume scale");

    // The sections in Detour's order, each padded to four bytes; together they are the data.
    const auto n = [](int c) { return static_cast<size_t>(c); };
    size_t at = Align4(sizeof(dtMeshHeader));
    const size_t verts = at;
    at += Align4(sizeof(float) * 3 * n(h.vertCount));
    const size_t polys = at;
    at += Align4(sizeof(dtPoly) * n(h.polyCount));
    at += Align4(sizeof(dtLink) * n(h.maxLinkCount));
    const size_t details = at;
    at += Align4(sizeof(dtPolyDetail) * n(h.detailMeshCount));
    const size_t detailVerts = at;
    at += Align4(sizeof(float) * 3 * n(h.detailVertCount));
    const size_t detailTris = at;
    at += Align4(4 * n(h.detailTriCount));
    const size_t bvNodes = at;
    at += Align4(sizeof(dtBVNode) * n(h.bvNodeCount));
    const size_t cons = at;
    at += Align4(sizeof(dtOffMeshConnection) * n(h.offMeshConCount));
    if (at != size)
        return Fail(why, "sections make " + std::to_string(at) + " bytes, the data has " + std::to_string(size));

    for (int i = 0; i < h.vertCount * 3; ++i) {
        float v;
        std::memcpy(&v, data + verts + sizeof(float) * n(i), sizeof v);
        if (!Finite(v)) return Fail(why, "a vertex is not finite");
    }
    for (int i = 0; i < h.detailVertCount * 3; ++i) {
        float v;
        std::memcpy(&v, data + detailVerts + sizeof(float) * n(i), sizeof v);
        if (!Finite(v)) return Fail(why, "a detail vertex is not finite");
    }

    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly p;
        std::memcpy(&p, data + polys + sizeof(dtPoly) * n(i), sizeof p);
        const bool link = p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
        if (p.getType() != DT_POLYTYPE_GROUND && !link) return Fail(why, "a polygon of unknown type");
        if (link != (i >= ground)) return Fail(why, "an off-mesh polygon among the ground ones, or the reverse");
        if (link ? p.vertCount != 2 : (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON))
            return Fail(why, "polygon " + std::to_string(i) + " has " + std::to_string(p.vertCount) + " corners");
        for (int j = 0; j < p.vertCount; ++j) {
            if (p.verts[j] >= h.vertCount) return Fail(why, "polygon " + std::to_string(i) + " names a missing vertex");
            const unsigned short nei = p.neis[j];
            // An inner edge names a ground polygon (1-based); an outer one carries a side only.
            if (!link && nei != 0 && !(nei & DT_EXT_LINK) && nei > ground)
                return Fail(why, "polygon " + std::to_string(i) + " names a missing neighbour");
        }
        if (link) continue;
        dtPolyDetail d;
        std::memcpy(&d, data + details + sizeof(dtPolyDetail) * n(i), sizeof d);
        if (uint64_t{d.vertBase} + d.vertCount > n(h.detailVertCount) ||
            uint64_t{d.triBase} + d.triCount > n(h.detailTriCount))
            return Fail(why, "detail mesh " + std::to_string(i) + " outside its section");
        // Detour's nearest point walks the detail triangles' edges and takes one: it needs at
        // least one triangle, each of three different corners.
        if (d.triCount == 0) return Fail(why, "detail mesh " + std::to_string(i) + " has no triangles");
        for (unsigned t = 0; t < d.triCount; ++t) {
            const unsigned char* tri = data + detailTris + 4 * (size_t{d.triBase} + t);
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= p.vertCount + d.vertCount)
                    return Fail(why, "detail mesh " + std::to_string(i) + " names a missing vertex");
            if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
                return Fail(why, "detail mesh " + std::to_string(i) + " has a triangle without area");
        }
    }

    // Detour walks from polygon to polygon across shared edges (a ray, a path's corners) and
    // trusts the walk to move on: every inner edge must be shared both ways, along the same two
    // corners, and every ground polygon convex, or a walk can turn in a circle for ever.
    const auto poly = [&](int i) {
        dtPoly p;
        std::memcpy(&p, data + polys + sizeof(dtPoly) * n(i), sizeof p);
        return p;
    };
    const auto vert = [&](int v, int axis) {
        float f;
        std::memcpy(&f, data + verts + sizeof(float) * (3 * n(v) + n(axis)), sizeof f);
        return static_cast<double>(f);
    };
    for (int i = 0; i < ground; ++i) {
        const dtPoly p = poly(i);
        double turn = 0;
        for (int j = 0; j < p.vertCount; ++j) {
            const int a = p.verts[j], b = p.verts[(j + 1) % p.vertCount], c = p.verts[(j + 2) % p.vertCount];
            const double cross = (vert(b, 0) - vert(a, 0)) * (vert(c, 2) - vert(a, 2)) -
                                 (vert(c, 0) - vert(a, 0)) * (vert(b, 2) - vert(a, 2));
            if (cross * turn < 0) return Fail(why, "polygon " + std::to_string(i) + " is not convex");
            if (cross != 0) turn = cross;
            const unsigned short nei = p.neis[j];
            if (nei == 0 || (nei & DT_EXT_LINK)) continue;
            const dtPoly q = poly(nei - 1);
            bool shared = false;
            for (int k = 0; k < q.vertCount && !shared; ++k)
                shared = q.neis[k] == i + 1 && q.verts[k] == b && q.verts[(k + 1) % q.vertCount] == a;
            if (!shared) return Fail(why, "polygon " + std::to_string(i) + " has an edge its neighbour does not share");
        }
    }

    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode b;
        std::memcpy(&b, data + bvNodes + sizeof(dtBVNode) * n(i), sizeof b);
        // A leaf names a ground polygon; an inner node skips forward past its subtree.
        if (b.i >= 0 ? b.i >= ground : -static_cast<int64_t>(b.i) > h.bvNodeCount - i)
            return Fail(why, "bounding-volume node " + std::to_string(i) + " points outside the tree");
    }

    for (int i = 0; i < h.offMeshConCount; ++i) {
        dtOffMeshConnection c;
        std::memcpy(&c, data + cons + sizeof(dtOffMeshConnection) * n(i), sizeof c);
        if (c.poly != h.offMeshBase + i)
            return Fail(why, "off-mesh connection " + std::to_string(i) + " names the wrong polygon");
        for (float f : c.pos)
            if (!Finite(f)) return Fail(why, "an off-mesh connection's end is not finite");
        if (!Finite(c.rad) || c.rad < 0) return Fail(why, "an off-mesh connection's radius is not a size");
    }
    return true;
}
