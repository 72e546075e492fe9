#pragma once
// Cut-scene videos of the game's own: a clip (content/video/<name>.json) is a length and a
// run of full-screen slides (title cards with text and colours), or shots drawn in the engine:
// camera keyframes over the scene's own set, with captions over the picture. The player runs in
// real time, so a cut-scene that sets the time scale to 0 still plays, and stops by itself at
// the end. While a shot runs, the engine puts the camera on the player's object on its pose.
#include <string>
#include <vector>

#include "platform/Behaviour.h"

// One full-screen card of a clip, shown from `start` for `duration` seconds.
struct VideoSlide {
    float start = 0;
    float duration = 0;
    std::string title;     // UTF-8, large
    std::string subtitle;  // UTF-8, below the title
    Color background = Color::black();
    Color textColor = Color::white();
    float fade = 0.5f;  // seconds of fade in and out at its ends
};

// A camera pose of a shot, `at` seconds after the shot's start. fieldOfView 0 keeps the
// camera's own.
struct VideoKey {
    float at = 0;
    Vector3 position;
    Vector3 target;
    float fieldOfView = 0;
};

enum class VideoEase { Linear, In, Out, InOut };

// A camera move: from `start` for `duration` seconds, through its keys (eased between each
// two), faded from and to black over `fade` seconds at its ends. A shot starting is a cut.
struct VideoShot {
    float start = 0;
    float duration = 0;
    VideoEase ease = VideoEase::InOut;
    float fade = 0;
    std::vector<VideoKey> keys;  // by `at`, at least one
};

// Where a shot puts the camera at one moment.
struct VideoPose {
    Vector3 position;
    Vector3 target;
    float fieldOfView = 0;
};

// The pose of a shot `local` seconds after its start (clamped to its first and last keys).
[[nodiscard]] VideoPose ShotPoseAt(const VideoShot& shot, float local);

class VideoClip final {
public:
    VideoClip() = default;
    VideoClip(std::string name) : name_(std::move(name)) {}
    VideoClip(const char* name) : name_(name ? name : "") {}

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] explicit operator bool() const { return !name_.empty(); }
    // Seconds; 0 for an unset or unknown clip.
    [[nodiscard]] float length() const;
    [[nodiscard]] bool exists() const;
    // The slides in order (empty for an unknown clip).
    [[nodiscard]] const std::vector<VideoSlide>& slides() const;
    // The shots and the captions (text over the picture; no background) in order.
    [[nodiscard]] const std::vector<VideoShot>& shots() const;
    [[nodiscard]] const std::vector<VideoSlide>& captions() const;

    void ReflectAs(Reflector& r, const char* field) { r.Field(field, name_); }

private:
    std::string name_;
};

class VideoPlayer final : public Component {
public:
    VideoClip clip;
    bool playOnAwake = false;
    bool isLooping = false;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

    // Plays from the start (from the paused point after Pause); isPlaying() is true at once.
    void Play();
    void Pause();
    void Stop();
    // Playing and not yet at the clip's end.
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] bool isPaused() const { return state_ == State::Paused; }
    // Seconds into the clip.
    [[nodiscard]] double time() const;
    [[nodiscard]] double length() const { return clip.length(); }

    // What the renderer draws full screen now: the current slide (null when not playing or
    // between slides) and its opacity 0..1 from the fades.
    [[nodiscard]] const VideoSlide* currentSlide() const;
    [[nodiscard]] float slideAlpha() const;

    // The shot on now (null when not playing or between shots), the camera pose it gives and
    // how much of the picture shows through its fades (0 black .. 1).
    [[nodiscard]] const VideoShot* currentShot() const;
    [[nodiscard]] bool CameraPose(VideoPose& out) const;
    [[nodiscard]] float shotAlpha() const;
    // The caption over the picture now, and its opacity from its fades.
    [[nodiscard]] const VideoSlide* currentCaption() const;
    [[nodiscard]] float captionAlpha() const;

private:
    enum class State { Stopped, Playing, Paused };
    [[nodiscard]] double Now() const;
    // Every change of state goes through here: the video system counts the players playing.
    void SetState(State s);
    State state_ = State::Stopped;
    double startedAt_ = 0;  // real time at which time() was 0
    double pausedAt_ = 0;   // time() when paused
};
