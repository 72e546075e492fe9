// Fuzzes the template file reader and cloning: any template file gives a clone or a clear
// refusal, never a crash, a leak or a hang. Each input is written as a template file of a
// content folder of its own, read and checked, cloned into the scene, stepped and removed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/SceneBuilder.h"
#include "platform/World.h"
#include "scene_fuzz_flags.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AddSceneFuzzDefaults(argc, argv);
    return 0;
}

namespace {
std::filesystem::path ContentDir() {
    char pattern[] = "/tmp/aldeia-fuzz-template-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir) std::abort();
    std::filesystem::create_directories(std::filesystem::path(dir) / "templates");
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path content = ContentDir();
    static World* world = [] {
        WorldConfig cfg;
        cfg.contentDir = content;
        auto* w = new World(cfg);
        w->log().keep = false;
        // Something for the template's scene links to reach.
        w->AddObjectsFromText(R"({"objects": [{"name": "Spawner"}, {"name": "HUD", "children": [{"name": "Todas"}]}]})",
                              "fuzz");
        return w;
    }();
    world->MakeCurrent();
    {
        std::ofstream out(content / "templates" / "fz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        // Read afresh each time: the world keeps parsed templates by name, and a template
        // placing or naming "fz" must meet this input, not an earlier one.
        SceneBuilder::ForgetTemplates(*world);
        SceneObject& clone = world->Instantiate(world->LoadTemplate("fz"), {1, 0, 2}, Quaternion::identity());
        world->Step(1.0f / 60.0f);
        world->Destroy(clone);
    } catch (const SceneDataError&) {
        // refused with a message: fine
    }
    try {
        world->Step(1.0f / 60.0f);
    } catch (const SceneDataError&) {
    }
    return 0;
}
