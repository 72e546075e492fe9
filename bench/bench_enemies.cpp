// A pack of village enemies from the game's template chasing the player across a yard with a
// navigation mesh, physics and their real controllers: the cost of one whole frame (behaviours,
// hit zones, agents, animators, contacts), and of the same frame with the player dead, when every
// enemy starts its switch-off waits again each frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>

#include "enemies/Aldroks.h"
#include "platform/Services.h"
#include "platform/World.h"
#include "player/VidaJogador.h"

namespace {

std::string Yard(int enemies) {
    std::ostringstream s;
    s << R"({"objects": [
      {"name": "Chao", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [80, 1, 80], "navMeshSource": true}]},
      {"name": "Tolvo", "tag": "Player", "components": [
        {"type": "CharacterController", "height": 1.8, "radius": 0.35, "center": [0, 0.9, 0]}, {"type": "Animator"},
        {"type": "VidaJogador", "enabled": false, "vidaAtual": 100000, "animator": {"ref": "Tolvo"}}],
       "children": [{"name": "Laser", "components": [{"type": "Laser", "enabled": false}]}]})";
    for (int i = 0; i < enemies; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(enemies);
        const float r = 6.0f + static_cast<float>(i % 4) * 5.0f;
        s << R"(, {"instance": "aldrok", "name": "A)" << i << R"(", "position": [)" << r * std::sin(a) << ", 0, "
          << r * std::cos(a) << "]}";
    }
    s << "]}";
    return s.str();
}

void Frame(benchmark::State& state, bool dead) {
    const int n = static_cast<int>(state.range(0));
    WorldConfig cfg;
    cfg.contentDir = std::string(ALDEIA_SOURCE_DIR) + "/content";
    World w(cfg);
    w.AddObjectsFromText(Yard(n), "bench");
    Aldroks::ativaPerseguirTodos = true;  // the whole pack after the player
    for (int i = 0; i < 90; ++i) w.Step(1.0f / 30.0f);
    if (dead) {
        w.MakeCurrent();
        w.FindObjectOfType<VidaJogador>(true)->vidaAtual = 0.0f;
    }
    for (auto _ : state) w.Step(1.0f / 30.0f);
    const World::Counts c = w.counts();
    state.counters["enemies"] = n;
    state.counters["routines"] = static_cast<double>(c.routines);
    Aldroks::ativaPerseguirTodos = false;
}

void BM_PackChasing(benchmark::State& state) { Frame(state, false); }
void BM_PackAroundDeadPlayer(benchmark::State& state) { Frame(state, true); }
BENCHMARK(BM_PackChasing)->Arg(5)->Arg(15)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackAroundDeadPlayer)->Arg(15)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
