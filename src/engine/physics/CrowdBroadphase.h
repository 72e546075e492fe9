#pragma once
// The broad phase of our physics: Bullet's bounding-volume trees, one for each pair-filter
// group the world uses, so a proxy that moved is searched only against the trees whose
// proxies its mask lets it pair with. A villager's dozen parts, which belong to no body or
// mover, pair only with parts of bodies and movers: when one moves it is searched against
// those few, never against the thousands of other loose parts around it. Boxes are filed
// enlarged by a margin, and the enlarged box is kept beside the proxy's own, so a move that
// stays inside it reads and writes the proxy alone. Nothing moves to a tree of still things
// and back (Bullet's own broad phase does that, with a list relink at every move).
//
// A villager's parts share one entry in their tree: the box round the parts' own enlarged
// boxes. A part that moves is re-filed alone, without touching the tree, unless it leaves that
// box; a search that meets the entry goes on to its parts. The crowd's tree holds one leaf a
// villager instead of a dozen, and is walked and kept up for that many.
//
// The contract the queries use is Bullet's: aabbTest and rayTest report every proxy whose
// enlarged box meets the query (and perhaps a few more parts of an entry they met); the
// proxy's m_aabbMin/m_aabbMax hold the box it was given.
#include <btBulletCollisionCommon.h>

#include <unordered_map>
#include <vector>

class CrowdBroadphase final : public btBroadphaseInterface {
public:
    // `margin` (m): how much larger than its own box each proxy is filed on every side.
    explicit CrowdBroadphase(btScalar margin);
    ~CrowdBroadphase() override;
    CrowdBroadphase(const CrowdBroadphase&) = delete;
    CrowdBroadphase& operator=(const CrowdBroadphase&) = delete;

    // Filter groups that have a tree of their own; any other group shares a third tree that
    // every proxy is searched against.
    static constexpr int kTreeGroups[2] = {1, 2};

    struct Shared;
    struct Proxy : btBroadphaseProxy {
        btVector3 fatMin{0, 0, 0}, fatMax{0, 0, 0};  // the box it is filed with
        btDbvtNode* leaf = nullptr;
        int tree = 0;
        bool ours = false;  // made by createProxy (else its storage is the caller's)
        // A collider's layer bit, kept here by the queries so a leaf off their mask is passed
        // over without reading its collider (0: not known yet, or a body's).
        int queryLayerBit = 0;
        // A shared entry's parts (null for a proxy of its own); a part's entry, if it has one.
        const std::vector<Proxy*>* parts = nullptr;
        Shared* shared = nullptr;
        uint32_t sharedIndex = 0;  // its place among its entry's parts
    };
    // One entry for the parts of one owner (a tree of transforms), all within a few metres.
    struct Shared : Proxy {
        std::vector<Proxy*> members;
        // Each part's own box (its m_aabbMin/m_aabbMax), side by side: a search that meets the
        // entry picks out the parts it meets from these, without going to each part.
        std::vector<btDbvtVolume> boxes;
        const void* key = nullptr;
    };
    // How far apart (m, along any axis) the boxes of one entry's parts may lie when a part
    // joins, and how many parts an entry takes: a villager's, not a street of houses.
    static constexpr btScalar kSharedReach = 3.5f;
    static constexpr size_t kSharedParts = 32;

    // Files a proxy whose storage the caller keeps until RemoveProxy, as createProxy files one
    // of its own: a collider can hold its proxy beside what its sync writes.
    // Parts given the same `owner` (not null) share one entry while they lie close together.
    void AddProxy(Proxy& p, const btVector3& aabbMin, const btVector3& aabbMax, void* userPtr, int collisionFilterGroup,
                  int collisionFilterMask, const void* owner = nullptr);
    // Takes a proxy out, with its pairs.
    void RemoveProxy(Proxy& p, btDispatcher* dispatcher);

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    // Keeps the trees in shape and drops pairs whose filed boxes have parted.
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    // Proxies filed in each tree (for tests and benchmarks).
    [[nodiscard]] int leavesIn(int tree) const { return trees_[tree].m_leaves; }
    // The trees, in the order aabbTest and rayTest walk them (queries walk them themselves).
    static constexpr int kTrees = 3;
    [[nodiscard]] const btDbvt& tree(int i) const { return trees_[i]; }

private:
    [[nodiscard]] static int TreeOf(int group);
    // Files `p` anew with its box enlarged and pairs it with what its enlarged box meets.
    void Refile(Proxy& p);
    void FindPairs(Proxy& p);
    // Files `p` in its owner's entry if it fits there (making the entry if there is none).
    bool Join(Proxy& p, const void* owner);
    // Makes an entry's box hold its parts' enlarged boxes again, with the margin round them.
    void Refit(Shared& s);

    btScalar margin_;
    btHashedOverlappingPairCache pairs_;
    btDbvt trees_[kTrees];
    int nextId_ = 0;
    bool needCleanup_ = false;
    int cleanupAt_ = 0;  // where the next step's share of the pair clean-up starts
    int newPairs_ = 1;
    btAlignedObjectArray<const btDbvtNode*> rayStack_;
    std::unordered_map<const void*, Shared*> shared_;  // the entry each owner's parts join
};
