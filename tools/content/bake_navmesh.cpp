// Writes each scene's navigation mesh beside its scene file, so the game reads it at load
// instead of running Recast (most of the village's load time).
//
//   build/bake_navmesh [CONTENT_DIR]      default: the project's content folder
//
// Each scene is loaded headless as the game loads it and its mesh built afresh from what it
// holds after its first frames; a scene with no walkable geometry gets no file (an old one
// goes). A scene that cannot load on its own is skipped. A file whose bytes would not change
// is left untouched.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Host.h"
#include "engine/navigation/NavigationSystem.h"
#include "platform/World.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: bake_navmesh [CONTENT_DIR]\n");
        return 2;
    }
    WorldConfig cfg;
    cfg.contentDir = argc == 2 ? std::filesystem::path(argv[1]) : DefaultContentDir();
    int status = 0;
    size_t scenes = 0;
    {
        World probe(cfg);
        scenes = probe.buildList().size();
    }
    if (scenes == 0) {
        std::fprintf(stderr, "bake_navmesh: the build list of %s is empty\n", cfg.contentDir.string().c_str());
        return 1;
    }
    for (size_t i = 0; i < scenes; ++i) {
        // A world a scene: what one scene leaves behind never shapes the next one's mesh.
        World w(cfg);
        w.log().echo = false;
        w.log().keep = true;
        NavigationSystem* nav = w.GetSystem<NavigationSystem>();
        if (!nav) {
            std::fprintf(stderr, "bake_navmesh: no navigation system\n");
            return 1;
        }
        const std::string name = w.buildList()[i].name;
        try {
            w.LoadScene(static_cast<int>(i));
            w.Step(1.0f / 60.0f);  // the load takes effect
            w.Step(1.0f / 60.0f);  // the first frame: every Start
        } catch (const std::exception& e) {
            // Some scenes only come after another one (the loading screen wants the carried
            // data): they have no ground of their own. The village's test names a mesh that
            // is missing or stale, so nothing the game needs goes unnoticed.
            std::printf("bake_navmesh: %s skipped, it does not load on its own: %s\n", name.c_str(), e.what());
            continue;
        }
        std::filesystem::path file, user;
        nav->CacheFiles(file, user);
        std::string error;
        if (nav->polygonCount() == 0) {
            std::error_code ec;
            if (!file.empty() && std::filesystem::remove(file, ec))
                std::printf("bake_navmesh: %s has no walkable ground: %s removed\n", name.c_str(), file.string().c_str());
            continue;
        }
        if (!nav->WriteShippedMesh(file, error)) {
            std::fprintf(stderr, "bake_navmesh: %s: %s\n", name.c_str(), error.c_str());
            status = 1;
            continue;
        }
        std::printf("bake_navmesh: %s -> %s\n", name.c_str(), file.string().c_str());
    }
    return status;
}
