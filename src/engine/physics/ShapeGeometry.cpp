/*
 * Answers ray, distance, sweep and overlap questions about single collision shapes with closed
 * formulas where a box, sphere or capsule allows it, and with Bullet's ray test or GJK elsewhere.
 * Convex shapes are handled in their own frame, and results are turned back to the world. Meshes
 * are first cut down to a flat list of world-space triangles, three vertices each, gathered for a
 * box the caller picks; the distance field, the separation and the convex sweep then walk that
 * list. Both sweeps advance in steps by the current gap, so they depend on the distance functions.
 * Nothing is kept between calls except what a distance field holds.
 */
#include "engine/physics/ShapeGeometry.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace shape_geometry {
namespace {

struct CapsuleInfo {
    int axis;
    // The half height covers only the straight part; the caps reach one radius further at each
    // end.
    float radius, halfHeight;
};

// The cast is unchecked, so the shape type must be tested before calling.
CapsuleInfo CapsuleOf(const btCollisionShape* s) {
    auto* c = static_cast<const btCapsuleShape*>(s);
    return {c->getUpAxis(), c->getRadius(), c->getHalfHeight()};
}

btVector3 Axis(int i) {
    btVector3 a(0, 0, 0);
    a[i] = 1;
    return a;
}

// Nearest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    // The projections d1 to d6 sort p into a region of the triangle: a corner first, then an edge,
    // then the face. The order matters, because the later formulas rely on the earlier regions
    // being ruled out.
    btVector3 ab = b - a, ac = c - a, ap = p - a;
    btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    btVector3 bp = p - b;
    btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    btScalar vc = d1 * d4 - d3 * d2;
    // Beyond edge ab: d1 / (d1 - d3) is how far along it p projects. With a (0,0,0), b (2,0,0), c
    // (0,2,0) and p (1,-1,0), d1 is 2 and d3 is -2, giving 0.5 and the point (1,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    btVector3 cp = p - c;
    btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Above the face: va, vb and vc are the barycentric weights before scaling, and dividing by
    // their sum makes them add up to 1.
    btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// First t >= 0 at which the ray enters a ball; false when it misses or starts inside.
bool RayBall(const btVector3& from, const btVector3& dir, const btVector3& centre, float r, float& t) {
    // Solves the quadratic for the nearer root, with its leading term dropped because `dir` has
    // unit length. From 5 units away towards a ball of radius 1, b is -5, c is 24 and disc is 1,
    // so t is 4.
    btVector3 m = from - centre;
    btScalar b = m.dot(dir), c = m.length2() - r * r;
    // A start on the surface is refused as well as one inside.
    if (c <= 0) return false;
    btScalar disc = b * b - c;
    // With the start outside, b > 0 means the ball lies behind it.
    if (b > 0 || disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}

// Receives triangles in the mesh's frame and appends them in world space. It keeps references to
// the transform and the list, so both must outlive it.
class Collect final : public btTriangleCallback {
public:
    Collect(const btTransform& tr, std::vector<btVector3>& out) : tr_(tr), out_(out) {}
    void processTriangle(btVector3* tri, int, int) override {
        // Three entries per triangle, in order; the loops that read these lists step by 3 and rely
        // on it.
        for (int i = 0; i < 3; ++i) out_.push_back(tr_ * tri[i]);
    }

private:
    const btTransform& tr_;
    std::vector<btVector3>& out_;
};

}  // namespace

// The inverse transform uses the transposed basis, which holds only for a rotation without scale.
// Lengths are then the same in both frames, so the tests can be made in the shape's own frame.
bool Contains(const ColliderProxy& p, const btVector3& worldPoint) {
    const btVector3 l = p.worldTransform.invXform(worldPoint);
    const btCollisionShape* s = p.shape.get();
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            // Bullet keeps a box's core smaller by its collision margin; adding the margin gives
            // the full box.
            btVector3 he = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            return std::fabs(l.x()) <= he.x() && std::fabs(l.y()) <= he.y() && std::fabs(l.z()) <= he.z();
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return l.length() <= static_cast<const btSphereShape*>(s)->getRadius();
        case CAPSULE_SHAPE_PROXYTYPE: {
            CapsuleInfo c = CapsuleOf(s);
            btVector3 seg(0, 0, 0);
            // The nearest point of the capsule's inner segment. With half height 1 and radius 0.5,
            // a point at 1.3 on the axis clamps to 1 and lies 0.3 away, so it is inside.
            seg[c.axis] = std::clamp(l[c.axis], -c.halfHeight, c.halfHeight);
            return (l - seg).length() <= c.radius;
        }
        default:
            return false;
    }
}

// `distance` and `normal` are written only on success. `dir` must have unit length, or the sphere
// formula breaks and t is no longer a distance.
bool RayConvex(const ColliderProxy& p, const btVector3& from, const btVector3& dir, float maxLength, float& distance,
               btVector3& normal) {
    const btCollisionShape* s = p.shape.get();
    const btMatrix3x3& basis = p.worldTransform.getBasis();
    const btVector3 lf = p.worldTransform.invXform(from);
    const btVector3 ld = basis.transpose() * dir;
    float t = 0;
    btVector3 n(0, 0, 0);
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 he = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            // Slab test: the ray is inside the box while it is between all three pairs of faces,
            // so the entry is the latest of the entries and the exit the earliest of the exits.
            // With half extents 1, a ray from x = -3 along +x enters at 2 and leaves at 4.
            float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
            int axis = -1;
            for (int i = 0; i < 3; ++i) {
                // Parallel to this pair of faces: dividing would blow up, and the ray is either
                // between them all the way or never.
                if (std::fabs(ld[i]) < 1e-12f) {
                    if (std::fabs(lf[i]) > he[i]) return false;
                    continue;
                }
                float t1 = (-he[i] - lf[i]) / ld[i], t2 = (he[i] - lf[i]) / ld[i];
                // A ray running towards the negative side meets the far plane's t first; the swap
                // makes t1 the entry again.
                if (t1 > t2) std::swap(t1, t2);
                if (t1 > tmin) {
                    tmin = t1;
                    axis = i;
                }
                tmax = std::min(tmax, t2);
                if (tmin > tmax) return false;
            }
            if (axis < 0 || tmin < 0) return false;  // behind, or starting inside
            t = tmin;
            // The face entered is the one whose outward normal opposes the travel on that axis.
            n[axis] = ld[axis] > 0 ? -1.0f : 1.0f;
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const float r = static_cast<const btSphereShape*>(s)->getRadius();
            if (!RayBall(lf, ld, btVector3(0, 0, 0), r, t)) return false;
            n = (lf + ld * t) / r;
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            // Needed before the parts are tested one by one: from the middle of a long capsule, a
            // ray along the axis would otherwise enter a cap's ball from within and report a hit.
            if (Contains(p, from)) return false;
            const CapsuleInfo c = CapsuleOf(s);
            const btVector3 a = Axis(c.axis);
            float best = std::numeric_limits<float>::infinity();
            // The straight part, as an infinite cylinder cut to its length.
            btVector3 fp = lf - a * lf.dot(a), dp = ld - a * ld.dot(a);
            // Works on the components across the axis. Their direction is not of unit length, so A
            // stays in the quadratic. When A is nearly 0 the ray runs along the axis and can enter
            // only through a cap.
            btScalar A = dp.length2(), B = fp.dot(dp), C = fp.length2() - c.radius * c.radius;
            if (A > 1e-12f) {
                btScalar disc = B * B - A * C;
                if (disc >= 0) {
                    float tc = (-B - std::sqrt(disc)) / A;
                    btVector3 hit = lf + ld * tc;
                    // A hit past the end of the straight part is on the endless cylinder, not the
                    // capsule; the caps decide then.
                    if (tc >= 0 && std::fabs(hit.dot(a)) <= c.halfHeight) {
                        best = tc;
                        n = (hit - a * hit.dot(a)) / c.radius;
                    }
                }
            }
            // The two caps.
            for (float side : {1.0f, -1.0f}) {
                float tb;
                btVector3 centre = a * (side * c.halfHeight);
                // Whole balls can stand in for the half caps: their inner halves lie inside the
                // capsule, so from outside the ray meets the real surface no later, and the
                // nearest entry wins.
                if (RayBall(lf, ld, centre, c.radius, tb) && tb < best) {
                    best = tb;
                    n = (lf + ld * tb - centre) / c.radius;
                }
            }
            if (!std::isfinite(best)) return false;
            t = best;
            break;
        }
        default:
            return false;
    }
    // The length is checked once here for all shapes, before the outputs are touched.
    if (t > maxLength) return false;
    distance = t;
    normal = (basis * n).normalized();
    return true;
}

namespace {

// Bullet's triangle ray test for meshes; the nearest hit.
class MeshRay final : public btCollisionWorld::RayResultCallback {
public:
    MeshRay() {
        // Triangles count from their front only, so a ray from inside a closed mesh goes out.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    // Keeps the nearest hit. The returned fraction tells Bullet how far along the ray hits still
    // matter.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            normal = normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            hit = true;
        }
        return m_closestHitFraction;
    }
    bool hit = false;
    btVector3 normal{0, 1, 0};
};

}  // namespace

// Meshes go to Bullet's triangle test and the rest to the formulas, which answer false for a shape
// they don't know.
bool RayShape(const ColliderProxy& p, const btVector3& from, const btVector3& dir, float maxLength, float& distance,
              btVector3& normal) {
    if (p.shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
        return RayConvex(p, from, dir, maxLength, distance, normal);
    // Bullet's single-object test needs the collision object, so a mesh without one cannot be hit.
    if (!p.object) return false;
    MeshRay cb;
    // Bullet takes two end points instead of a direction, so `maxLength` must be finite for a
    // mesh.
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), from + dir * maxLength), p.object.get(),
                                    p.shape.get(), p.worldTransform, cb);
    if (!cb.hit) return false;
    // Turns the fraction back into a length: 0.25 of a 20 unit ray is 5.
    distance = cb.m_closestHitFraction * maxLength;
    normal = cb.normal.normalized();
    return true;
}

// Appends without clearing the list. The box is rebuilt around its turned corners and so may grow,
// which means triangles just outside the world box can come along; callers get candidates, not an
// exact cut.
void MeshTrianglesIn(const ColliderProxy& p, const btVector3& aabbMin, const btVector3& aabbMax,
                     std::vector<btVector3>& triangles) {
    if (p.shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return;
    // The world box as a box in the mesh's own frame. An endless box (a sphere of infinite
    // radius) is cut to a finite one first: its corners would turn into NaN there.
    constexpr btScalar kFar = 1e6f;
    const btVector3 far(kFar, kFar, kFar);
    btVector3 wmin = aabbMin, wmax = aabbMax;
    wmin.setMax(-far);
    wmax.setMin(far);
    // Starts inside out, so the first corner sets both bounds.
    btVector3 lmin(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), lmax = -lmin;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the low or high side on each axis: i = 5 takes high x, low y and high
        // z.
        btVector3 corner((i & 1) ? wmax.x() : wmin.x(), (i & 2) ? wmax.y() : wmin.y(), (i & 4) ? wmax.z() : wmin.z());
        btVector3 l = p.worldTransform.invXform(corner);
        lmin.setMin(l);
        lmax.setMax(l);
    }
    Collect cb(p.worldTransform, triangles);
    static_cast<const btBvhTriangleMeshShape*>(p.shape.get())->processAllTriangles(&cb, lmin, lmax);
}

// Keeps a reference to the proxy, which must outlive the field, while mesh triangles are copied as
// they stand now. The box has to cover the whole area later asked about, since triangles outside
// it may be missing.
DistanceField::DistanceField(const ColliderProxy& p, const btVector3& aabbMin, const btVector3& aabbMax) : p_(p) {
    const int type = p.shape->getShapeType();
    // An empty shape is treated as a mesh without triangles, which makes `empty()` true for it.
    if (type == TRIANGLE_MESH_SHAPE_PROXYTYPE || type == EMPTY_SHAPE_PROXYTYPE) {
        mesh_ = true;
        MeshTrianglesIn(p, aabbMin, aabbMax, triangles_);
    }
}

btVector3 DistanceField::ClosestPoint(const btVector3& worldPoint) const {
    if (mesh_) {
        // With no triangles the point itself comes back, so callers check `empty()` first.
        btVector3 best = worldPoint;
        btScalar bestD = BT_LARGE_FLOAT;
        for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
            btVector3 q = ClosestOnTriangle(worldPoint, triangles_[i], triangles_[i + 1], triangles_[i + 2]);
            btScalar d = (q - worldPoint).length2();
            if (d < bestD) {
                bestD = d;
                best = q;
            }
        }
        return best;
    }
    const btVector3 l = p_.worldTransform.invXform(worldPoint);
    const btCollisionShape* s = p_.shape.get();
    btVector3 q = l;
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 he = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            // Clamping each axis gives the nearest point: with half extents 1, (3, 0.5, 0) becomes
            // (1, 0.5, 0), and a point inside stays put.
            for (int i = 0; i < 3; ++i) q[i] = std::clamp(l[i], -he[i], he[i]);
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape*>(s)->getRadius();
            // Only points outside move to the surface, which also keeps a zero vector from being
            // normalized.
            if (l.length() > r) q = l.normalized() * r;
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            CapsuleInfo c = CapsuleOf(s);
            btVector3 seg(0, 0, 0);
            seg[c.axis] = std::clamp(l[c.axis], -c.halfHeight, c.halfHeight);
            btVector3 off = l - seg;
            if (off.length() > c.radius) q = seg + off.normalized() * c.radius;
            break;
        }
        default:
            break;
    }
    return p_.worldTransform * q;
}

bool SweepSphere(const DistanceField& shape, const btVector3& from, const btVector3& dir, float length, float radius,
                 float& distance, btVector3& point, btVector3& normal) {
    // Without this, the nearest point would be the sphere's own centre and an empty shape would
    // count as touched at the start.
    if (shape.empty()) return false;
    // Sphere tracing: the gap to the shape is a safe step along the line.
    constexpr float kTouch = 1e-4f;
    float t = 0;
    for (int i = 0; i < 200; ++i) {
        const btVector3 c = from + dir * t;
        const btVector3 q = shape.ClosestPoint(c);
        const btVector3 off = c - q;
        const float gap = off.length() - radius;
        // The tolerance ends the walk, as the gaps may shrink towards zero without reaching it. An
        // overlap at the start gives a negative gap and so distance 0.
        if (gap <= kTouch) {
            distance = t;
            point = q;
            // A centre on or inside the shape has no direction away from it, so the normal faces
            // back along the sweep.
            normal = off.fuzzyZero() ? -dir : off.normalized();
            return true;
        }
        // No part of the shape is nearer than the gap, so this step cannot jump over it. With
        // radius 0.5 and a wall 3 ahead, the first step is 2.5 and the next round reports the
        // touch there.
        t += gap;
        if (t > length) return false;
    }
    // Out of steps, as on a long grazing path: counted as a miss.
    return false;
}

namespace {

// GJK measures the gap, and the EPA solver supplies the depth when the two overlap, as a negative
// distance. The normal points from `b` towards `a`, and the point lies on `b`. The input's maximum
// distance keeps its huge default, so pairs far apart still get a gap, which the sweep needs.
Separation SeparateConvex(const btConvexShape& a, const btTransform& at, const btConvexShape& b,
                          const btTransform& bt) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&a, &b, &simplex, &epa);
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_transformA = at;
    in.m_transformB = bt;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    Separation s;
    if (!out.m_hasResult) return s;
    s.valid = true;
    s.distance = out.m_distance;
    s.normal = out.m_normalOnBInWorld;
    s.point = out.m_pointInWorld;
    return s;
}

}  // namespace

Separation Separate(const btConvexShape& shape, const btTransform& at, const ColliderProxy& p,
                    const std::vector<btVector3>& meshTriangles) {
    const int type = p.shape->getShapeType();
    if (type != TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        // Neither a triangle mesh nor convex: the result stays invalid.
        if (!p.shape->isConvex()) return {};
        return SeparateConvex(shape, at, *static_cast<const btConvexShape*>(p.shape.get()), p.worldTransform);
    }
    Separation best;
    for (size_t i = 0; i + 2 < meshTriangles.size(); i += 3) {
        btTriangleShape tri(meshTriangles[i], meshTriangles[i + 1], meshTriangles[i + 2]);
        // The default margin would thicken the triangle and shorten each distance.
        tri.setMargin(0);
        // The vertices are already in world space, hence the identity transform.
        Separation s = SeparateConvex(shape, at, tri, btTransform::getIdentity());
        // The smallest distance wins, so the deepest overlap beats a mere gap: -0.2 is taken over
        // 0.1.
        if (s.valid && (!best.valid || s.distance < best.distance)) best = s;
    }
    return best;
}

namespace {

SweepResult SweepOne(const btConvexShape& shape, const btTransform& from, const btVector3& delta,
                     const btConvexShape& other, const btTransform& otherAt) {
    SweepResult r;
    // The gap between a convex shape moving on a line and a convex obstacle is a convex
    // function of the travel, so stepping by gap / closing speed never passes the touch.
    constexpr float kTouch = 1e-4f;
    float t = 0;
    btTransform at = from;
    for (int i = 0; i < 48; ++i) {
        at.setOrigin(from.getOrigin() + delta * t);
        Separation s = SeparateConvex(shape, at, other, otherAt);
        if (!s.valid) return r;
        // How much the gap shrinks per whole `delta`; the normal points towards the moving shape,
        // so approaching makes it positive.
        const float closing = -delta.dot(s.normal);
        if (s.distance <= kTouch) {
            if (closing <= 0) return r;  // touching but leaving: free to go
            r.hit = true;
            r.fraction = t;
            r.normal = s.normal;
            r.point = s.point;
            return r;
        }
        // Apart and not closing: since the gap is convex in the travel, it won't shrink later
        // either.
        if (closing <= 1e-9f) return r;
        // Aims half a tolerance short of the surface, so the step lands within the touch range
        // without overlapping. With a gap of 1 and a `delta` of 4 straight at the obstacle, t
        // becomes just under 0.25.
        t += (s.distance - kTouch * 0.5f) / closing;
        if (t > 1) return r;
    }
    return r;
}

}  // namespace

SweepResult SweepConvex(const btConvexShape& shape, const btTransform& from, const btVector3& delta,
                        const ColliderProxy& p, const std::vector<btVector3>& meshTriangles) {
    // A move of no length has no direction to close in, so it hits nothing, even when the shapes
    // overlap.
    if (delta.fuzzyZero()) return {};
    if (p.shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        if (!p.shape->isConvex()) return {};
        return SweepOne(shape, from, delta, *static_cast<const btConvexShape*>(p.shape.get()), p.worldTransform);
    }
    // Each triangle on its own: the nearest touch of any of them.
    SweepResult best;
    for (size_t i = 0; i + 2 < meshTriangles.size(); i += 3) {
        btTriangleShape tri(meshTriangles[i], meshTriangles[i + 1], meshTriangles[i + 2]);
        tri.setMargin(0);
        SweepResult r = SweepOne(shape, from, delta, tri, btTransform::getIdentity());
        if (r.hit && (!best.hit || r.fraction < best.fraction)) best = r;
    }
    return best;
}

namespace {

// A primitive as the overlap tests see it: a box (half extents), or the points within
// `radius` of a segment from -halfHeight to +halfHeight along `axis` (a sphere has none).
struct Primitive {
    // Has no default: it may be read only after PrimitiveOf returned true.
    enum class Kind { Box, Round } kind;
    btVector3 halfExtents{0, 0, 0};
    float radius = 0;
    float halfHeight = 0;
    // Has no effect for a sphere, whose half height is 0.
    int axis = 1;
};

bool PrimitiveOf(const btCollisionShape& s, Primitive& out) {
    switch (s.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            out.kind = Primitive::Kind::Box;
            out.halfExtents = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
            return true;
        case SPHERE_SHAPE_PROXYTYPE:
            out.kind = Primitive::Kind::Round;
            out.radius = static_cast<const btSphereShape&>(s).getRadius();
            out.halfHeight = 0;
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const CapsuleInfo c = CapsuleOf(&s);
            out.kind = Primitive::Kind::Round;
            out.radius = c.radius;
            out.halfHeight = c.halfHeight;
            out.axis = c.axis;
            return true;
        }
        default:
            return false;
    }
}

// Squared distance from segment p0..p1 to the box [-he, he]: the distance is convex along the
// segment and a quadratic between the points where the segment crosses a face's plane, so the
// least of each piece's minimum is exact.
btScalar SegmentBoxDistance2(const btVector3& p0, const btVector3& p1, const btVector3& he) {
    const btVector3 d = p1 - p0;
    // Room for the two ends and the crossings with two planes on each of three axes.
    btScalar cuts[8];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) continue;
        for (btScalar plane : {-he[i], he[i]}) {
            const btScalar t = (plane - p0[i]) / d[i];
            // Crossings at the very ends add nothing, as 0 and 1 are already in the list.
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)  // a handful: insertion sort
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    btScalar best = BT_LARGE_FLOAT;
    for (int k = 0; k + 1 < n; ++k) {
        const btScalar t0 = cuts[k], t1 = cuts[k + 1];
        // No plane is crossed within a piece, so its middle tells the side for all of it.
        const btVector3 mid = p0 + d * ((t0 + t1) * 0.5f);
        // On this piece each axis lies wholly below, inside or above the box: sum the outside ones.
        btScalar qa = 0, qb = 0, qc = 0;
        for (int i = 0; i < 3; ++i) {
            btScalar bound;
            if (mid[i] > he[i])
                bound = he[i];
            else if (mid[i] < -he[i])
                bound = -he[i];
            else
                continue;
            // Adds (o + d t) squared for this axis, spread over the coefficients of t squared, t
            // and 1.
            const btScalar o = p0[i] - bound;
            qa += d[i] * d[i];
            qb += 2 * d[i] * o;
            qc += o * o;
        }
        // The lowest point of the parabola, held to the piece. When qa is about 0 the distance
        // doesn't change along the piece, so its start will do. For half extents 1 and a segment
        // from (-3,2,0) to (3,2,0), the middle piece has only y outside, giving 1.
        btScalar t = qa > 1e-12f ? std::clamp(-qb / (2 * qa), t0, t1) : t0;
        // Rounding can push the sum slightly below zero, hence the floor.
        best = std::min(best, std::max(btScalar(0), (qa * t + qb) * t + qc));
        if (best <= 0) break;
    }
    return best;
}

// Squared distance between segments p1..q1 and p2..q2 (Ericson, Real-Time Collision
// Detection 5.1.9).
btScalar SegmentSegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    // Finds the nearest parameters s and t on the two segments, each from 0 to 1. Segments of no
    // length are handled apart, since the general formulas divide by the squared lengths; spheres
    // arrive here as such points.
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    constexpr btScalar eps = 1e-12f;
    btScalar s = 0, t = 0;
    if (a <= eps && e <= eps) return r.length2();
    if (a <= eps) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= eps) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denom = a * e - b * b;
            // For parallel lines any s is as good, so 0 is taken and t follows from it.
            s = denom > eps ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            // When t leaves its segment it is set to that end and s is solved again for it. From
            // (0,0,0)-(2,0,0) to (1,1,0)-(1,3,0), t is -0.5 and becomes 0, s is 0.5, and the
            // squared distance is 1.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Separating-axis test of two boxes (Ericson 4.4.1); touching counts as overlapping.
bool BoxesOverlap(const btVector3& ea, const btTransform& at, const btVector3& eb, const btTransform& bt) {
    // Tries 15 directions: three face normals of each box and the nine cross products of their
    // edges. One direction with a gap proves them apart; with none, they overlap.
    const btMatrix3x3& A = at.getBasis();
    const btMatrix3x3& B = bt.getBasis();
    // B's axes in A's frame, and B's centre in A's frame.
    btScalar R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = A.getColumn(i).dot(B.getColumn(j));
            AbsR[i][j] = std::fabs(R[i][j]) + 1e-6f;  // edges nearly parallel: no false separation
        }
    const btVector3 tw = bt.getOrigin() - at.getOrigin();
    const btScalar t[3] = {tw.dot(A.getColumn(0)), tw.dot(A.getColumn(1)), tw.dot(A.getColumn(2))};
    for (int i = 0; i < 3; ++i) {
        const btScalar rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
        // Compares the centres' offset on the axis with the summed reach of both boxes. Aligned
        // boxes of half extent 1 overlap at offset 2 and are apart at 2.1.
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + eb[j]) return false;
    }
    // The cross products catch boxes that pass each other edge to edge, where no face normal shows
    // the gap.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            const btScalar rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

// The segment of a round primitive in the world.
void SegmentOf(const Primitive& p, const btTransform& at, btVector3& p0, btVector3& p1) {
    // With half height 0 both ends fall on the centre, so a sphere becomes a point.
    const btVector3 axis = at.getBasis().getColumn(p.axis) * p.halfHeight;
    p0 = at.getOrigin() - axis;
    p1 = at.getOrigin() + axis;
}

}  // namespace

btScalar SegmentAabbDistance2(const btVector3& p0, const btVector3& p1, const btVector3& lo, const btVector3& hi) {
    // Moves the origin to the box's centre, because the segment test expects a box symmetric about
    // it.
    const btVector3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    return SegmentBoxDistance2(p0 - centre, p1 - centre, half);
}

Overlap ShapesOverlap(const btCollisionShape& a, const btTransform& at, const btCollisionShape& b,
                      const btTransform& bt) {
    Primitive pa, pb;
    // One shape outside the three known kinds is enough to give up; the caller must then decide by
    // other means.
    if (!PrimitiveOf(a, pa) || !PrimitiveOf(b, pb)) return Overlap::Unsupported;
    auto result = [](bool touching) { return touching ? Overlap::Touching : Overlap::Apart; };
    using K = Primitive::Kind;
    if (pa.kind == K::Box && pb.kind == K::Box) return result(BoxesOverlap(pa.halfExtents, at, pb.halfExtents, bt));
    if (pa.kind == K::Round && pb.kind == K::Round) {
        btVector3 a0, a1, b0, b1;
        SegmentOf(pa, at, a0, a1);
        SegmentOf(pb, bt, b0, b1);
        const btScalar r = pa.radius + pb.radius;
        // Squares are compared to save a root. Two radii of 0.5 with the segments 1 apart give 1
        // <= 1, which is touching.
        return result(SegmentSegmentDistance2(a0, a1, b0, b1) <= r * r);
    }
    // A box and a round one: the segment in the box's frame.
    const bool boxFirst = pa.kind == K::Box;
    const Primitive& box = boxFirst ? pa : pb;
    const Primitive& round = boxFirst ? pb : pa;
    const btTransform& boxAt = boxFirst ? at : bt;
    btVector3 r0, r1;
    // The transform must be swapped along with the primitive, or the segment would be placed at
    // the box.
    SegmentOf(round, boxFirst ? bt : at, r0, r1);
    // The inverse transform keeps lengths, so the distance found in the box's frame can be held
    // against the radius directly.
    const btScalar d2 = SegmentBoxDistance2(boxAt.invXform(r0), boxAt.invXform(r1), box.halfExtents);
    return result(d2 <= round.radius * round.radius);
}

}  // namespace shape_geometry
