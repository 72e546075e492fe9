// 200 animators with 3 layers each advancing one frame: transitions, time, events, and (in
// the second case) the pose of a ten-part figure. The goal is under 0.2 ms a frame.
#include <benchmark/benchmark.h>

#include "engine/animation/AnimationSystem.h"
#include "platform/Animator.h"
#include "platform/World.h"

namespace {

// Receives the footstep events, as the enemies' audio does.
class BenchSteps final : public Behaviour {
public:
    int steps = 0;
    void Step() { ++steps; }
    void Reflect(Reflector& r) override { r.Method("AldrokStep", &BenchSteps::Step); }
};
REGISTER_COMPONENT(BenchSteps);

// Two states a layer, switched by bools; the base walk keys the legs and hips, the upper
// layers key arms, spine and head. `posed` false keeps the same machine without keys.
std::string Controller(bool posed) {
    auto rot = [&](const char* part, int deg) {
        return std::string("\"") + part + "\": {\"rotation\": [[0, [0,0,0]], [0.5, [" + std::to_string(deg) +
               ",0,0]], [1, [0,0,0]]]}";
    };
    auto parts = [&](std::initializer_list<std::string> p) {
        if (!posed) return std::string("{}");
        std::string s = "{";
        for (const std::string& x : p) s += (s.size() > 1 ? "," : "") + x;
        return s + "}";
    };
    return R"({"parameters": [{"name": "Andar", "type": "bool"}, {"name": "Ataque", "type": "bool"},
                               {"name": "Dano", "type": "bool"}, {"name": "Vel", "type": "float"}],
      "clips": {
        "Idle": {"length": 2, "parts": )" +
           parts({rot("Hips/Spine", 3)}) + R"(},
        "Walk": {"length": 1, "rootSpeed": 1.4, "events": [{"time": 0.25, "function": "AldrokStep"}, {"time": 0.75, "function": "AldrokStep"}],
                 "parts": )" +
           parts({rot("Hips/LegL", 30), rot("Hips/LegR", -30), rot("Hips/LegL/ShinL", 20), rot("Hips/LegR/ShinR", 20),
                  "\"Hips\": {\"position\": [[0,[0,0,0]],[0.5,[0,0.05,0]],[1,[0,0,0]]]}"}) +
           R"(},
        "Aim": {"length": 1, "parts": )" +
           parts({rot("Hips/Spine/ArmL", 80), rot("Hips/Spine/ArmR", 80)}) + R"(},
        "Rest": {"length": 1, "parts": )" +
           parts({rot("Hips/Spine/ArmL", 5), rot("Hips/Spine/ArmR", 5)}) + R"(},
        "Hurt": {"length": 1, "parts": )" +
           parts({rot("Hips/Spine/Head", 25), rot("Hips/Spine", 15)}) + R"(},
        "Calm": {"length": 3, "parts": )" +
           parts({rot("Hips/Spine/Head", 2)}) + R"(}
      },
      "layers": [
        {"name": "Base", "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"}],
         "transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Andar"}], "duration": 0.2},
                         {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Andar", "mode": "ifNot"}], "duration": 0.2}]},
        {"name": "LayerArma1", "weight": 1, "states": [{"name": "Rest", "clip": "Rest"}, {"name": "Aim", "clip": "Aim"}],
         "transitions": [{"from": "Rest", "to": "Aim", "conditions": [{"parameter": "Ataque"}], "duration": 0.1},
                         {"from": "Aim", "to": "Rest", "conditions": [{"parameter": "Ataque", "mode": "ifNot"}], "duration": 0.1}]},
        {"name": "Reacao", "weight": 0.5, "states": [{"name": "Calm", "clip": "Calm"}, {"name": "Hurt", "clip": "Hurt"}],
         "transitions": [{"from": "Calm", "to": "Hurt", "conditions": [{"parameter": "Dano"}]},
                         {"from": "Hurt", "to": "Calm", "exitTime": 1.0, "duration": 0.1}]}
      ]})";
}

void MakeFigure(World& w, SceneObject& root) {
    Transform& hips = w.CreateObject("Hips", &root.transform()).transform();
    Transform& spine = w.CreateObject("Spine", &hips).transform();
    w.CreateObject("Head", &spine);
    w.CreateObject("ArmL", &spine);
    w.CreateObject("ArmR", &spine);
    Transform& legL = w.CreateObject("LegL", &hips).transform();
    Transform& legR = w.CreateObject("LegR", &hips).transform();
    w.CreateObject("ShinL", &legL);
    w.CreateObject("ShinR", &legR);
}

void RunAnimators(benchmark::State& state, bool posed) {
    WorldConfig cfg;
    World w(cfg);
    w.log().keep = false;
    auto* sys = w.GetSystem<AnimationSystem>();
    sys->AddController("bench", Controller(posed));
    std::vector<Animator*> animators;
    for (int i = 0; i < 200; ++i) {
        SceneObject& o = w.CreateObject("Aldrok" + std::to_string(i));
        MakeFigure(w, o);
        o.AddComponent<BenchSteps>();
        Animator& a = o.AddComponent<Animator>();
        a.controller = "bench";
        // A mix of walking, aiming and hurt figures, staggered in time.
        a.SetBool("Andar", i % 3 != 0);
        a.SetBool("Ataque", i % 4 == 0);
        a.SetBool("Dano", i % 7 == 0);
        a.Play("Walk", 0, static_cast<float>(i) / 200.0f);
        animators.push_back(&a);
    }
    w.time().deltaTime = 1.0f / 60.0f;
    sys->PostUpdate();  // binds the parts
    long long frame = 0;
    for (auto _ : state) {
        // Every few frames some figures change their minds, as the game's rules do.
        if (++frame % 30 == 0)
            for (size_t i = 0; i < animators.size(); i += 5) animators[i]->SetBool("Andar", frame % 60 == 0);
        sys->PostUpdate();
    }
    state.counters["animators"] = static_cast<double>(sys->activeCount());
}

// The example village enemy of the test content on full Rig figures (19 joints, ~30 meshes),
// half walking, a third striking: closer to what the village costs than the plain cases.
// The argument is the crowd: at 800 the figures no longer fit the caches, as in the village.
void BM_VillagersRigged(benchmark::State& state) {
    const int crowd = static_cast<int>(state.range(0));
    WorldConfig cfg;
    cfg.contentDir = std::string(ALDEIA_SOURCE_DIR) + "/tests/fixtures/content";
    World w(cfg);
    w.log().keep = false;
    auto* sys = w.GetSystem<AnimationSystem>();
    std::vector<Animator*> animators;
    for (int i = 0; i < crowd; ++i) {
        w.AddObjectsFromText(R"({"objects": [{"name": "Aldrok", "position": [)" + std::to_string(i % 20) + ", 0, " +
                                 std::to_string(i / 20) + R"(], "components": [{"type": "Rig", "weapon": "axe"},
                                 {"type": "Animator", "controller": "villager"}]}]})",
                             "bench");
    }
    for (Animator* a : w.FindObjectsOfType<Animator>()) animators.push_back(a);
    for (size_t i = 0; i < animators.size(); ++i) {
        animators[i]->SetBool("Andar", i % 2 == 0);
        animators[i]->SetBool("Ataque", i % 3 == 0);
        animators[i]->Play("Idle", 0, static_cast<float>(i) / static_cast<float>(crowd));
    }
    w.time().deltaTime = 1.0f / 60.0f;
    sys->PostUpdate();
    for (auto _ : state) sys->PostUpdate();
    state.counters["animators"] = static_cast<double>(sys->activeCount());
}
BENCHMARK(BM_VillagersRigged)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

void BM_Animators200x3Layers(benchmark::State& state) { RunAnimators(state, false); }
void BM_Animators200x3LayersPosed(benchmark::State& state) { RunAnimators(state, true); }
BENCHMARK(BM_Animators200x3Layers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Animators200x3LayersPosed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
