/*
 * Works out what a cut-scene shows at a given moment from a clip name and a clock. A clip holds
 * only its name and looks its data up in the current world's video system on each call. The player
 * stores a state and a start time; nothing here advances per frame, so position, current slide,
 * shot, caption and opacity are computed afresh when asked for. Shots go on to ShotPoseAt, which
 * blends camera keys.
 */
#include "platform/Video.h"

#include <algorithm>
#include <cmath>

#include "engine/video/VideoSystem.h"
#include "platform/World.h"

REGISTER_COMPONENT(VideoPlayer);

namespace {
// Null when no world is current, the world has no video system, or the system gives no clip for
// the name; the accessors below turn that into 0 or an empty list.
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
    // Static, so the reference returned for an unknown clip stays valid after the call.
    static const std::vector<VideoSlide> none;
    const VideoClipData* d = DataOf(name_);
    return d ? d->slides : none;
}

const std::vector<VideoShot>& VideoClip::shots() const {
    static const std::vector<VideoShot> none;
    const VideoClipData* d = DataOf(name_);
    return d ? d->shots : none;
}

const std::vector<VideoSlide>& VideoClip::captions() const {
    static const std::vector<VideoSlide> none;
    const VideoClipData* d = DataOf(name_);
    return d ? d->captions : none;
}

namespace {
float Eased(VideoEase e, float u) {
    u = Mathf::Clamp01(u);
    switch (e) {
        case VideoEase::Linear:
            return u;
        case VideoEase::In:
            return u * u;
        case VideoEase::Out:
            return 1.0f - (1.0f - u) * (1.0f - u);
        case VideoEase::InOut:
            break;
    }
    // InOut eases at both ends: u = 0.25 gives 0.0625 * 2.5 = 0.156.
    return u * u * (3.0f - 2.0f * u);
}

// The last entry of `list` on at `t`; null if none.
template <class T>
const T* OnAt(const std::vector<T>& list, double t) {
    const T* found = nullptr;
    // Runs through the whole list, so where entries overlap the later one wins. The end is
    // exclusive: back-to-back entries never share a moment.
    for (const T& s : list)
        if (t >= s.start && t < s.start + s.duration) found = &s;
    return found;
}

float FadeAlpha(double local, float duration, float fade) {
    if (fade <= 0) return 1.0f;
    // The nearer end decides. With duration 4 and fade 0.5, local 0.25 gives 0.5 and local 3.8
    // gives 0.4. An entry shorter than two fades never reaches 1.
    double a = std::min({1.0, local / fade, (duration - local) / fade});
    return static_cast<float>(std::clamp(a, 0.0, 1.0));
}
}  // namespace

VideoPose ShotPoseAt(const VideoShot& shot, float local) {
    if (shot.keys.empty()) return {};
    const VideoKey* a = &shot.keys.front();
    if (local <= a->at || shot.keys.size() == 1) return {a->position, a->target, a->fieldOfView};
    for (size_t i = 1; i < shot.keys.size(); ++i) {
        const VideoKey& b = shot.keys[i];
        if (local < b.at) {
            float u = Eased(shot.ease, (local - a->at) / std::max(b.at - a->at, 1e-6f));
            // Blends only when both keys set an angle; otherwise the one that is set holds for the
            // whole stretch, since blending from 0 would sweep through tiny angles.
            float fov = a->fieldOfView > 0 && b.fieldOfView > 0 ? Mathf::Lerp(a->fieldOfView, b.fieldOfView, u)
                                                                : (b.fieldOfView > 0 ? b.fieldOfView : a->fieldOfView);
            return {Vector3::Lerp(a->position, b.position, u), Vector3::Lerp(a->target, b.target, u), fov};
        }
        a = &b;
    }
    return {a->position, a->target, a->fieldOfView};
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
        // Moves the start so the paused stretch doesn't count: paused at 3 and resumed at clock
        // 20, it becomes 17.
        startedAt_ = Now() - pausedAt_;
    } else if (state_ != State::Playing) {
        startedAt_ = Now();
    }
    SetState(State::Playing);
}

void VideoPlayer::Pause() {
    if (state_ != State::Playing) return;
    // Must come before SetState: once paused, time() returns pausedAt_ itself.
    pausedAt_ = time();
    SetState(State::Paused);
}

void VideoPlayer::Stop() {
    SetState(State::Stopped);
    pausedAt_ = 0;
}

void VideoPlayer::SetState(State s) {
    const bool was = state_ == State::Playing, now = s == State::Playing;
    state_ = s;
    // Only entering or leaving Playing is reported, so stopping a paused player doesn't count it
    // out twice.
    if (was == now) return;
    if (VideoSystem* v = world().GetSystem<VideoSystem>()) {
        if (now)
            v->NoteStarted();
        else
            v->NoteLeft();
    }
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
    // Wraps: 23.5 s into a 10 s clip is 3.5. The length check keeps fmod from dividing by 0.
    if (isLooping && len > 0) return std::fmod(t, len);
    return std::min(t, len);
}

bool VideoPlayer::isPlaying() const {
    if (state_ != State::Playing) return false;
    if (isLooping) return clip.length() > 0;
    return Now() - startedAt_ < static_cast<double>(clip.length());
}

// Null while paused too, because isPlaying() is false then.
const VideoSlide* VideoPlayer::currentSlide() const { return isPlaying() ? OnAt(clip.slides(), time()) : nullptr; }

float VideoPlayer::slideAlpha() const {
    const VideoSlide* s = currentSlide();
    return s ? FadeAlpha(time() - s->start, s->duration, s->fade) : 0.0f;
}

const VideoShot* VideoPlayer::currentShot() const { return isPlaying() ? OnAt(clip.shots(), time()) : nullptr; }

bool VideoPlayer::CameraPose(VideoPose& out) const {
    const VideoShot* s = currentShot();
    if (!s) return false;
    // Key times count from the shot's start, not the clip's. Without a shot, `out` is left
    // untouched.
    out = ShotPoseAt(*s, static_cast<float>(time() - s->start));
    return true;
}

float VideoPlayer::shotAlpha() const {
    const VideoShot* s = currentShot();
    return s ? FadeAlpha(time() - s->start, s->duration, s->fade) : 0.0f;
}

const VideoSlide* VideoPlayer::currentCaption() const { return isPlaying() ? OnAt(clip.captions(), time()) : nullptr; }

float VideoPlayer::captionAlpha() const {
    const VideoSlide* s = currentCaption();
    return s ? FadeAlpha(time() - s->start, s->duration, s->fade) : 0.0f;
}
