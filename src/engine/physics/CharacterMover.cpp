// The character mover: an upright capsule swept through the world with collide-and-slide,
// stepping up small ledges, sliding along walls and landing on floors.
#include <algorithm>
#include <cmath>

#include "engine/TransformStamps.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/ShapeGeometry.h"
#include "platform/World.h"

namespace {

struct MoverTouch {
    Ref<Collider> collider;
    btVector3 point, normal;
};

struct SweepHit {
    bool hit = false;
    ColliderProxy* proxy = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};
    float remaining = 0;  // length of the motion left after the hit
};

// What the mover collides with: solids that are not its own parts.
bool Blocks(const ColliderProxy& p, const CharacterController& self) {
    return !p.trigger() && p.ownerMover != &self && p.collider != &self;
}

// Whether a touch at `point` is the edge of something the mover may stand on: low enough
// for its step offset, with a walkable face just beside the edge.
bool IsStepEdge(const ColliderProxy& p, const btVector3& point, float feetY, const CharacterController& cc,
                float cosSlope) {
    if (point.y() - feetY > cc.stepOffset + 0.01f) return false;
    float d;
    btVector3 n;
    const btVector3 probe(point.x(), point.y() + 0.05f, point.z());
    // Straight down just inside the edge, from a little way on each side.
    for (float dx : {-0.02f, 0.02f})
        for (float dz : {-0.02f, 0.02f})
            if (shape_geometry::RayShape(p, probe + btVector3(dx, 0, dz), btVector3(0, -1, 0), 0.1f, d, n) &&
                n.y() > cosSlope)
                return true;
    return false;
}

btVector3 CapsuleHalfExtents(const btConvexShape& capsule) {
    btVector3 mn, mx;
    capsule.getAabb(btTransform::getIdentity(), mn, mx);
    return (mx - mn) * 0.5f;
}

// One move of one mover: the capsule's place as it is swept phase by phase, and what it met.
class MoverSweep {
public:
    MoverSweep(PhysicsSystem::Impl& impl, CharacterController& cc, ColliderProxy& self,
               std::vector<MoverTouch>& touched)
        : impl_(impl),
          cc_(cc),
          capsule_(*static_cast<btConvexShape*>(self.shape.get())),
          touched_(touched),
          start_(self.worldTransform.getOrigin()),
          pos_(start_),
          skin_(std::max(cc.skinWidth, 0.001f)),
          cosSlope_(std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad)) {}

    // Out of anything it was put inside (a teleport into a wall, a door swinging shut on it).
    void Depenetrate() {
        for (int i = 0; i < 4; ++i) {
            const btVector3 half = CapsuleHalfExtents(capsule_);
            float deepest = -0.001f;
            btVector3 push(0, 0, 0);
            for (ColliderProxy* p : impl_.CandidatesIn(pos_ - half, pos_ + half, Physics::AllLayers)) {
                if (!Blocks(*p, cc_)) continue;
                std::vector<btVector3> tris;
                shape_geometry::MeshTrianglesIn(*p, pos_ - half, pos_ + half, tris);
                shape_geometry::Separation sep =
                    shape_geometry::Separate(capsule_, btTransform(btQuaternion::getIdentity(), pos_), *p, tris);
                if (sep.valid && sep.distance < deepest) {
                    deepest = sep.distance;
                    push = sep.normal * (-sep.distance + skin_ * 0.5f);
                }
            }
            if (push.fuzzyZero()) break;
            pos_ += push;
        }
    }

    // Up by `amount` (the step offset and any upward part of the move); how far it rose.
    float Rise(float amount) {
        const float before = pos_.y();
        SweepHit h = Advance(btVector3(0, 1, 0) * amount);
        if (h.hit && h.normal.y() < -0.3f) flags_ = flags_ | CollisionFlags::Above;
        return pos_.y() - before;
    }

    // Sideways: slide along what it meets; walls turn the rest of the move along them.
    void Slide(const btVector3& horizontal) {
        btVector3 rest = horizontal;
        for (int i = 0; i < 4 && rest.length2() > 1e-12f; ++i) {
            const btVector3 dir = rest.normalized();
            SweepHit h = Advance(rest);
            if (!h.hit) break;
            btVector3 n = h.normal;
            if (n.y() <= cosSlope_) {
                // Too steep to walk: slide level along it, never up it.
                n.setY(0);
                if (n.length2() < 1e-8f) break;
                n.normalize();
                flags_ = flags_ | CollisionFlags::Sides;
            }
            btVector3 left = dir * h.remaining;
            rest = left - n * left.dot(n);
            if (rest.dot(horizontal) <= 0) break;  // never turn back against the asked move
        }
    }

    // Down by `amount` (the step offset climbed and any downward part of the move). What is
    // too steep to stand on (a ledge's edge, a steep slope) is slid down, so the step offset
    // never ratchets it up a wall.
    void Descend(float amount, float halfHeight) {
        btVector3 fall = btVector3(0, -1, 0) * amount;
        for (int i = 0; i < 4 && fall.length2() > 1e-12f; ++i) {
            const btVector3 dir = fall.normalized();
            SweepHit h = Advance(fall);
            if (!h.hit) break;
            if (h.normal.y() > cosSlope_ || IsStepEdge(*h.proxy, h.point, start_.y() - halfHeight, cc_, cosSlope_)) {
                flags_ = flags_ | CollisionFlags::Below;
                break;
            }
            flags_ = flags_ | (h.normal.y() > 0 ? CollisionFlags::Below : CollisionFlags::Sides);
            btVector3 left = dir * h.remaining;
            fall = left - h.normal * left.dot(h.normal);
            if (fall.y() >= 0) break;
        }
    }

    [[nodiscard]] Vector3 Moved() const { return FromBt(pos_ - start_); }
    [[nodiscard]] CollisionFlags flags() const { return flags_; }

private:
    // Moves along `delta` up to the first solid (keeping the skin gap) and says what it met.
    SweepHit Advance(const btVector3& delta) {
        SweepHit h;
        const float len = delta.length();
        if (len < 1e-7f) return h;
        const btVector3 dir = delta / len;
        const btVector3 half = CapsuleHalfExtents(capsule_);
        SweepHit best;
        float bestFraction = 2;
        for (ColliderProxy* p : impl_.CandidatesAlong(pos_, pos_ + delta, half, Physics::AllLayers)) {
            if (!Blocks(*p, cc_)) continue;
            std::vector<btVector3> tris;
            btVector3 lo = pos_, hi = pos_;
            lo.setMin(pos_ + delta);
            hi.setMax(pos_ + delta);
            shape_geometry::MeshTrianglesIn(*p, lo - half, hi + half, tris);
            shape_geometry::SweepResult r =
                shape_geometry::SweepConvex(capsule_, btTransform(btQuaternion::getIdentity(), pos_), delta, *p, tris);
            if (r.hit && r.fraction < bestFraction) {
                bestFraction = r.fraction;
                best.hit = true;
                best.proxy = p;
                best.normal = r.normal;
                best.point = r.point;
            }
        }
        if (!best.hit) {
            pos_ += delta;
            return h;
        }
        h = best;
        // Stop short so the skin stays between the capsule and what it hit.
        const float towards = std::max(-dir.dot(h.normal), 0.05f);
        const float travel = std::max(bestFraction * len - skin_ / towards, 0.0f);
        pos_ += dir * travel;
        h.remaining = len - travel;
        Note(h);
        return h;
    }

    void Note(const SweepHit& h) {
        for (const MoverTouch& t : touched_)
            if (t.collider.get() == h.proxy->collider) return;
        touched_.push_back({Ref<Collider>(h.proxy->collider), h.point, h.normal});
    }

    PhysicsSystem::Impl& impl_;
    CharacterController& cc_;
    const btConvexShape& capsule_;
    std::vector<MoverTouch>& touched_;
    const btVector3 start_;
    btVector3 pos_;
    const float skin_;
    const float cosSlope_;
    CollisionFlags flags_ = CollisionFlags::None;
};

// One report per collider touched, in the order they were met.
void ReportMoverTouches(PhysicsSystem::Impl& impl, CharacterController& cc, const std::vector<MoverTouch>& touched,
                        Vector3 moveDir, float moveLength) {
    Ref<CharacterController> mover(&cc);
    for (const MoverTouch& touch : touched) {
        Collider* c = touch.collider.get();
        if (!c || !mover) continue;
        ControllerColliderHit hit;
        hit.collider = c;
        hit.gameObject = &c->gameObject();
        hit.controller = &cc;
        hit.point = FromBt(touch.point);
        hit.normal = FromBt(touch.normal);
        hit.moveDirection = moveDir;
        hit.moveLength = moveLength;
        SceneObject& obj = cc.gameObject();
        if (!obj.activeInHierarchy()) break;
        thread_local std::vector<Behaviour*> found;
        obj.GetComponents(found);
        auto targets = impl.behaviourLists.Get();
        for (Behaviour* b : found) targets.list().emplace_back(b);
        for (auto& r : targets)
            if (Behaviour* b = r.get(); b && hit.collider && touch.collider) b->OnControllerColliderHit(hit);
    }
}

}  // namespace

CollisionFlags PhysicsSystem::Move(CharacterController& cc, Vector3 displacement) {
    if (!cc.isActiveAndEnabled() || !cc.proxy_) return CollisionFlags::None;
    SyncIfMoved();
    ColliderProxy& self = *cc.proxy_;
    // Height, radius and centre set from code count from this move on.
    impl_->UpdateCollider(self, true);
    if (impl_->structureDirty || !self.inWorld) impl_->Sync(false);
    const float halfHeight = CapsuleHalfExtents(*static_cast<btConvexShape*>(self.shape.get())).y();

    // What it touched: the player's mover touches the ground every frame, so the lists are kept.
    thread_local ScratchPool<MoverTouch> touchLists;
    auto touchLease = touchLists.Get();
    std::vector<MoverTouch>& touched = touchLease.list();

    MoverSweep sweep(*impl_, cc, self, touched);
    sweep.Depenetrate();

    const btVector3 horizontal(displacement.x, 0, displacement.z);
    const float vertical = displacement.y;
    const bool moving = horizontal.length2() > 1e-12f;
    const float stepUp = (moving && cc.isGrounded()) ? std::max(cc.stepOffset, 0.0f) : 0.0f;

    float risen = 0;
    if (const float upAmount = stepUp + std::max(vertical, 0.0f); upAmount > 0) risen = sweep.Rise(upAmount);
    sweep.Slide(horizontal);
    if (const float downAmount = std::min(risen, stepUp) + std::max(-vertical, 0.0f); downAmount > 0)
        sweep.Descend(downAmount, halfHeight);

    // Where it ended up: the transform, the capsule's Bullet object and what the mover reports.
    const Vector3 moved = sweep.Moved();
    Transform& t = cc.transform();
    t.SetPosition(t.position() + moved);
    self.worldTransform = impl_->WorldFrameOf(self);
    if (self.object && self.inWorld) {
        self.object->setWorldTransform(self.worldTransform);
        self.object->setInterpolationWorldTransform(self.worldTransform);
        impl_->world.updateSingleAabb(self.object.get());
    }
    self.seenVersion = TransformStamps::Version(t);
    cc.collisionFlags_ = sweep.flags();
    const float dt = world_.time().deltaTime;
    cc.velocity_ = dt > 0 ? moved / dt : Vector3{};

    ReportMoverTouches(*impl_, cc, touched, displacement.normalized(), moved.magnitude());
    return sweep.flags();
}
