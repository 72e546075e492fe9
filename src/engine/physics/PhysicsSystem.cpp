#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/TransformStamps.h"
#include "engine/physics/BulletWorld.h"
#include "engine/physics/ShapeGeometry.h"
#include "platform/World.h"

REGISTER_WORLD_SYSTEM(PhysicsSystem, 100);

namespace {

// Broad-phase groups: what belongs to a body or mover, and what does not (a loose collider
// pairs only with the first kind).
constexpr int kOwnedGroup = 1;
constexpr int kLooseGroup = 2;

// How a collision object takes part in pairs (read by the broad phase filter).
struct Side {
    const void* owner = nullptr;  // body or mover it belongs to
    bool trigger = false;
    bool dynamic = false;      // a non-kinematic rigid body
    bool passThrough = false;  // solid part of a mover with detectCollisions off
};

Side SideOf(const btCollisionObject* o) {
    Side s;
    if (o->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
        auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
        s.owner = b->rb;
        s.dynamic = !b->isKinematic;
    } else if (o->getUserIndex() == static_cast<int>(ObjectKind::Collider)) {
        auto* p = static_cast<const ColliderProxy*>(o->getUserPointer());
        s.owner = p->ownerTag();
        s.trigger = p->trigger();
        s.passThrough = p->ownerMover && !p->ownerMover->detectCollisions && !p->trigger();
    }
    return s;
}

// A pair is worth finding only when it can report: one side carries a body or a mover,
// and (for two solids) one side is a body the solver must push.
class PairRule final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        // Two colliders of no body or mover never pair: told by the proxies' groups alone, before
        // anything else is read (a crowd's hit zones overlap each other all the time).
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        if (!oa || !ob || oa->getUserIndex() == 0 || ob->getUserIndex() == 0) return false;
        Side sa = SideOf(oa), sb = SideOf(ob);
        if (!sa.owner && !sb.owner) return false;
        if (sa.owner == sb.owner) return false;
        if (sa.trigger || sb.trigger) return true;
        if (!sa.dynamic && !sb.dynamic) return false;
        return !sa.passThrough && !sb.passThrough;
    }
};

// Trigger pairs go to our own overlap tests; the rest to Bullet's narrow phase.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    const btBroadphaseProxy& p0 = *pair.m_pProxy0;
    const btBroadphaseProxy& p1 = *pair.m_pProxy1;
    // The broad phase pairs the enlarged boxes; most such pairs in a crowd are apart by the
    // shapes' own boxes, which the proxies hold. A pair with Bullet's algorithm goes on to it,
    // so its contact points are cleared when the shapes part.
    if (!pair.m_algorithm && !TestAabbAgainstAabb2(p0.m_aabbMin, p0.m_aabbMax, p1.m_aabbMin, p1.m_aabbMax)) return;
    auto* o0 = static_cast<const btCollisionObject*>(p0.m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1.m_clientObject);
    // A pair that already has Bullet's algorithm keeps it until it is found again.
    if (!pair.m_algorithm && d.needsCollision(o0, o1) &&
        static_cast<ContactDispatcher&>(d).impl.AnswerTriggerPair(o0, o1))
        return;
    // Bullet's narrow phase reads the objects' transforms.
    for (const btCollisionObject* o : {o0, o1})
        if (o->getUserIndex() == static_cast<int>(ObjectKind::Collider))
            PhysicsSystem::Impl::FreshenObject(*static_cast<ColliderProxy*>(o->getUserPointer()));
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

// What the pair rule reads of a collider of its own object (as SideOf finds it), from the
// proxy alone: each step checks it for every collider, and the Bullet object would be one
// more read from memory each.
int FilterStampOf(const ColliderProxy& p) {
    const bool passThrough = p.ownerMover && !p.ownerMover->detectCollisions && !p.trigger();
    return (p.trigger() ? 1 : 0) | (passThrough ? 2 : 0);
}

bool IsPrimitive(const btCollisionShape* s) {
    const int t = s->getShapeType();
    return t == BOX_SHAPE_PROXYTYPE || t == SPHERE_SHAPE_PROXYTYPE || t == CAPSULE_SHAPE_PROXYTYPE;
}

// A unit quaternion turning a vector: v + 2w(u x v) + 2u x (u x v), half the work of q v q*.
[[gnu::always_inline]] inline btVector3 Rotate(const btQuaternion& q, const btVector3& v) {
    const btVector3 u(q.x(), q.y(), q.z());
    const btVector3 t = u.cross(v) * 2;
    return v + t * q.w() + u.cross(t);
}

uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

template <class T>
void EraseOne(std::vector<T>& v, const typename T::pointer p) {
    auto it = std::find_if(v.begin(), v.end(), [p](const T& e) { return e.get() == p; });
    if (it == v.end()) return;
    std::swap(*it, v.back());
    v.pop_back();
}

// Whether a behaviour of `obj` overrides one of the call-backs in `calls` (ContactCall bits):
// most contacts that stay reach objects whose behaviours do nothing with them.
bool Hears(const SceneObject* obj, int calls) {
    if (!obj) return false;
    for (const auto& c : obj->components())
        if (c->typeInfo().contactCalls & calls) return true;
    return false;
}

// Every behaviour of `obj`, called one by one while the object stays active.
template <class F>
void CallBehaviours(SceneObject* obj, int calls, F&& f) {
    if (!obj || !obj->alive() || !obj->activeInHierarchy() || !Hears(obj, calls)) return;
    // Reused lists: contacts that stay are delivered every step.
    thread_local ScratchPool<Ref<Behaviour>> lists;
    thread_local std::vector<Behaviour*> found;
    obj->GetComponents(found);
    auto targets = lists.Get();
    for (Behaviour* b : found) targets.list().emplace_back(b);
    for (auto& r : targets) {
        Behaviour* b = r.get();
        if (!b || !obj->alive() || !obj->activeInHierarchy()) continue;
        f(*b);
    }
}

}  // namespace

ContactDispatcher::ContactDispatcher(btCollisionConfiguration* config, PhysicsSystem::Impl& i)
    : btCollisionDispatcher(config), impl(i) {
    setNearCallback(&NearCallback);
}

SceneObject& ColliderProxy::ownerObject() const {
    if (ownerBody) return ownerBody->gameObject();
    if (ownerMover) return ownerMover->gameObject();
    return collider->gameObject();
}

// ------------------------------------------------------------------ impl

PhysicsSystem::Impl::Impl(PhysicsSystem& o) : owner(o) {
    // The step refreshes the boxes of waking objects only (bodies, and what belongs to a body
    // or mover); the sync files every collider that moved.
    world.setForceUpdateAllAabbs(false);
    filter = std::make_unique<PairRule>();
    world.getPairCache()->setOverlapFilterCallback(filter.get());
    world.setGravity(ToBt(o.gravity_));
}

PhysicsSystem::Impl::~Impl() {
    for (auto& b : bodies)
        if (b->inWorld) world.removeRigidBody(b->body.get());
    for (auto& p : colliders) RemoveOwnObject(*p);
}

int PhysicsSystem::Impl::KindOf(const Collider& c) {
    if (dynamic_cast<const BoxCollider*>(&c)) return 0;
    if (dynamic_cast<const SphereCollider*>(&c)) return 1;
    if (dynamic_cast<const CapsuleCollider*>(&c)) return 2;
    if (dynamic_cast<const MeshCollider*>(&c)) return 3;
    if (dynamic_cast<const CharacterController*>(&c)) return 4;
    return -1;
}

ShapeKey PhysicsSystem::Impl::KeyOf(const Collider& c, int kind) const {
    return KeyOf(c, kind, Abs(c.transform().lossyScale()));
}

ShapeKey PhysicsSystem::Impl::KeyOf(const Collider& c, int kind, Vector3 scale) const {
    ShapeKey k;
    k.trigger = c.isTrigger;
    k.center = c.center;
    k.scale = scale;
    switch (kind) {
        case 0:
            k.kind = 0;
            k.dims = static_cast<const BoxCollider&>(c).size;
            break;
        case 1:
            k.kind = 1;
            k.dims = {static_cast<const SphereCollider&>(c).radius, 0, 0};
            break;
        case 2: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            k.kind = 2;
            k.dims = {cap.radius, cap.height, static_cast<float>(cap.direction)};
            break;
        }
        case 3: {
            auto& m = static_cast<const MeshCollider&>(c);
            k.kind = 3;
            k.meshRevision = m.vertices.size() * 1000003u + m.indices.size();
            break;
        }
        case 4: {
            auto& cc = static_cast<const CharacterController&>(c);
            k.kind = 4;
            k.trigger = false;  // a mover is always solid
            k.dims = {cc.radius, cc.height, 1};
            break;
        }
        default:
            break;
    }
    return k;
}

void PhysicsSystem::Impl::BuildShape(ColliderProxy& p) {
    const ShapeKey& k = p.key;
    const Vector3 s = k.scale;
    auto positive = [](float v) { return std::max(v, 1e-4f); };
    switch (k.kind) {
        case 0: {
            Vector3 he = Abs(Vector3::Scale(k.dims, s)) * 0.5f;
            btVector3 h(positive(he.x), positive(he.y), positive(he.z));
            auto box = std::make_unique<btBoxShape>(h);
            // Thin boxes (walls, floors of a few centimetres) need a margin inside them.
            box->setMargin(std::min(btScalar(0.04), h.minAxis() == 0 ? h.x() * 0.5f : h[h.minAxis()] * 0.5f));
            p.shape = std::move(box);
            break;
        }
        case 1:
            p.shape = std::make_unique<btSphereShape>(positive(k.dims.x * std::max({s.x, s.y, s.z})));
            break;
        case 2: {
            int dir = std::clamp(static_cast<int>(k.dims.z), 0, 2);
            float axisScale = s[dir];
            float sideScale = std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
            float r = positive(k.dims.x * sideScale);
            float h = std::max(k.dims.y * axisScale - 2 * r, 0.0f);
            if (dir == 0)
                p.shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (dir == 2)
                p.shape = std::make_unique<btCapsuleShapeZ>(r, h);
            else
                p.shape = std::make_unique<btCapsuleShape>(r, h);
            break;
        }
        case 3: {
            auto& m = static_cast<const MeshCollider&>(*p.collider);
            p.meshVerts.clear();
            p.meshIndices.clear();
            for (Vector3 v : m.vertices) p.meshVerts.push_back(ToBt(Vector3::Scale(v, s)));
            // Triangles naming a vertex that does not exist are left out rather than read past the end.
            const int nv = static_cast<int>(m.vertices.size());
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
                int a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
                if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
                p.meshIndices.insert(p.meshIndices.end(), {a, b, c});
            }
            p.shape.reset();
            p.meshArray.reset();
            if (p.meshIndices.empty()) {
                p.shape = std::make_unique<btEmptyShape>();
            } else {
                p.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(p.meshIndices.size() / 3), p.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
                    static_cast<int>(p.meshVerts.size()), reinterpret_cast<btScalar*>(p.meshVerts.data()),
                    static_cast<int>(sizeof(btVector3)));
                p.shape = std::make_unique<btBvhTriangleMeshShape>(p.meshArray.get(), true);
            }
            break;
        }
        case 4: {
            // A mover shorter than its width shrinks to a ball of its height, so the window
            // jump's tenth-height mover keeps its feet where they were and fits the opening.
            const float height = positive(k.dims.y * s.y);
            float r = positive(std::min(k.dims.x * std::max(s.x, s.z), height * 0.5f));
            float h = std::max(height - 2 * r, 0.0f);
            p.shape = std::make_unique<btCapsuleShape>(r, h);
            break;
        }
    }
    // What the shape's getAabb works from, so a move needs nothing of the shape.
    switch (p.shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(*p.shape);
            const btScalar m = box.getMargin();
            p.aabbHalf = box.getHalfExtentsWithoutMargin() + btVector3(m, m, m);
            p.aabbRule = ColliderProxy::AabbRule::Turned;
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar m = p.shape->getMargin();
            p.aabbHalf = btVector3(m, m, m);
            p.aabbRule = ColliderProxy::AabbRule::Round;
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& cap = static_cast<const btCapsuleShape&>(*p.shape);
            const btScalar r = cap.getRadius();
            p.aabbHalf = btVector3(r, r, r);
            p.aabbHalf[cap.getUpAxis()] = r + cap.getHalfHeight();
            p.aabbRule = ColliderProxy::AabbRule::Turned;
            break;
        }
        default:
            p.aabbRule = ColliderProxy::AabbRule::Shape;
            break;
    }
}

void PhysicsSystem::Impl::AabbOf(const ColliderProxy& p, btVector3& aabbMin, btVector3& aabbMax) {
    const btTransform& t = p.worldTransform;
    switch (p.aabbRule) {
        case ColliderProxy::AabbRule::Turned: {
            const btMatrix3x3 abs = t.getBasis().absolute();
            const btVector3 extent = p.aabbHalf.dot3(abs[0], abs[1], abs[2]);
            aabbMin = t.getOrigin() - extent;
            aabbMax = t.getOrigin() + extent;
            break;
        }
        case ColliderProxy::AabbRule::Round:
            aabbMin = t.getOrigin() - p.aabbHalf;
            aabbMax = t.getOrigin() + p.aabbHalf;
            break;
        case ColliderProxy::AabbRule::Shape:
            p.shape->getAabb(t, aabbMin, aabbMax);
            break;
    }
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    aabbMin -= threshold;
    aabbMax += threshold;
}

void PhysicsSystem::Impl::FileLoose(ColliderProxy& p) {
    btVector3 lo, hi;
    AabbOf(p, lo, hi);
    broadphase.setAabb(&p.filed, lo, hi, &dispatcher);
}

void PhysicsSystem::Impl::FreshenObject(ColliderProxy& p) {
    if (!p.objectStale) return;
    p.objectStale = false;
    p.object->setWorldTransform(p.worldTransform);
    p.object->setInterpolationWorldTransform(p.worldTransform);
}

btTransform PhysicsSystem::Impl::WorldFrameOf(const ColliderProxy& p) const {
    btVector3 scale;
    return WorldPose(p, scale);
}

const PhysicsSystem::Impl::PoseMemo& PhysicsSystem::Impl::PoseOf(const Transform& t) const {
    auto slot = [this](const Transform* x) -> PoseMemo& {
        const auto h = (reinterpret_cast<uintptr_t>(x) * 0x9E3779B97F4A7C15ull) >> 32;
        return poseMemo[h & (kPoseMemoSize - 1)];
    };
    // Up to the nearest transform already met in this sync, then down again.
    constexpr int kMaxDepth = 48;
    const Transform* chain[kMaxDepth];
    int depth = 0;
    const PoseMemo* at = nullptr;
    for (const Transform* x = &t; x; x = x->parent()) {
        const PoseMemo& m = slot(x);
        if (m.t == x && m.pass == posePass) {
            at = &m;
            break;
        }
        if (depth == kMaxDepth) break;  // deeper than any figure: its top is made the slow way
        chain[depth++] = x;
    }
    if (!at && chain[depth - 1]->parent()) {
        PoseMemo& top = poseScratch;
        top = SlowPoseOf(*chain[depth - 1]->parent());
        at = &top;
    }
    for (int i = depth - 1; i >= 0; --i) {
        const Transform* x = chain[i];
        const btQuaternion localTurn = ToBt(x->localRotation());
        const btVector3 localScale = ToBt(x->localScale());
        const bool localUniform = localScale.x() == localScale.y() && localScale.x() == localScale.z();
        btVector3 origin;
        btQuaternion turn;
        btVector3 scale;
        bool uniform;
        if (!at) {
            origin = ToBt(x->localPosition());
            turn = localTurn;
            scale = localScale;
            uniform = localUniform;
        } else if (at->uniform) {
            origin = at->origin + Rotate(at->turn, ToBt(x->localPosition()) * at->scale.x());
            turn = at->turn * localTurn;
            scale = at->scale * localScale;
            uniform = localUniform;
        } else {
            // A stretched part above: the exact walk, as TransformPoint makes it (rare).
            const PoseMemo slow = SlowPoseOf(*x);
            origin = slow.origin;
            turn = slow.turn;
            scale = slow.scale;
            uniform = false;
        }
        PoseMemo& m = slot(x);
        m.t = x;
        m.pass = posePass;
        m.origin = origin;
        m.turn = turn;
        m.scale = scale;
        m.uniform = uniform;
        at = &m;
    }
    return *at;
}

PhysicsSystem::Impl::PoseMemo PhysicsSystem::Impl::SlowPoseOf(const Transform& t) {
    PoseMemo m;
    m.origin = btVector3(0, 0, 0);
    m.turn = btQuaternion::getIdentity();
    m.scale = btVector3(1, 1, 1);
    m.uniform = false;
    for (const Transform* x = &t; x; x = x->parent()) {
        const btQuaternion local = ToBt(x->localRotation());
        const btVector3 localScale = ToBt(x->localScale());
        m.origin = ToBt(x->localPosition()) + Rotate(local, m.origin * localScale);
        m.turn = local * m.turn;
        m.scale *= localScale;
    }
    return m;
}

btTransform PhysicsSystem::Impl::WorldPose(const ColliderProxy& p, btVector3& scale) const {
    if (posePass) {
        const PoseMemo& m = PoseOf(*p.transform);
        if (m.uniform || p.collider->center == Vector3{}) {
            scale = m.scale;
            const btVector3 point = m.origin + Rotate(m.turn, ToBt(p.collider->center) * m.scale.x());
            return btTransform(p.kind == 4 ? btQuaternion::getIdentity() : m.turn, point);
        }
    }
    // The centre's world point, the world turn and the scale in one walk up the parents.
    btVector3 point = ToBt(p.collider->center);
    btQuaternion turn = btQuaternion::getIdentity();
    scale = btVector3(1, 1, 1);
    for (const Transform* t = p.transform; t; t = t->parent()) {
        const btQuaternion local = ToBt(t->localRotation());
        const btVector3 localScale = ToBt(t->localScale());
        point = ToBt(t->localPosition()) + Rotate(local, point * localScale);
        turn = local * turn;
        scale *= localScale;
    }
    // The mover's capsule stays upright whatever way its object faces.
    return btTransform(p.kind == 4 ? btQuaternion::getIdentity() : turn, point);
}

ColliderProxy* PhysicsSystem::Impl::ProxyAt(const btCollisionObject* obj, int childIndex) const {
    if (!obj) return nullptr;
    if (obj->getUserIndex() == static_cast<int>(ObjectKind::Collider))
        return static_cast<ColliderProxy*>(obj->getUserPointer());
    if (obj->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
        auto* b = static_cast<BodyProxy*>(obj->getUserPointer());
        if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size()))
            return b->children[static_cast<size_t>(childIndex)];
        if (b->children.size() == 1) return b->children[0];
    }
    return nullptr;
}

void PhysicsSystem::Impl::AddOwnObject(ColliderProxy& p) {
    if (!p.object) {
        p.object = std::make_unique<btCollisionObject>();
        p.object->setUserPointer(&p);
        p.object->setUserIndex(static_cast<int>(ObjectKind::Collider));
    }
    btCollisionObject& o = *p.object;
    o.setCollisionShape(p.shape.get());
    int flags = 0;
    if (p.trigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= p.hasOwner() ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    o.setCollisionFlags(flags);
    // A collider of no body or mover is asleep to Bullet: the step leaves its box alone (the
    // sync files it when it moves), and its pairs, always with a waking side, still count.
    o.forceActivationState(p.hasOwner() ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    p.worldTransform = WorldFrameOf(p);
    o.setWorldTransform(p.worldTransform);
    o.setInterpolationWorldTransform(p.worldTransform);
    p.objectStale = false;
    p.filterStamp = FilterStampOf(p);
    p.loose = !p.hasOwner();
    if (p.loose) {
        btVector3 lo, hi;
        AabbOf(p, lo, hi);
        // A villager's parts share one entry of the broad phase: those of one tree of transforms.
        broadphase.AddProxy(p.filed, lo, hi, &o, kLooseGroup, kOwnedGroup, TransformStamps::Top(*p.transform));
        o.setBroadphaseHandle(&p.filed);
    } else {
        world.addCollisionObject(&o, kOwnedGroup, kOwnedGroup | kLooseGroup);
        // Filed with the margin every later refresh gives it (adding files the bare shape's box).
        world.updateSingleAabb(&o);
    }
    p.inWorld = true;
}

void PhysicsSystem::Impl::RemoveOwnObject(ColliderProxy& p) {
    if (p.object && p.inWorld) {
        if (p.loose) {
            broadphase.RemoveProxy(p.filed, &dispatcher);
            p.object->setBroadphaseHandle(nullptr);
        } else {
            world.removeCollisionObject(p.object.get());
        }
    }
    p.inWorld = false;
}

void PhysicsSystem::Impl::DetachFromCompound(ColliderProxy& p) {
    if (!p.compoundOf) return;
    auto& ch = p.compoundOf->children;
    ch.erase(std::remove(ch.begin(), ch.end(), &p), ch.end());
    p.compoundOf->membersChanged = true;
    p.compoundOf = nullptr;
    p.childIndex = -1;
}

void PhysicsSystem::Impl::AddBodyToWorld(BodyProxy& b) {
    world.addRigidBody(b.body.get(), kOwnedGroup, kOwnedGroup | kLooseGroup);
    b.inWorld = true;
}

void PhysicsSystem::Impl::RemoveBodyFromWorld(BodyProxy& b) {
    if (b.inWorld) world.removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsSystem::Impl::MarkOwnersBelow(Transform& root) {
    // Reused: a grenade or a knife volume joining walks its few objects.
    thread_local std::vector<Transform*> stack;
    thread_local std::vector<Collider*> found;
    stack.clear();
    stack.push_back(&root);
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject().GetComponents(found);
        for (Collider* c : found)
            if (ColliderProxy* p = ProxyOf(*c)) p->ownerDirty = true;
        for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
    }
    structureDirty = true;
}

void PhysicsSystem::Impl::RebuildOwnership() {
    structureDirty = false;
    const bool all = ownersAllDirty;
    ownersAllDirty = false;
    for (auto& up : colliders) {
        ColliderProxy& p = *up;
        if (!all && !p.ownerDirty) continue;
        p.ownerDirty = false;
        Rigidbody* body = nullptr;
        CharacterController* mover = nullptr;
        for (Transform* t = &p.collider->transform(); t; t = t->parent()) {
            SceneObject& o = t->gameObject();
            if (auto* cc = o.GetComponent<CharacterController>(); cc && ProxyOf(*cc)) {
                mover = cc;
                break;
            }
            if (auto* rb = o.GetComponent<Rigidbody>(); rb && ProxyOf(*rb)) {
                body = rb;
                break;
            }
        }
        const bool wantCompound = body && !p.trigger() && p.key.kind != 3 && p.key.kind != 4;
        const bool placedRight =
            p.ownerBody == body && p.ownerMover == mover && (wantCompound ? p.compoundOf != nullptr : p.inWorld);
        if (placedRight) continue;
        DetachFromCompound(p);
        RemoveOwnObject(p);
        p.ownerBody = body;
        p.ownerMover = mover;
        if (wantCompound) {
            BodyProxy* b = ProxyOf(*body);
            p.compoundOf = b;
            b->children.push_back(&p);
            b->membersChanged = true;
        } else {
            AddOwnObject(p);
        }
    }
    for (auto& b : bodies)
        if (b->membersChanged) RebuildCompound(*b);
}

void PhysicsSystem::Impl::RebuildCompound(BodyProxy& b) {
    b.membersChanged = false;
    RemoveBodyFromWorld(b);
    b.compound = std::make_unique<btCompoundShape>();
    const Transform& t = b.rb->transform();
    btTransform bodyTr(ToBt(t.rotation()), ToBt(t.position()));
    b.body->setWorldTransform(bodyTr);
    b.body->setInterpolationWorldTransform(bodyTr);
    b.seenVersion = TransformStamps::Version(t);
    btTransform inv = bodyTr.inverse();
    for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderProxy& c = *b.children[i];
        c.childIndex = static_cast<int>(i);
        c.worldTransform = WorldFrameOf(c);
        b.compound->addChildShape(inv * c.worldTransform, c.shape.get());
    }
    b.body->setCollisionShape(b.compound.get());
    b.mass = -1;  // mass properties follow the new shape
    UpdateBody(b);
    if (!b.inWorld) AddBodyToWorld(b);
}

void PhysicsSystem::Impl::UpdateBody(BodyProxy& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (rb.isKinematic != b.isKinematic) {
        const bool was = b.inWorld;
        RemoveBodyFromWorld(b);
        b.isKinematic = rb.isKinematic;
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(flags);
        b.mass = -1;
        if (was) AddBodyToWorld(b);
    }
    if (rb.mass != b.mass) {
        b.mass = rb.mass;
        btScalar m = b.isKinematic ? 0 : std::max(rb.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (m > 0) {
            if (b.children.empty())
                inertia = btVector3(m, m, m) * 0.1f;
            else
                b.compound->calculateLocalInertia(m, inertia);
        }
        body.setMassProps(m, inertia);
        body.updateInertiaTensor();
    }
    if (rb.useGravity != b.useGravity || rb.drag != b.drag || rb.angularDrag != b.angularDrag ||
        rb.freezeRotation != b.freezeRotation) {
        b.useGravity = rb.useGravity;
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        b.freezeRotation = rb.freezeRotation;
        int flags = body.getFlags();
        if (b.useGravity) {
            body.setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(world.getGravity());
        } else {
            body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        // Drag is a loss per second as the frame step sees it: v /= (1 + drag * dt).
        auto damping = [](float drag) {
            if (drag <= 0) return btScalar(0);
            return btScalar(std::clamp(1.0 - std::pow(1.0 / (1.0 + drag * 0.02), 50.0), 0.0, 1.0));
        };
        body.setDamping(damping(b.drag), damping(b.angularDrag));
        body.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
    }
    const Transform& t = rb.transform();
    if (TransformStamps::Version(t) != b.seenVersion) {
        b.seenVersion = TransformStamps::Version(t);
        btTransform tr(ToBt(t.rotation()), ToBt(t.position()));
        body.setWorldTransform(tr);
        // A kinematic body keeps its pose of the last step, so the step reads its motion as
        // velocity and carries what lies on it; anything else is simply placed.
        if (!b.isKinematic) body.setInterpolationWorldTransform(tr);
        if (b.inWorld) world.updateSingleAabb(&body);
    }
}

void PhysicsSystem::Impl::UpdateCollider(ColliderProxy& p, bool full) {
    const uint64_t v = TransformStamps::Version(*p.transform);
    const bool moved = v != p.seenVersion;
    if (!moved && !full && !p.fresh) return;
    // A scale can change only with the transform's version.
    btVector3 scale = ToBt(p.key.scale);
    const btTransform pose = moved || p.fresh ? WorldPose(p, scale) : p.worldTransform;
    ShapeKey k = KeyOf(*p.collider, p.kind, Abs(FromBt(scale)));
    p.fresh = false;
    if (p.kind == 3) k.meshRevision += p.meshRevision * 7919u;
    if (!(k == p.key)) {
        const bool placementMayChange = k.trigger != p.key.trigger;
        p.key = k;
        BuildShape(p);
        if (placementMayChange) {
            structureDirty = true;
            // Re-placed by RebuildOwnership with its new kind of pairs.
            DetachFromCompound(p);
            RemoveOwnObject(p);
            p.ownerBody = nullptr;
            p.ownerMover = nullptr;
            p.ownerDirty = true;
        } else if (p.compoundOf) {
            p.compoundOf->membersChanged = true;
        } else if (p.object) {
            p.object->setCollisionShape(p.shape.get());
            if (p.inWorld) {
                // A new shape needs its pairs found again.
                RemoveOwnObject(p);
                AddOwnObject(p);
            }
        }
    }
    if (moved) {
        // Whether it moved under another body or mover is settled by RebuildOwnership, which
        // Sync runs whenever a parent changed anywhere.
        p.seenVersion = v;
        p.worldTransform = pose;
        if (p.compoundOf && p.compoundOf->inWorld) {
            BodyProxy& b = *p.compoundOf;
            btTransform local = b.body->getWorldTransform().inverse() * p.worldTransform;
            b.compound->updateChildTransform(p.childIndex, local, true);
            world.updateSingleAabb(b.body.get());
        } else if (p.object && p.inWorld) {
            if (p.loose) {
                // Boxes, spheres and capsules pair through our own tests, which read the proxy's
                // pose; Bullet's object is brought up to date only for its narrow phase.
                p.objectStale = true;
                if (p.aabbRule == ColliderProxy::AabbRule::Shape) FreshenObject(p);
                FileLoose(p);
            } else {
                p.object->setWorldTransform(p.worldTransform);
                p.object->setInterpolationWorldTransform(p.worldTransform);
                world.updateSingleAabb(p.object.get());
            }
        }
    }
    if (p.object && p.inWorld && !p.compoundOf) {
        if (FilterStampOf(p) != p.filterStamp) {
            RemoveOwnObject(p);
            AddOwnObject(p);
        }
    }
}

void PhysicsSystem::Impl::Sync(bool full) {
    // Poses met in this sync are shared by the parts below them until it ends.
    posePass = ++posePasses;
    struct EndPass {
        uint64_t& pass;
        ~EndPass() { pass = 0; }
    } endPass{posePass};
    // A parent changed: colliders may belong to another body or mover now, and to another tree.
    if (syncedHierarchy != TransformStamps::HierarchyChangeCount()) {
        syncedHierarchy = TransformStamps::HierarchyChangeCount();
        runsDirty = true;
        structureDirty = true;
        ownersAllDirty = true;
    }
    for (auto& b : bodies) UpdateBody(*b);
    if (runsDirty) MakeRuns();
    // Most colliders stand still between two syncs: only their version is read, and only in
    // trees that changed since the last sync. The transforms (and, at a step, the colliders'
    // fields) lie all over the heap: with thousands of colliders each read waited for memory,
    // so they are asked for a few colliders ahead, within a tree that is read.
    constexpr size_t kAhead = 8;
    const size_t runs = colliderRuns.size();
    for (size_t r = 0; r < runs; ++r) {
        if (r + 4 < runs) __builtin_prefetch(colliderRuns[r + 4].top);
        ColliderRun& run = colliderRuns[r];
        const uint64_t tree = TransformStamps::TreeVersion(*run.top);
        if (!full && tree == run.seen) continue;
        run.seen = tree;
        const size_t n = run.end;
        for (size_t i = run.begin; i < n; ++i) {
            if (i + 2 * kAhead < n) {
                // A step also compares its shape key, on the proxy's second line.
                const char* far = reinterpret_cast<const char*>(colliders[i + 2 * kAhead].get());
                __builtin_prefetch(far);
                if (full) __builtin_prefetch(far + 64);
            }
            if (i + kAhead < n) {
                const ColliderProxy& q = *colliders[i + kAhead];
                __builtin_prefetch(q.transform);
                if (full) __builtin_prefetch(q.collider);
            }
            ColliderProxy& p = *colliders[i];
            if (full || p.fresh || TransformStamps::Version(*p.transform) != p.seenVersion) UpdateCollider(p, full);
        }
    }
    if (structureDirty) {
        RebuildOwnership();
        for (auto& up : colliders) {
            ColliderProxy& p = *up;
            if (p.fresh || TransformStamps::Version(*p.transform) != p.seenVersion) UpdateCollider(p, false);
        }
    }
    for (auto& b : bodies)
        if (b->membersChanged) RebuildCompound(*b);
    syncedChange = TransformStamps::ChangeCount();
}

void PhysicsSystem::Impl::MakeRuns() {
    runsDirty = false;
    colliderRuns.clear();
    const auto n = static_cast<uint32_t>(colliders.size());
    for (uint32_t i = 0; i < n; ++i) {
        const Transform* top = TransformStamps::Top(*colliders[i]->transform);
        if (!colliderRuns.empty() && colliderRuns.back().top == top)
            colliderRuns.back().end = i + 1;
        else
            colliderRuns.push_back({top, 0, i, i + 1});  // 0: never seen, read at the next sync
    }
}

void PhysicsSystem::Impl::WriteBackBodies() {
    for (auto& b : bodies) {
        if (!b->inWorld || b->isKinematic) continue;
        const btTransform& tr = b->body->getWorldTransform();
        Transform& t = b->rb->transform();
        t.SetPositionAndRotation(FromBt(tr.getOrigin()), FromBt(tr.getRotation()));
        b->seenVersion = TransformStamps::Version(t);
    }
}

void PhysicsSystem::Impl::NoteTriggerTouch(ColliderProxy& a, ColliderProxy& b) {
    if (a.id < b.id)
        stepTriggerPairs.push_back({PairKey(a.id, b.id), &a, &b});
    else
        stepTriggerPairs.push_back({PairKey(a.id, b.id), &b, &a});
}

bool PhysicsSystem::Impl::AnswerTriggerPair(const btCollisionObject* o0, const btCollisionObject* o1) {
    auto own = [](const btCollisionObject* o) {
        return o->getUserIndex() == static_cast<int>(ObjectKind::Collider)
                   ? static_cast<ColliderProxy*>(o->getUserPointer())
                   : nullptr;
    };
    ColliderProxy* c0 = own(o0);
    ColliderProxy* c1 = own(o1);
    if (!(c0 && c0->trigger()) && !(c1 && c1->trigger())) return false;
    auto touching = [&](ColliderProxy& a, const btCollisionShape& sa, const btTransform& ta, ColliderProxy& b,
                        const btCollisionShape& sb, const btTransform& tb) {
        if (&a == &b || (a.hasOwner() && a.ownerTag() == b.ownerTag())) return;
        if (shape_geometry::ShapesOverlap(sa, ta, sb, tb) == shape_geometry::Overlap::Touching) NoteTriggerTouch(a, b);
    };
    if (c0 && c1) {
        if (!IsPrimitive(c0->shape.get()) || !IsPrimitive(c1->shape.get())) return false;
        touching(*c0, *c0->shape, c0->worldTransform, *c1, *c1->shape, c1->worldTransform);
        return true;
    }
    // A trigger and a body: each part of the body's compound on its own.
    ColliderProxy& trig = c0 ? *c0 : *c1;
    const btCollisionObject* other = c0 ? o1 : o0;
    if (other->getUserIndex() != static_cast<int>(ObjectKind::Body) || !IsPrimitive(trig.shape.get())) return false;
    const auto& b = *static_cast<const BodyProxy*>(other->getUserPointer());
    const btCompoundShape& compound = *b.compound;
    if (compound.getNumChildShapes() != static_cast<int>(b.children.size())) return false;
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        if (!IsPrimitive(compound.getChildShape(i))) return false;
    const btTransform& bodyAt = other->getWorldTransform();
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
        touching(trig, *trig.shape, trig.worldTransform, *b.children[static_cast<size_t>(i)],
                 *compound.getChildShape(i), bodyAt * compound.getChildTransform(i));
    return true;
}

void PhysicsSystem::Impl::DeliverContacts() {
    CollectContacts();
    SortStepPairs();
    BuildContactEvents();
    DispatchContactEvents();
}

void PhysicsSystem::Impl::CollectContacts() {
    stepSolidPairs.clear();
    stepContacts.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderProxy* a = ProxyAt(m->getBody0(), pt.m_index0);
            ColliderProxy* b = ProxyAt(m->getBody1(), pt.m_index1);
            if (!a || !b || a == b || (a->hasOwner() && a->ownerTag() == b->ownerTag())) continue;
            const bool trig = a->trigger() || b->trigger();
            const float d = pt.getDistance();
            if (trig ? d > 0.0f : d > 0.01f) continue;
            if (trig) {
                NoteTriggerTouch(*a, *b);
                continue;
            }
            const uint64_t key = PairKey(a->id, b->id);
            stepSolidPairs.push_back(key);
            stepContacts.push_back(
                {key, static_cast<uint32_t>(stepContacts.size()),
                 SolidContact{a->id, FromBt(pt.m_positionWorldOnB), FromBt(pt.m_normalWorldOnB), d}});
        }
    }
}

void PhysicsSystem::Impl::SortStepPairs() {
    std::vector<TriggerTouch>& nowT = stepTriggerPairs;
    std::sort(nowT.begin(), nowT.end(), [](const TriggerTouch& x, const TriggerTouch& y) { return x.key < y.key; });
    nowT.erase(std::unique(nowT.begin(), nowT.end(),
                           [](const TriggerTouch& x, const TriggerTouch& y) { return x.key == y.key; }),
               nowT.end());
    std::sort(stepSolidPairs.begin(), stepSolidPairs.end());
    stepSolidPairs.erase(std::unique(stepSolidPairs.begin(), stepSolidPairs.end()), stepSolidPairs.end());
    // By key, and within a key in found order, so the first found of each pair comes first.
    std::sort(stepContacts.begin(), stepContacts.end(), [](const StepContact& x, const StepContact& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });
}

PhysicsSystem::Impl::SolidContact PhysicsSystem::Impl::ContactOf(uint64_t key) const {
    auto it = std::lower_bound(stepContacts.begin(), stepContacts.end(), key,
                               [](const StepContact& c, uint64_t k) { return c.key < k; });
    return it != stepContacts.end() && it->key == key ? it->contact : SolidContact{};
}

namespace {
int CallOf(PhysicsSystem::Impl::ContactKind k) {
    using Kind = PhysicsSystem::Impl::ContactKind;
    switch (k) {
        case Kind::Enter:
            return static_cast<int>(ContactCall::TriggerEnter);
        case Kind::Stay:
            return static_cast<int>(ContactCall::TriggerStay);
        case Kind::Exit:
            return static_cast<int>(ContactCall::TriggerExit);
        case Kind::Collide:
            break;
    }
    return static_cast<int>(ContactCall::CollisionEnter);
}
}  // namespace

void PhysicsSystem::Impl::AddContactEvent(ContactKind k, uint64_t key, ColliderProxy& pa, ColliderProxy& pb) {
    const int calls = CallOf(k);
    if (!Hears(&pa.collider->gameObject(), calls) && !Hears(&pa.ownerObject(), calls) &&
        !Hears(&pb.collider->gameObject(), calls) && !Hears(&pb.ownerObject(), calls))
        return;  // nobody would hear it
    ContactEvent e{k, Ref<Collider>(pa.collider), Ref<Collider>(pb.collider), {}, {}, {}};
    if (&pa.ownerObject() != &pa.collider->gameObject()) e.ownerA = &pa.ownerObject();
    if (&pb.ownerObject() != &pb.collider->gameObject()) e.ownerB = &pb.ownerObject();
    if (k == ContactKind::Collide) e.contact = ContactOf(key);
    (k == ContactKind::Exit ? exitEvents : contactEvents).push_back(std::move(e));
}

void PhysicsSystem::Impl::AddContactEventById(ContactKind k, uint64_t key) {
    auto ia = byId.find(static_cast<uint32_t>(key >> 32));
    auto ib = byId.find(static_cast<uint32_t>(key & 0xffffffffu));
    // A side that left the simulation (disabled, deactivated, destroyed) takes its pairs
    // with it and nothing is said.
    if (ia == byId.end() || ib == byId.end()) return;
    AddContactEvent(k, key, *ia->second, *ib->second);
}

void PhysicsSystem::Impl::BuildContactEvents() {
    std::vector<TriggerTouch>& nowT = stepTriggerPairs;
    contactEvents.clear();
    exitEvents.clear();
    // Trigger enter and stay in pair order, then exits, then collisions.
    size_t i = 0, j = 0;
    while (i < nowT.size() || j < triggerPairs.size()) {
        if (j >= triggerPairs.size() || (i < nowT.size() && nowT[i].key < triggerPairs[j])) {
            AddContactEvent(ContactKind::Enter, nowT[i].key, *nowT[i].a, *nowT[i].b);
            ++i;
        } else if (i >= nowT.size() || triggerPairs[j] < nowT[i].key) {
            AddContactEventById(ContactKind::Exit, triggerPairs[j++]);
        } else {
            AddContactEvent(ContactKind::Stay, nowT[i].key, *nowT[i].a, *nowT[i].b);
            ++i, ++j;
        }
    }
    for (ContactEvent& e : exitEvents) contactEvents.push_back(std::move(e));
    exitEvents.clear();
    for (uint64_t key : stepSolidPairs)
        if (!std::binary_search(solidPairs.begin(), solidPairs.end(), key))
            AddContactEventById(ContactKind::Collide, key);
    // What touches now is what the next step compares with.
    triggerPairs.clear();
    for (const TriggerTouch& t : nowT) triggerPairs.push_back(t.key);
    nowT.clear();
    solidPairs.swap(stepSolidPairs);
}

namespace {
Vector3 VelocityOf(Collider* c) {
    Rigidbody* rb = c->attachedRigidbody();
    BodyProxy* b = rb ? PhysicsSystem::ProxyOf(*rb) : nullptr;
    return b ? FromBt(b->velocityBeforeStep) : Vector3{};
}

// The collision as `self` sees it hit `other`.
Collision CollisionFor(Collider& self, Collider& other, const PhysicsSystem::Impl::SolidContact& contact) {
    Collision col;
    col.collider = &other;
    col.gameObject = &other.gameObject();
    col.rigidbody = other.attachedRigidbody();
    col.relativeVelocity = VelocityOf(&self) - VelocityOf(&other);
    ContactPoint cp;
    cp.point = contact.point;
    // The manifold's normal points from its second body to its first.
    const bool selfGotNormal = (PhysicsSystem::ProxyOf(self) && PhysicsSystem::ProxyOf(self)->id == contact.first);
    cp.normal = selfGotNormal ? contact.normal : -contact.normal;
    cp.separation = contact.separation;
    cp.thisCollider = &self;
    cp.otherCollider = &other;
    col.contacts.push_back(cp);
    return col;
}
}  // namespace

void PhysicsSystem::Impl::DispatchContactEvents() {
    for (ContactEvent& e : contactEvents) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        auto send = [&](Collider& self, Collider& other, SceneObject* ownerObj) {
            auto call = [&](Behaviour& beh) {
                switch (e.kind) {
                    case ContactKind::Enter:
                        beh.OnTriggerEnter(other);
                        break;
                    case ContactKind::Stay:
                        beh.OnTriggerStay(other);
                        break;
                    case ContactKind::Exit:
                        beh.OnTriggerExit(other);
                        break;
                    case ContactKind::Collide: {
                        Collision col = CollisionFor(self, other, e.contact);
                        beh.OnCollisionEnter(col);
                        break;
                    }
                }
            };
            SceneObject* own = &self.gameObject();
            const int calls = CallOf(e.kind);
            CallBehaviours(own, calls, call);
            if (ownerObj && ownerObj != own && e.b.get() && e.a.get()) CallBehaviours(ownerObj, calls, call);
        };
        send(*a, *b, e.ownerA.get());
        a = e.a.get();
        b = e.b.get();
        if (!a || !b) continue;
        send(*b, *a, e.ownerB.get());
    }
    contactEvents.clear();  // let go of the links
}

// ------------------------------------------------------------------ system

PhysicsSystem::PhysicsSystem(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::FixedStep(float dt) {
    ++impl_->steps;
    impl_->Sync(true);
    for (auto& b : impl_->bodies) b->velocityBeforeStep = b->body->getLinearVelocity();
    impl_->stepTriggerPairs.clear();
    impl_->world.stepSimulation(dt, 0);
    impl_->WriteBackBodies();
    impl_->DeliverContacts();
}

void PhysicsSystem::SyncIfMoved() {
    if (impl_->structureDirty || impl_->syncedChange != TransformStamps::ChangeCount() ||
        impl_->syncedHierarchy != TransformStamps::HierarchyChangeCount())
        impl_->Sync(false);
}

void PhysicsSystem::SyncTransforms() { impl_->Sync(true); }

void PhysicsSystem::SetGravity(Vector3 g) {
    gravity_ = g;
    impl_->world.setGravity(ToBt(g));
}

void PhysicsSystem::AddCollider(Collider& c) {
    if (c.proxy_) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = &c;
    p->transform = &c.transform();
    p->sceneObject = &c.gameObject();
    p->id = impl_->nextId++;
    p->kind = Impl::KindOf(c);
    p->key = impl_->KeyOf(c, p->kind);
    impl_->BuildShape(*p);
    p->seenVersion = TransformStamps::Version(c.transform());
    c.proxy_ = p.get();
    impl_->byId[p->id] = p.get();
    const bool mover = p->kind == 4;
    impl_->colliders.push_back(std::move(p));
    impl_->structureDirty = true;
    impl_->runsDirty = true;
    // What lies below a mover belongs to it now.
    if (mover) impl_->MarkOwnersBelow(c.transform());
}

void PhysicsSystem::RemoveCollider(Collider& c) {
    ColliderProxy* p = c.proxy_;
    if (!p) return;
    impl_->DetachFromCompound(*p);
    impl_->RemoveOwnObject(*p);
    if (p->kind == 4) {
        // What belonged to the mover is on its own now, or another's.
        auto* cc = static_cast<CharacterController*>(&c);
        for (auto& o : impl_->colliders)
            if (o->ownerMover == cc) {
                o->ownerMover = nullptr;
                o->ownerDirty = true;
                impl_->RemoveOwnObject(*o);
            }
    }
    impl_->byId.erase(p->id);
    c.proxy_ = nullptr;
    EraseOne(impl_->colliders, p);
    impl_->structureDirty = true;
    impl_->runsDirty = true;
    for (auto& b : impl_->bodies)
        if (b->membersChanged) impl_->RebuildCompound(*b);
}

void PhysicsSystem::AddBody(Rigidbody& rb) {
    if (rb.proxy_) return;
    auto b = std::make_unique<BodyProxy>();
    b->rb = &rb;
    b->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b->compound.get(), btVector3(1, 1, 1));
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserPointer(b.get());
    b->body->setUserIndex(static_cast<int>(ObjectKind::Body));
    b->body->forceActivationState(DISABLE_DEACTIVATION);
    b->isKinematic = false;
    impl_->UpdateBody(*b);
    b->body->setLinearVelocity(ToBt(rb.pendingVelocity_));
    b->body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_ * Mathf::Deg2Rad));
    rb.proxy_ = b.get();
    impl_->AddBodyToWorld(*b);
    impl_->bodies.push_back(std::move(b));
    impl_->MarkOwnersBelow(rb.transform());
}

void PhysicsSystem::RemoveBody(Rigidbody& rb) {
    BodyProxy* b = rb.proxy_;
    if (!b) return;
    rb.pendingVelocity_ = FromBt(b->body->getLinearVelocity());
    rb.pendingAngularVelocity_ = FromBt(b->body->getAngularVelocity()) * Mathf::Rad2Deg;
    impl_->RemoveBodyFromWorld(*b);
    for (auto& o : impl_->colliders)
        if (o->ownerBody == &rb) {
            o->ownerBody = nullptr;
            o->compoundOf = nullptr;
            o->childIndex = -1;
            o->ownerDirty = true;
            impl_->RemoveOwnObject(*o);
        }
    rb.proxy_ = nullptr;
    EraseOne(impl_->bodies, b);
    impl_->structureDirty = true;
}

void PhysicsSystem::MeshChanged(MeshCollider& c) {
    if (ColliderProxy* p = c.proxy_) {
        ++p->meshRevision;
        impl_->UpdateCollider(*p, true);
        if (impl_->structureDirty) impl_->Sync(false);
    }
}

Vector3 PhysicsSystem::Velocity(const Rigidbody& rb) const {
    return rb.proxy_ ? FromBt(rb.proxy_->body->getLinearVelocity()) : rb.pendingVelocity_;
}

void PhysicsSystem::SetVelocity(Rigidbody& rb, Vector3 v) {
    rb.pendingVelocity_ = v;
    if (rb.proxy_) rb.proxy_->body->setLinearVelocity(ToBt(v));
}

Vector3 PhysicsSystem::AngularVelocity(const Rigidbody& rb) const {
    return rb.proxy_ ? FromBt(rb.proxy_->body->getAngularVelocity()) * Mathf::Rad2Deg : rb.pendingAngularVelocity_;
}

void PhysicsSystem::SetAngularVelocity(Rigidbody& rb, Vector3 degreesPerSecond) {
    rb.pendingAngularVelocity_ = degreesPerSecond;
    if (rb.proxy_) rb.proxy_->body->setAngularVelocity(ToBt(degreesPerSecond * Mathf::Deg2Rad));
}

void PhysicsSystem::AddForce(Rigidbody& rb, Vector3 force, ForceMode mode) {
    BodyProxy* b = rb.proxy_;
    if (!b || b->isKinematic) return;
    btRigidBody& body = *b->body;
    const float mass = std::max(rb.mass, 1e-4f);
    const float dt = world_.time().fixedDeltaTime;
    Vector3 dv{};
    switch (mode) {
        case ForceMode::Force:
            dv = force * (dt / mass);
            break;
        case ForceMode::Acceleration:
            dv = force * dt;
            break;
        case ForceMode::Impulse:
            dv = force / mass;
            break;
        case ForceMode::VelocityChange:
            dv = force;
            break;
    }
    body.setLinearVelocity(body.getLinearVelocity() + ToBt(dv));
}

void PhysicsSystem::MovePosition(Rigidbody& rb, Vector3 p) { rb.transform().SetPosition(p); }

void PhysicsSystem::MoveRotation(Rigidbody& rb, Quaternion q) { rb.transform().SetRotation(q); }
