// Navigation on a village-sized mesh: building it, loading the game's village with and without
// its shipped mesh, and one frame of a pack chasing the player (every agent sets its
// destination to the player, then the crowd steps).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/Host.h"
#include "engine/navigation/NavigationSystem.h"
#include "platform/Navigation.h"
#include "platform/Reflect.h"
#include "platform/World.h"

namespace {

void Box(World& w, Vector3 center, Vector3 size, float yaw = 0) {
    SceneObject& o = w.CreateObject("box");
    o.transform().SetPosition(center);
    o.transform().SetEulerAngles({0, yaw, 0});
    o.AddComponent<NavMeshSource>().size = size;
}

// A house: four walls 3 m high with a door gap in the front one.
void House(World& w, Vector3 at, float width, float depth, float yaw) {
    SceneObject& root = w.CreateObject("house");
    root.transform().SetPosition(at);
    root.transform().SetEulerAngles({0, yaw, 0});
    auto wall = [&](Vector3 c, Vector3 s) {
        SceneObject& o = w.CreateObject("wall", &root.transform());
        o.transform().SetLocalPosition(c);
        o.AddComponent<NavMeshSource>().size = s;
    };
    const float t = 0.3f, h = 3.0f, door = 1.4f;
    wall({0, h / 2, depth / 2}, {width, h, t});
    wall({-width / 2, h / 2, 0}, {t, h, depth});
    wall({width / 2, h / 2, 0}, {t, h, depth});
    const float side = (width - door) / 2;
    wall({-(door + side) / 2, h / 2, -depth / 2}, {side, h, t});
    wall({(door + side) / 2, h / 2, -depth / 2}, {side, h, t});
}

// About 80 x 80 m of ground: a square with a well, houses round it, fences and crates.
void Village(World& w) {
    Box(w, {0, -0.5f, 0}, {90, 1, 90});
    Box(w, {0, 0.5f, 0}, {2, 1, 2});  // the well
    const float ring = 22.0f;
    for (int i = 0; i < 8; ++i) {
        const float ang = i * 45.0f;
        const float r = Mathf::Deg2Rad * ang;
        House(w, {ring * std::sin(r), 0, ring * std::cos(r)}, 8, 6, ang + 180);
    }
    for (int i = 0; i < 12; ++i) {
        const float r = Mathf::Deg2Rad * (i * 30.0f + 15.0f);
        Box(w, {36 * std::sin(r), 0.6f, 36 * std::cos(r)}, {6, 1.2f, 0.2f}, i * 30.0f + 15.0f);  // fences
        Box(w, {12 * std::sin(r), 0.4f, 12 * std::cos(r)}, {0.8f, 0.8f, 0.8f}, i * 17.0f);       // crates
    }
}

void BM_BuildVillageMesh(benchmark::State& state) {
    WorldConfig cfg;
    World w(cfg);
    Village(w);
    auto& nav = *w.GetSystem<NavigationSystem>();
    int polys = 0;
    double ms = 0;
    for (auto _ : state) {
        // A slightly different fingerprint each time, so the cache never answers.
        state.PauseTiming();
        static float shift = 0;
        shift += 0.001f;
        w.FindObjectsOfType<NavMeshSource>().front()->center.y = shift;
        nav.MarkDirty();
        state.ResumeTiming();
        polys = nav.polygonCount();
        ms = nav.lastBuildMilliseconds();
    }
    state.counters["polygons"] = polys;
    state.counters["build_ms"] = ms;
}
BENCHMARK(BM_BuildVillageMesh)->Unit(benchmark::kMillisecond);

// The game's village loading (the load and its first frame), its mesh read from the file
// shipped beside the scene (arg 1) or, in a copy of the content without it, built (arg 0).
// No preferences: no user's cache either. mesh_from_file: 1 when the mesh came from a file.
void BM_LoadVillage(benchmark::State& state) {
    const bool shipped = state.range(0) != 0;
    WorldConfig cfg;
    cfg.contentDir = DefaultContentDir();
    std::filesystem::path copy;
    if (!shipped) {
        copy = std::filesystem::temp_directory_path() / ("aldeia_bench_nav_" + std::to_string(::getpid()));
        std::filesystem::remove_all(copy);
        std::filesystem::copy(cfg.contentDir, copy, std::filesystem::copy_options::recursive);
        for (const auto& e : std::filesystem::directory_iterator(copy / "scenes"))
            if (e.path().extension() == ".navmesh") std::filesystem::remove(e.path());
        cfg.contentDir = copy;
    }
    double fromFile = 0;
    for (auto _ : state) {
        state.PauseTiming();
        NavigationSystem::ClearMemoryCache();
        auto w = std::make_unique<World>(cfg);
        w->log().keep = false;
        const int index = w->BuildIndexOf("Aldeia");
        state.ResumeTiming();
        w->LoadScene(index);
        w->Step(1.0f / 60.0f);
        w->Step(1.0f / 60.0f);
        state.PauseTiming();
        fromFile = w->GetSystem<NavigationSystem>()->lastMeshOrigin() == NavigationSystem::MeshOrigin::File ? 1 : 0;
        w.reset();
        state.ResumeTiming();
    }
    state.counters["mesh_from_file"] = fromFile;
    if (!copy.empty()) std::filesystem::remove_all(copy);
}
BENCHMARK(BM_LoadVillage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ChaseFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    WorldConfig cfg;
    World w(cfg);
    Village(w);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < n; ++i) {
        // Scattered over the village: rings of agents outside the houses.
        const float r = Mathf::Deg2Rad * (i * 137.5f);
        const float d = 8.0f + 30.0f * static_cast<float>(i % 10) / 10.0f;
        SceneObject& o = w.CreateObject("enemy");
        o.transform().SetPosition({d * std::sin(r), 0, d * std::cos(r)});
        auto& a = o.AddComponent<NavMeshAgent>();
        a.radius = 0.4f;
        a.speed = 2.5f;
        agents.push_back(&a);
    }
    auto& nav = *w.GetSystem<NavigationSystem>();
    int frame = 0;
    auto player = [&frame] {
        const float t = static_cast<float>(frame) / 60.0f;
        return Vector3{15 * std::sin(t * 0.2f), 0, 15 * std::cos(t * 0.2f)};  // strolls round the square
    };
    auto step = [&] {
        const Vector3 p = player();
        for (NavMeshAgent* a : agents) a->SetDestination(p);
        nav.Advance(1.0f / 60.0f);
        ++frame;
    };
    // Two seconds in: the pack is on its way and some already crowd the player.
    for (int i = 0; i < 120; ++i) step();
    for (auto _ : state) step();
    state.counters["agents"] = n;
}
BENCHMARK(BM_ChaseFrame)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
