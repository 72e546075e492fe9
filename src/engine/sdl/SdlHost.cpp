#include "engine/sdl/SdlHost.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/render/GpuResources.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/save/SaveSystem.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/SdlWindow.h"
#include "platform/UI.h"

namespace {
bool Set(const char* var) {
    const char* v = std::getenv(var);
    return v && *v;
}

// The world of the windowed game while its frames run: what is saved when the window system
// ends the process under us.
World* g_running = nullptr;

void SaveBeforeTheEnd(const char* why, const char* end, bool sayIfNoGame = false) {
    World* w = g_running;
    if (!w) {
        if (sayIfNoGame) {
            // The window is up but the game has not started: nothing to save yet.
            std::fprintf(stderr, "aldeia: %s before the game started%s\n", why, end);
            std::fflush(stderr);
        }
        return;
    }
    g_running = nullptr;
    w->MakeCurrent();
    w->log().echo = false;  // the one line below says it all
    const bool saved = w->prefs().Save();
    std::fprintf(stderr, "aldeia: %s; %s%s\n", why, saved ? "preferences saved" : "the preferences could not be saved",
                 end);
    std::fflush(stderr);
}

// Xlib ends the process itself when the display's connection breaks; this runs first and does
// not return to it.
int OnDisplayLost(void* /*display*/) {
    SaveBeforeTheEnd("the display was lost (its connection closed)", "; exit 1", true);
    ::_exit(1);
}

// Anything else in a library that calls exit() while the game runs.
void OnExitInsideTheGame() { SaveBeforeTheEnd("the window system ended the game", ""); }

using IoErrorHandler = int (*)(void*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

// SDL talks to X through Xlib, loaded by itself; its fatal-error hook is taken from there.
SetIoErrorHandler XlibHook() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return nullptr;
    void* lib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return nullptr;
    auto* set = reinterpret_cast<SetIoErrorHandler>(::dlsym(lib, "XSetIOErrorHandler"));
    ::dlclose(lib);  // still loaded by SDL: only our extra reference goes
    return set;
}

// Watches for the window system ending the process from the moment the window exists (a
// display lost while the game starts must not leave Xlib's own exit to hang in the GL
// driver's teardown); what is saved is the world's once Run() names it.
class EndWatch final {
public:
    EndWatch() {
        set_ = XlibHook();
        if (set_) previous_ = set_(OnDisplayLost);
    }
    // From now on `world` is what the end saves.
    void Run(World& world) {
        g_running = &world;
        static const bool registered = std::atexit(OnExitInsideTheGame) == 0;
        (void)registered;
    }
    ~EndWatch() {
        g_running = nullptr;
        if (set_) set_(previous_);
    }
    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;

private:
    SetIoErrorHandler set_ = nullptr;
    IoErrorHandler previous_ = nullptr;
};
}  // namespace

bool SdlHost::DisplayAvailable() {
#ifdef __ANDROID__
    return true;
#else
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER");
#endif
}

bool SdlHost::ParsePress(const std::string& text, ScriptedPress& out) {
    size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0 || at + 1 >= text.size()) return false;
    char* end = nullptr;
    errno = 0;
    long frame = std::strtol(text.c_str() + at + 1, &end, 10);
    if (*end != '\0' || errno == ERANGE || frame < 0 || frame > INT_MAX ||
        !std::isdigit(static_cast<unsigned char>(text[at + 1])))
        return false;
    out = {};
    out.frame = static_cast<int>(frame);
    std::string what = text.substr(0, at);
    if (what.rfind("key:", 0) == 0) {
        std::string name = what.substr(4);
        SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
        out.key = SdlInput::KeyOf(sc);
        return out.key != Key::None;
    }
    if (what.rfind("pad:", 0) == 0) {
        const std::string name = what.substr(4);
        out.pad = SdlInput::PadButtonOf(SDL_GameControllerGetButtonFromString(name.c_str()));
        return out.pad != PadButton::Count;
    }
    out.button = what;
    return true;
}

bool SdlHost::ApplyPresses(World& world, const std::vector<ScriptedPress>& presses, int frame) {
    bool ok = true;
    for (const ScriptedPress& p : presses) {
        if (p.pad != PadButton::Count) {
            if (p.frame == frame) world.input().pad().SetButton(kScriptedPad, p.pad, true);
            if (p.frame + 1 == frame) world.input().pad().SetButton(kScriptedPad, p.pad, false);
            continue;
        }
        if (p.key != Key::None) {
            if (p.frame == frame) world.input().PressKey(p.key);
            if (p.frame + 1 == frame) world.input().ReleaseKey(p.key);
            continue;
        }
        if (p.frame != frame) continue;
        SceneObject* o = world.Find(p.button);
        Button* b = o ? o->GetComponent<Button>() : nullptr;
        if (!b) {
            std::fprintf(stderr, "error: no button at %s in frame %d\n", p.button.c_str(), frame);
            ok = false;
            continue;
        }
        world.MakeCurrent();
        b->Click();
    }
    return ok;
}

namespace {
// Pixels of the drawable per inch: the setting when given, else what the display reports (in
// window units, so scaled to the drawable on a high-density screen); 0 when nobody knows.
float ScreenDpi(const SdlWindow& window, float setting, int drawableWidth, int windowWidth) {
    if (setting > 0) return setting;
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window.handle());
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0)) return 0;
    return windowWidth > 0 ? ddpi * static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : ddpi;
}
}  // namespace

void SdlHost::AfterEvents(World& world, const SdlInput& input, SdlAudioDevice* audio, int leavesBefore) {
    SaveSystem* save = world.GetSystem<SaveSystem>();
    if (input.quitRequested()) {
        if (save) save->CheckpointIfPlaying("saída");
        return;
    }
    if (input.leaveCount() != leavesBefore) {
        if (save) save->CheckpointIfPlaying("segundo plano");
        world.MakeCurrent();
        if (!world.prefs().path().empty() && !world.prefs().Save())
            world.log().Write(LogLevel::Warning,
                              "preferências não gravadas ao sair para segundo plano: " + world.prefs().path());
    }
    if (audio) audio->Pause(input.soundHeld());
}

int SdlHost::RunWindowed(const HostOptions& opt, const WindowedOptions& win) {
    const bool shotAtEnd = !win.screenshot.empty();
    const bool shot = shotAtEnd || static_cast<bool>(win.shotNow);
    if (!DisplayAvailable()) {
        if (!shot) return kNoDisplay;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");  // a screenshot needs no screen
    }
    // We read fingers and the mouse each for itself: no events made from the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");

    std::unique_ptr<SdlWindow> window;
    try {
        WindowOptions wo;
        wo.width = win.width;
        wo.height = win.height;
        wo.es = win.gles;
        wo.debug = win.glDebug;
        window = std::make_unique<SdlWindow>(wo);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "aldeia: %s\n", e.what());
        return kNoDisplay;
    }
    window->SetSwapInterval(shot ? 0 : 1);
    EndWatch watch;
    if (win.gles || win.glDebug) std::fprintf(stderr, "aldeia: %s\n", window->glVersion().c_str());
    if (win.glDebug && !window->debugOutput()) std::fprintf(stderr, "aldeia: the GL driver gives no debug output\n");
    // The driver's errors, once the frames are over, whichever way they ended.
    struct GlErrorReport {
        const SdlWindow& w;
        bool on;
        ~GlErrorReport() {
            if (!on) return;
            for (const std::string& m : w.glErrorMessages()) std::fprintf(stderr, "aldeia: GL error: %s\n", m.c_str());
            std::fprintf(stderr, "aldeia: GL errors: %d\n", w.glErrors());
        }
    } glReport{*window, win.glDebug && window->debugOutput()};

    try {
        WorldConfig cfg;
        cfg.contentDir = opt.contentDir;
        cfg.preferencesPath = opt.preferencesPath;
        cfg.seed = opt.seed;
        cfg.withWindowSystems = true;
        World world(cfg);
        EchoLog(world);
        if (world.buildList().empty()) {
            std::fprintf(stderr, "error: the build list of %s is empty\n", cfg.contentDir.string().c_str());
            return 2;
        }
        int index = 0;
        if (!opt.scene.empty()) {
            index = world.BuildIndexOf(opt.scene);
            if (index < 0) {
                std::fprintf(stderr, "error: scene '%s' is not in the build list\n", opt.scene.c_str());
                return 2;
            }
        }
        if (opt.onWorldReady) opt.onWorldReady(world);
        // Every sound the scenes use is read now: a broken recipe is named at start-up.
        if (auto* audio = world.GetSystem<AudioSystem>()) audio->CheckSceneRecipes();
        world.LoadScene(index);

        std::unique_ptr<SdlAudioDevice> audio;
        AudioSystem* mixer = world.GetSystem<AudioSystem>();
        if (!shot && !win.noAudio && mixer) {
            audio = std::make_unique<SdlAudioDevice>();
            if (!audio->open()) {
                std::fprintf(stderr, "aldeia: no sound device (%s); playing silent\n", audio->why().c_str());
                audio.reset();
            }
        }

        watch.Run(world);
        // Game controllers, plugged in now or later; without the subsystem the game plays on
        // without them. Declared before the input, so the pads close before it goes.
        struct PadSubsystem {
            bool up = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
            ~PadSubsystem() {
                if (up) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
            }
        } pads;
        if (!pads.up) std::fprintf(stderr, "aldeia: no game controllers (%s)\n", SDL_GetError());
        SdlInput input;
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        const int frames = shotAtEnd && opt.frames <= 0 ? 30 : opt.frames;
        auto writeShot = [&](const std::string& file, int dw, int dh) {
            TexturePixels px = Screenshot::Capture(dw, dh);
            std::string why;
            if (!Screenshot::WritePng(file, px, &why)) {
                std::fprintf(stderr, "error: cannot write %s: %s\n", file.c_str(), why.c_str());
                return false;
            }
            RenderStats s = world.GetSystem<RenderSystem>() ? world.GetSystem<RenderSystem>()->stats() : RenderStats{};
            std::fprintf(stderr, "aldeia: wrote %s (%dx%d, %d draw calls, %lld triangles)\n", file.c_str(), dw, dh,
                         s.drawCalls, s.triangles);
            return true;
        };
        for (int f = 0; frames <= 0 || f < frames; ++f) {
            const Uint64 start = SDL_GetPerformanceCounter();
            int dw = 0, dh = 0, ww = 0, wh = 0;
            window->DrawableSize(dw, dh);
            window->WindowSize(ww, wh);
            input.SetSizes(dw, dh, ww, wh);
            world.input().SetScreenSize(dw, dh);
            world.input().SetScreenDpi(ScreenDpi(*window, win.dpi, dw, ww));
            input.BeginFrame(world.input());
            if (!ApplyPresses(world, win.presses, f)) return 2;
            SDL_Event e;
            const int leaves = input.leaveCount();
            const int returns = input.returnCount();
            while (SDL_PollEvent(&e)) {
                if (e.type == SDL_AUDIODEVICEREMOVED && audio && !e.adevice.iscapture &&
                    e.adevice.which == audio->id()) {
                    std::fprintf(stderr, "aldeia: the sound device was lost; playing silent\n");
                    audio.reset();
                }
                input.Handle(e, world.input());
            }
            AfterEvents(world, input, audio.get(), leaves);
            if (input.quitRequested()) break;
            // A phone may have destroyed the context while the game was away: the renderer
            // forgets its names and makes them again in the new one.
            if (input.returnCount() != returns && window->RestoreContext()) {
                GpuContext::Lost();
                std::fprintf(stderr, "aldeia: the GL context was lost in the background; drawing in a new one\n");
            }
            if (std::find(win.dropContextAt.begin(), win.dropContextAt.end(), f) != win.dropContextAt.end()) {
                GpuContext::Lost();
                window->RecreateContext();
                std::fprintf(stderr, "aldeia: GL context dropped and made again at frame %d\n", f);
            }

            // Screenshots step a fixed 1/60 s so the same command gives the same picture.
            const float dt = shot ? 1.0f / 60.0f : static_cast<float>(static_cast<double>(start - last) / freq);
            last = start;
            world.Step(dt);
            if (audio && mixer) audio->Feed(*mixer);

            if (win.shotNow) {
                const std::string file = win.shotNow();
                if (file == "quit") break;
                if (!file.empty() && !writeShot(file, dw, dh)) return 1;
            }
            if (shotAtEnd && f + 1 >= frames) {
                if (!writeShot(win.screenshot, dw, dh)) return 1;
                break;
            }
            window->Swap();
            if (world.quitRequested()) break;
            if (!shot) {
                // The cap: the game's target rate, else a phone's 60.
                const int fps = world.time().targetFrameRate > 0 ? world.time().targetFrameRate : 60;
                const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
                const double left = 1.0 / fps - spent;
                if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000.0));
            }
        }
        if (win.glDebug && window->glErrors() > 0) return 1;
        return world.log().CountLevel(LogLevel::Error) > 0 ? 1 : 0;
    } catch (const SceneDataError& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        // The renderer could not start (a shader the driver refuses, the font missing).
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
