#pragma once
// Turning walkable triangles into Detour navigation-mesh data with Recast.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"

class Transform;

struct NavBuildSettings {
    float agentRadius = 0.4f;  // metres
    float agentHeight = 1.8f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;  // degrees
    float cellSize = 0.2f;
    float cellHeight = 0.05f;
};

// An off-mesh connection; `userId` comes back from Detour when an agent crosses it.
struct NavLinkInput {
    Vector3 start;
    Vector3 end;
    float radius = 0.5f;  // how far an end may lie from the mesh and still join it
    bool bidirectional = true;
    unsigned int userId = 0;
};

struct NavBuildInput {
    std::vector<float> verts;  // x, y, z per vertex, world space
    std::vector<int> tris;     // three vertex indices per triangle
    NavBuildSettings settings;
    std::vector<NavLinkInput> links;
};

// Detour tile data, owned by a buffer from dtAlloc so dtNavMesh can take and free it.
struct NavMeshData {
    unsigned char* bytes = nullptr;
    int size = 0;
    int polygons = 0;
    NavMeshData() = default;
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;
    NavMeshData(NavMeshData&& o) noexcept;
    NavMeshData& operator=(NavMeshData&& o) noexcept;
    ~NavMeshData();
    // Hands the buffer over (to dtNavMesh::init with DT_TILE_FREE_DATA).
    unsigned char* Release();
};

// Builds one tile covering all the input. False with `error` set when the settings are
// unusable or nothing walkable comes out.
bool BuildNavMeshData(const NavBuildInput& in, NavMeshData& out, std::string& error);

// A fingerprint of everything the build reads, for the mesh cache.
uint64_t HashBuildInput(const NavBuildInput& in);

// Appends a box (`center`, `size` in `t`'s local space) as world-space triangles, wound so
// that their normals point out of the box.
void AppendBoxTriangles(const Transform& t, Vector3 center, Vector3 size, std::vector<Vector3>& verts,
                        std::vector<int>& tris);
