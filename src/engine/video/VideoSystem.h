#pragma once
// The cut-scene clip library of a world, and which players are on screen.
//
// A clip, content/video/<name>.json, holds slides (title cards on flat backgrounds), or shots
// drawn in the engine with captions over them, or both:
//   {"length": 9.0,                               (optional: else the end of the last entry)
//    "slides": [{"start": 0, "duration": 4, "title": "Aldeia", "subtitle": "...",
//                "background": [0,0,0,1], "textColor": [0.8,0.1,0.1,1], "fade": 0.6}],
//    "shots": [{"start": 0, "duration": 6, "ease": "inOut", "fade": 1.0,
//               "keys": [{"at": 0, "position": [0,2,-40], "target": [0,2,-20], "fov": 50},
//                        {"at": 6, "position": [0,2,-30], "target": [2,2,-20]}]}],
//    "captions": [{"start": 0.5, "duration": 5, "title": "...", "subtitle": "...",
//                  "textColor": [1,1,1,1], "fade": 1.0}]}
// "ease" is "linear", "in", "out" or "inOut"; a shot's "duration" defaults to its last key.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/WorldSystem.h"
#include "platform/Video.h"

struct VideoClipData {
    std::string name;
    float length = 0;
    std::vector<VideoSlide> slides;
    std::vector<VideoShot> shots;
    std::vector<VideoSlide> captions;
};

class VideoSystem final : public WorldSystem {
public:
    explicit VideoSystem(World& w) : world_(w) {}

    // The clip of that name (read on first use); null, with one warning, when unknown.
    [[nodiscard]] const VideoClipData* Clip(const std::string& name);
    const VideoClipData& DefineClip(const std::string& name, VideoClipData data);
    // Parses a clip's text; throws SceneDataError naming `label` when it is bad.
    static VideoClipData ParseClip(std::string_view text, const std::string& label);

    // Players showing a clip now, for the renderer to draw full screen (the last on top).
    [[nodiscard]] std::vector<VideoPlayer*> Playing() const;
    // A player went into or out of its playing state (VideoPlayer keeps these in step). While
    // none is in it, Playing() searches nothing: a village of thousands of objects was walked
    // twice a frame for players that were not there.
    void NoteStarted() { ++started_; }
    void NoteLeft() {
        if (started_ > 0) --started_;
    }

    // Puts the camera of each playing player with a shot on now on the shot's pose.
    void PostUpdate() override;

private:
    World& world_;
    std::unordered_map<std::string, std::unique_ptr<VideoClipData>> clips_;
    std::unordered_map<std::string, bool> unknown_;
    // Players in their playing state, ended or not; one destroyed while playing still counts,
    // which costs only the search it would have made anyway.
    size_t started_ = 0;
};
