// Frames per second of the night-time village at 1280 x 720, with the draw calls, triangles and
// visible renderers of a frame. Run it under Xvfb with Mesa's software renderer:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench_render
// (with no display it uses SDL's offscreen driver, the same Mesa renderer). The village is the
// build list's "Aldeia" scene, or ALDEIA_BENCH_SCENE; until the village exists, a generated one of
// the same size and make-up stands in (80 x 80 units, houses, props, torches, villagers, HUD).
// ALDEIA_BENCH_SHADOWS=1 or 0 turns the moon's shadows on or off; ALDEIA_BENCH_AA=N draws with N
// samples a pixel; ALDEIA_BENCH_PLAIN=1 turns the night sky and the film look off, to see their
// cost.
// main_thread_ms is the game and renderer's own CPU time a frame (the thread that steps the world
// and issues the GL calls), raster_threads_ms what the software renderer's threads spent on it.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "engine/Host.h"
#include "engine/render/RenderSystem.h"
#include "engine/sdl/SdlWindow.h"
#include "platform/Rendering.h"
#include "platform/World.h"

namespace {
// Builds a night-time village as scene text, loads it into a world behind a real window and times
// whole frames of it. The text is nested from the inside out: renderer fragments go into objects,
// objects into parent objects, and the finished string is used only when the build list has no
// scene of the wanted name. The window and world are made once and shared by every run of the
// benchmark. They step a few frames before timing starts, so loading stays out of the figures.
// Strings are pasted in unescaped, and extra fields must bring their own leading comma.
std::string Renderer(const char* mesh, const char* texture, const char* color, const char* extra = "") {
    std::ostringstream s;
    s << "{\"type\": \"MeshRenderer\", \"mesh\": \"" << mesh << "\", \"texture\": \"" << texture << "\", \"color\": ["
      << color << "]" << extra << "}";
    return s.str();
}

// Components and children are pasted between brackets as they come, so several of either must
// already be joined with commas. An empty components string still gives a valid empty list, which
// is how pure grouping objects such as houses are made. Only the yaw can be set.
std::string Object(const std::string& name, float x, float y, float z, float rotY, float sx, float sy, float sz,
                   const std::string& components, const std::string& children = "") {
    std::ostringstream s;
    s << "{\"name\": \"" << name << "\", \"position\": [" << x << "," << y << "," << z << "], \"rotation\": [0," << rotY
      << ",0], \"scale\": [" << sx << "," << sy << "," << sz << "], \"components\": [" << components << "]";
    if (!children.empty()) s << ", \"children\": [" << children << "]";
    s << "}";
    return s.str();
}

// A village like the one the game plays in, for when the real one is not in the build list.
std::string GeneratedVillage() {
    std::ostringstream s;
    s << "{\"objects\": [";
    s << R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 2.2, -30], "rotation": [8, 0, 0],
             "components": [{"type": "Camera", "farClipPlane": 120}]},
            {"name": "Look", "components": [{"type": "RenderSettings", "fogColor": [0.08, 0.09, 0.13, 1],
             "fogStart": 25, "fogEnd": 60, "ambientLight": [0.15, 0.16, 0.22, 1]}]},
            {"name": "Moon", "rotation": [40, -30, 0], "components": [{"type": "Light", "lightType": 0,
             "color": [0.55, 0.62, 0.85, 1], "intensity": 0.7}]})";
    s << ","
      << Object("Ground", 0, 0, 0, 0, 8, 1, 8,
                Renderer("Plane", "grass", "0.3,0.42,0.26,1", ", \"textureScale\": [16,16]"));
    s << ","
      << Object("Square", 0, 0.01f, 0, 0, 2, 1, 2,
                Renderer("Plane", "stone", "0.5,0.5,0.5,1", ", \"textureScale\": [6,6]"));
    s << ","
      << Object("Road", 0, 0.01f, -25, 0, 0.5f, 1, 3,
                Renderer("Plane", "mud", "0.45,0.38,0.3,1", ", \"textureScale\": [2,12]"));
    // Houses around the square: walls, roof, door, two windows, a chimney.
    for (int h = 0; h < 8; ++h) {
        float a = static_cast<float>(h) / 8 * 6.2831853f;
        float x = std::cos(a) * 18, z = std::sin(a) * 18;
        float rot = -a * 57.29578f + 90;
        std::string parts =
            Object("Walls", 0, 1.5f, 0, 0, 6, 3, 5, Renderer("Cube", "stone", "0.7,0.68,0.62,1")) + "," +
            Object("Roof", 0, 3.6f, 0, 0, 6.6f, 1.4f, 5.6f, Renderer("Cube", "roof", "0.5,0.25,0.18,1")) + "," +
            Object("Door", 0, 1.0f, -2.52f, 0, 1.1f, 2, 0.1f, Renderer("Cube", "planks", "0.55,0.38,0.22,1")) + "," +
            Object("Window1", -2, 1.8f, -2.52f, 0, 0.8f, 0.8f, 0.1f,
                   Renderer("Cube", "", "0.9,0.7,0.3,1", ", \"emission\": [0.6,0.4,0.1,1]")) +
            "," +
            Object("Window2", 2, 1.8f, -2.52f, 0, 0.8f, 0.8f, 0.1f,
                   Renderer("Cube", "", "0.9,0.7,0.3,1", ", \"emission\": [0.6,0.4,0.1,1]")) +
            "," + Object("Chimney", 2, 4.5f, 1, 0, 0.6f, 1.5f, 0.6f, Renderer("Cube", "stone", "0.5,0.45,0.4,1"));
        s << "," << Object("House" + std::to_string(h), x, 0, z, rot, 1, 1, 1, "", parts);
    }
    // Crates, barrels, fence posts and trees.
    for (int i = 0; i < 120; ++i) {
        float x = static_cast<float>((i * 37) % 70) - 35, z = static_cast<float>((i * 53) % 70) - 35;
        if (x * x + z * z < 100) continue;
        if (i % 3 == 0)
            s << ","
              << Object("Crate" + std::to_string(i), x, 0.5f, z, static_cast<float>(i * 17), 1, 1, 1,
                        Renderer("Cube", "planks", "0.7,0.52,0.3,1"));
        else if (i % 3 == 1)
            s << ","
              << Object("Barrel" + std::to_string(i), x, 0.6f, z, 0, 0.8f, 0.6f, 0.8f,
                        Renderer("Cylinder", "planks", "0.45,0.3,0.18,1"));
        else
            s << ","
              << Object("Tree" + std::to_string(i), x, 0, z, 0, 1, 1, 1, "",
                        Object("Trunk", 0, 2, 0, 0, 0.5f, 2, 0.5f, Renderer("Cylinder", "bark", "0.4,0.3,0.2,1")) +
                            "," + Object("Crown", 0, 5, 0, 0, 3, 3, 3, Renderer("Sphere", "noise", "0.15,0.3,0.15,1")));
    }
    for (int i = 0; i < 60; ++i)
        s << ","
          << Object("Post" + std::to_string(i), -38 + static_cast<float>(i % 30) * 2.6f, 0.6f, i < 30 ? 34.0f : -34.0f,
                    0, 0.15f, 1.2f, 0.15f, Renderer("Cube", "planks", "0.5,0.4,0.3,1"));
    // Torches and the burning barrel.
    for (int t = 0; t < 10; ++t) {
        float a = static_cast<float>(t) / 10 * 6.2831853f;
        s << ","
          << Object(
                 "Torch" + std::to_string(t), std::cos(a) * 11, 1.2f, std::sin(a) * 11, 0, 1, 1, 1,
                 Renderer("Cylinder", "bark", "0.3,0.2,0.1,1", ""),
                 R"({"name": "Flame", "position": [0, 1.3, 0], "components": [{"type": "ParticleEffect", "kind": 0, "loop": true, "size": 0.5},
                               {"type": "Light", "lightType": 1, "color": [1, 0.6, 0.3, 1], "intensity": 1.6, "range": 8, "flicker": 0.2}]})");
    }
    s << ","
      << Object(
             "Fire Barrel", 0, 0.6f, 0, 0, 0.8f, 0.6f, 0.8f, Renderer("Cylinder", "metal", "0.3,0.3,0.3,1"),
             R"({"name": "Fire", "position": [0, 1.2, 0], "components": [{"type": "ParticleEffect", "kind": 0, "loop": true},
                           {"type": "ParticleEffect", "kind": 4, "loop": true}]})");
    // Villagers: body, head and two arms each.
    for (int v = 0; v < 15; ++v) {
        float x = static_cast<float>((v * 29) % 30) - 15, z = static_cast<float>((v * 13) % 30) - 15;
        std::string body =
            Object("Body", 0, 1, 0, 0, 0.8f, 0.9f, 0.8f, Renderer("Capsule", "cloth", "0.35,0.3,0.4,1")) + "," +
            Object("Head", 0, 2.05f, 0, 0, 0.45f, 0.5f, 0.45f, Renderer("Sphere", "skin", "0.75,0.6,0.5,1")) + "," +
            Object("ArmL", -0.5f, 1.3f, 0, 0, 0.18f, 0.7f, 0.18f, Renderer("Capsule", "cloth", "0.35,0.3,0.4,1")) +
            "," + Object("ArmR", 0.5f, 1.3f, 0, 0, 0.18f, 0.7f, 0.18f, Renderer("Capsule", "cloth", "0.35,0.3,0.4,1"));
        s << "," << Object("Villager" + std::to_string(v), x, 0, z, static_cast<float>(v * 40), 1, 1, 1, "", body);
    }
    // The HUD: health bar, counters, joystick and the right-thumb buttons.
    s << R"(,{"name": "HUD", "components": [{"type": "Canvas"}], "children": [
      {"name": "Vida Fundo", "components": [{"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
        "anchoredPosition": [30, -30], "sizeDelta": [300, 28]}, {"type": "Image", "color": [0.1, 0.1, 0.1, 0.8]}]},
      {"name": "Vida", "components": [{"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
        "anchoredPosition": [34, -34], "sizeDelta": [292, 20]}, {"type": "Image", "color": [0.1, 0.85, 0.2, 1], "imageType": 1, "fillAmount": 0.8}]},
      {"name": "Municao", "components": [{"type": "UIRect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
        "anchoredPosition": [-30, -24], "sizeDelta": [260, 40]}, {"type": "Text", "text": "10 / 25", "fontSize": 34, "bold": true}]},
      {"name": "Joystick", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0],
        "anchoredPosition": [170, 160], "sizeDelta": [220, 220]}, {"type": "VirtualJoystick", "color": [1, 1, 1, 0.25]}]},
      {"name": "Mira", "components": [{"type": "UIRect", "anchorMin": [1, 0], "anchorMax": [1, 0],
        "anchoredPosition": [-120, 140], "sizeDelta": [110, 110]}, {"type": "Button", "color": [0.8, 0.8, 0.8, 0.6]}],
        "children": [{"name": "T", "components": [{"type": "Text", "text": "Mirar", "color": [0, 0, 0, 1]}]}]},
      {"name": "Correr", "components": [{"type": "UIRect", "anchorMin": [1, 0], "anchorMax": [1, 0],
        "anchoredPosition": [-250, 100], "sizeDelta": [90, 90]}, {"type": "Button", "color": [0.8, 0.8, 0.8, 0.6]}],
        "children": [{"name": "T", "components": [{"type": "Text", "text": "Correr", "color": [0, 0, 0, 1]}]}]}]})";
    s << "]}";
    return s.str();
}

// Members are destroyed in reverse order, so the world goes first while its window still exists.
// Keep the window declared above it.
struct Rig {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<World> world;
};

// The rig lives from the first benchmark until main() lets it go. Not a static destroyed at
// exit: by then the main thread's thread-local storage is gone, and the engine's scratch lists
// (component casts, destroy orders, physics queries) live there, so a world destroyed after it
// freed them a second time.
std::unique_ptr<Rig> g_rig;

Rig& TheRig() {
    if (g_rig) return *g_rig;
    g_rig = std::make_unique<Rig>([] {
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
        Rig r;
        WindowOptions o;
        if (const char* size = std::getenv("ALDEIA_BENCH_SIZE")) std::sscanf(size, "%dx%d", &o.width, &o.height);
        r.window = std::make_unique<SdlWindow>(o);
        r.window->SetSwapInterval(0);
        WorldConfig cfg;
        cfg.contentDir = DefaultContentDir();
        cfg.withWindowSystems = true;
        r.world = std::make_unique<World>(cfg);
        r.world->log().echo = false;
        r.world->input().SetScreenSize(o.width, o.height);
        const char* want = std::getenv("ALDEIA_BENCH_SCENE");
        int index = r.world->BuildIndexOf(want ? want : "Aldeia");
        if (index >= 0) {
            r.world->LoadScene(index);
        } else {
            r.world->AddObjectsFromText(GeneratedVillage(), "<generated village>");
        }
        for (int i = 0; i < 3; ++i) r.world->Step(1.0f / 60.0f);  // the load takes effect, wakes, starts
        // ALDEIA_BENCH_SHADOWS=1 or 0: the moon casts shadows or not, whatever the scene says.
        if (const char* sh = std::getenv("ALDEIA_BENCH_SHADOWS"))
            for (Light* l : r.world->FindObjectsOfType<Light>())
                if (l->lightType == LightType::Directional) l->shadows = std::string(sh) != "0";
        if (const char* aa = std::getenv("ALDEIA_BENCH_AA")) QualitySettings::SetAntiAliasing(std::atoi(aa));
        if (const char* plain = std::getenv("ALDEIA_BENCH_PLAIN"); plain && std::string(plain) != "0")
            for (RenderSettings* s : r.world->FindObjectsOfType<RenderSettings>()) s->nightSky = s->filmic = false;
        for (int i = 0; i < 3; ++i) r.world->Step(1.0f / 60.0f);  // first textures and meshes
        return r;
    }());
    return *g_rig;
}

void BM_VillageFrame1280x720(benchmark::State& state) {
    Rig& rig = TheRig();
    World& w = *rig.world;
    RenderSystem* render = w.GetSystem<RenderSystem>();
    int dw = 0, dh = 0;
    rig.window->DrawableSize(dw, dh);
    w.input().SetScreenSize(dw, dh);
    auto cpuSeconds = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    };
    auto threadSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double cpuStart = cpuSeconds(), threadStart = threadSeconds();
    for (auto _ : state) {
        w.Step(1.0f / 60.0f);
        rig.window->Swap();
        glFinish();  // the software renderer works in threads: count the frame when it is done
    }
    // Every thread's CPU time (the software renderer's included): the work of a frame, which a
    // busy machine does not inflate the way it does the wall-clock time.
    const auto frames = static_cast<double>(state.iterations());
    const double all = (cpuSeconds() - cpuStart) * 1000.0 / frames,
                 own = (threadSeconds() - threadStart) * 1000.0 / frames;
    state.counters["cpu_ms_all_threads"] = all;
    state.counters["main_thread_ms"] = own;
    state.counters["raster_threads_ms"] = all - own;
    RenderStats s = render ? render->stats() : RenderStats{};
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["visible"] = s.visibleRenderers;
    state.counters["shadows"] = render && render->scene() && render->scene()->shadowsDrawn() ? 1 : 0;
    state.counters["final_pass"] = render && render->scene() && render->scene()->finalPassDrawn() ? 1 : 0;
    state.counters["msaa"] = render && render->scene() ? render->scene()->samplesInUse() : 0;
    if (render && render->scene() && s.visibleRenderers > 0)
        state.counters["pixel_lights_each"] =
            static_cast<double>(render->scene()->pixelLightsDrawn()) / s.visibleRenderers;
    state.counters["culled"] = s.culledRenderers;
    state.counters["width"] = dw;
    state.counters["height"] = dh;
}
BENCHMARK(BM_VillageFrame1280x720)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The world goes first, while the window's GL context still stands, then the window.
    if (g_rig) {
        g_rig->world.reset();
        g_rig.reset();
    }
    return 0;
}
