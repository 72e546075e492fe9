// Loading a 2,000-object scene from its JSON text: parse, build, link and wake.
#include <benchmark/benchmark.h>

#include <sstream>

#include "platform/World.h"

namespace {

// A behaviour with a few fields and a link, like most of the game's.
class BenchProp final : public Behaviour {
public:
    int vida = 0;
    float velocidade = 0;
    Vector3 alvo;
    Ref<SceneObject> link;
    // The keys here are the ones MakeScene writes into its text, so a field renamed on one side
    // must be renamed on the other.
    void Reflect(Reflector& r) override {
        r.Field("vida", vida);
        r.Field("velocidade", velocidade);
        r.Field("alvo", alvo);
        r.Field("link", link);
    }
};
REGISTER_COMPONENT(BenchProp);

// Each pass writes a parent and its child, hence the step of 2. Parents link to the single Anchor
// by name, children use the local form, so a load meets both.
std::string MakeScene(int objects) {
    std::ostringstream s;
    s << "{\"objects\": [{\"name\": \"Anchor\"}";
    for (int i = 0; i < objects - 1; i += 2) {
        // Spreads the parents over a grid 80 wide: i = 162 lands at x = 2, z = 2.
        s << ",{\"name\": \"Casa" << i << "\", \"tag\": \"Floor\", \"position\": [" << i % 80 << ", 0, " << i / 80
          << "], \"rotation\": [0, " << (i * 7) % 360
          << ", 0], \"components\": [{\"type\": \"BenchProp\", \"vida\": " << i
          << ", \"velocidade\": 1.5, \"alvo\": [1, 2, 3], \"link\": {\"ref\": \"Anchor\"}}], \"children\": "
          << "[{\"name\": \"Porta\", \"components\": [{\"type\": \"BenchProp\", \"link\": {\"local\": \"\"}}]}]}";
    }
    s << "]}";
    return s.str();
}

void BM_LoadScene2000(benchmark::State& state) {
    // Built once before the loop, so writing the text is not timed.
    const std::string text = MakeScene(2000);
    WorldConfig cfg;
    World w(cfg);
    for (auto _ : state) {
        w.AddObjectsFromText(text, "bench");
        state.PauseTiming();
        // Removes what the pass loaded while the clock is stopped, so objects do not pile up from
        // one iteration to the next.
        for (SceneObject* r : w.RootObjects()) w.Destroy(*r);
        w.Step(1.0f / 60.0f);
        state.ResumeTiming();
    }
    state.counters["objects"] = 2000;
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoadScene2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
