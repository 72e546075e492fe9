#pragma once
// The windowed game: SDL window and GL renderer, touches, mouse and keys, the sound card, a
// frame loop capped at the game's frame rate, and screenshots.
#include <functional>
#include <string>
#include <vector>

#include "engine/Host.h"

class SdlInput;
class SdlAudioDevice;

// Something to do at the start of a given frame, so a screenshot can show a screen that a
// press opens (the pause menu, the case).
struct ScriptedPress {
    int frame = 0;
    std::string button;                // path of an object with a Button: clicked
    Key key = Key::None;               // or a key: down this frame, up the next
    PadButton pad = PadButton::Count;  // or a game controller's button (a pad standing by from then on)
};

struct WindowedOptions {
    int width = 1280;
    int height = 720;
    std::string screenshot;  // non-empty: render `frames` frames at a fixed 1/60 s, write this PNG, quit
    bool noAudio = false;
    bool gles = false;     // an OpenGL ES 3.0 context, as the phone has, on the desktop too
    bool glDebug = false;  // a debug context: the driver's GL errors on stderr, and exit 1 if any
    float dpi = 0;         // pixels per inch of the screen; 0: as the display reports it
    std::vector<ScriptedPress> presses;
    // Frames at whose start the GL context is destroyed and made again, as a phone may do
    // while the game is in the background (a debug switch: the frame must look the same).
    std::vector<int> dropContextAt;
    // Set: renders at a fixed 1/60 s, and after each frame writes the PNG it names (empty:
    // none this frame); the run quits when it answers "quit".
    std::function<std::string()> shotNow;
};

class SdlHost final {
public:
    // What RunWindowed returns when there is no display to open a window on.
    static constexpr int kNoDisplay = -1;

    // Runs the game in a window until it quits (or opt.frames frames when above 0). Returns the
    // exit status, or kNoDisplay without having run anything.
    static int RunWindowed(const HostOptions& opt, const WindowedOptions& win);
    // Whether a display seems to be there (a desktop session, or an explicit SDL video driver).
    [[nodiscard]] static bool DisplayAvailable();
    // "Canvas/Pausa@120" (a button), "key:P@60" or "pad:dpdown@60" (SDL's name of a game
    // controller button); false when it is not of that form.
    static bool ParsePress(const std::string& text, ScriptedPress& out);
    // Carries out the presses due at `frame` (before that frame runs); returns false, with a
    // line on stderr, when a button is not there.
    // The id under which scripted pad presses come.
    static constexpr int kScriptedPad = -7;
    static bool ApplyPresses(World& world, const std::vector<ScriptedPress>& presses, int frame);
    // After a frame's events: leaving the foreground writes a checkpoint and the preferences at
    // once (a phone may end the game in the background without another frame), and the sound
    // holds while the game is away. `leavesBefore` is input.leaveCount() before the events.
    static void AfterEvents(World& world, const SdlInput& input, SdlAudioDevice* audio, int leavesBefore);
};
