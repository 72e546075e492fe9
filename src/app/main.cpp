// The game executable.
//   aldeia                      play in a window (headless when there is no display)
//   aldeia --headless --frames N [--scene NAME] [--content DIR] [--prefs FILE]
//   aldeia --screenshot FILE --frames N [--scene NAME]   render N frames, write the last as PNG
//   aldeia [--headless] --autoplay [SECONDS]              the scripted player plays SECONDS (600)
//   aldeia --autoplay --screenshot-at MOMENT=FILE ...    PNGs of named moments of the scripted run
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "autoplay/Autoplay.h"
#include "engine/HeapPages.h"
#include "engine/Host.h"
#include "engine/save/SaveFile.h"
#include "engine/save/SaveSystem.h"
#include "engine/sdl/SdlHost.h"

namespace {
void Usage() {
    std::puts(
        "usage: aldeia [--headless] [--frames N] [--scene NAME] [--content DIR] [--prefs FILE] [--save FILE] "
        "[--continue] [--seed N] [--no-huge-pages]\n"
        "              [--screenshot FILE] [--size WxH] [--dpi N] [--mute] [--gles] [--gl-debug]\n"
        "  --headless     run without a window or sound device\n"
        "  --frames N     frames to run (headless default 600, windowed until closed; 0: until the game quits)\n"
        "  --screenshot F render the frames at a fixed 1/60 s and write the last one to F as PNG\n"
        "  --size WxH     the window's size (default 1280x720)\n"
        "  --dpi N        the screen's pixels per inch, for the HUD's sizes (default: as the display says)\n"
        "  --mute         do not open the sound device\n"
        "  --gles         draw on an OpenGL ES 3.0 context, as a phone does\n"
        "  --gl-debug     a debug GL context: the driver's errors on stderr, exit 1 if there were any\n"
        "  --drop-context-at N  at the start of frame N destroy the GL context and make a new one, as a\n"
        "                 phone may in the background (the renderer makes its resources again); repeatable\n"
        "  --press X@N    at frame N click the button at object path X, or press a key (key:P@60)\n"
        "                 or a game controller's button (pad:dpdown@60);\n"
        "                 repeatable, for screenshots of what a press opens\n"
        "  --scene NAME   start in this scene of the build list instead of the first\n"
        "  --content DIR  the content folder (default: the game's own)\n"
        "  --prefs FILE   the preferences file (default: ~/.config/aldeia/preferences.json)\n"
        "  --save FILE    the saved game (default: preferences.save.json beside the preferences;\n"
        "                 with --autoplay, none)\n"
        "  --continue     start straight into the saved game\n"
        "  --seed N       the seed of the game's randomness\n"
        "  --no-huge-pages  keep the heap on 4 KB pages (it moves onto 2 MB pages once it is big)\n"
        "  --autoplay [S] the scripted player plays S seconds (default 600): headless as fast as it\n"
        "                 can at a fixed step, in a window in real time; exit 1 when an error was logged\n"
        "  --screenshot-at MOMENT=FILE  with --autoplay: write FILE when the scripted run first reaches\n"
        "                 MOMENT (laser, pickup, case, chainsaw, gameover, shot, blast); repeatable; the run\n"
        "                 renders at a fixed 1/60 s and ends once every file is written (with blast, the\n"
        "                 scripted player watches its grenade go off, so its play's timing differs)");
}

// PNGs asked for named moments of the scripted run, and those due after the current frame.
struct MomentShots {
    // One file per moment: naming the same moment twice keeps only the later file. The map's size
    // is also the number of files the run waits for before it ends.
    std::map<std::string, std::string> files;  // moment name -> file
    // Filled by the scripted player's onMoment hook and drained one name per shotNow call, oldest
    // first, so two moments reached in the same frame each get their own picture.
    std::deque<std::string> due;
    // Counts the names shotNow has handed out, not files confirmed on disk.
    size_t written = 0;
};

// A whole decimal number within [lo, hi]: no sign where none fits, no exponent, no letters, nothing
// that overflows. An option's value that is not one is refused, never read as 0 or as its start.
template <typename T>
bool WholeNumber(const std::string& text, T lo, T hi, T& out) {
    // Parsed into a local first, so a refused value leaves the caller's default in out untouched.
    T v{};
    const char* end = text.data() + text.size();
    // from_chars skips no leading blanks and takes no plus sign, and it stops at the first
    // character that does not fit: "12x" parses as 12 with ptr on the x, so ptr != end refuses it.
    // A "-5" does parse for a signed T and is then refused by lo.
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The list is written out by hand: a moment added to Autoplay::Moment is refused on the command
// line until it is added here too, and to the texts that name the choices.
bool KnownMoment(const std::string& name) {
    for (Autoplay::Moment m :
         {Autoplay::Moment::LaserOnVillager, Autoplay::Moment::PickUpDialog, Autoplay::Moment::Case,
          Autoplay::Moment::Chainsaw, Autoplay::Moment::GameOver, Autoplay::Moment::Shot, Autoplay::Moment::Blast})
        if (name == Autoplay::MomentName(m)) return true;
    return false;
}
}  // namespace

// Reads all the options first, then checks which ones go together, then builds the onWorldReady
// hook in layers (scripted player, save path, continue), each calling the one before it, and last
// picks the windowed or headless host. A bad option or combination returns 2; otherwise the host's
// status is the exit code, except for a screenshot with no display, which returns 1.
int main(int argc, char** argv) {
    HostOptions opt;
    opt.contentDir = DefaultContentDir();
    opt.preferencesPath = DefaultPreferencesPath();
    bool headless = false;
    bool framesGiven = false;
    std::string savePath;
    bool saveGiven = false;
    bool continueGame = false;
    // Below zero means no scripted player. The parser refuses zero and negative seconds, so the
    // later tests for > 0 are true exactly when --autoplay was given.
    double autoplaySeconds = -1;
    WindowedOptions win;
    // Shared because the shotNow and onWorldReady lambdas each hold a copy of the pointer, and the
    // options that carry them are copied too: all must see the same queue and count.
    auto shots = std::make_shared<MomentShots>();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument whatever it looks like, even one starting with a dash, and moves
        // i past it so that the loop does not read it as an option.
        auto value = [&](const char* what) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "error: %s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--headless")
            headless = true;
        else if (a == "--frames") {
            const std::string v = value("--frames");
            if (!WholeNumber(v, 0, INT_MAX, opt.frames)) {
                std::fprintf(stderr, "error: --frames wants a whole number from 0 to %d, got '%s'\n", INT_MAX,
                             v.c_str());
                return 2;
            }
            // Tells an explicit count from the default one: without it, autoplay and windowed runs
            // replace the count with 0, which runs until the game quits.
            framesGiven = true;
        } else if (a == "--screenshot")
            win.screenshot = value("--screenshot");
        else if (a == "--mute")
            win.noAudio = true;
        else if (a == "--gles")
            win.gles = true;
        else if (a == "--gl-debug")
            win.glDebug = true;
        else if (a == "--drop-context-at") {
            const std::string v = value("--drop-context-at");
            int frame = 0;
            if (!WholeNumber(v, 0, INT_MAX, frame)) {
                std::fprintf(stderr, "error: --drop-context-at wants a frame number from 0 to %d, got '%s'\n", INT_MAX,
                             v.c_str());
                return 2;
            }
            win.dropContextAt.push_back(frame);
        } else if (a == "--screenshot-at") {
            const std::string v = value("--screenshot-at");
            const size_t eq = v.find('=');
            // Split at the first '=', so the file name may hold more of them: "shot=a=b.png"
            // writes a=b.png. The npos test has to come first, as the other two use eq as a
            // position.
            if (eq == std::string::npos || eq + 1 == v.size() || !KnownMoment(v.substr(0, eq))) {
                std::fprintf(stderr,
                             "error: --screenshot-at wants MOMENT=FILE (laser, pickup, case, chainsaw, gameover, shot, "
                             "blast), got %s\n",
                             v.c_str());
                return 2;
            }
            shots->files[v.substr(0, eq)] = v.substr(eq + 1);
        } else if (a == "--press") {
            ScriptedPress p;
            std::string v = value("--press");
            if (!SdlHost::ParsePress(v, p)) {
                std::fprintf(stderr, "error: --press wants PATH@FRAME, key:NAME@FRAME or pad:NAME@FRAME, got %s\n",
                             v.c_str());
                return 2;
            }
            win.presses.push_back(p);
        } else if (a == "--size") {
            std::string v = value("--size");
            const size_t x = v.find('x');
            // Split at the first 'x': "1280x720" gives 1280 and 720, while "1280x720x2" leaves
            // "720x2" for the height, which WholeNumber refuses.
            if (x == std::string::npos || !WholeNumber(v.substr(0, x), 1, 16384, win.width) ||
                !WholeNumber(v.substr(x + 1), 1, 16384, win.height)) {
                std::fprintf(stderr, "error: --size wants WxH, got %s\n", v.c_str());
                return 2;
            }
        } else if (a == "--dpi") {
            const std::string v = value("--dpi");
            char* end = nullptr;
            const double d = std::strtod(v.c_str(), &end);
            // The isfinite test is needed beside the range: a NaN, which strtod accepts as text,
            // compares false with both 20 and 2000 and would pass them.
            if (v.empty() || !end || *end || !std::isfinite(d) || d < 20 || d > 2000) {
                std::fprintf(stderr, "error: --dpi wants pixels per inch from 20 to 2000, got %s\n", v.c_str());
                return 2;
            }
            win.dpi = static_cast<float>(d);
        } else if (a == "--scene")
            opt.scene = value("--scene");
        else if (a == "--content")
            opt.contentDir = value("--content");
        else if (a == "--prefs")
            opt.preferencesPath = value("--prefs");
        else if (a == "--save")
            savePath = value("--save"), saveGiven = true;
        else if (a == "--continue")
            continueGame = true;
        else if (a == "--autoplay") {
            autoplaySeconds = 600;
            // The seconds are optional, so the next argument is taken as them unless it starts
            // with a dash: "--autoplay --mute" keeps 600. With "--autoplay -5" the -5 is left for
            // the next round, which refuses it as an unknown option.
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                char* end = nullptr;
                autoplaySeconds = std::strtod(argv[++i], &end);
                // Here end == argv[i] means strtod found no number at all, as with an empty
                // argument, where *end alone would look like a clean finish.
                if (!end || end == argv[i] || *end || !std::isfinite(autoplaySeconds) || autoplaySeconds <= 0) {
                    std::fprintf(stderr, "error: --autoplay wants a number of seconds, got %s\n", argv[i]);
                    return 2;
                }
            }
        } else if (a == "--seed") {
            const std::string v = value("--seed");
            // The type is spelled out because 0 and UINT64_MAX have different types, and T could
            // not be deduced from them.
            if (!WholeNumber<uint64_t>(v, 0, UINT64_MAX, opt.seed)) {
                std::fprintf(stderr, "error: --seed wants a whole number from 0 to %llu, got '%s'\n",
                             static_cast<unsigned long long>(UINT64_MAX), v.c_str());
                return 2;
            }
        } else if (a == "--no-huge-pages")
            HeapPages::SetEnabled(false);
        else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "error: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        }
    }
    // Combinations are checked after the loop, so the order of the options on the command line
    // does not matter.
    if (headless && !win.screenshot.empty()) {
        std::fprintf(stderr, "error: --screenshot needs the renderer; leave out --headless\n");
        return 2;
    }
    if (headless && !win.dropContextAt.empty()) {
        std::fprintf(stderr, "error: --drop-context-at needs the renderer; leave out --headless\n");
        return 2;
    }
    if (!shots->files.empty()) {
        if (autoplaySeconds <= 0 || headless || !win.screenshot.empty()) {
            std::fprintf(stderr, "error: --screenshot-at needs --autoplay and the renderer, without --screenshot\n");
            return 2;
        }
        // Answers with the next file due, an empty string while moments are still awaited, or
        // "quit" when every name has been handed out. With two files asked for, the calls give the
        // first, the second, then "quit", with empty answers in between while nothing is due.
        win.shotNow = [shots]() -> std::string {
            if (!shots->due.empty()) {
                std::string file = shots->due.front();
                shots->due.pop_front();
                ++shots->written;
                return file;
            }
            return shots->written == shots->files.size() ? "quit" : "";
        };
    }
    if (autoplaySeconds > 0) {
        // Until the scripted player is done, unless a frame count was asked for.
        if (!framesGiven) opt.frames = 0;
        // Runs later, once there is a world, so everything it needs is captured by value.
        opt.onWorldReady = [autoplaySeconds, shots](World& w) {
            auto ap = std::make_unique<Autoplay>(w, autoplaySeconds);
            // Makes the fight keep the camera on the grenade's target for a while after the throw.
            // The blast moment needs the fireball well inside the view for eight frames running,
            // which a player who fights on may never give.
            ap->watchGrenades = shots && shots->files.count(Autoplay::MomentName(Autoplay::Moment::Blast));
            // Autoplay reports each moment once at most, even across the restart, so no file is
            // queued twice.
            ap->onMoment = [shots](Autoplay::Moment m) {
                auto it = shots->files.find(Autoplay::MomentName(m));
                if (it != shots->files.end()) shots->due.push_back(it->second);
            };
            w.AddSystem(std::move(ap), Autoplay::kOrder);
        };
    }
    // The scripted player keeps no save unless one is named: its runs never touch the player's.
    if (saveGiven || autoplaySeconds > 0) {
        // A named save wins over the scripted player's rule of keeping none.
        const std::string path = saveGiven ? savePath : std::string();
        // The earlier hook is copied out before the member is overwritten, and the new one calls
        // it. It is empty without --autoplay, hence the test before the call.
        auto ready = opt.onWorldReady;
        opt.onWorldReady = [ready, path](World& w) {
            if (SaveSystem* s = w.GetSystem<SaveSystem>()) s->SetPath(path);
            if (ready) ready(w);
        };
    }
    if (continueGame) {
        // The saved scene is the first one; the save goes onto it once it has loaded.
        const std::string path = saveGiven ? savePath : SaveSystem::DefaultPathFor(opt.preferencesPath);
        // This load only finds out which scene to start in; the game itself is restored by
        // Continue() in the hook below.
        auto first =
            SaveFile::Load(path, nullptr, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        // The type is checked as well as the key, so that the get below is only reached for a
        // string.
        if (!first || !first->game.contains("cena") || !first->game["cena"].is_string()) {
            std::fprintf(stderr, "error: --continue: no saved game loads from %s\n", path.c_str());
            return 2;
        }
        // Replaces any --scene given: the save must go onto the scene it was made in.
        opt.scene = first->game["cena"].get<std::string>();
        auto ready = opt.onWorldReady;
        opt.onWorldReady = [ready, path, scene = opt.scene](World& w) {
            SaveSystem* s = w.GetSystem<SaveSystem>();
            if (s) s->SetPath(path);
            if (ready) ready(w);
            // Continue() has to name the scene that was read from the file above. The hook returns
            // nothing to its caller, so a failure ends the process here.
            if (!s || s->Continue() != scene) {
                std::fprintf(stderr, "error: --continue: the saved game in %s does not load\n", path.c_str());
                std::exit(2);
            }
        };
    }
    // Starting from kNoDisplay lets a headless run and a window that could not open share the one
    // RunHeadless call below.
    int status = SdlHost::kNoDisplay;
    if (!headless) {
        // A copy, so that the frame count of 0 stays with the window: if there is no display, the
        // headless run still uses opt's own count and ends by itself, where 0 would wait for the
        // game to quit.
        HostOptions windowed = opt;
        if (!framesGiven) windowed.frames = 0;
        status = SdlHost::RunWindowed(windowed, win);
        if (status == SdlHost::kNoDisplay) {
            // A headless run draws nothing, so falling back to it would end without the picture
            // that was asked for.
            if (!win.screenshot.empty()) {
                std::fprintf(stderr, "error: no display and no offscreen renderer for the screenshot\n");
                return 1;
            }
            std::fprintf(stderr, "aldeia: no display; running headless\n");
        }
    }
    if (status == SdlHost::kNoDisplay) status = RunHeadless(opt);
    std::fprintf(stderr, "aldeia: exit %d\n", status);
    return status;
}
