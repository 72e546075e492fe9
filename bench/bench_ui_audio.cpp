// The HUD's per-frame costs: mixing the sounds of a busy fight into one device block, and
// finding the widget under a finger on a HUD of 60 elements.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>

#include "engine/audio/AudioSystem.h"
#include "engine/ui/UISystem.h"
#include "platform/Physics.h"
#include "platform/World.h"

namespace {

WorldConfig Config() {
    WorldConfig cfg;
    cfg.contentDir = std::filesystem::path(ALDEIA_SOURCE_DIR) / "content";
    return cfg;
}

// `voices` sounds at once (shots, steps, voices, the ambience) into 1024 stereo frames at 48 kHz.
void BM_Mix1024Frames(benchmark::State& state) {
    World w(Config());
    const char* clips[] = {"tiro_pistola", "passo_grama", "aldeao_fala", "vento", "fogo", "motoserra"};
    AudioSystem& audio = *w.GetSystem<AudioSystem>();
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject& o = w.CreateObject("Fonte" + std::to_string(i));
        o.transform().SetPosition({static_cast<float>(i % 8), 0, static_cast<float>(i / 8)});
        auto& s = o.AddComponent<AudioSource>();
        s.clip = clips[i % 6];
        s.loop = true;
        s.spatialBlend = 1.0f;
        s.Play();
    }
    std::vector<float> out(2048);
    audio.Mix(out.data(), 1024, 48000);  // turns the mixer on
    w.Step(1.0f / 60);
    for (auto _ : state) {
        audio.Mix(out.data(), 1024, 48000);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_Mix1024Frames)->Arg(8)->Arg(32);

// The same heard from an ear among them, as in a village house: distance, pan, the distance
// low-pass, the walls between, the room's reverb and the limiter, with the frame's picture
// (and its wall rays when due) taken every block as a game frame would.
void BM_Mix1024Frames3D(benchmark::State& state) {
    World w(Config());
    const char* clips[] = {"tiro_pistola", "passo_grama", "aldeao_fala", "vento", "fogo", "motoserra"};
    AudioSystem& audio = *w.GetSystem<AudioSystem>();
    w.CreateObject("Ouvido").AddComponent<AudioListener>();
    // A room of 10 m round the ear: its reverb runs, and the sources outside are behind walls.
    for (int i = 0; i < 4; ++i) {
        SceneObject& wall = w.CreateObject("Parede" + std::to_string(i));
        const float side = i % 2 ? 5.0f : -5.0f;
        wall.transform().SetPosition(i < 2 ? Vector3{side, 0, 0} : Vector3{0, 0, side});
        wall.transform().SetLocalScale(i < 2 ? Vector3{0.3f, 3, 10} : Vector3{10, 3, 0.3f});
        wall.AddComponent<BoxCollider>();
    }
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject& o = w.CreateObject("Fonte" + std::to_string(i));
        const float a = 0.7f * static_cast<float>(i);
        const float d = 2.0f + static_cast<float>(i % 8) * 3.0f;
        o.transform().SetPosition({d * std::cos(a), 0, d * std::sin(a)});
        auto& s = o.AddComponent<AudioSource>();
        s.clip = clips[i % 6];
        s.loop = true;
        s.spatialBlend = 1.0f;
        s.Play();
    }
    std::vector<float> out(2048);
    audio.Mix(out.data(), 1024, 48000);
    w.Step(1.0f / 60);
    for (auto _ : state) {
        audio.Render();
        audio.Mix(out.data(), 1024, 48000);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_Mix1024Frames3D)->Arg(32);

void BM_RaycastHud60(benchmark::State& state) {
    World w(Config());
    std::ostringstream s;
    s << R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas"}], "children": [)";
    for (int i = 0; i < 60; ++i)
        s << (i ? "," : "") << R"({"name": "B)" << i << R"(", "components": [{"type": "UIRect", "anchoredPosition": [)"
          << (i % 10) * 100 - 450 << ", " << (i / 10) * 100 - 250
          << R"(], "sizeDelta": [90, 90]}, {"type": "Button"}], "children": [{"name": "T", "components": [{"type": "Text", "text": "x"}]}]})";
    s << "]}]}";
    w.AddObjectsFromText(s.str(), "bench");
    UISystem& ui = *w.GetSystem<UISystem>();
    float x = 0;
    for (auto _ : state) {
        x = x > 1200 ? 0 : x + 37;
        benchmark::DoNotOptimize(ui.Raycast({x, 360}));
    }
}
BENCHMARK(BM_RaycastHud60);

// What the frame pays for sound and widgets in a scene of `objects` other objects: the picture
// of the sounding voices for the mixer, and the drawing list of the HUD.
void BM_FrameSoundAndHud(benchmark::State& state) {
    World w(Config());
    std::ostringstream s;
    s << R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas"}], "children": [)";
    for (int i = 0; i < 30; ++i)
        s << (i ? "," : "") << R"({"name": "B)" << i << R"(", "components": [{"type": "UIRect"}, {"type": "Button"}]})";
    s << "]}";
    for (int i = 0; i < state.range(0); ++i) s << R"(,{"name": "P)" << i << R"(", "children": [{"name": "Q"}]})";
    s << "]}";
    w.AddObjectsFromText(s.str(), "bench");
    for (int i = 0; i < 8; ++i) {
        auto& a = w.CreateObject("Som" + std::to_string(i)).AddComponent<AudioSource>();
        a.clip = "vento";
        a.loop = true;
        a.Play();
    }
    AudioSystem& audio = *w.GetSystem<AudioSystem>();
    UISystem& ui = *w.GetSystem<UISystem>();
    std::vector<float> out(64);
    audio.Mix(out.data(), 32, 48000);
    for (auto _ : state) {
        audio.Render();
        benchmark::DoNotOptimize(ui.DrawList());
    }
}
BENCHMARK(BM_FrameSoundAndHud)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
