#pragma once
// Inside engine/physics only: the Bullet objects behind colliders and rigid bodies.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/CrowdBroadphase.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/World.h"

// What a collider's shape was built from; a difference means the shape is rebuilt.
struct ShapeKey {
    int kind = 0;  // 0 box, 1 sphere, 2 capsule, 3 mesh, 4 mover
    bool trigger = false;
    Vector3 center{};
    Vector3 dims{};  // box size, or (radius, height, direction)
    Vector3 scale{1, 1, 1};
    size_t meshRevision = 0;
    bool operator==(const ShapeKey&) const = default;
};

// Tag in btCollisionObject::getUserIndex() telling what the user pointer is.
enum class ObjectKind : int { Collider = 1, Body = 2 };

struct BodyProxy;

// Lists reused from query to query, so the queries of a steady frame allocate nothing once
// the lists have grown. A list taken while another is still held (a call-back that queries
// again) is a different one.
template <class T>
class ScratchPool {
public:
    class Lease {
    public:
        explicit Lease(ScratchPool& pool) : pool_(&pool), list_(&pool.Take()) {}
        Lease(Lease&& o) noexcept : pool_(o.pool_), list_(o.list_) { o.pool_ = nullptr; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (pool_) --pool_->inUse_;
        }
        [[nodiscard]] std::vector<T>& list() { return *list_; }
        auto begin() { return list_->begin(); }
        auto end() { return list_->end(); }

    private:
        ScratchPool* pool_;
        std::vector<T>* list_;
    };
    [[nodiscard]] Lease Get() { return Lease(*this); }

private:
    std::vector<T>& Take() {
        if (inUse_ == lists_.size()) lists_.push_back(std::make_unique<std::vector<T>>());
        std::vector<T>& l = *lists_[inUse_++];
        l.clear();
        return l;
    }
    std::vector<std::unique_ptr<std::vector<T>>> lists_;
    size_t inUse_ = 0;
};

struct ColliderProxy {
    // What every sync reads of every collider, together at the front.
    const Transform* transform = nullptr;  // the collider's, looked at by every sync
    uint64_t seenVersion = 0;
    Collider* collider = nullptr;
    const SceneObject* sceneObject = nullptr;  // the collider's, whose layer every query reads
    uint32_t id = 0;                           // fresh each time the collider joins: pairs of an earlier stay are gone
    int kind = -1;                             // ShapeKey::kind of its class, found once: syncs then need no casts
    bool fresh = true;                         // fields may have been set since it joined: check them at the next sync
    // A collider of no body or mover is filed straight in the broad phase, its proxy held here,
    // and kept out of Bullet's world: every step of the world walks all of its objects a few
    // times, and the crowd's thousands of parts take part only in pairs with bodies and movers.
    bool loose = false;
    // Its Bullet object's transform lags worldTransform: only Bullet's narrow phase reads it,
    // for the rare pair our own tests do not answer, which brings it up to date first.
    bool objectStale = false;
    bool inWorld = false;  // in the simulation: in Bullet's world, or filed loose
    // Its box is worked out here, as its shape's getAabb would, from `aabbHalf`: turned with
    // the shape (boxes, capsules), as is (spheres), or asked from the shape (anything else).
    enum class AabbRule : uint8_t { Turned, Round, Shape } aabbRule = AabbRule::Shape;
    // Flags the broad phase filtered its pairs with; a change re-adds the object.
    int filterStamp = 0;
    int layerBit = 0;  // 1 << its object's layer, kept for the queries; 0 until first asked
    ShapeKey key;

    // Its own collision object, or null while it is a part of a body's compound shape.
    std::unique_ptr<btCollisionObject> object;
    BodyProxy* compoundOf = nullptr;
    int childIndex = -1;
    // The body or mover it belongs to (its own object or the nearest ancestor), if any.
    Rigidbody* ownerBody = nullptr;
    CharacterController* ownerMover = nullptr;

    // What a move writes, right after.
    btTransform worldTransform = btTransform::getIdentity();  // the shape's frame in the world
    btVector3 aabbHalf{0, 0, 0};
    CrowdBroadphase::Proxy filed;  // a loose collider's place in the broad phase

    std::unique_ptr<btCollisionShape> shape;
    // Mesh data the triangle shape points into.
    std::vector<btVector3> meshVerts;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    size_t meshRevision = 0;
    bool ownerDirty = true;  // the body or mover it belongs to may have changed

    [[nodiscard]] bool trigger() const { return key.trigger; }
    [[nodiscard]] bool hasOwner() const { return ownerBody || ownerMover; }
    [[nodiscard]] const void* ownerTag() const {
        return ownerBody ? static_cast<const void*>(ownerBody) : static_cast<const void*>(ownerMover);
    }
    // The object of the body or mover, else the collider's own.
    [[nodiscard]] SceneObject& ownerObject() const;
};

struct BodyProxy {
    Rigidbody* rb = nullptr;
    uint32_t id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderProxy*> children;  // by child index of the compound
    bool membersChanged = true;
    uint64_t seenVersion = 0;
    // Settings last applied.
    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = true, isKinematic = false, freezeRotation = false;
    bool inWorld = false;
    btVector3 velocityBeforeStep{0, 0, 0};  // what a collision in this step met, before the solver
};

// Bullet's dispatcher, but trigger pairs are answered by our own overlap tests (see
// Impl::AnswerTriggerPair): they need a yes or no, not contact points.
class ContactDispatcher final : public btCollisionDispatcher {
public:
    ContactDispatcher(btCollisionConfiguration* config, PhysicsSystem::Impl& impl);
    PhysicsSystem::Impl& impl;
};

struct PhysicsSystem::Impl {
    explicit Impl(PhysicsSystem& owner);
    ~Impl();

    PhysicsSystem& owner;
    btDefaultCollisionConfiguration config;
    ContactDispatcher dispatcher{&config, *this};
    // A collider's box in the broad phase is kept 0.8 m larger than its shape, so a walking or
    // animated part is re-filed only every few dozen frames, and new pairs are found then, for
    // that collider alone. Exact tests of our own decide what touches, so larger boxes only
    // mean a few more candidates.
    static constexpr btScalar kBroadphaseMargin = 0.8f;
    CrowdBroadphase broadphase{kBroadphaseMargin};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    // Neighbouring colliders of one tree of transforms (a villager's hit zones, body capsules
    // and weapons), with the tree's change stamp at the last sync that looked at them: a sync
    // passes over a tree that did not change since without reading its colliders (a step's
    // ray syncs after each villager is posed). Made again when colliders come or go or a
    // parent changes.
    struct ColliderRun {
        const Transform* top;
        uint64_t seen;
        uint32_t begin, end;
    };
    std::vector<ColliderRun> colliderRuns;
    bool runsDirty = true;
    void MakeRuns();
    std::vector<std::unique_ptr<BodyProxy>> bodies;
    std::unordered_map<uint32_t, ColliderProxy*> byId;
    uint32_t nextId = 1;
    bool structureDirty = true;
    uint64_t steps = 0;  // fixed steps taken
    // Every collider's owner must be looked for again (a parent changed somewhere); else only
    // those marked ownerDirty.
    bool ownersAllDirty = true;
    uint64_t syncedChange = 0;     // Transform::changeCount() at the last sync
    uint64_t syncedHierarchy = 0;  // Transform::hierarchyChangeCount() at the last sync

    // Contact pairs of the last step: (smaller id << 32 | larger id).
    std::vector<uint64_t> triggerPairs;
    std::vector<uint64_t> solidPairs;
    // A trigger pair found touching in this step, with its two sides (the smaller id first).
    struct TriggerTouch {
        uint64_t key;
        ColliderProxy* a;
        ColliderProxy* b;
    };
    // Trigger pairs the step's own overlap tests found touching, in the order found.
    std::vector<TriggerTouch> stepTriggerPairs;
    // Records a touching trigger pair of this step.
    void NoteTriggerTouch(ColliderProxy& a, ColliderProxy& b);

    // ---- upkeep
    void Sync(bool full);
    void RebuildOwnership();
    // The colliders on `root` and below it may belong to another body or mover now.
    void MarkOwnersBelow(Transform& root);
    void UpdateBody(BodyProxy& b);
    void RebuildCompound(BodyProxy& b);
    void UpdateCollider(ColliderProxy& p, bool full);
    // A loose collider's box after a move, to the broad phase.
    void FileLoose(ColliderProxy& p);
    // Its box as Bullet's world files one: the shape's box and the contact threshold around it.
    static void AabbOf(const ColliderProxy& p, btVector3& aabbMin, btVector3& aabbMax);
    // Brings a loose collider's Bullet object to its pose, if it lags.
    static void FreshenObject(ColliderProxy& p);
    void AddOwnObject(ColliderProxy& p);
    void RemoveOwnObject(ColliderProxy& p);
    void DetachFromCompound(ColliderProxy& p);
    void RemoveBodyFromWorld(BodyProxy& b);
    void AddBodyToWorld(BodyProxy& b);
    void WriteBackBodies();

    // ---- contact call-backs, once per fixed step
    // The first contact point found for a solid pair (taken for the side `first`).
    struct SolidContact {
        uint32_t first;
        Vector3 point, normal;
        float separation;
    };
    struct StepContact {
        uint64_t key;
        uint32_t order;  // found order: the first found of a pair speaks for it
        SolidContact contact;
    };
    enum class ContactKind { Enter, Stay, Exit, Collide };
    struct ContactEvent {
        ContactKind kind;
        Ref<Collider> a, b;
        Ref<SceneObject> ownerA, ownerB;  // body or mover objects, when not the collider's own
        SolidContact contact{};
    };
    std::vector<uint64_t> stepSolidPairs;     // solid pairs touching in this step
    std::vector<StepContact> stepContacts;    // their contact points, sorted by key then order
    std::vector<ContactEvent> contactEvents;  // this step's, in delivery order
    std::vector<ContactEvent> exitEvents;     // exits wait for the enters and stays
    // Collect, compare, build, dispatch: trigger enters and stays in pair order, then exits,
    // then collision enters, each side's behaviours and then its owner's.
    void DeliverContacts();
    // Reads the step's touching pairs from Bullet's manifolds (beside those the step's own
    // trigger tests noted) and keeps each solid pair's first contact.
    void CollectContacts();
    // Sorts the step's pairs by key, one entry each.
    void SortStepPairs();
    // Compares the step's pairs with the last step's and lists the events to send.
    void BuildContactEvents();
    void AddContactEvent(ContactKind k, uint64_t key, ColliderProxy& a, ColliderProxy& b);
    void AddContactEventById(ContactKind k, uint64_t key);
    [[nodiscard]] SolidContact ContactOf(uint64_t key) const;
    // Calls each event's behaviours; an event whose side went meanwhile is dropped.
    void DispatchContactEvents();
    // A broad-phase pair with a trigger on one side whose shapes are all boxes, spheres or
    // capsules: records the touching parts in stepTriggerPairs and returns true. Anything
    // else (meshes) is left to Bullet's narrow phase.
    bool AnswerTriggerPair(const btCollisionObject* o0, const btCollisionObject* o1);
    [[nodiscard]] static int KindOf(const Collider& c);
    [[nodiscard]] ShapeKey KeyOf(const Collider& c, int kind) const;
    // The same with the object's world scale already known.
    [[nodiscard]] ShapeKey KeyOf(const Collider& c, int kind, Vector3 scale) const;
    void BuildShape(ColliderProxy& p);
    [[nodiscard]] btTransform WorldFrameOf(const ColliderProxy& p) const;
    // The same, and the product of the scales up the parents, in the same walk.
    [[nodiscard]] btTransform WorldPose(const ColliderProxy& p, btVector3& scale) const;

    // World frames of transforms met during one sync, kept so the parts of one figure share
    // the walk above them (a bone's pose is made once from its parent's, top down). Poses
    // cannot change inside a sync; outside one nothing is kept.
    struct PoseMemo {
        const Transform* t = nullptr;
        uint64_t pass = 0;
        btVector3 origin;
        btQuaternion turn;
        btVector3 scale;
        // Every level above and at it is scaled alike on its three axes, so a point below it
        // is origin + turn (scale point); else points below take the walk up.
        bool uniform = true;
    };
    // A power of two; a figure's chain at a time is what matters, and a small table stays in the
    // nearest cache.
    static constexpr size_t kPoseMemoSize = 128;
    mutable std::vector<PoseMemo> poseMemo = std::vector<PoseMemo>(kPoseMemoSize);
    uint64_t posePass = 0;  // the sync running, or 0 while none runs
    uint64_t posePasses = 0;
    mutable PoseMemo poseScratch;  // the part above a chain too deep to keep
    [[nodiscard]] const PoseMemo& PoseOf(const Transform& t) const;
    // Its world frame by a walk up every parent, kept nowhere.
    [[nodiscard]] static PoseMemo SlowPoseOf(const Transform& t);

    // ---- lookups for queries and contacts
    // The collider behind a hit on `obj` (`childIndex` names the part of a compound).
    [[nodiscard]] ColliderProxy* ProxyAt(const btCollisionObject* obj, int childIndex) const;
    // Colliders on the mask's layers whose boxes a box of `halfExtents` meets moving from
    // `from` to `to`, or whose boxes touch a box (bodies give each of their parts).
    using CandidateList = ScratchPool<ColliderProxy*>::Lease;
    [[nodiscard]] CandidateList CandidatesAlong(const btVector3& from, const btVector3& to,
                                                const btVector3& halfExtents, int mask);
    [[nodiscard]] CandidateList CandidatesIn(const btVector3& aabbMin, const btVector3& aabbMax, int mask);
    ScratchPool<ColliderProxy*> candidateLists;
    ScratchPool<RaycastHit> hitLists;
    ScratchPool<Ref<Behaviour>> behaviourLists;  // call-back targets
    // The collider's layer bit, from the proxy: a query reads no scene object for it.
    [[nodiscard]] static int LayerBit(ColliderProxy& p) {
        if (!p.layerBit) p.layerBit = 1 << p.sceneObject->layer();
        return p.layerBit;
    }
    uint64_t layersSeen = 0;  // SceneObject::layerChangeCount() the kept layer bits stand for
    // Forgets the kept layer bits when some object's layer changed since they were read.
    void CheckLayers();
};

// Conversions between our maths and Bullet's.
inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
