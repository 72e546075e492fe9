// Fuzzes the scene and template loader: any input gives objects or a clear refusal, never a
// crash, a leak or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/World.h"
#include "scene_fuzz_flags.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AddSceneFuzzDefaults(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* world = [] {
        WorldConfig cfg;
        cfg.contentDir = std::string(ALDEIA_SOURCE_DIR) + "/tests/fixtures/content";
        auto* w = new World(cfg);
        w->log().keep = false;
        return w;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        world->AddObjectsFromText(text, "fuzz");
    } catch (const SceneDataError&) {
        // refused with a message: fine
    }
    for (SceneObject* r : world->RootObjects()) world->Destroy(*r);
    try {
        world->Step(1.0f / 60.0f);
    } catch (const SceneDataError&) {
    }
    for (SceneObject* r : world->RootObjects()) world->Destroy(*r);
    // The destroys run here, and an Update of this frame may still meet an unset link.
    try {
        world->Step(0.0f);
    } catch (const SceneDataError&) {
    }
    return 0;
}
