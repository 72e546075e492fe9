// The game executable.
//   aldeia                      play (headless when there is no display)
//   aldeia --headless --frames N [--scene NAME] [--content DIR] [--prefs FILE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Host.h"

namespace {
void Usage() {
    std::puts(
        "usage: aldeia [--headless] [--frames N] [--scene NAME] [--content DIR] [--prefs FILE] [--seed N]\n"
        "  --headless     run without a window or sound device\n"
        "  --frames N     frames to run headless (default 600; 0 runs until the game quits)\n"
        "  --scene NAME   start in this scene of the build list instead of the first\n"
        "  --content DIR  the content folder (default: the game's own)\n"
        "  --prefs FILE   the preferences file (default: ~/.config/aldeia/preferences.json)");
}
}  // namespace

int main(int argc, char** argv) {
    HostOptions opt;
    opt.contentDir = DefaultContentDir();
    opt.preferencesPath = DefaultPreferencesPath();
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "error: %s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--headless") headless = true;
        else if (a == "--frames") opt.frames = std::atoi(value("--frames").c_str());
        else if (a == "--scene") opt.scene = value("--scene");
        else if (a == "--content") opt.contentDir = value("--content");
        else if (a == "--prefs") opt.preferencesPath = value("--prefs");
        else if (a == "--seed") opt.seed = std::strtoull(value("--seed").c_str(), nullptr, 10);
        else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "error: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        }
    }
    if (!headless) std::fprintf(stderr, "aldeia: no renderer in this build yet; running headless\n");
    int status = RunHeadless(opt);
    std::fprintf(stderr, "aldeia: exit %d\n", status);
    return status;
}
