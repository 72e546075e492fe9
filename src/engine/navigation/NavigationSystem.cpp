#include "engine/navigation/NavigationSystem.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/navigation/AgentState.h"
#include "engine/navigation/NavMeshBuild.h"
#include "engine/navigation/NavMeshCacheFile.h"
#include "engine/navigation/NavMeshTileCheck.h"
#include "platform/Animator.h"
#include "platform/Physics.h"
#include "platform/World.h"

namespace {

// How far from the mesh an agent may stand, or a target lie, and still be pulled onto it.
constexpr float kPlaceExtents[3] = {2.0f, 2.0f, 2.0f};
constexpr float kTargetExtents[3] = {2.0f, 4.0f, 2.0f};
// A target that moved less than this (or a quarter of the way to it) drags the path's end
// along the mesh; farther, the path is planned again.
constexpr float kReplanDistance = 1.5f;
// Arrival: at the point itself; pack members stop on touching (within this gap) one that
// already stopped for a destination this close to theirs, when within reach of it.
constexpr float kAtPoint = 0.05f;
constexpr float kTouching = 0.15f;
constexpr float kSameDestination = 0.5f;
constexpr float kPackReach = 4.0f;
// A stopped agent walks again once pushed this much farther than where it stopped.
constexpr float kPushedAway = 0.75f;
constexpr int kMinCrowd = 64;
// Steps between two path shortenings of one agent (a power of two).
constexpr size_t kOptimiseEvery = 4;
// The flag the mesh builder gives every polygon and link; the crowd's filter wants it.
constexpr unsigned short kWalkable = 1;

// Recent meshes by the fingerprint of their input: restarting a scene (or loading it again)
// takes its mesh from here instead of running Recast again.
struct CachedMesh {
    uint64_t hash;
    std::vector<unsigned char> bytes;
    int polygons;
};
std::vector<CachedMesh>& MeshCache() {
    static std::vector<CachedMesh> cache;
    return cache;
}
constexpr size_t kCacheSize = 4;

Vector3 V(const float* p) { return {p[0], p[1], p[2]}; }
void F(Vector3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The file's polygon figure is the tile's ground polygons, as the builder reports them.
bool TileHasPolygons(const std::vector<unsigned char>& bytes, int polygons, std::string& why) {
    dtMeshHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (polygons == h.offMeshBase) return true;
    why = "polygon count " + std::to_string(polygons) + " against a tile of " + std::to_string(h.offMeshBase);
    return false;
}

}  // namespace

struct NavigationSystem::Detour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    int capacity = 0;
    float crowdRadius = 0;
    int polygons = 0;
    dtQueryFilter filter;
    // The last nearest-point query: a pack chasing one player asks the same point each frame.
    bool cached = false;
    float cacheIn[6] = {};
    dtPolyRef cacheRef = 0;
    float cacheOut[3] = {};

    void FreeCrowd() {
        dtFreeCrowd(crowd);
        crowd = nullptr;
        capacity = 0;
    }
    void FreeMesh() {
        FreeCrowd();
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        query = nullptr;
        mesh = nullptr;
        polygons = 0;
        cached = false;
    }
    ~Detour() { FreeMesh(); }
};

NavigationSystem::NavigationSystem(World& world) : world_(world), dt_(std::make_unique<Detour>()) {}

NavigationSystem::~NavigationSystem() {
    // Components that outlive the system (none in a normal shutdown) must not call back.
    for (NavMeshAgent* a : agents_) {
        a->state_->crowdIndex_ = -1;
        a->state_->registered_ = false;
        a->state_->system_ = nullptr;
    }
}

void NavigationSystem::PostUpdate() { Advance(world_.time().deltaTime); }

void NavigationSystem::OnSceneLoaded() { dirty_ = true; }

// ------------------------------------------------------------------ registry

void NavigationSystem::Add(NavMeshAgent& a) {
    if (a.state_->registered_) return;
    a.state_->registered_ = true;
    a.state_->system_ = this;
    a.state_->crowdIndex_ = -1;
    a.state_->hasTarget_ = a.state_->hasPath_ = a.state_->arrived_ = a.state_->onLink_ = false;
    a.state_->currentLink_ = nullptr;
    a.state_->velocity_ = {};
    a.state_->appliedSpeed_ = -1;
    a.state_->animator_ = a.GetComponent<Animator>();
    agents_.push_back(&a);
}

void NavigationSystem::Remove(NavMeshAgent& a) {
    if (!a.state_->registered_) return;
    TakeOffMesh(a);
    a.state_->registered_ = false;
    a.state_->system_ = nullptr;
    a.state_->hasTarget_ = a.state_->hasPath_ = a.state_->arrived_ = a.state_->onLink_ = false;
    a.state_->currentLink_ = nullptr;
    a.state_->velocity_ = {};
    std::erase(agents_, &a);
}

// A link that is part of the current mesh is switched on and off through its polygon's flags
// (paths stop or start using it at once, agents replan); only a new link needs a new mesh.
void NavigationSystem::Add(OffMeshLink& l) {
    links_.push_back(&l);
    if (dirty_ || !SetLinkOpen(l, true)) dirty_ = true;
}
void NavigationSystem::Remove(OffMeshLink& l) {
    std::erase(links_, &l);
    if (!dirty_) SetLinkOpen(l, false);
}

bool NavigationSystem::SetLinkOpen(const OffMeshLink& l, bool open) {
    if (!dt_->mesh) return false;
    const auto it =
        std::find_if(builtLinks_.begin(), builtLinks_.end(), [&l](const Ref<OffMeshLink>& b) { return b.get() == &l; });
    if (it == builtLinks_.end()) return false;
    const auto id = static_cast<unsigned int>(it - builtLinks_.begin());
    const dtNavMesh* mesh = dt_->mesh;
    for (int t = 0; t < mesh->getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh->getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->offMeshConCount; ++i) {
            const dtOffMeshConnection& con = tile->offMeshCons[i];
            if (con.userId != id) continue;
            dt_->mesh->setPolyFlags(mesh->getPolyRefBase(tile) | static_cast<dtPolyRef>(con.poly),
                                    open ? kWalkable : 0);
        }
    }
    return true;
}
void NavigationSystem::Add(NavMeshSource& s) {
    sources_.push_back(&s);
    dirty_ = true;
}
void NavigationSystem::Remove(NavMeshSource& s) {
    std::erase(sources_, &s);
    dirty_ = true;
}
void NavigationSystem::Add(NavMeshSettings& s) {
    settings_.push_back(&s);
    dirty_ = true;
}
void NavigationSystem::Remove(NavMeshSettings& s) {
    std::erase(settings_, &s);
    dirty_ = true;
}

const NavMeshSettings* NavigationSystem::Settings() const { return settings_.empty() ? nullptr : settings_.front(); }

// ------------------------------------------------------------------ building

bool NavigationSystem::EnsureMesh() {
    if (dirty_) Build();
    return dt_->mesh != nullptr;
}

void NavigationSystem::CollectGeometry(std::vector<float>& verts, std::vector<int>& tris) const {
    std::vector<Vector3> v;
    for (NavMeshSource* s : sources_) s->GetWorldTriangles(v, tris);
    // Solid colliders marked for the mesh; a character's capsule is never static ground.
    for (Collider* c : world_.FindObjectsOfType<Collider>())
        if (c->navMeshSource && !c->isTrigger && c->isActiveAndEnabled() && !dynamic_cast<CharacterController*>(c))
            c->GetWorldTriangles(v, tris);
    verts.reserve(v.size() * 3);
    for (const Vector3& p : v) verts.insert(verts.end(), {p.x, p.y, p.z});
}

void NavigationSystem::CollectInput(NavBuildInput& in, std::vector<Ref<OffMeshLink>>& links) const {
    CollectGeometry(in.verts, in.tris);
    if (const NavMeshSettings* s = Settings()) {
        in.settings.agentRadius = s->agentRadius;
        in.settings.agentHeight = s->agentHeight;
        in.settings.maxClimb = s->maxClimb;
        in.settings.maxSlope = s->maxSlope;
        in.settings.cellSize = s->cellSize;
        in.settings.cellHeight = s->cellHeight;
    }
    for (OffMeshLink* l : links_) {
        NavLinkInput li;
        li.start = l->startPosition();
        li.end = l->endPosition();
        li.radius = l->snapRadius > 0 ? l->snapRadius : 2 * in.settings.agentRadius;
        li.bidirectional = l->bidirectional;
        li.userId = static_cast<unsigned int>(links.size());
        links.emplace_back(l);
        in.links.push_back(li);
    }
}

void NavigationSystem::Build() {
    dirty_ = false;
    for (NavMeshAgent* a : agents_) a->state_->crowdIndex_ = -1;  // the crowd goes with the mesh
    dt_->FreeMesh();
    builtLinks_.clear();

    NavBuildInput in;
    CollectInput(in, builtLinks_);
    if (in.tris.empty()) return;

    const uint64_t hash = HashBuildInput(in);
    auto& cache = MeshCache();
    auto hit = std::find_if(cache.begin(), cache.end(), [hash](const CachedMesh& m) { return m.hash == hash; });
    std::vector<unsigned char> bytes;
    int polygons = 0;
    lastBuildMs_ = 0;
    std::filesystem::path shipped, user;
    CacheFiles(shipped, user);
    // A file is used only when its tile holds together; one that does not is named and the
    // mesh built again, which then replaces the user's copy.
    bool replaceUserFile = false;
    // The user's copy may be stale or damaged by any crash or disk: it is quietly replaced. The
    // shipped mesh should always match its scene; one that does not is named in one line.
    auto readFile = [&](const std::filesystem::path& file, bool isShipped) {
        if (file.empty()) return false;
        std::string why;
        const NavMeshCacheFile::Outcome got = NavMeshCacheFile::Read(file, hash, bytes, polygons, why);
        if (got == NavMeshCacheFile::Outcome::Read &&
            (!CheckNavMeshTile(bytes.data(), bytes.size(), why) || !TileHasPolygons(bytes, polygons, why))) {
            Debug::LogWarning("Cache de navegação recusado (" + file.string() + "): " + why);
            if (!isShipped) replaceUserFile = true;
            bytes.clear();
            return false;
        }
        if (isShipped && got == NavMeshCacheFile::Outcome::Stale)
            Debug::LogWarning("Malha de navegação da cena feita de outra cena (" + file.string() +
                              "): construída de novo");
        else if (isShipped && got == NavMeshCacheFile::Outcome::Damaged)
            Debug::LogWarning("Malha de navegação da cena danificada (" + file.string() + "): " + why +
                              "; construída de novo");
        else if (got == NavMeshCacheFile::Outcome::Damaged)
            replaceUserFile = true;
        return got == NavMeshCacheFile::Outcome::Read;
    };
    if (hit != cache.end()) {
        bytes = hit->bytes;
        polygons = hit->polygons;
        origin_ = MeshOrigin::Memory;
    } else if (readFile(shipped, true) || readFile(user, false)) {
        origin_ = MeshOrigin::File;
    } else if (!BuildWithRecast(in, bytes, polygons)) {
        return;
    } else if (!user.empty() && (replaceUserFile || lastBuildMs_ >= cacheWorthMilliseconds)) {
        NavMeshCacheFile::Write(user, hash, bytes.data(), bytes.size(), polygons);
    }
    if (const MeshOrigin from = origin_; !InstallTile(bytes, polygons)) {
        if (from == MeshOrigin::Built) return;
        // Kept or read, yet Detour would not take it: build afresh and replace both copies.
        Debug::LogWarning("Malha de navegação guardada recusada pelo Detour: construída de novo");
        if (hit != cache.end()) cache.erase(hit);
        hit = cache.end();
        if (!BuildWithRecast(in, bytes, polygons)) return;
        if (!user.empty()) NavMeshCacheFile::Write(user, hash, bytes.data(), bytes.size(), polygons);
        if (!InstallTile(bytes, polygons)) return;
    }
    if (hit == cache.end()) {
        if (cache.size() >= kCacheSize) cache.erase(cache.begin());
        cache.push_back({hash, bytes, polygons});
    }
    dt_->query = dtAllocNavMeshQuery();
    dt_->query->init(dt_->mesh, 4096);
    ++builds_;
    MakeCrowd(kMinCrowd);
}

bool NavigationSystem::BuildWithRecast(const NavBuildInput& in, std::vector<unsigned char>& bytes, int& polygons) {
    const auto t0 = std::chrono::steady_clock::now();
    NavMeshData out;
    std::string error;
    if (!BuildNavMeshData(in, out, error)) {
        origin_ = MeshOrigin::None;
        Debug::LogWarning("Malha de navegação não construída: " + error);
        return false;
    }
    lastBuildMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    bytes.assign(out.bytes, out.bytes + out.size);
    polygons = out.polygons;
    origin_ = MeshOrigin::Built;
    return true;
}

bool NavigationSystem::InstallTile(const std::vector<unsigned char>& bytes, int polygons) {
    const int size = static_cast<int>(bytes.size());
    auto* data = static_cast<unsigned char*>(dtAlloc(bytes.size(), DT_ALLOC_PERM));
    if (!data) return false;
    std::memcpy(data, bytes.data(), bytes.size());
    dt_->mesh = dtAllocNavMesh();
    if (!dt_->mesh || dtStatusFailed(dt_->mesh->init(data, size, DT_TILE_FREE_DATA))) {
        // A refused tile stays ours to free.
        if (dt_->mesh) dtFreeNavMesh(dt_->mesh);
        dtFree(data);
        dt_->mesh = nullptr;
        dt_->polygons = 0;
        origin_ = MeshOrigin::None;
        Debug::LogWarning("Malha de navegação não construída: Detour refused the tile");
        return false;
    }
    dt_->polygons = polygons;
    return true;
}

void NavigationSystem::CacheFiles(std::filesystem::path& shipped, std::filesystem::path& user) const {
    shipped.clear();
    user.clear();
    const SceneInfo scene = world_.activeScene();
    const auto& list = world_.buildList();
    if (scene.buildIndex < 0 || scene.buildIndex >= static_cast<int>(list.size())) return;
    // Build-list files are checked names inside the content folder; the cache only swaps the
    // extension.
    const std::filesystem::path file = list[static_cast<size_t>(scene.buildIndex)].file;
    shipped = world_.config().contentDir / file;
    shipped.replace_extension(".navmesh");
    const std::string& prefs = world_.config().preferencesPath;
    if (prefs.empty()) return;
    user = std::filesystem::path(prefs).parent_path() / "navmesh" / file.filename();
    user.replace_extension(".navmesh");
}

void NavigationSystem::ClearMemoryCache() { MeshCache().clear(); }

bool NavigationSystem::BakeMesh(std::vector<unsigned char>& bytes, uint64_t& inputHash, int& polygons,
                                std::string& error) const {
    NavBuildInput in;
    std::vector<Ref<OffMeshLink>> links;
    CollectInput(in, links);
    if (in.tris.empty()) {
        error = "the scene has no walkable geometry";
        return false;
    }
    NavMeshData out;
    if (!BuildNavMeshData(in, out, error)) return false;
    bytes.assign(out.bytes, out.bytes + out.size);
    polygons = out.polygons;
    inputHash = HashBuildInput(in);
    std::string why;
    if (!CheckNavMeshTile(bytes.data(), bytes.size(), why) || !TileHasPolygons(bytes, polygons, why)) {
        error = "the built tile does not hold together: " + why;
        return false;
    }
    return true;
}

bool NavigationSystem::WriteShippedMesh(std::filesystem::path& file, std::string& error) {
    std::filesystem::path user;
    CacheFiles(file, user);
    if (file.empty()) {
        error = "the active scene is not in the build list";
        return false;
    }
    std::vector<unsigned char> bytes;
    uint64_t hash = 0;
    int polygons = 0;
    if (!BakeMesh(bytes, hash, polygons, error)) return false;
    // Unchanged bytes are left alone, so a build step that runs again touches nothing.
    std::vector<unsigned char> had;
    int hadPolygons = 0;
    if (NavMeshCacheFile::Read(file, hash, had, hadPolygons) && had == bytes && hadPolygons == polygons) return true;
    if (!NavMeshCacheFile::Write(file, hash, bytes.data(), bytes.size(), polygons)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

void NavigationSystem::MakeCrowd(int capacity) {
    for (NavMeshAgent* a : agents_) a->state_->crowdIndex_ = -1;
    dt_->FreeCrowd();
    if (!dt_->mesh) return;
    float radius = 1.0f;
    for (NavMeshAgent* a : agents_) radius = std::max(radius, a->radius);
    while (capacity < static_cast<int>(agents_.size())) capacity *= 2;
    dt_->crowd = dtAllocCrowd();
    dt_->crowd->init(capacity, radius, dt_->mesh);
    dt_->capacity = capacity;
    dt_->crowdRadius = radius;
    // The cheapest sampling that still steers a pack round itself; the library's default
    // (adaptive depth 5) costs about three times as much per agent.
    dtObstacleAvoidanceParams p = *dt_->crowd->getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 1;
    dt_->crowd->setObstacleAvoidanceParams(0, &p);
    for (NavMeshAgent* a : agents_) {
        if (!Place(*a, a->transform().position())) continue;
        if (a->state_->hasTarget_ && !a->state_->arrived_ && !Held(*a)) Plan(*a, a->state_->destination_);
    }
}

// ------------------------------------------------------------------ agents

float NavigationSystem::Pace(const NavMeshAgent& a) const {
    if (!(a.speed > 0.0f)) return 0.0f;
    if (Animator* an = a.state_->animator_.get()) {
        const float clipPace = an->rootSpeed();
        if (clipPace > 0.0f) return clipPace;
    }
    return a.speed;
}

bool NavigationSystem::Held(const NavMeshAgent& a) const { return a.isStopped || Pace(a) <= 0.0f; }

bool NavigationSystem::Nearest(Vector3 position, Vector3 halfExtents, uint32_t& ref, Vector3& point) {
    if (!dt_->query) return false;
    const float in[6] = {position.x, position.y, position.z, halfExtents.x, halfExtents.y, halfExtents.z};
    if (!dt_->cached || std::memcmp(in, dt_->cacheIn, sizeof in) != 0) {
        dtPolyRef r = 0;
        float out[3] = {};
        if (dtStatusFailed(dt_->query->findNearestPoly(in, in + 3, &dt_->filter, &r, out))) r = 0;
        std::memcpy(dt_->cacheIn, in, sizeof in);
        dt_->cacheRef = r;
        std::memcpy(dt_->cacheOut, out, sizeof out);
        dt_->cached = true;
    }
    ref = dt_->cacheRef;
    point = V(dt_->cacheOut);
    return ref != 0;
}

// Detour wants a positive size and ranges; scene data may hold anything.
void NavigationSystem::SizeParameters(const NavMeshAgent& a, dtCrowdAgentParams& params) {
    params.radius = std::max(a.radius, 0.05f);
    params.height = std::max(a.height, 0.1f);
    params.maxAcceleration = std::max(a.acceleration, 0.0f);
    params.collisionQueryRange = params.radius * 6.0f;  // 2.4 m for the villagers: 0.7 s ahead at a run
    params.pathOptimizationRange = params.radius * 30.0f;
}

bool NavigationSystem::Place(NavMeshAgent& a, Vector3 position) {
    if (!dt_->crowd) return false;
    if (a.radius > dt_->crowdRadius) {
        MakeCrowd(dt_->capacity);  // places every agent, this one too
        return a.state_->crowdIndex_ >= 0;
    }
    if (!a.state_->animator_) a.state_->animator_ = a.GetComponent<Animator>();
    uint32_t ref = 0;
    Vector3 p;
    if (!Nearest(position, {kPlaceExtents[0], kPlaceExtents[1], kPlaceExtents[2]}, ref, p)) return false;
    dtCrowdAgentParams params{};
    SizeParameters(a, params);
    params.maxSpeed = std::max(Pace(a), 0.01f);
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    params.userData = &a;
    float pos[3];
    F(p, pos);
    int idx = dt_->crowd->addAgent(pos, &params);
    if (idx < 0) {
        MakeCrowd(dt_->capacity * 2);
        return a.state_->crowdIndex_ >= 0;
    }
    a.state_->crowdIndex_ = idx;
    a.state_->appliedSpeed_ = params.maxSpeed;
    a.state_->appliedRadius_ = a.radius;
    a.state_->appliedHeight_ = a.height;
    a.state_->appliedAcceleration_ = a.acceleration;
    a.state_->arrived_ = false;
    a.state_->onLink_ = false;
    a.state_->currentLink_ = nullptr;
    a.transform().SetPosition(p);
    a.state_->lastWritten_ = p;
    return true;
}

void NavigationSystem::TakeOffMesh(NavMeshAgent& a) {
    if (a.state_->crowdIndex_ >= 0 && dt_->crowd) dt_->crowd->removeAgent(a.state_->crowdIndex_);
    a.state_->crowdIndex_ = -1;
}

void NavigationSystem::ApplyParameters(NavMeshAgent& a, bool force) {
    // A held agent keeps its last pace in the crowd: Detour times link crossings by it.
    const float pace = a.state_->held_ ? a.state_->appliedSpeed_ : std::max(a.state_->pace_, 0.01f);
    if (!force && pace == a.state_->appliedSpeed_ && a.radius == a.state_->appliedRadius_ &&
        a.height == a.state_->appliedHeight_ && a.acceleration == a.state_->appliedAcceleration_)
        return;
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.state_->crowdIndex_);
    dtCrowdAgentParams params = ag->params;
    params.maxSpeed = pace;
    SizeParameters(a, params);
    dt_->crowd->updateAgentParameters(a.state_->crowdIndex_, &params);
    a.state_->appliedSpeed_ = pace;
    a.state_->appliedRadius_ = a.radius;
    a.state_->appliedHeight_ = a.height;
    a.state_->appliedAcceleration_ = a.acceleration;
}

void NavigationSystem::Plan(NavMeshAgent& a, Vector3 target) {
    uint32_t ref = 0;
    Vector3 p;
    if (!Nearest(target, {kTargetExtents[0], kTargetExtents[1], kTargetExtents[2]}, ref, p)) return;
    float pos[3];
    F(p, pos);
    dt_->crowd->requestMoveTarget(a.state_->crowdIndex_, ref, pos);
    a.state_->plannedTarget_ = p;
    a.state_->arrived_ = false;
}

bool NavigationSystem::SetDestination(NavMeshAgent& a, Vector3 target) {
    if (!a.state_->registered_ || !a.isActiveAndEnabled()) return false;
    if (!EnsureMesh()) return false;
    if (a.state_->crowdIndex_ < 0 && !Place(a, a.transform().position())) return false;
    uint32_t ref = 0;
    Vector3 p;
    if (!Nearest(target, {kTargetExtents[0], kTargetExtents[1], kTargetExtents[2]}, ref, p)) return false;
    a.state_->destination_ = p;
    a.state_->hasTarget_ = true;
    if (Held(a)) return true;  // planned when it is let go

    dtCrowdAgent* ag = dt_->crowd->getEditableAgent(a.state_->crowdIndex_);
    const Vector3 here = V(ag->npos);
    if (a.state_->arrived_) {
        if (Departs(a)) Plan(a, p);
        return true;
    }
    const float far = std::max(kReplanDistance, 0.25f * Vector3::Distance(here, p));
    switch (ag->targetState) {
        case DT_CROWDAGENT_TARGET_VALID: {
            if (Vector3::Distance(p, a.state_->plannedTarget_) > far) {
                Plan(a, p);
                break;
            }
            if (Vector3::Distance(p, V(ag->corridor.getTarget())) < 1e-3f) break;
            float np[3];
            F(p, np);
            // Drag the path's end along the mesh; past a wall corner the drag stops short, so plan.
            if (ag->corridor.moveTargetPosition(np, dt_->query, &dt_->filter) &&
                Vector3::Distance(V(ag->corridor.getTarget()), p) < 0.05f) {
                ag->targetRef = ag->corridor.getLastPoly();
                dtVcopy(ag->targetPos, ag->corridor.getTarget());
            } else {
                Plan(a, p);
            }
            break;
        }
        case DT_CROWDAGENT_TARGET_REQUESTING:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
            // Asking again would restart the search; the end is dragged once the path is in.
            if (Vector3::Distance(p, a.state_->plannedTarget_) > far) Plan(a, p);
            break;
        default:
            Plan(a, p);
            break;
    }
    return true;
}

void NavigationSystem::ResetPath(NavMeshAgent& a) {
    a.state_->hasTarget_ = a.state_->hasPath_ = a.state_->arrived_ = false;
    if (a.state_->crowdIndex_ >= 0) dt_->crowd->resetMoveTarget(a.state_->crowdIndex_);
}

bool NavigationSystem::Warp(NavMeshAgent& a, Vector3 position) {
    if (!a.state_->registered_ || !EnsureMesh()) return false;
    TakeOffMesh(a);
    a.state_->hasTarget_ = a.state_->hasPath_ = a.state_->arrived_ = false;
    a.state_->velocity_ = {};
    return Place(a, position);
}

float NavigationSystem::RemainingDistance(const NavMeshAgent& a) {
    if (!a.state_->hasTarget_) return 0.0f;
    if (a.state_->crowdIndex_ < 0 || !dt_->crowd)
        return Vector3::Distance(a.transform().position(), a.state_->destination_);
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.state_->crowdIndex_);
    Vector3 from = V(ag->npos);
    if (a.state_->arrived_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0)
        return Vector3::Distance(from, a.state_->destination_);
    float d = 0;
    for (int i = 0; i < ag->ncorners; ++i) {
        const Vector3 c = V(&ag->cornerVerts[i * 3]);
        d += Vector3::Distance(from, c);
        from = c;
    }
    // Corners reach only a few turns ahead (or up to a link): the rest counts as straight.
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        d += Vector3::Distance(from, a.state_->destination_);
    return d;
}

void NavigationSystem::NoteLink(NavMeshAgent& a) {
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.state_->crowdIndex_);
    if (ag->state != DT_CROWDAGENT_STATE_OFFMESH) {
        a.state_->onLink_ = false;
        a.state_->currentLink_ = nullptr;
        return;
    }
    if (a.state_->onLink_) return;
    a.state_->onLink_ = true;
    // The crowd clears the corner count as it steps onto a link but leaves the corners; the
    // path's corners stop at the first link, so the first corner flagged as one is it.
    for (int i = 0; i < DT_CROWDAGENT_MAX_CORNERS; ++i) {
        if (!(ag->cornerFlags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)) continue;
        if (const dtOffMeshConnection* con = dt_->mesh->getOffMeshConnectionByRef(ag->cornerPolys[i]))
            if (con->userId < builtLinks_.size()) a.state_->currentLink_ = builtLinks_[con->userId];
        break;
    }
}

void NavigationSystem::Advance(float dt) {
    if (agents_.empty()) return;  // no mesh is built for a scene nobody walks
    if (!EnsureMesh()) {
        for (NavMeshAgent* a : agents_) a->state_->velocity_ = {};
        return;
    }
    // Before the step: place new agents, follow outside moves, pass on changed parameters,
    // and take the path from held agents (they keep their destination).
    for (size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent& a = *agents_[i];
        // The pace is read once a step: nothing between here and the end of the step changes it.
        a.state_->pace_ = Pace(a);
        a.state_->held_ = a.isStopped || a.state_->pace_ <= 0.0f;
        if (a.state_->crowdIndex_ < 0) {
            if (!Place(a, a.transform().position())) {
                a.state_->velocity_ = {};
                continue;
            }
            if (a.state_->hasTarget_ && !a.state_->held_) Plan(a, a.state_->destination_);
        } else if (Vector3::Distance(a.transform().position(), a.state_->lastWritten_) > 1e-4f) {
            // Moved from outside since we wrote it. No version is read here or after our
            // write below, so the animator posing this agent's parts next shares our
            // change count and its walk stops at parts we have just stamped.
            TakeOffMesh(a);
            if (!Place(a, a.transform().position())) continue;
            if (a.state_->hasTarget_ && !a.state_->held_) Plan(a, a.state_->destination_);
        }
        ApplyParameters(a, false);
        dtCrowdAgent* ag = dt_->crowd->getEditableAgent(a.state_->crowdIndex_);
        // The crowd shortens a path by a ray ahead along it; each agent in turn, a quarter of
        // them a step (fifteen times a second at 60 frames), instead of all at every step.
        if (((steps_ + i) & (kOptimiseEvery - 1)) == 0)
            ag->params.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
        else
            ag->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
        if (a.state_->held_) {
            if (ag->state != DT_CROWDAGENT_STATE_OFFMESH && ag->targetState != DT_CROWDAGENT_TARGET_NONE)
                dt_->crowd->resetMoveTarget(a.state_->crowdIndex_);
        } else if (a.state_->hasTarget_ && !a.state_->arrived_ && ag->targetState == DT_CROWDAGENT_TARGET_NONE) {
            Plan(a, a.state_->destination_);  // let go after a hold
        }
    }
    if (dt <= 0.0f) {
        for (NavMeshAgent* a : agents_) a->state_->velocity_ = {};
        return;
    }

    dt_->crowd->update(dt, nullptr);
    ++steps_;

    for (NavMeshAgent* ap : agents_) {
        NavMeshAgent& a = *ap;
        if (a.state_->crowdIndex_ < 0) continue;
        dtCrowdAgent* ag = dt_->crowd->getEditableAgent(a.state_->crowdIndex_);
        Vector3 p = V(ag->npos);
        if (a.state_->held_ && ag->state != DT_CROWDAGENT_STATE_OFFMESH) {
            // Held agents are not pushed: undo what the crowd's separation did to them.
            p = a.state_->lastWritten_;
            F(p, ag->npos);
            dtVset(ag->vel, 0, 0, 0);
            ag->corridor.movePosition(ag->npos, dt_->query, &dt_->filter);
        }
        a.state_->velocity_ = (p - a.state_->lastWritten_) / dt;
        Transform& t = a.transform();
        if (!(p == a.state_->lastWritten_)) t.SetPosition(p);  // a standing agent leaves its transform alone
        const float vx = a.state_->velocity_.x, vz = a.state_->velocity_.z;
        if (a.updateRotation && vx * vx + vz * vz > 0.01f) {
            const float want = std::atan2(vx, vz) * Mathf::Rad2Deg;
            const float have = t.eulerAngles().y;
            const float turn = Mathf::Clamp(Mathf::DeltaAngle(have, want), -a.angularSpeed * dt, a.angularSpeed * dt);
            t.SetRotation(Quaternion::Euler(0, have + turn, 0));
        }
        a.state_->lastWritten_ = p;
        NoteLink(a);

        const unsigned char ts = ag->targetState;
        if (!a.state_->arrived_ && a.state_->hasTarget_ && !a.state_->onLink_ && ts == DT_CROWDAGENT_TARGET_VALID &&
            Arrives(a, *ag)) {
            dt_->crowd->resetMoveTarget(a.state_->crowdIndex_);  // brakes by its acceleration, stays pushable
            a.state_->arrived_ = true;
            a.state_->arrivedAt_ = a.state_->destination_;
            a.state_->arrivedDistance_ = Vector3::Distance(p, a.state_->destination_);
        } else if (a.state_->arrived_ && !a.state_->held_ && Departs(a)) {
            Plan(a, a.state_->destination_);
        }
        a.state_->hasPath_ = a.state_->hasTarget_ &&
                             (a.state_->held_ || a.state_->arrived_ || ts == DT_CROWDAGENT_TARGET_VALID ||
                              ts == DT_CROWDAGENT_TARGET_REQUESTING || ts == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                              ts == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
    }
}

bool NavigationSystem::Arrives(const NavMeshAgent& a, const dtCrowdAgent& ag) {
    const float remaining = RemainingDistance(a);
    // Drop the path early enough that braking at full acceleration ends at the distance.
    const float speedNow = a.state_->velocity_.magnitude();
    const float braking = a.acceleration > 0 ? speedNow * speedNow / (2 * a.acceleration) : 0.0f;
    if (remaining <= std::max(a.stoppingDistance + braking, kAtPoint)) return true;
    if (remaining > a.stoppingDistance + kPackReach) return false;
    // Pressed against one that already stopped for the same destination, nearer to it: stop
    // too, so a pack settles round its target instead of jostling for the one spot.
    const Vector3 here = V(ag.npos);
    const float mine = Vector3::Distance(here, a.state_->destination_);
    for (int k = 0; k < ag.nneis; ++k) {
        const dtCrowdAgent* n = dt_->crowd->getAgent(ag.neis[k].idx);
        const auto* b = static_cast<const NavMeshAgent*>(n->params.userData);
        if (!b || !b->state_->arrived_ ||
            Vector3::Distance(b->state_->destination_, a.state_->destination_) > kSameDestination)
            continue;
        const Vector3 there = V(n->npos);
        const float gap = std::hypot(here.x - there.x, here.z - there.z) - ag.params.radius - n->params.radius;
        if (gap < kTouching && Vector3::Distance(there, b->state_->destination_) < mine) return true;
    }
    return false;
}

bool NavigationSystem::Departs(const NavMeshAgent& a) const {
    // The destination moved on, or the agent was pushed well away from where it stopped.
    return Vector3::Distance(a.state_->destination_, a.state_->arrivedAt_) > kSameDestination ||
           Vector3::Distance(a.state_->lastWritten_, a.state_->destination_) > a.state_->arrivedDistance_ + kPushedAway;
}

// ------------------------------------------------------------------ queries

bool NavigationSystem::SamplePosition(Vector3 position, float maxDistance, Vector3& hit) {
    if (!EnsureMesh() || !(maxDistance > 0)) return false;
    uint32_t ref = 0;
    return Nearest(position, {maxDistance, maxDistance, maxDistance}, ref, hit);
}

bool NavigationSystem::CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) {
    corners.clear();
    if (!EnsureMesh()) return false;
    uint32_t startRef = 0, endRef = 0;
    Vector3 s, e;
    const Vector3 ext{kTargetExtents[0], kTargetExtents[1], kTargetExtents[2]};
    if (!Nearest(from, ext, startRef, s) || !Nearest(to, ext, endRef, e)) return false;
    constexpr int kMax = 256;
    dtPolyRef path[kMax];
    int n = 0;
    float sp[3], ep[3];
    F(s, sp);
    F(e, ep);
    if (dtStatusFailed(dt_->query->findPath(startRef, endRef, sp, ep, &dt_->filter, path, &n, kMax)) || n == 0)
        return false;
    const bool complete = path[n - 1] == endRef;
    float endOnPath[3];
    dtVcopy(endOnPath, ep);
    if (!complete) dt_->query->closestPointOnPoly(path[n - 1], ep, endOnPath, nullptr);
    float pts[kMax * 3];
    unsigned char flags[kMax];
    dtPolyRef refs[kMax];
    int m = 0;
    if (dtStatusFailed(dt_->query->findStraightPath(sp, endOnPath, path, n, pts, flags, refs, &m, kMax))) return false;
    for (int i = 0; i < m; ++i) corners.push_back(V(&pts[i * 3]));
    return complete;
}

int NavigationSystem::polygonCount() {
    EnsureMesh();
    return dt_->polygons;
}

REGISTER_WORLD_SYSTEM(NavigationSystem, 500);
