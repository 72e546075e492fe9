#pragma once
// The windowed game: SDL window and GL renderer, touches, mouse and keys, the sound card, a
// frame loop capped at the game's frame rate, and screenshots.
#include <string>

#include "engine/Host.h"

struct WindowedOptions {
    int width = 1280;
    int height = 720;
    std::string screenshot;  // non-empty: render `frames` frames at a fixed 1/60 s, write this PNG, quit
    bool noAudio = false;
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
};
