#pragma once
// Navigation: the walkable mesh of a scene, the agents that walk it and the links (windows,
// ladders, gaps) that join parts of it. Served by engine/navigation.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SceneObject.h"

class OffMeshLink;

// Moves its scene object along the navigation mesh towards a destination, steering round
// walls and round other agents and never leaving the mesh. The transform is moved in the
// frame's step 7 (after Update, before the animators).
//
// Pace: when `speed` > 0 and the object carries an Animator whose rootSpeed() is above 0,
// the agent walks at that root speed (the forward pace of the clips playing), so walk and
// run paces come from the animation and `speed` acts as an on/off switch; otherwise it
// walks at `speed`. Speed 0 (or `isStopped`) holds it in place: it is not pushed by others.
//
// A disabled agent (or one on an inactive object) neither moves nor plans; SetDestination on
// it does nothing. Enabling it again places it on the mesh where its transform stands, with
// no path. Moving the transform from outside (not through the agent) places the agent there.
class NavMeshAgent final : public Component {
public:
    float speed = 3.5f;             // metres per second
    float angularSpeed = 120.0f;    // degrees per second the object turns towards its way
    float acceleration = 8.0f;      // metres per second squared
    float stoppingDistance = 0.0f;  // stops this close to the destination
    float radius = 0.5f;
    float height = 2.0f;
    bool autoBraking = true;        // slows down before the destination
    bool isStopped = false;         // holds it in place, keeping its path
    bool updateRotation = true;     // turn the object towards its movement

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

    // Asks for a path to the point on the mesh nearest `target`. Cheap to call every frame
    // with the same or a moving target (the path is planned again only when the target has
    // moved off its last polygon of the mesh or far). False when the agent is disabled or
    // not on a mesh, or the target is nowhere near the mesh.
    bool SetDestination(Vector3 target);
    // Drops the path; the agent brakes and stands.
    void ResetPath();
    // Places the agent (and its object) at the mesh point nearest `position`, without a path.
    bool Warp(Vector3 position);

    // The destination on the mesh (the last target asked, pulled onto the mesh).
    [[nodiscard]] Vector3 destination() const { return destination_; }
    // Distance left along the path; 0 with no path.
    [[nodiscard]] float remainingDistance() const;
    [[nodiscard]] Vector3 velocity() const { return velocity_; }
    [[nodiscard]] bool hasPath() const { return hasPath_; }
    [[nodiscard]] bool isOnNavMesh() const { return onMesh_; }
    // True while the agent crosses an off-mesh link (a window, a ladder).
    [[nodiscard]] bool isOnOffMeshLink() const { return currentLink_.get() != nullptr; }
    // The link being crossed, or null.
    [[nodiscard]] OffMeshLink* currentOffMeshLink() const { return currentLink_.get(); }
    // The scene object of the link being crossed (its tag names the surface), or null.
    [[nodiscard]] SceneObject* currentOffMeshLinkObject() const;

private:
    friend class NavigationSystem;
    // Written by the navigation system.
    int crowdIndex_ = -1;
    bool onMesh_ = false;
    bool hasPath_ = false;
    bool hasTarget_ = false;
    bool placePending_ = false;  // enabled or warped: place on the mesh at the next step
    Vector3 destination_{};
    Vector3 velocity_{};
    float remaining_ = 0.0f;
    unsigned long long targetPoly_ = 0;
    float targetTime_ = 0.0f;
    Vector3 lastWritten_{};      // where the agent last put the transform
    uint64_t lastVersion_ = 0;   // the transform's version right after that
    Ref<OffMeshLink> currentLink_;
};

// A hand-placed connection between two points of the mesh that the mesh itself does not
// join: a window to climb, a ladder, a gap to jump. Each end is the transform `start` / `end`
// when set, else the point `startPoint` / `endPoint` given in this object's local space.
// Links present when the mesh is built become part of it; enabling, disabling or adding one
// later has the mesh built again at the next navigation step. The link's object tag tells
// the walkers what surface they cross.
class OffMeshLink final : public Component {
public:
    Ref<Transform> start;
    Ref<Transform> end;
    Vector3 startPoint{};
    Vector3 endPoint{0, 0, 1};
    bool bidirectional = true;
    float width = 0.0f;  // 0: a single point at each end (snapped within the agent radius)

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

    [[nodiscard]] Vector3 startPosition() const;
    [[nodiscard]] Vector3 endPosition() const;
};

// How the scene's navigation mesh is built (one per scene; a scene without it gets these
// defaults). The mesh is built from the static colliders marked `navMeshSource`, plus the
// enabled OffMeshLinks, at the first navigation step after the scene loads (or after
// Rebuild()). Slope in degrees, the rest in metres.
class NavMeshSettings final : public Component {
public:
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;
    float cellSize = 0.2f;
    float cellHeight = 0.1f;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    // Builds the mesh again at the next navigation step (after the walkable ground changed).
    void Rebuild();
};

// Queries on the current world's navigation mesh.
namespace NavMesh {
// The mesh point nearest `position` within `maxDistance` (in each axis); false when none.
bool SamplePosition(Vector3 position, float maxDistance, Vector3& hit);
// The corners of a path from `from` to `to` (both pulled onto the mesh); false when no
// path reaches `to` (the corners then lead as near as the mesh allows).
bool CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners);
}  // namespace NavMesh
