#pragma once
// Serves platform/Navigation.h: builds the scene's Detour mesh from its walkable geometry and
// moves the agents with a Detour crowd at frame step 7. The only place (with NavMeshBuild)
// that sees Recast and Detour; their types stay in the source file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/WorldSystem.h"
#include "platform/Navigation.h"

struct dtCrowdAgent;
struct NavBuildInput;
struct dtCrowdAgentParams;

class NavigationSystem final : public WorldSystem {
public:
    explicit NavigationSystem(World& world);
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // Step 7: builds the mesh when it is due, then moves the agents by the scaled delta.
    void PostUpdate() override;
    void OnSceneLoaded() override;

    // Moves every agent by `dt` seconds of simulation (PostUpdate passes the frame delta).
    void Advance(float dt);

    // Called by the components as they are enabled and disabled.
    void Add(NavMeshAgent& a);
    void Remove(NavMeshAgent& a);
    void Add(OffMeshLink& l);
    void Remove(OffMeshLink& l);
    void Add(NavMeshSource& s);
    void Remove(NavMeshSource& s);
    void Add(NavMeshSettings& s);
    void Remove(NavMeshSettings& s);
    // The walkable geometry changed: build again at the next step or query.
    void MarkDirty() { dirty_ = true; }

    bool SetDestination(NavMeshAgent& a, Vector3 target);
    void ResetPath(NavMeshAgent& a);
    bool Warp(NavMeshAgent& a, Vector3 position);
    [[nodiscard]] float RemainingDistance(const NavMeshAgent& a);

    bool SamplePosition(Vector3 position, float maxDistance, Vector3& hit);
    bool CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners);

    // Where the current mesh came from.
    enum class MeshOrigin { None, Built, Memory, File };
    // A build that takes at least this long is written to the user's cache folder (beside the
    // preferences file) for the next run; a mesh file next to the scene file, shipped with
    // the content, is read first.
    float cacheWorthMilliseconds = 20.0f;

    // Figures for tests and benchmarks.
    [[nodiscard]] int polygonCount();
    [[nodiscard]] int buildCount() const { return builds_; }
    // Milliseconds the last mesh build took (Recast only; a mesh taken from a cache is 0).
    [[nodiscard]] double lastBuildMilliseconds() const { return lastBuildMs_; }
    [[nodiscard]] MeshOrigin lastMeshOrigin() const { return origin_; }
    // The cache files of the active scene: shipped next to it, and the user's copy.
    void CacheFiles(std::filesystem::path& shipped, std::filesystem::path& user) const;
    // Forgets the meshes kept in memory (tests of the file cache).
    static void ClearMemoryCache();
    // Builds the active scene's mesh afresh with Recast, as the game's load would: the Detour
    // tile and the fingerprint of its input. False with `error` when nothing comes out.
    bool BakeMesh(std::vector<unsigned char>& bytes, uint64_t& inputHash, int& polygons, std::string& error) const;
    // The same, written beside the scene file (`file`), as the content ships it.
    bool WriteShippedMesh(std::filesystem::path& file, std::string& error);

private:
    struct Detour;  // the mesh, its query, the crowd

    bool EnsureMesh();
    void Build();
    // Runs Recast over the input; false (with a warning) when it cannot.
    bool BuildWithRecast(const NavBuildInput& in, std::vector<unsigned char>& bytes, int& polygons);
    // Hands a copy of the tile to a new Detour mesh; false (no mesh) when Detour refuses it.
    bool InstallTile(const std::vector<unsigned char>& bytes, int polygons);
    void CollectGeometry(std::vector<float>& verts, std::vector<int>& tris) const;
    // Everything the build reads; each off-mesh link also goes into `links` by its user id.
    void CollectInput(NavBuildInput& in, std::vector<Ref<OffMeshLink>>& links) const;
    void MakeCrowd(int capacity);
    bool Place(NavMeshAgent& a, Vector3 position);
    void TakeOffMesh(NavMeshAgent& a);
    void ApplyParameters(NavMeshAgent& a, bool force);
    static void SizeParameters(const NavMeshAgent& a, dtCrowdAgentParams& params);
    void Plan(NavMeshAgent& a, Vector3 target);
    bool Nearest(Vector3 position, Vector3 halfExtents, uint32_t& ref, Vector3& point);
    void NoteLink(NavMeshAgent& a);
    [[nodiscard]] bool Arrives(const NavMeshAgent& a, const dtCrowdAgent& ag);
    [[nodiscard]] bool Departs(const NavMeshAgent& a) const;
    bool SetLinkOpen(const OffMeshLink& l, bool open);
    [[nodiscard]] bool Held(const NavMeshAgent& a) const;
    [[nodiscard]] float Pace(const NavMeshAgent& a) const;
    [[nodiscard]] const NavMeshSettings* Settings() const;

    World& world_;
    std::unique_ptr<Detour> dt_;
    std::vector<NavMeshAgent*> agents_;
    std::vector<OffMeshLink*> links_;
    std::vector<NavMeshSource*> sources_;
    std::vector<NavMeshSettings*> settings_;
    std::vector<Ref<OffMeshLink>> builtLinks_;  // by the off-mesh connection's user id
    bool dirty_ = true;
    int builds_ = 0;
    size_t steps_ = 0;  // crowd steps taken, to share path shortening among the agents
    double lastBuildMs_ = 0;
    MeshOrigin origin_ = MeshOrigin::None;
};
