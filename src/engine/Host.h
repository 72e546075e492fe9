#pragma once
// Runs a world's frames: the headless host (fixed delta, no window, no sound device) and the
// settings every host shares.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/World.h"

struct HostOptions {
    std::filesystem::path contentDir;
    std::string preferencesPath;
    std::string scene;  // empty: the first scene of the build list
    int frames = 600;   // headless: frames to run (<= 0: until the game quits)
    float frameDelta = 1.0f / 60.0f;
    uint64_t seed = 0x5eed1234abcdULL;
    // Called after each frame; return false to stop.
    std::function<bool(World&)> afterFrame;
    // Called once the world exists, before the first scene loads (a driver adds its system).
    std::function<void(World&)> onWorldReady;
};

// The user's preferences file: $XDG_CONFIG_HOME/aldeia/preferences.json (or ~/.config/...).
std::string DefaultPreferencesPath();
// The content folder next to the executable, or the source tree's.
std::filesystem::path DefaultContentDir();

// Turns the world's log into the game's stderr, first echoing what it logged while it was made
// (the preferences store's warnings come then), and keeps no lines from now on.
void EchoLog(World& world);

// Loads the first (or named) scene and runs frames; returns the process exit status.
int RunHeadless(const HostOptions& opt);
