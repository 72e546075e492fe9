// The physics queries a crowd's frame asks, alone, at 50 to 800 villagers packed round the
// player: every villager's footstep ray (a metre down from its root, default layers), the
// nearest-enemy search (an endless sphere on the enemies' layer) and the follow camera's two
// casts (triggers left out). Each villager is built as the village's: a trigger capsule on
// layer 2 at its root, eight trigger hit zones on layer 0, a solid body capsule on layer 9 and
// a door-marker box on layer 2. Between measured rounds the crowd shuffles and a frame of the
// world goes by outside the timing, so the queries meet trees and proxies as a frame leaves them.
//   build/bench_queries
//   valgrind --tool=callgrind --collect-atstart=no build/bench_queries --benchmark_filter=Footstep
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "platform/Physics.h"
#include "platform/World.h"

namespace {

constexpr int kEnemyLayer = 9;

struct Crowd {
    std::unique_ptr<World> world;
    std::vector<Transform*> roots;
    float t = 0;

    explicit Crowd(int n) {
        WorldConfig cfg;
        cfg.contentDir = ALDEIA_SOURCE_DIR "/content";
        world = std::make_unique<World>(cfg);
        world->MakeCurrent();
        SceneObject& floor = world->CreateObject("floor");
        floor.SetTag("Grass");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().size = {200, 1, 200};
        // Rings round the player, a villager every 0.9 m.
        float radius = 1.5f;
        int onRing = 0, ringSize = static_cast<int>(2 * Mathf::PI * radius / 0.9f);
        for (int i = 0; i < n; ++i) {
            if (onRing == ringSize) {
                radius += 0.9f;
                onRing = 0;
                ringSize = static_cast<int>(2 * Mathf::PI * radius / 0.9f);
            }
            const float a = 2 * Mathf::PI * static_cast<float>(onRing++) / static_cast<float>(ringSize);
            roots.push_back(&MakeVillager({radius * std::cos(a), 0, radius * std::sin(a)}));
        }
        // A few frames with their fixed steps: the broad phase keeps its trees in shape there.
        for (int f = 0; f < 30; ++f) world->Step(1.0f / 60.0f);
    }

    Transform& MakeVillager(Vector3 at) {
        World& w = *world;
        SceneObject& root = w.CreateObject("Aldrok");
        root.SetLayer(2);
        root.transform().SetPosition(at);
        auto& volume = root.AddComponent<CapsuleCollider>();
        volume.isTrigger = true;
        volume.radius = 0.45f;
        volume.height = 1.9f;
        volume.center = {0, 0.95f, 0};
        for (int b = 0; b < 8; ++b) {
            SceneObject& zone = w.CreateObject("zone");
            zone.transform().SetParent(&root.transform(), false);
            zone.transform().SetLocalPosition({(b % 2) * 0.3f - 0.15f, 0.25f + 0.2f * static_cast<float>(b), 0});
            auto& box = zone.AddComponent<BoxCollider>();
            box.isTrigger = true;
            box.size = {0.25f, 0.3f, 0.25f};
        }
        SceneObject& body = w.CreateObject("Corpo");
        body.SetLayer(kEnemyLayer);
        body.transform().SetParent(&root.transform(), false);
        auto& capsule = body.AddComponent<CapsuleCollider>();
        capsule.radius = 0.25f;
        capsule.height = 1.6f;
        capsule.center = {0, 0.8f, 0};
        SceneObject& marker = w.CreateObject("MarcadorPortas");
        marker.SetLayer(2);
        marker.transform().SetParent(&root.transform(), false);
        marker.transform().SetLocalPosition({0, 1, 0});
        marker.AddComponent<BoxCollider>().isTrigger = true;
        return root.transform();
    }

    // The crowd shuffles and a frame of the world goes by (its fixed step, the colliders
    // following), outside the measured part.
    void Shuffle() {
        t += 1.0f / 60.0f;
        for (size_t i = 0; i < roots.size(); ++i) {
            const float phase = t * 2.0f + static_cast<float>(i);
            roots[i]->SetPosition(roots[i]->position() + Vector3{std::sin(phase), 0, std::cos(phase)} * 0.01f);
        }
        world->Step(1.0f / 50.0f);
        Physics::SyncTransforms();
    }
};

void BM_FootstepRays(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    RaycastHit hit;
    int grass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        crowd.Shuffle();
        state.ResumeTiming();
        CALLGRIND_TOGGLE_COLLECT;
        for (Transform* r : crowd.roots)
            if (Physics::Raycast(r->position(), -r->up(), hit, 1.0f) && hit.collider->CompareTag("Grass")) ++grass;
        CALLGRIND_TOGGLE_COLLECT;
    }
    benchmark::DoNotOptimize(grass);
    state.counters["rays"] = static_cast<double>(crowd.roots.size());
}

void BM_NearestEnemySearch(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    std::vector<Collider*> found;
    for (auto _ : state) {
        state.PauseTiming();
        crowd.Shuffle();
        state.ResumeTiming();
        CALLGRIND_TOGGLE_COLLECT;
        Physics::OverlapSphere({0, 0, 0}, Physics::Infinity, found, LayerMask::GetMask({kEnemyLayer}));
        CALLGRIND_TOGGLE_COLLECT;
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["found"] = static_cast<double>(found.size());
}

void BM_CameraCasts(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)));
    std::vector<RaycastHit> hits;
    float turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        crowd.Shuffle();
        state.ResumeTiming();
        CALLGRIND_TOGGLE_COLLECT;
        // From the shoulder to the hand, then back from the hand, through the crowd.
        turn += 0.05f;
        const Vector3 back{std::sin(turn), 0, std::cos(turn)};
        Physics::SphereCastAll({0, 1.5f, 0}, 0.2f, {1, 0.3f, 0}, hits, 0.6f, Physics::DefaultRaycastLayers,
                               QueryTriggers::Ignore);
        Physics::SphereCastAll({0.5f, 1.7f, 0}, 0.2f, back, hits, 2.4f, Physics::DefaultRaycastLayers,
                               QueryTriggers::Ignore);
        CALLGRIND_TOGGLE_COLLECT;
        benchmark::DoNotOptimize(hits.data());
    }
}

}  // namespace

BENCHMARK(BM_FootstepRays)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestEnemySearch)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CameraCasts)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
