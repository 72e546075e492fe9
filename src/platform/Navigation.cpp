/*
 * Connects the navigation components to the NavigationSystem of their world, which does the
 * planning and moving. Each component adds itself to that system when enabled and removes itself
 * when disabled; the agent's calls are then passed on only while its shared state says it is
 * registered. Sources and links also turn their local shapes and points into world space. The free
 * queries at the end have no component to start from, so they go through the current world
 * instead.
 */
#include "platform/Navigation.h"

#include "engine/navigation/AgentState.h"
#include "engine/navigation/NavMeshBuild.h"
#include "engine/navigation/NavigationSystem.h"
#include "platform/Reflect.h"
#include "platform/World.h"

namespace {
// Null when the component's world has no navigation system, so each caller tests the result and
// enabling or disabling then does nothing.
NavigationSystem* SystemOf(const Component& c) { return c.world().GetSystem<NavigationSystem>(); }
NavigationSystem* CurrentSystem() {
    World* w = World::Current();
    return w ? w->GetSystem<NavigationSystem>() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- agent

NavMeshAgent::NavMeshAgent() : state_(std::make_unique<State>()) {}
// Defaulted here and not in the header because unique_ptr needs the full State type to delete it,
// and only AgentState.h gives that.
NavMeshAgent::~NavMeshAgent() = default;

Vector3 NavMeshAgent::destination() const { return state_->destination_; }
Vector3 NavMeshAgent::velocity() const { return state_->velocity_; }
bool NavMeshAgent::hasPath() const { return state_->hasPath_; }
// Index 0 is a valid place in the crowd; only a negative one means the agent is off the mesh.
bool NavMeshAgent::isOnNavMesh() const { return state_->crowdIndex_ >= 0; }
bool NavMeshAgent::isOnOffMeshLink() const { return state_->onLink_; }
OffMeshLink* NavMeshAgent::currentOffMeshLink() const { return state_->currentLink_.get(); }

// The strings are the keys of the scene data, so they must stay as they are even if a member is
// renamed. Path, velocity and the rest of state_ are not reflected.
void NavMeshAgent::Reflect(Reflector& r) {
    r.Field("speed", speed);
    r.Field("angularSpeed", angularSpeed);
    r.Field("acceleration", acceleration);
    r.Field("stoppingDistance", stoppingDistance);
    r.Field("radius", radius);
    r.Field("height", height);
    r.Field("isStopped", isStopped);
    r.Field("updateRotation", updateRotation);
}

void NavMeshAgent::OnEnable() {
    if (auto* s = SystemOf(*this)) s->Add(*this);
}

void NavMeshAgent::OnDisable() {
    if (auto* s = SystemOf(*this)) s->Remove(*this);
}

// The registered_ test must come first: it keeps system_ from being used by an agent that no
// system holds.
bool NavMeshAgent::SetDestination(Vector3 target) {
    // Only a registered agent walks; the rules ask this every frame of every chasing villager.
    return state_->registered_ && state_->system_->SetDestination(*this, target);
}

void NavMeshAgent::ResetPath() {
    if (state_->registered_) state_->system_->ResetPath(*this);
}

bool NavMeshAgent::Warp(Vector3 position) { return state_->registered_ && state_->system_->Warp(*this, position); }

// An unregistered agent also gives 0, so 0 alone does not prove arrival.
float NavMeshAgent::remainingDistance() const {
    return state_->registered_ ? state_->system_->RemainingDistance(*this) : 0.0f;
}

SceneObject* NavMeshAgent::currentOffMeshLinkObject() const {
    OffMeshLink* l = state_->currentLink_.get();
    return l ? &l->gameObject() : nullptr;
}

// ---------------------------------------------------------------- link

void OffMeshLink::Reflect(Reflector& r) {
    r.Field("start", start);
    r.Field("end", end);
    r.Field("startPoint", startPoint);
    r.Field("endPoint", endPoint);
    r.Field("bidirectional", bidirectional);
    r.Field("snapRadius", snapRadius);
}

void OffMeshLink::OnEnable() {
    if (auto* s = SystemOf(*this)) s->Add(*this);
}

void OffMeshLink::OnDisable() {
    if (auto* s = SystemOf(*this)) s->Remove(*this);
}

// A set transform wins and its world position is used as it is; startPoint is local and follows
// this object. With the object unrotated and unscaled at (5, 0, 2), a startPoint of (0, 0, -1)
// gives (5, 0, 1).
Vector3 OffMeshLink::startPosition() const {
    if (Transform* t = start.get()) return t->position();
    return transform().TransformPoint(startPoint);
}

Vector3 OffMeshLink::endPosition() const {
    if (Transform* t = end.get()) return t->position();
    return transform().TransformPoint(endPoint);
}

// ---------------------------------------------------------------- source

void NavMeshSource::Reflect(Reflector& r) {
    r.Field("center", center);
    r.Field("size", size);
    r.Field("vertices", vertices);
    r.Field("indices", indices);
}

void NavMeshSource::OnEnable() {
    if (auto* s = SystemOf(*this)) s->Add(*this);
}

void NavMeshSource::OnDisable() {
    if (auto* s = SystemOf(*this)) s->Remove(*this);
}

// Appends to both lists without clearing them, so several sources can share one pair. When
// vertices is set, size is ignored.
void NavMeshSource::GetWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const {
    const Transform& t = transform();
    if (vertices.empty()) {
        AppendBoxTriangles(t, center, size, verts, tris);
        return;
    }
    // Taken before any vertex is added: the source's indices count from its own first vertex and
    // must be shifted past those already there. With 8 vertices present, the triangle 0, 2, 1 is
    // stored as 8, 10, 9.
    const int base = static_cast<int>(verts.size());
    const int n = static_cast<int>(vertices.size());
    // The centre is added in local space, so the object's rotation and scale act on it too.
    for (const Vector3& v : vertices) verts.push_back(t.TransformPoint(v + center));
    // One or two indices left over at the end are ignored: 7 indices make two triangles. Adding 2
    // to i, instead of subtracting it from the unsigned size, keeps an empty list from wrapping
    // round.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A bad index is a fault of the scene data: that triangle is left out.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        tris.insert(tris.end(), {base + a, base + b, base + c});
    }
}

// ---------------------------------------------------------------- settings

void NavMeshSettings::Reflect(Reflector& r) {
    r.Field("agentRadius", agentRadius);
    r.Field("agentHeight", agentHeight);
    r.Field("maxClimb", maxClimb);
    r.Field("maxSlope", maxSlope);
    r.Field("cellSize", cellSize);
    r.Field("cellHeight", cellHeight);
    r.Method("Rebuild", &NavMeshSettings::Rebuild);
}

void NavMeshSettings::OnEnable() {
    if (auto* s = SystemOf(*this)) s->Add(*this);
}

void NavMeshSettings::OnDisable() {
    if (auto* s = SystemOf(*this)) s->Remove(*this);
}

void NavMeshSettings::Rebuild() {
    if (auto* s = SystemOf(*this)) s->MarkDirty();
}

// ---------------------------------------------------------------- queries

namespace NavMesh {
// Without a system hit is left unwritten, so read it only after true.
bool SamplePosition(Vector3 position, float maxDistance, Vector3& hit) {
    auto* s = CurrentSystem();
    return s && s->SamplePosition(position, maxDistance, hit);
}

bool CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) {
    auto* s = CurrentSystem();
    // Emptied so that a caller reusing the vector does not walk the corners of an earlier path.
    if (!s) {
        corners.clear();
        return false;
    }
    return s->CalculatePath(from, to, corners);
}

int PolygonCount() {
    auto* s = CurrentSystem();
    return s ? s->polygonCount() : 0;
}
}  // namespace NavMesh

REGISTER_COMPONENT(NavMeshAgent);
REGISTER_COMPONENT(OffMeshLink);
REGISTER_COMPONENT(NavMeshSource);
REGISTER_COMPONENT(NavMeshSettings);
