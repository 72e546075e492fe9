/*
 * Finds the default preferences file and content folder, sends a new world's log to stderr, and
 * runs a world without a window at a fixed delta. RunHeadless makes the world from the options,
 * echoes its log, settles the scene index, calls the caller's hook, has the audio recipes checked,
 * and then loads the scene and steps frames. It returns 2 for a bad scene name, an empty build
 * list or a SceneDataError, 1 when the log counts an error at the end, and otherwise 0.
 */
#include "engine/Host.h"

#include <cstdio>
#include <cstdlib>

#include "engine/audio/AudioSystem.h"

#ifdef __ANDROID__
#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#endif

std::string DefaultPreferencesPath() {
#ifdef __ANDROID__
    // The app's own writable folder; everything the game writes lies beside the preferences.
    if (char* pref = SDL_GetPrefPath("", "aldeia")) {
        // SDL ends the folder it returns with a separator, so the file name is appended directly;
        // the string is SDL's to free.
        std::string path = std::string(pref) + "preferences.json";
        SDL_free(pref);
        return path;
    }
#endif
    std::filesystem::path base;
    // A variable that is set but empty counts as unset, which would otherwise give a path relative
    // to the working folder.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::filesystem::path(h) / ".config";
    else
        base = std::filesystem::temp_directory_path();
    return (base / "aldeia" / "preferences.json").string();
}

std::filesystem::path DefaultContentDir() {
#ifdef __ANDROID__
    return "content";  // the APK's assets/content, read by name through SDL_RWops
#endif
    if (const char* c = std::getenv("ALDEIA_CONTENT"); c && *c) return c;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto beside = exe.parent_path() / "content";
        // A content folder beside the executable counts when it holds build.json; if the link
        // cannot be read, the source tree's folder is used.
        if (std::filesystem::exists(beside / "build.json", ec)) return beside;
    }
    return std::filesystem::path(ALDEIA_SOURCE_DIR) / "content";
}

void EchoLog(World& world) {
    LogSink& log = world.log();
    for (const LogLine& l : log.lines()) {
        const char* tag = l.level == LogLevel::Info ? "info" : l.level == LogLevel::Warning ? "warning" : "error";
        std::fprintf(stderr, "[%s] %s\n", tag, l.text.c_str());
    }
    log.Clear();
    log.echo = true;
    log.keep = false;
}

int RunHeadless(const HostOptions& opt) {
    try {
        WorldConfig cfg;
        cfg.contentDir = opt.contentDir;
        cfg.preferencesPath = opt.preferencesPath;
        cfg.seed = opt.seed;
        World world(cfg);
        EchoLog(world);
        int index = 0;
        if (!opt.scene.empty()) {
            index = world.BuildIndexOf(opt.scene);
            if (index < 0) {
                std::fprintf(stderr, "error: scene '%s' is not in the build list\n", opt.scene.c_str());
                return 2;
            }
        }
        if (world.buildList().empty()) {
            std::fprintf(stderr, "error: the build list of %s is empty\n", cfg.contentDir.string().c_str());
            return 2;
        }
        if (opt.onWorldReady) opt.onWorldReady(world);
        // Every sound the scenes use is read now: a broken recipe is named at start-up.
        if (auto* audio = world.GetSystem<AudioSystem>()) audio->CheckSceneRecipes();
        world.LoadScene(index);
        // With frames at 0 or below, the loop ends by a quit request or by afterFrame returning
        // false.
        for (int f = 0; opt.frames <= 0 || f < opt.frames; ++f) {
            world.Step(opt.frameDelta);
            if (world.quitRequested()) break;
            if (opt.afterFrame && !opt.afterFrame(world)) break;
        }
        return world.log().CountLevel(LogLevel::Error) > 0 ? 1 : 0;
    } catch (const SceneDataError& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 2;
    }
}
