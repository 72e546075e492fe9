#include "platform/Video.h"

#include <algorithm>
#include <cmath>

#include "engine/video/VideoSystem.h"
#include "platform/World.h"

REGISTER_COMPONENT(VideoPlayer);

namespace {
const VideoClipData* DataOf(const std::string& name) {
    World* w = World::Current();
    VideoSystem* s = w ? w->GetSystem<VideoSystem>() : nullptr;
    return s ? s->Clip(name) : nullptr;
}
}  // namespace

float VideoClip::length() const {
    const VideoClipData* d = DataOf(name_);
    return d ? d->length : 0.0f;
}

bool VideoClip::exists() const { return DataOf(name_) != nullptr; }

const std::vector<VideoSlide>& VideoClip::slides() const {
    static const std::vector<VideoSlide> none;
    const VideoClipData* d = DataOf(name_);
    return d ? d->slides : none;
}

void VideoPlayer::Reflect(Reflector& r) {
    r.Field("clip", clip);
    r.Field("playOnAwake", playOnAwake);
    r.Field("isLooping", isLooping);
    r.Method("Play", &VideoPlayer::Play);
    r.Method("Stop", &VideoPlayer::Stop);
    r.Method("Pause", &VideoPlayer::Pause);
}

void VideoPlayer::OnEnable() {
    if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

double VideoPlayer::Now() const { return world().time().realtimeSinceStartup; }

void VideoPlayer::Play() {
    if (state_ == State::Paused) {
        startedAt_ = Now() - pausedAt_;
    } else if (state_ != State::Playing) {
        startedAt_ = Now();
    }
    state_ = State::Playing;
}

void VideoPlayer::Pause() {
    if (state_ != State::Playing) return;
    pausedAt_ = time();
    state_ = State::Paused;
}

void VideoPlayer::Stop() {
    state_ = State::Stopped;
    pausedAt_ = 0;
}

double VideoPlayer::time() const {
    switch (state_) {
        case State::Stopped:
            return 0.0;
        case State::Paused:
            return pausedAt_;
        case State::Playing:
            break;
    }
    double t = Now() - startedAt_;
    double len = clip.length();
    if (isLooping && len > 0) return std::fmod(t, len);
    return std::min(t, len);
}

bool VideoPlayer::isPlaying() const {
    if (state_ != State::Playing) return false;
    if (isLooping) return clip.length() > 0;
    return Now() - startedAt_ < static_cast<double>(clip.length());
}

const VideoSlide* VideoPlayer::currentSlide() const {
    if (!isPlaying()) return nullptr;
    double t = time();
    const VideoSlide* found = nullptr;
    for (const VideoSlide& s : clip.slides())
        if (t >= s.start && t < s.start + s.duration) found = &s;
    return found;
}

float VideoPlayer::slideAlpha() const {
    const VideoSlide* s = currentSlide();
    if (!s) return 0.0f;
    if (s->fade <= 0) return 1.0f;
    double t = time() - s->start;
    double a = std::min({1.0, t / s->fade, (s->duration - t) / s->fade});
    return static_cast<float>(std::clamp(a, 0.0, 1.0));
}
