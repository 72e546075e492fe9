#pragma once
// Navigation: the walkable mesh of a scene, the agents that walk it and the links (windows,
// ladders, gaps) that join parts of it. Served by engine/navigation.
//
// Scene data:
//   {"type": "NavMeshSettings", "agentRadius": 0.4, "agentHeight": 1.8, "maxClimb": 0.4, "maxSlope": 45}
//   {"type": "NavMeshSource", "center": [0,-0.5,0], "size": [40,1,40]}        a box of ground or wall
//   {"type": "NavMeshSource", "vertices": [[0,0,0],[4,0,0],[0,0,4]], "indices": [0,2,1]}
//   {"type": "BoxCollider", "size": [1,3,8], "navMeshSource": true}          a collider marked for it
//   {"type": "NavMeshAgent", "speed": 3.5, "radius": 0.4, "stoppingDistance": 1}
//   {"type": "OffMeshLink", "startPoint": [0,0,-1], "endPoint": [0,0,1], "bidirectional": true}
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/SceneObject.h"

class OffMeshLink;
class NavigationSystem;

// Moves its scene object along the navigation mesh towards a destination, steering round
// walls and round other agents and never leaving the mesh. The transform is moved in the
// frame's step 7 (after Update, before the animators), by the scaled frame delta: at time
// scale 0 agents stand still.
//
// Pace: when `speed` > 0 and the object carries an Animator whose rootSpeed() is above 0,
// the agent walks at that root speed (the forward pace of the walk or run clip playing), so
// walk and run paces come from the animation and `speed` acts as an on/off switch (the
// enemies' 0.1 after a stagger still walks and runs at full pace); otherwise it walks at
// `speed`. Speed 0 (or `isStopped`) holds it in place: it keeps its path, stops at once and
// is not pushed by others (an agent already crossing an off-mesh link finishes first).
//
// A disabled agent (or one on an inactive object) neither moves nor plans; SetDestination on
// it does nothing. Enabling it again places it on the mesh where its transform stands, with
// no path. Moving the transform from outside (not through the agent) places the agent there.
class NavMeshAgent final : public Component {
public:
    float speed = 3.5f;             // metres per second
    float angularSpeed = 120.0f;    // degrees per second the object turns towards its way
    float acceleration = 8.0f;      // metres per second squared
    float stoppingDistance = 0.0f;  // stops this close to the destination (it slows down over
                                    // the last two radii either way); agents chasing the same
                                    // point also stop on touching one that stopped nearer it
    float radius = 0.5f;
    float height = 2.0f;
    bool isStopped = false;      // holds it in place, keeping its path
    bool updateRotation = true;  // turn the object towards its movement

    NavMeshAgent();
    ~NavMeshAgent() override;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

    // Asks for a path to the point on the mesh nearest `target`. Cheap to call every frame
    // with the same or a moving target (a target that moved a little drags the path's end
    // along the mesh; the path is planned again only when it moved far). False when the
    // agent is disabled or not on a mesh, or the target is nowhere near the mesh.
    bool SetDestination(Vector3 target);
    // Drops the path; the agent brakes and stands.
    void ResetPath();
    // Places the agent (and its object) at the mesh point nearest `position`, without a path.
    bool Warp(Vector3 position);

    // The destination on the mesh (the last target asked, pulled onto the mesh).
    [[nodiscard]] Vector3 destination() const;
    // Distance left along the path in metres; 0 with no path.
    [[nodiscard]] float remainingDistance() const;
    // Metres per second, as the agent moved in the last navigation step.
    [[nodiscard]] Vector3 velocity() const;
    [[nodiscard]] bool hasPath() const;
    [[nodiscard]] bool isOnNavMesh() const;
    // True while the agent crosses an off-mesh link (a window, a ladder).
    [[nodiscard]] bool isOnOffMeshLink() const;
    // The link being crossed, or null (also when its component was destroyed since).
    [[nodiscard]] OffMeshLink* currentOffMeshLink() const;
    // The scene object of the link being crossed (its tag names the surface), or null.
    [[nodiscard]] SceneObject* currentOffMeshLinkObject() const;

private:
    friend class NavigationSystem;
    // What the navigation system keeps of the agent (engine/navigation/AgentState.h).
    struct State;
    std::unique_ptr<State> state_;
};

// A hand-placed connection between two points of the mesh that the mesh itself does not
// join: a window to climb, a ladder, a gap to jump. Each end is the transform `start` / `end`
// when set, else the point `startPoint` / `endPoint` given in this object's local space.
// Links present when the mesh is built become part of it; enabling, disabling or adding one
// later has the mesh built again at the next navigation step. The link's object tag tells
// the walkers what surface they cross. Agents cross it in a straight line.
class OffMeshLink final : public Component {
public:
    Ref<Transform> start;
    Ref<Transform> end;
    Vector3 startPoint{};
    Vector3 endPoint{0, 0, 1};
    bool bidirectional = true;
    // How far an end may lie from the mesh and still join it; 0: twice the agent radius
    // (the mesh keeps that far from walls, so a window's ends set at the wall still join).
    float snapRadius = 0.0f;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

    [[nodiscard]] Vector3 startPosition() const;
    [[nodiscard]] Vector3 endPosition() const;
};

// Static walkable ground or walls for the navigation mesh, given on their own: a box
// (`center`, `size`, in the object's local space) or, when `vertices` is set, a triangle
// mesh. Colliders marked `navMeshSource` count the same way, so a collider needs no
// NavMeshSource beside it; this one serves geometry that has no collider. Both are read
// when the mesh is built: moving them later needs NavMeshSettings::Rebuild().
class NavMeshSource final : public Component {
public:
    Vector3 center{};
    Vector3 size{1, 1, 1};
    std::vector<Vector3> vertices;  // local space
    std::vector<int> indices;       // three per triangle

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
    // Appends the shape as world-space triangles.
    void GetWorldTriangles(std::vector<Vector3>& verts, std::vector<int>& tris) const;
};

// How the scene's navigation mesh is built (one per scene; a scene without it gets these
// defaults). The mesh is built from the NavMeshSources and the solid colliders marked
// `navMeshSource`, plus the enabled OffMeshLinks, at the first navigation step (or query)
// after the scene loads, or after Rebuild(). Slope in degrees, the rest in metres.
class NavMeshSettings final : public Component {
public:
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;
    float cellSize = 0.2f;
    float cellHeight = 0.05f;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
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
// Polygons in the current mesh (0 when there is none), for tools and tests.
[[nodiscard]] int PolygonCount();
}  // namespace NavMesh
