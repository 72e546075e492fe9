/*
 * Turns walkable triangles into one Detour tile. Recast voxelises the triangles into a height
 * field, trims it to where the agent fits, traces regions and contours into polygons, and Detour
 * packs these with the off-mesh links into a buffer that NavMeshData owns. Each Recast stage reads
 * the result of the one before, so their order is fixed, and a failed stage ends the build with a
 * message. The hash covers the same input, so a stored tile can be matched to it, and the box
 * helper produces triangles wound the way the slope test needs.
 */
#include "engine/navigation/NavMeshBuild.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "platform/SceneObject.h"

// The source loses its pointer, so a single destructor frees the buffer; its `polygons` count
// stays behind and means nothing once `bytes` is null.
NavMeshData::NavMeshData(NavMeshData&& o) noexcept : bytes(o.bytes), size(o.size), polygons(o.polygons) {
    o.bytes = nullptr;
    o.size = 0;
}

// Frees the buffer held so far before taking the other one. Without the self check, a self-move
// would free the very buffer it is about to keep.
NavMeshData& NavMeshData::operator=(NavMeshData&& o) noexcept {
    if (this != &o) {
        if (bytes) dtFree(bytes);
        bytes = o.bytes;
        size = o.size;
        polygons = o.polygons;
        o.bytes = nullptr;
        o.size = 0;
    }
    return *this;
}

NavMeshData::~NavMeshData() {
    if (bytes) dtFree(bytes);
}

// After this the destructor has nothing to free: the caller must pass the buffer to dtFree or to a
// dtNavMesh that does. `polygons` keeps its value.
unsigned char* NavMeshData::Release() {
    unsigned char* b = bytes;
    bytes = nullptr;
    size = 0;
    return b;
}

namespace {

// Owns the intermediate Recast objects so that each early return in the build frees whatever
// exists by then. Stages not reached are still null, which the rcFree functions accept.
struct RecastParts {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastParts() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Polygon and link flags: everything is walkable ground; the filter keeps all.
constexpr unsigned short kWalkFlag = 1;

}  // namespace

// `out` is assigned after the last step that can fail, so a failed build leaves the caller's old
// data in place. `error` is not cleared on success.
bool BuildNavMeshData(const NavBuildInput& in, NavMeshData& out, std::string& error) {
    const NavBuildSettings& s = in.settings;
    // Written as negated comparisons so that NaN, for which each comparison is false, is rejected
    // too.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || !(s.agentRadius >= 0) ||
        !(s.maxClimb >= 0)) {
        error = "cell size, cell height and agent height must be above 0";
        return false;
    }
    const int nverts = static_cast<int>(in.verts.size() / 3);
    const int ntris = static_cast<int>(in.tris.size() / 3);
    if (nverts < 3 || ntris < 1) {
        error = "no walkable geometry";
        return false;
    }
    // Recast indexes the vertex array without checking, so a bad index has to be stopped here.
    for (int i : in.tris)
        if (i < 0 || i >= nverts) {
            error = "a triangle index is out of range";
            return false;
        }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Metres become whole cells, rounded against the agent: height and radius up, climb down. The
    // defaults give 1.8 / 0.05 = 36 cells of height, 0.4 / 0.05 = 8 of climb and 0.4 / 0.2 = 2 of
    // radius; a radius of 0.5 would give 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are counted in cells: with 0.2 m cells, isolated regions under 64 cells (2.56 square
    // metres) are dropped and those under 400 (16 square metres) are merged into a neighbour where
    // possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Six is Detour's own limit (DT_VERTS_PER_POLYGON); dtCreateNavMeshData refuses more.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(in.verts.data(), nverts, cfg.bmin, cfg.bmax);
    // The grid comes from the input's bounds, so one stray far vertex can push it past the limits
    // below. The cell count is multiplied as long long because two sides near 65534 would overflow
    // an int.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Poly-mesh vertices are 16-bit cell coordinates.
    if (cfg.width <= 0 || cfg.height <= 0 || cfg.width > 0xfffe || cfg.height > 0xfffe ||
        static_cast<long long>(cfg.width) * cfg.height > 64LL * 1024 * 1024) {
        error = "the walkable area is too large for the cell size";
        return false;
    }

    rcContext ctx(false);
    RecastParts p;
    p.hf = rcAllocHeightfield();
    if (!p.hf || !rcCreateHeightfield(&ctx, *p.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "out of memory for the height field";
        return false;
    }
    // Zero is Recast's unwalkable area, and marking changes just the triangles whose normal points
    // up within the slope limit. The others are still rasterised, so walls and steep faces block
    // the agent.
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts.data(), nverts, in.tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, in.verts.data(), nverts, in.tris.data(), areas.data(), ntris, *p.hf,
                              cfg.walkableClimb)) {
        error = "rasterising the geometry failed";
        return false;
    }
    // The first filter makes low obstacles within climbing height walkable; the next two take away
    // ledges and spots without headroom. Running it later could restore spans they had removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *p.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *p.hf);

    p.chf = rcAllocCompactHeightfield();
    if (!p.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *p.hf, *p.chf)) {
        error = "building the compact height field failed";
        return false;
    }
    // The compact field replaces this one, so its memory goes back early; the null keeps
    // RecastParts from freeing it twice.
    rcFreeHeightField(p.hf);
    p.hf = nullptr;
    // Shrinking the area before regions are built keeps polygons a radius away from walls and
    // edges, so the agent can be steered as a point.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *p.chf)) {
        error = "eroding by the agent radius failed";
        return false;
    }
    // Watershed regions give the tidiest polygons for open village ground.
    if (!rcBuildDistanceField(&ctx, *p.chf) ||
        !rcBuildRegions(&ctx, *p.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "building regions failed";
        return false;
    }
    p.cset = rcAllocContourSet();
    if (!p.cset || !rcBuildContours(&ctx, *p.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *p.cset)) {
        error = "building contours failed";
        return false;
    }
    p.pmesh = rcAllocPolyMesh();
    if (!p.pmesh || !rcBuildPolyMesh(&ctx, *p.cset, cfg.maxVertsPerPoly, *p.pmesh)) {
        error = "building polygons failed";
        return false;
    }
    p.dmesh = rcAllocPolyMeshDetail();
    if (!p.dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *p.pmesh, *p.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *p.dmesh)) {
        error = "building the height detail failed";
        return false;
    }
    // Recast can succeed with an empty mesh, for instance when erosion removes everything. Caught
    // here, it gets a message of its own instead of Detour's refusal.
    if (p.pmesh->npolys == 0) {
        error = "nothing walkable for an agent of this size";
        return false;
    }
    for (int i = 0; i < p.pmesh->npolys; ++i) {
        // Detour uses the area number to look up a travel cost, so ground moves to area 0, the
        // same as the links below. The flag must not be zero, because Detour's standard query
        // filter skips polygons that share no flag with it.
        if (p.pmesh->areas[i] == RC_WALKABLE_AREA) p.pmesh->areas[i] = 0;
        p.pmesh->flags[i] = kWalkFlag;
    }

    std::vector<float> linkVerts;
    std::vector<float> linkRad;
    std::vector<unsigned short> linkFlags;
    std::vector<unsigned char> linkAreas, linkDir;
    std::vector<unsigned int> linkIds;
    // These arrays run in parallel, one entry per link and six floats in `linkVerts`. A link that
    // is not bidirectional can be crossed from start to end only.
    for (const NavLinkInput& l : in.links) {
        const float v[6] = {l.start.x, l.start.y, l.start.z, l.end.x, l.end.y, l.end.z};
        linkVerts.insert(linkVerts.end(), v, v + 6);
        linkRad.push_back(l.radius);
        linkFlags.push_back(kWalkFlag);
        linkAreas.push_back(0);
        linkDir.push_back(l.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        linkIds.push_back(l.userId);
    }

    dtNavMeshCreateParams params{};
    // `params` borrows these pointers, so the meshes in `p` and the link vectors must stay alive
    // and unchanged until dtCreateNavMeshData returns.
    params.verts = p.pmesh->verts;
    params.vertCount = p.pmesh->nverts;
    params.polys = p.pmesh->polys;
    params.polyAreas = p.pmesh->areas;
    params.polyFlags = p.pmesh->flags;
    params.polyCount = p.pmesh->npolys;
    params.nvp = p.pmesh->nvp;
    params.detailMeshes = p.dmesh->meshes;
    params.detailVerts = p.dmesh->verts;
    params.detailVertsCount = p.dmesh->nverts;
    params.detailTris = p.dmesh->tris;
    params.detailTriCount = p.dmesh->ntris;
    params.offMeshConVerts = linkVerts.data();
    params.offMeshConRad = linkRad.data();
    params.offMeshConFlags = linkFlags.data();
    params.offMeshConAreas = linkAreas.data();
    params.offMeshConDir = linkDir.data();
    params.offMeshConUserID = linkIds.data();
    params.offMeshConCount = static_cast<int>(in.links.size());
    // Detour wants the agent's sizes in world units here, not the cell counts used in `cfg`.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    std::memcpy(params.bmin, p.pmesh->bmin, sizeof params.bmin);
    std::memcpy(params.bmax, p.pmesh->bmax, sizeof params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "Detour refused the mesh data (too many vertices for one tile?)";
        return false;
    }
    // Assigning an empty value first frees any tile `out` still held; from here `out` owns the
    // buffer Detour allocated.
    out = NavMeshData{};
    out.bytes = data;
    out.size = size;
    out.polygons = p.pmesh->npolys;
    return true;
}

namespace {
// A running 64-bit hash: each byte is xored in and then multiplied through, so the order of the
// calls matters as much as the values.
struct Fnv {
    uint64_t h = 1469598103934665603ULL;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ULL;
        }
    }
    template <class T>
    void Value(const T& v) {
        // Hashes the raw memory, so `T` must have no padding or pointers, or equal inputs could
        // differ. NavBuildSettings qualifies, being six floats.
        Bytes(&v, sizeof v);
    }
};
}  // namespace

uint64_t HashBuildInput(const NavBuildInput& in) {
    Fnv f;
    const int version = 1;  // bump when the build pipeline changes
    f.Value(version);
    f.Value(in.settings);
    // Each count goes in ahead of its array so that data cannot shift between vertices and indices
    // and still feed the same bytes.
    uint64_t n = in.verts.size();
    f.Value(n);
    f.Bytes(in.verts.data(), in.verts.size() * sizeof(float));
    n = in.tris.size();
    f.Value(n);
    f.Bytes(in.tris.data(), in.tris.size() * sizeof(int));
    // Hashed field by field because the struct has padding after `bidirectional`. The order of the
    // links counts too.
    for (const NavLinkInput& l : in.links) {
        f.Value(l.start);
        f.Value(l.end);
        f.Value(l.radius);
        f.Value(l.bidirectional);
        f.Value(l.userId);
    }
    return f.h;
}

// Adds 24 vertices and 36 indices; faces share no corners. A `size` of (2, 4, 6) gives h = (1, 2,
// 3), so the +x face is centred 1 from `center` and reaches 2 along y and 3 along z.
void AppendBoxTriangles(const Transform& t, Vector3 center, Vector3 size, std::vector<Vector3>& verts,
                        std::vector<int>& tris) {
    const Vector3 h = size * 0.5f;
    // Each face: outward normal n and tangents u, v with u x v = n, so both triangles face out.
    struct Face {
        Vector3 n, u, v;
    };
    static const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Face& f : faces) {
        const Vector3 c = center + Vector3::Scale(f.n, h);
        const Vector3 u = Vector3::Scale(f.u, h);
        const Vector3 v = Vector3::Scale(f.v, h);
        // Indices are offset by what `verts` already holds, so several boxes can go into the same
        // pair of vectors.
        const int base = static_cast<int>(verts.size());
        verts.push_back(t.TransformPoint(c - u - v));
        verts.push_back(t.TransformPoint(c + u - v));
        verts.push_back(t.TransformPoint(c + u + v));
        verts.push_back(t.TransformPoint(c - u + v));
        // The corners run around the face from (-u, -v), and both triangles keep the turn from u
        // to v. Reversing it would point the top face down, and the slope test would reject it.
        const int quad[6] = {0, 1, 3, 1, 2, 3};
        for (int i : quad) tris.push_back(base + i);
    }
}
