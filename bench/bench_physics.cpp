// RaycastAll and SphereCastAll through platform/ against raw Bullet calls, on the same
// 500-collider scene and the same queries: the cost the platform adds per query; the mover's
// moves; and a crowd's frame of physics at 50 to 800 figures.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "platform/Physics.h"
#include "platform/World.h"

namespace {

constexpr int kColliders = 500;
constexpr int kQueries = 256;
constexpr float kRayLength = 30.0f;    // about a handgun shot across the village
constexpr float kSphereRadius = 5.0f;  // the shotgun's default radius
constexpr float kSphereLength = 15.0f;

struct Placed {
    int kind;  // 0 box, 1 sphere, 2 capsule
    Vector3 position;
    float yaw;
    Vector3 size;  // box size, or (radius, height, -)
};

struct Query {
    Vector3 origin, direction;
};

std::vector<Placed> MakeLayout() {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> xz(-30, 30), y(0, 3), yaw(0, 360), dim(0.3f, 2.5f);
    std::vector<Placed> out;
    for (int i = 0; i < kColliders; ++i) {
        int kind = i % 10 < 6 ? 0 : (i % 10 < 8 ? 1 : 2);
        out.push_back({kind, {xz(rng), y(rng), xz(rng)}, yaw(rng), {dim(rng), dim(rng), dim(rng)}});
    }
    return out;
}

std::vector<Query> MakeQueries() {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> xz(-25, 25), ang(0, 2 * Mathf::PI);
    std::vector<Query> out;
    for (int i = 0; i < kQueries; ++i) {
        float a = ang(rng);
        out.push_back({{xz(rng), 1.0f, xz(rng)}, Vector3{std::cos(a), 0.0f, std::sin(a)}});
    }
    return out;
}

// The scene as the game builds it: scene objects with collider components.
struct PlatformScene {
    std::unique_ptr<World> world;
    PlatformScene() {
        WorldConfig cfg;
        cfg.contentDir = ALDEIA_SOURCE_DIR "/content";
        world = std::make_unique<World>(cfg);
        for (const Placed& p : MakeLayout()) {
            SceneObject& o = world->CreateObject("c");
            o.transform().SetPositionAndRotation(p.position, Quaternion::Euler(0, p.yaw, 0));
            if (p.kind == 0) {
                o.AddComponent<BoxCollider>().size = p.size;
            } else if (p.kind == 1) {
                o.AddComponent<SphereCollider>().radius = p.size.x * 0.5f;
            } else {
                auto& c = o.AddComponent<CapsuleCollider>();
                c.radius = p.size.x * 0.3f;
                c.height = p.size.y + 2 * c.radius;
            }
        }
        world->Step(1.0f / 60.0f);  // everything placed
    }
};

// The same shapes straight in a Bullet collision world.
struct RawScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    RawScene() {
        for (const Placed& p : MakeLayout()) {
            std::unique_ptr<btCollisionShape> s;
            if (p.kind == 0)
                s = std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f);
            else if (p.kind == 1)
                s = std::make_unique<btSphereShape>(p.size.x * 0.5f);
            else
                s = std::make_unique<btCapsuleShape>(p.size.x * 0.3f, p.size.y);
            auto o = std::make_unique<btCollisionObject>();
            Quaternion q = Quaternion::Euler(0, p.yaw, 0);
            o->setWorldTransform(
                btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.position.x, p.position.y, p.position.z)));
            o->setCollisionShape(s.get());
            world.addCollisionObject(o.get());
            shapes.push_back(std::move(s));
            objects.push_back(std::move(o));
        }
        world.updateAabbs();
    }
};

// Every hit of a sweep; the fraction is never lowered, so farther hits are kept.
struct AllConvexHits final : btCollisionWorld::ConvexResultCallback {
    std::vector<std::pair<float, const btCollisionObject*>> hits;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        hits.emplace_back(r.m_hitFraction, r.m_hitCollisionObject);
        return m_closestHitFraction;
    }
};

struct AllContacts final : btCollisionWorld::ContactResultCallback {
    std::vector<const btCollisionObject*> found;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        found.push_back(b->getCollisionObject());
        (void)a;
        return 0;
    }
};

void BM_PlatformRaycastAll(benchmark::State& state) {
    PlatformScene scene;
    scene.world->MakeCurrent();
    const auto queries = MakeQueries();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Query& q = queries[i++ % queries.size()];
        auto h = Physics::RaycastAll(q.origin, q.direction, kRayLength);
        hits += h.size();
        benchmark::DoNotOptimize(h.data());
    }
    state.counters["hits/query"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_RawBulletRaycastAll(benchmark::State& state) {
    RawScene scene;
    const auto queries = MakeQueries();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Query& q = queries[i++ % queries.size()];
        btVector3 from(q.origin.x, q.origin.y, q.origin.z);
        btVector3 to = from + btVector3(q.direction.x, q.direction.y, q.direction.z) * kRayLength;
        btCollisionWorld::AllHitsRayResultCallback cb(from, to);
        scene.world.rayTest(from, to, cb);
        // Nearest first, as the game needs them.
        std::vector<int> order(static_cast<size_t>(cb.m_hitFractions.size()));
        for (int k = 0; k < cb.m_hitFractions.size(); ++k) order[static_cast<size_t>(k)] = k;
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return cb.m_hitFractions[a] < cb.m_hitFractions[b]; });
        hits += order.size();
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["hits/query"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_PlatformSphereCastAll(benchmark::State& state) {
    PlatformScene scene;
    scene.world->MakeCurrent();
    const auto queries = MakeQueries();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Query& q = queries[i++ % queries.size()];
        auto h = Physics::SphereCastAll(q.origin, kSphereRadius, q.direction, kSphereLength);
        hits += h.size();
        benchmark::DoNotOptimize(h.data());
    }
    state.counters["hits/query"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_RawBulletSphereCastAll(benchmark::State& state) {
    RawScene scene;
    const auto queries = MakeQueries();
    btSphereShape sphere(kSphereRadius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Query& q = queries[i++ % queries.size()];
        btVector3 from(q.origin.x, q.origin.y, q.origin.z);
        btVector3 to = from + btVector3(q.direction.x, q.direction.y, q.direction.z) * kSphereLength;
        // What the sphere overlaps at its start, then the sweep, then nearest first.
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), from));
        AllContacts start;
        scene.world.contactTest(&probe, start);
        AllConvexHits sweep;
        scene.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), sweep, 0.0f);
        std::sort(sweep.hits.begin(), sweep.hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        hits += start.found.size() + sweep.hits.size();
        benchmark::DoNotOptimize(sweep.hits.data());
    }
    state.counters["hits/query"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// The player's two moves a frame (walk, then the constant gravity move) over a floor among
// the same 500 colliders.
void BM_MoverWalkAndGravityMove(benchmark::State& state) {
    PlatformScene scene;
    scene.world->MakeCurrent();
    SceneObject& floor = scene.world->CreateObject("floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {200, 1, 200};
    SceneObject& player = scene.world->CreateObject("player");
    player.transform().SetPosition({0, 0.02f, 0});
    auto& cc = player.AddComponent<CharacterController>();
    cc.height = 1.8f;
    cc.radius = 0.3f;
    cc.center = {0, 0.9f, 0};
    const float dt = 1.0f / 60.0f;
    float angle = 0;
    for (auto _ : state) {
        angle += 0.01f;
        cc.Move(Vector3{std::cos(angle), 0, std::sin(angle)} * (4.0f * dt));
        cc.Move(Vector3{0, -9.81f * dt, 0});
    }
    state.counters["grounded"] = cc.isGrounded() ? 1 : 0;
}

// A crowd in the physics alone: `n` figures a metre and a bit apart, each a root with a trigger
// capsule, eight trigger parts on a chain of bones, a solid body capsule and a door-marker
// box, none with a body; every fourth holds a weapon volume with a kinematic body, which pairs
// with its neighbours' parts. Each frame every figure walks and its bones turn, then one
// frame of the world (its fixed step, pairs, contacts) and a footstep ray a figure. The
// fitted complexity says whether the cost grows with the crowd, not faster.
void BM_CrowdFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    WorldConfig cfg;
    cfg.contentDir = ALDEIA_SOURCE_DIR "/content";
    World world(cfg);
    world.MakeCurrent();
    SceneObject& floor = world.CreateObject("floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {400, 1, 400};
    struct Figure {
        Transform* root;
        std::vector<Transform*> bones;
    };
    std::vector<Figure> crowd;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    for (int i = 0; i < n; ++i) {
        SceneObject& root = world.CreateObject("figure");
        root.transform().SetPosition({(i % side) * 1.2f, 0, (i / side) * 1.2f});
        auto& volume = root.AddComponent<CapsuleCollider>();
        volume.isTrigger = true;
        volume.radius = 0.45f;
        volume.height = 1.9f;
        volume.center = {0, 0.95f, 0};
        Figure f{&root.transform(), {}};
        Transform* parent = &root.transform();
        for (int b = 0; b < 8; ++b) {
            SceneObject& bone = world.CreateObject("part");
            bone.transform().SetParent(parent, false);
            bone.transform().SetLocalPosition({0, b == 0 ? 0.9f : 0.12f, 0});
            auto& box = bone.AddComponent<BoxCollider>();
            box.isTrigger = true;
            box.size = {0.3f, 0.25f, 0.25f};
            f.bones.push_back(&bone.transform());
            if (b < 4) parent = &bone.transform();  // a spine of four, then limbs off its top
        }
        SceneObject& body = world.CreateObject("body");
        body.transform().SetParent(&root.transform(), false);
        auto& capsule = body.AddComponent<CapsuleCollider>();
        capsule.radius = 0.25f;
        capsule.height = 1.6f;
        capsule.center = {0, 0.8f, 0};
        SceneObject& marker = world.CreateObject("marker");
        marker.transform().SetParent(&root.transform(), false);
        marker.transform().SetLocalPosition({0, 1, 0});
        marker.AddComponent<BoxCollider>().isTrigger = true;
        if (i % 4 == 0) {
            SceneObject& weapon = world.CreateObject("weapon");
            weapon.transform().SetParent(f.bones.back(), false);
            auto& blade = weapon.AddComponent<BoxCollider>();
            blade.isTrigger = true;
            blade.size = {0.1f, 0.1f, 0.8f};
            auto& rb = weapon.AddComponent<Rigidbody>();
            rb.isKinematic = true;
            rb.useGravity = false;
        }
        crowd.push_back(std::move(f));
    }
    // A first fixed step files the whole crowd; the measured frames start after it.
    world.Step(1.0f / 50.0f);
    float t = 0;
    RaycastHit hit;
    // Under `valgrind --tool=callgrind --collect-atstart=no` only the measured frames count.
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) {
        t += 1.0f / 60.0f;
        for (size_t i = 0; i < crowd.size(); ++i) {
            Figure& f = crowd[i];
            const float phase = t * 3.0f + static_cast<float>(i);
            f.root->SetPosition(f.root->position() + Vector3{std::sin(phase), 0, std::cos(phase)} * 0.02f);
            for (size_t b = 4; b < f.bones.size(); ++b)
                f.bones[b]->SetLocalRotation(Quaternion::Euler(30.0f * std::sin(phase + static_cast<float>(b)), 0, 0));
        }
        world.Step(1.0f / 50.0f);
        int grounded = 0;
        for (const Figure& f : crowd)
            grounded += Physics::Raycast(f.root->position() + Vector3{0, 0.1f, 0}, {0, -1, 0}, hit, 1.0f) ? 1 : 0;
        benchmark::DoNotOptimize(grounded);
    }
    CALLGRIND_TOGGLE_COLLECT;
    state.SetComplexityN(n);
}

BENCHMARK(BM_MoverWalkAndGravityMove);
BENCHMARK(BM_CrowdFrame)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_PlatformRaycastAll);
BENCHMARK(BM_RawBulletRaycastAll);
BENCHMARK(BM_PlatformSphereCastAll);
BENCHMARK(BM_RawBulletSphereCastAll);

}  // namespace

BENCHMARK_MAIN();
