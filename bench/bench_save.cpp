// A checkpoint of the shipped village: the capture of the scene, its encoding, and the whole
// write (capture, encode, temporary file flushed to disk, backup, rename).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "engine/Host.h"
#include "engine/save/SaveFile.h"
#include "engine/save/SaveSystem.h"

namespace {

struct Village {
    std::filesystem::path dir;
    std::unique_ptr<World> w;
    Village() {
        dir = std::filesystem::temp_directory_path() / ("aldeia_bench_save_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        WorldConfig cfg;
        cfg.contentDir = DefaultContentDir();
        cfg.preferencesPath = (dir / "prefs.json").string();
        w = std::make_unique<World>(cfg);
        w->log().keep = false;
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        for (int i = 0; i < 3; ++i) w->Step(1.0f / 60.0f);
    }
    ~Village() {
        w.reset();
        std::filesystem::remove_all(dir);
    }
    SaveSystem& saves() { return *w->GetSystem<SaveSystem>(); }
};

void BM_VillageCapture(benchmark::State& state) {
    Village v;
    for (auto _ : state) benchmark::DoNotOptimize(v.saves().Capture("bench"));
}
BENCHMARK(BM_VillageCapture)->Unit(benchmark::kMillisecond);

void BM_VillageEncode(benchmark::State& state) {
    Village v;
    const auto game = v.saves().Capture("bench");
    size_t bytes = 0;
    for (auto _ : state) bytes = SaveFile::Encode(game).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_VillageEncode)->Unit(benchmark::kMillisecond);

void BM_VillageCheckpoint(benchmark::State& state) {
    Village v;
    for (auto _ : state) benchmark::DoNotOptimize(v.saves().WriteNow("bench"));
    state.counters["bytes"] = static_cast<double>(v.saves().lastWriteBytes());
}
BENCHMARK(BM_VillageCheckpoint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
