// Fuzzes the navigation cache's tile check with Detour behind it: a tile the check takes must
// be one Detour can load and answer queries on without a crash or undefined behaviour; any
// other is refused. The input is the tile a cache file holds after its stamp (the stamp's
// checksum is public, so a crafted tile reaches the check intact).
#include <DetourAlloc.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/navigation/NavMeshTileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    if (!CheckNavMeshTile(data, size, why)) return 0;
    auto* tile = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    std::memcpy(tile, data, size);
    dtNavMesh* mesh = dtAllocNavMesh();
    if (dtStatusFailed(mesh->init(tile, static_cast<int>(size), DT_TILE_FREE_DATA))) {
        dtFree(tile);
        dtFreeNavMesh(mesh);
        return 0;
    }
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(mesh, 512);
    dtQueryFilter filter;
    const float ext[3] = {2, 4, 2};
    // Corners and centre of the tile: the walks a village's agents make.
    const float a[3] = {h.bmin[0] + 0.1f, (h.bmin[1] + h.bmax[1]) * 0.5f, h.bmin[2] + 0.1f};
    const float b[3] = {h.bmax[0] - 0.1f, (h.bmin[1] + h.bmax[1]) * 0.5f, h.bmax[2] - 0.1f};
    dtPolyRef ra = 0, rb = 0;
    float pa[3], pb[3];
    query->findNearestPoly(a, ext, &filter, &ra, pa);
    query->findNearestPoly(b, ext, &filter, &rb, pb);
    if (ra && rb) {
        dtPolyRef path[64];
        int n = 0;
        query->findPath(ra, rb, pa, pb, &filter, path, &n, 64);
        float corners[3 * 16];
        unsigned char flags[16];
        dtPolyRef refs[16];
        int m = 0;
        if (n > 0) query->findStraightPath(pa, pb, path, n, corners, flags, refs, &m, 16);
        float h2 = 0;
        query->getPolyHeight(ra, pa, &h2);
        dtCrowd* crowd = dtAllocCrowd();
        if (crowd->init(4, 1.0f, mesh)) {
            dtCrowdAgentParams p{};
            p.radius = 0.4f;
            p.height = 1.8f;
            p.maxAcceleration = 8;
            p.maxSpeed = 3;
            p.collisionQueryRange = 3;
            p.pathOptimizationRange = 10;
            p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
            const int id = crowd->addAgent(pa, &p);
            if (id >= 0) {
                crowd->requestMoveTarget(id, rb, pb);
                for (int i = 0; i < 10; ++i) crowd->update(0.1f, nullptr);
            }
        }
        dtFreeCrowd(crowd);
    }
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    return 0;
}
