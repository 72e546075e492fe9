// Fuzzes the animation controller loader and then runs what it accepts: any input gives a
// controller or a clear refusal, and an accepted controller steps, blends, poses and fires
// events without a crash, a leak or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/animation/AnimationSystem.h"
#include "platform/Animator.h"
#include "platform/World.h"

namespace {
// Takes every event name the corpus uses.
class FuzzReceiver final : public Behaviour {
public:
    int calls = 0;
    void Hit() { ++calls; }
    void HitArg(int) { ++calls; }
    void Reflect(Reflector& r) override {
        r.Method("PlayStep", &FuzzReceiver::HitArg);
        r.Method("Som", &FuzzReceiver::HitArg);
        r.Method("Fim", &FuzzReceiver::Hit);
    }
};
REGISTER_COMPONENT(FuzzReceiver);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = [] {
        WorldConfig cfg;
        cfg.contentDir = std::string(ALDEIA_SOURCE_DIR) + "/tests/fixtures/content";
        auto* w = new World(cfg);
        w->log().keep = false;
        w->GetSystem<AnimationSystem>()->AddClipLibrary("humanoid", R"({"clips": {"Lib": {"length": 0.5}}})");
        return w;
    }();
    static int serial = 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto* sys = world->GetSystem<AnimationSystem>();
    const std::string name = "fuzz" + std::to_string(serial++ % 4);
    try {
        sys->AddController(name, text);
    } catch (const SceneDataError&) {
        return 0;  // refused with a message: fine
    }
    SceneObject& o = world->CreateObject("fuzzed");
    world->CreateObject("Hips", &o.transform());
    o.AddComponent<FuzzReceiver>();
    Animator& a = o.AddComponent<Animator>();
    a.controller = name;
    // Drive every parameter through a few values, the layers through their weights.
    auto asset = sys->Controller(name);
    for (int frame = 0; frame < 12; ++frame) {
        for (const ParamDef& p : asset->params) {
            switch (p.kind) {
                case ParamKind::Float:
                    a.SetFloat(p.hash, static_cast<float>(frame % 5) - 1.5f);
                    break;
                case ParamKind::Int:
                    a.SetInteger(p.hash, frame % 3);
                    break;
                case ParamKind::Bool:
                    a.SetBool(p.hash, frame % 2 == 0);
                    break;
                case ParamKind::Trigger:
                    a.SetTrigger(p.hash);
                    break;
            }
        }
        for (int l = 0; l < a.layerCount(); ++l) a.SetLayerWeight(l, static_cast<float>(frame % 3) * 0.5f);
        a.speed = frame == 7 ? 40.0f : 1.0f;
        world->Step(frame % 4 == 0 ? 0.3f : 1.0f / 60.0f);
        (void)a.GetCurrentAnimatorStateInfo(frame % 3);
        (void)a.rootSpeed();
    }
    world->Destroy(o);
    world->Step(0.0f);
    return 0;
}
