// The character mover: an upright capsule swept through the world with collide-and-slide,
// stepping up small ledges, sliding along walls and landing on floors.
#include <algorithm>
#include <cmath>

#include "engine/physics/BulletWorld.h"

namespace {

using Impl = PhysicsSystem::Impl;

struct SweepHit {
    bool hit = false;
    ColliderProxy* proxy = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};
    float remaining = 0;  // length of the motion left after the hit
};

// The nearest solid the capsule meets, ignoring triggers, the mover's own parts and
// surfaces it is moving away from.
class ClosestSolid final : public btCollisionWorld::ConvexResultCallback {
public:
    ClosestSolid(const Impl& impl, const CharacterController* self, const btVector3& motion)
        : impl_(impl), self_(self), motion_(motion) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == static_cast<int>(ObjectKind::Body)) return true;
        if (o->getUserIndex() != static_cast<int>(ObjectKind::Collider)) return false;
        auto* p = static_cast<const ColliderProxy*>(o->getUserPointer());
        return !p->trigger() && p->ownerMover != self_;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        ColliderProxy* p = impl_.ProxyAt(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!p || p->trigger() || p->ownerMover == self_) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.fuzzyZero()) return m_closestHitFraction;
        n.normalize();
        if (n.dot(motion_) >= 0) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            hit.hit = true;
            hit.proxy = p;
            hit.normal = n;
            hit.point = r.m_hitPointLocal;
        }
        return m_closestHitFraction;
    }
    SweepHit hit;

private:
    const Impl& impl_;
    const CharacterController* self_;
    btVector3 motion_;
};

// Penetrations of the capsule at a place, deepest first.
class Penetrations final : public btCollisionWorld::ContactResultCallback {
public:
    Penetrations(const Impl& impl, const btCollisionObject* probe, const CharacterController* self)
        : impl_(impl), probe_(probe), self_(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == probe_) return false;
        if (o->getUserIndex() == static_cast<int>(ObjectKind::Body)) return true;
        if (o->getUserIndex() != static_cast<int>(ObjectKind::Collider)) return false;
        auto* p = static_cast<const ColliderProxy*>(o->getUserPointer());
        return !p->trigger() && p->ownerMover != self_;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        const bool firstIsProbe = w0->getCollisionObject() == probe_;
        ColliderProxy* p = impl_.ProxyAt(firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject(),
                                         firstIsProbe ? index1 : index0);
        if (!p || p->trigger() || p->ownerMover == self_) return 0;
        const float d = cp.getDistance();
        if (d < deepest) {
            deepest = d;
            // The normal points from the second object to the first: out of the other side.
            push = (firstIsProbe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * -d;
        }
        return 0;
    }
    float deepest = 0;
    btVector3 push{0, 0, 0};

private:
    const Impl& impl_;
    const btCollisionObject* probe_;
    const CharacterController* self_;
};

}  // namespace

CollisionFlags PhysicsSystem::Move(CharacterController& cc, Vector3 displacement) {
    if (!cc.isActiveAndEnabled() || !cc.proxy_) return CollisionFlags::None;
    SyncIfMoved();
    ColliderProxy& self = *cc.proxy_;
    // Height, radius and centre set from code count from this move on.
    impl_->UpdateCollider(self, true);
    if (impl_->structureDirty || !self.inWorld) impl_->Sync(false);
    auto* capsule = static_cast<btConvexShape*>(self.shape.get());
    btCollisionWorld& world = impl_->world;

    const btVector3 start = self.worldTransform.getOrigin();
    btVector3 pos = start;
    const float skin = std::max(cc.skinWidth, 0.001f);
    const float cosSlope = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad);
    CollisionFlags flags = CollisionFlags::None;

    struct Touch {
        Ref<Collider> collider;
        btVector3 point, normal;
    };
    std::vector<Touch> touched;
    auto note = [&](const SweepHit& h) {
        for (const Touch& t : touched)
            if (t.collider.get() == h.proxy->collider) return;
        touched.push_back({Ref<Collider>(h.proxy->collider), h.point, h.normal});
    };

    // Moves `pos` along `delta` up to the first solid (keeping the skin gap) and says what it met.
    auto advance = [&](const btVector3& delta) {
        SweepHit h;
        const float len = delta.length();
        if (len < 1e-7f) return h;
        const btVector3 dir = delta / len;
        ClosestSolid cb(*impl_, &cc, delta);
        btTransform from(btQuaternion::getIdentity(), pos), to(btQuaternion::getIdentity(), pos + delta);
        world.convexSweepTest(capsule, from, to, cb, 0.0f);
        if (!cb.hit.hit) {
            pos += delta;
            return h;
        }
        h = cb.hit;
        // Stop short so the skin stays between the capsule and what it hit.
        const float towards = std::max(-dir.dot(h.normal), 0.05f);
        const float travel = std::max(cb.m_closestHitFraction * len - skin / towards, 0.0f);
        pos += dir * travel;
        h.remaining = len - travel;
        note(h);
        return h;
    };

    // Out of anything it was put inside (a teleport into a wall, a door swinging shut on it).
    {
        btCollisionObject probe;
        probe.setCollisionShape(capsule);
        for (int i = 0; i < 4; ++i) {
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
            Penetrations pen(*impl_, &probe, &cc);
            world.contactTest(&probe, pen);
            if (pen.deepest > -0.001f) break;
            pos += pen.push + pen.push.normalized() * (skin * 0.5f);
        }
    }

    const btVector3 up(0, 1, 0);
    const btVector3 horizontal(displacement.x, 0, displacement.z);
    const float vertical = displacement.y;
    const bool moving = horizontal.length2() > 1e-12f;
    const float stepUp = (moving && cc.isGrounded()) ? std::max(cc.stepOffset, 0.0f) : 0.0f;

    // Up: the step offset (to climb ledges) and any upward part of the move.
    float risen = 0;
    if (const float upAmount = stepUp + std::max(vertical, 0.0f); upAmount > 0) {
        const float before = pos.y();
        SweepHit h = advance(up * upAmount);
        risen = pos.y() - before;
        if (h.hit && h.normal.y() < -0.3f) flags = flags | CollisionFlags::Above;
    }
    const float stepRisen = std::min(risen, stepUp);

    // Sideways: slide along what it meets; walls turn the rest of the move along them.
    btVector3 rest = horizontal;
    for (int i = 0; i < 4 && rest.length2() > 1e-12f; ++i) {
        const btVector3 dir = rest.normalized();
        SweepHit h = advance(rest);
        if (!h.hit) break;
        btVector3 n = h.normal;
        if (n.y() <= cosSlope) {
            // Too steep to walk: slide level along it, never up it.
            n.setY(0);
            if (n.length2() < 1e-8f) break;
            n.normalize();
            flags = flags | CollisionFlags::Sides;
        }
        btVector3 left = dir * h.remaining;
        rest = left - n * left.dot(n);
        if (rest.dot(horizontal) <= 0) break;  // never turn back against the asked move
    }

    // Down: back by the step offset climbed, plus any downward part of the move.
    if (const float downAmount = stepRisen + std::max(-vertical, 0.0f); downAmount > 0) {
        SweepHit h = advance(-up * downAmount);
        if (h.hit && h.normal.y() > 0.0f) flags = flags | CollisionFlags::Below;
        else if (h.hit) flags = flags | CollisionFlags::Sides;
    }

    const Vector3 moved = FromBt(pos - start);
    Transform& t = cc.transform();
    t.SetPosition(t.position() + moved);
    self.worldTransform = impl_->WorldFrameOf(cc);
    if (self.object && self.inWorld) {
        self.object->setWorldTransform(self.worldTransform);
        self.object->setInterpolationWorldTransform(self.worldTransform);
        world.updateSingleAabb(self.object.get());
    }
    self.seenVersion = t.version();
    cc.collisionFlags_ = flags;
    const float dt = world_.time().deltaTime;
    cc.velocity_ = dt > 0 ? moved / dt : Vector3{};

    // One report per collider touched, in the order they were met.
    const Vector3 moveDir = displacement.normalized();
    const float moveLength = moved.magnitude();
    Ref<CharacterController> mover(&cc);
    for (const Touch& touch : touched) {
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
        std::vector<Ref<Behaviour>> targets;
        for (Behaviour* b : obj.GetComponents<Behaviour>()) targets.emplace_back(b);
        for (auto& r : targets)
            if (Behaviour* b = r.get(); b && hit.collider && touch.collider) b->OnControllerColliderHit(hit);
    }
    return flags;
}
