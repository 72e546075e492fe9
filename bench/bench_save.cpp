// A checkpoint of the shipped village, just arrived and after the scripted player has played it
// to its first wave (enemies moved and killed, crates broken, pick-ups taken): the capture of the
// scene, the part of a checkpoint on the main thread (capture and hand-over), its encoding, and
// the whole write done at once (capture, encode, temporary file flushed to disk, backup, rename).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "autoplay/Autoplay.h"
#include "engine/Host.h"
#include "engine/save/SaveFile.h"
#include "engine/save/SaveSystem.h"

namespace {

struct Village {
    std::filesystem::path dir;
    std::unique_ptr<World> w;
    bool reached = true;
    explicit Village(bool played) {
        dir = std::filesystem::temp_directory_path() /
              ("aldeia_bench_save_" + std::to_string(::getpid()) + (played ? "_played" : ""));
        std::filesystem::create_directories(dir);
        WorldConfig cfg;
        cfg.contentDir = DefaultContentDir();
        cfg.preferencesPath = (dir / "prefs.json").string();
        w = std::make_unique<World>(cfg);
        w->log().keep = played;  // the wave's save is found in the log
        if (played) {
            w->AddSystem(std::make_unique<Autoplay>(*w, 600), Autoplay::kOrder);
            w->LoadScene(0);
            for (int f = 0; f < 60 * 200 && !w->log().Contains(": primeira onda"); ++f) {
                w->Step(1.0f / 60.0f);
                saves().Flush();
            }
            reached = w->log().Contains(": primeira onda");
            w->log().keep = false;
        } else {
            w->LoadScene(w->BuildIndexOf("Aldeia"));
            for (int i = 0; i < 3; ++i) w->Step(1.0f / 60.0f);
        }
        saves().Flush();
    }
    ~Village() {
        w.reset();
        std::filesystem::remove_all(dir);
    }
    SaveSystem& saves() { return *w->GetSystem<SaveSystem>(); }
};

void BM_VillageCapture(benchmark::State& state) {
    Village v(state.range(0) != 0);
    if (!v.reached) state.SkipWithError("the scripted player did not reach the first wave");
    for (auto _ : state) benchmark::DoNotOptimize(v.saves().Capture("bench"));
    state.counters["objetos"] = static_cast<double>(v.saves().Capture("bench")["objetos"].size());
}
BENCHMARK(BM_VillageCapture)->Arg(0)->Arg(1)->ArgName("jogado")->Unit(benchmark::kMillisecond);

// A checkpoint as the frame makes it: asked for, then captured and handed to the worker at the
// end of the frame. The write itself is waited for outside the timing.
void BM_VillageCheckpointMainThread(benchmark::State& state) {
    Village v(state.range(0) != 0);
    for (auto _ : state) {
        v.saves().Checkpoint("bench");
        v.saves().Render();
        state.PauseTiming();
        v.saves().Flush();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(v.saves().lastWriteBytes());
    state.counters["write_ms"] = v.saves().lastWriteMs();
}
BENCHMARK(BM_VillageCheckpointMainThread)->Arg(0)->Arg(1)->ArgName("jogado")->Unit(benchmark::kMillisecond);

void BM_VillageEncode(benchmark::State& state) {
    Village v(state.range(0) != 0);
    const auto game = v.saves().Capture("bench");
    size_t bytes = 0;
    for (auto _ : state) bytes = SaveFile::Encode(game).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_VillageEncode)->Arg(0)->Arg(1)->ArgName("jogado")->Unit(benchmark::kMillisecond);

void BM_VillageCheckpointWhole(benchmark::State& state) {
    Village v(state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(v.saves().WriteNow("bench"));
    state.counters["bytes"] = static_cast<double>(v.saves().lastWriteBytes());
}
BENCHMARK(BM_VillageCheckpointWhole)->Arg(0)->Arg(1)->ArgName("jogado")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
