#pragma once
// Exact geometry of one collider's shape for the queries: rays against boxes, spheres and
// capsules, distances from points, and spheres swept against any shape. Bullet finds the
// candidates; these give the answers, since its convex casts stop early for large spheres.
#include <vector>

#include "engine/physics/BulletWorld.h"

namespace shape_geometry {

// Whether `worldPoint` lies inside (or on) a convex collider; meshes have no inside.
[[nodiscard]] bool Contains(const ColliderProxy& p, const btVector3& worldPoint);

// First entry of a ray (unit `dir`, up to `maxLength`) into a convex collider, from outside.
[[nodiscard]] bool RayConvex(const ColliderProxy& p, const btVector3& from, const btVector3& dir, float maxLength,
                             float& distance, btVector3& normal);

// A ray against one collider of any kind, entering from outside (a mesh from its front).
[[nodiscard]] bool RayShape(const ColliderProxy& p, const btVector3& from, const btVector3& dir, float maxLength,
                            float& distance, btVector3& normal);

// Triangles (world space) of a mesh collider that touch a world box.
void MeshTrianglesIn(const ColliderProxy& p, const btVector3& aabbMin, const btVector3& aabbMax,
                     std::vector<btVector3>& triangles);

// Squared distance from the segment p0..p1 to the box [lo, hi] (0 when they meet).
[[nodiscard]] btScalar SegmentAabbDistance2(const btVector3& p0, const btVector3& p1, const btVector3& lo,
                                            const btVector3& hi);

// A collider as seen by distance queries: a convex shape or a set of world triangles.
class DistanceField final {
public:
    DistanceField(const ColliderProxy& p, const btVector3& aabbMin, const btVector3& aabbMax);
    // The point of the shape nearest `worldPoint` (itself when inside a convex shape).
    [[nodiscard]] btVector3 ClosestPoint(const btVector3& worldPoint) const;
    [[nodiscard]] bool empty() const { return mesh_ && triangles_.empty(); }

private:
    const ColliderProxy& p_;
    bool mesh_ = false;
    std::vector<btVector3> triangles_;
};

// A sphere of `radius` swept from `from` along unit `dir` for `length`: where it first
// touches the shape. A start already touching counts as distance 0.
[[nodiscard]] bool SweepSphere(const DistanceField& shape, const btVector3& from, const btVector3& dir, float length,
                               float radius, float& distance, btVector3& point, btVector3& normal);

// How a convex shape placed at `at` stands to a collider (its mesh triangles given in world space).
struct Separation {
    bool valid = false;
    float distance = 0;         // negative when they overlap
    btVector3 normal{0, 1, 0};  // from the collider towards the shape
    btVector3 point{0, 0, 0};   // on the collider
};
[[nodiscard]] Separation Separate(const btConvexShape& shape, const btTransform& at, const ColliderProxy& p,
                                  const std::vector<btVector3>& meshTriangles);

// A convex shape swept by `delta` (no turning) against a collider: the fraction of the move
// at which it first touches, by conservative advancement on exact distances. Touching at the
// start counts only when the move goes further in.
struct SweepResult {
    bool hit = false;
    float fraction = 1;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
};
[[nodiscard]] SweepResult SweepConvex(const btConvexShape& shape, const btTransform& from, const btVector3& delta,
                                      const ColliderProxy& p, const std::vector<btVector3>& meshTriangles);

// Whether two shapes placed in the world touch, for trigger pairs: they need only a yes or
// no, not the contact points of the solver's narrow phase. Exact for boxes, spheres and
// capsules (touching counts); other shapes give Unsupported.
enum class Overlap { Apart, Touching, Unsupported };
[[nodiscard]] Overlap ShapesOverlap(const btCollisionShape& a, const btTransform& at, const btCollisionShape& b,
                                    const btTransform& bt);

}  // namespace shape_geometry
