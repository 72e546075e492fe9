/*
 * Tracks what each source is playing by start times rather than by device feedback. Play and
 * PlayOneShot add a Voice stamped with the source's clock, and an unlooped voice ends when that
 * clock has moved on by the clip's length divided by pitch. Queries about playback prune ended
 * voices before they answer, so no per-frame update is needed here.
 */
#include "platform/Audio.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "platform/World.h"

REGISTER_COMPONENT(AudioSource);
REGISTER_COMPONENT(AudioListener);

namespace {
// Incremented before use, so ids start at 1 and a default Voice's 0 is not given to a playing one.
uint64_t g_nextVoice = 0;  // main thread only
AudioSystem* SystemOf(World* w) { return w ? w->GetSystem<AudioSystem>() : nullptr; }
}  // namespace

float AudioClip::length() const {
    AudioSystem* s = SystemOf(World::Current());
    const ClipData* c = s ? s->Clip(name_) : nullptr;
    return c ? static_cast<float>(c->length()) : 0.0f;
}

bool AudioClip::exists() const {
    AudioSystem* s = SystemOf(World::Current());
    return s && s->Clip(name_) != nullptr;
}

void AudioSource::Reflect(Reflector& r) {
    r.Field("clip", clip);
    r.Field("volume", volume);
    r.Field("pitch", pitch);
    r.Field("loop", loop);
    r.Field("playOnAwake", playOnAwake);
    r.Field("mute", mute);
    r.Field("spatialBlend", spatialBlend);
    r.Field("minDistance", minDistance);
    r.Field("maxDistance", maxDistance);
    r.Field("ignoreListenerPause", ignoreListenerPause);
    r.Method("Play", &AudioSource::Play);
    r.Method("Stop", &AudioSource::Stop);
}

void AudioSource::OnEnable() {
    // Room for a few overlapping sounds now, so a villager's first footsteps in the middle of
    // a fight allocate nothing.
    if (voices_.capacity() == 0) voices_.reserve(4);
    // The mixer's list of sources that can sound (no scan of the scene every frame).
    if (AudioSystem* s = SystemOf(&world()); s && !registered_) {
        s->AddSource(*this);
        registered_ = true;
    }
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // Voices are dropped, not held, so a one-shot cut off here doesn't resume when the source is
    // enabled again.
    Stop();
    if (AudioSystem* s = SystemOf(&world()); s && registered_) s->RemoveSource(*this);
    registered_ = false;
}
void AudioSource::OnDestroy() {
    voices_.clear();
    if (AudioSystem* s = SystemOf(&world()); s && registered_) s->RemoveSource(*this);
    registered_ = false;
}

double AudioSource::clock() const {
    if (AudioSystem* s = SystemOf(&world())) return s->Clock(ignoreListenerPause);
    return world().time().realtimeSinceStartup;
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) return;
    // Runs before the clip test, so Play with an unset clip still ends the old one; one-shots are
    // kept.
    std::erase_if(voices_, [](const Voice& v) { return v.main; });
    if (!clip) return;
    Prune();
    voices_.push_back({clip, clock(), 1.0f, false, true, ++g_nextVoice});
}

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
    if (!isActiveAndEnabled() || !c) return;
    // Ended voices go first: without a mixer (headless) nothing else drops them, and a
    // villager's footsteps would pile up for the whole run.
    Prune();
    voices_.push_back({c, clock(), volumeScale, false, false, ++g_nextVoice});
}

void AudioSource::Stop() { voices_.clear(); }

bool AudioSource::Sounding(const Voice& v, double now) const {
    // Loop is read live, so a looping clip lasts until the flag is cleared; if its first pass is
    // already over by then, the next prune drops it.
    if (v.main && loop) return v.clip.length() > 0;
    float len = v.clip.length();
    if (len <= 0) return false;
    // A 2 s clip at pitch 2 lasts 1 s. The floor of 0.01 avoids dividing by zero, so at pitch 0 it
    // lasts 200 s.
    return now - v.start < static_cast<double>(len) / std::max(0.01f, pitch);
}

void AudioSource::Prune() const {
    if (voices_.empty()) return;
    double now = clock();
    std::erase_if(voices_, [&](const Voice& v) { return !Sounding(v, now); });
}

bool AudioSource::isPlaying() const {
    Prune();
    return !voices_.empty();
}

float AudioSource::time() const {
    Prune();
    for (const Voice& v : voices_)
        if (v.main) {
            double t = (clock() - v.start) * std::max(0.01f, pitch);
            double len = v.clip.length();
            // Started at 10 and read at 15, a looping 2 s clip at pitch 1 is at 5 mod 2 = 1 s.
            if (loop && len > 0) t = std::fmod(t, len);
            return static_cast<float>(t);
        }
    return 0.0f;
}

const std::vector<AudioSource::Voice>& AudioSource::voices() const {
    Prune();
    // Refreshes the flag stored at Play, as loop may have changed since. The reference is to the
    // live list, so a later Play, Stop or prune alters what the caller sees.
    for (Voice& v : voices_) v.loop = v.main && loop;
    return voices_;
}

void AudioListener::Reflect(Reflector& r) { r.Field("volume", volume); }

void AudioListener::OnEnable() {
    if (AudioSystem* s = SystemOf(&world())) s->AddListener(*this);
}
void AudioListener::OnDisable() {
    if (AudioSystem* s = SystemOf(&world())) s->RemoveListener(*this);
}

void AudioListener::SetPause(bool paused) {
    if (AudioSystem* s = SystemOf(World::Current())) s->SetPause(paused);
}

bool AudioListener::pause() {
    AudioSystem* s = SystemOf(World::Current());
    return s && s->paused();
}

namespace AudioMixer {
void SetBusVolume(AudioBus bus, float volume) {
    if (AudioSystem* s = SystemOf(World::Current())) s->SetBusVolume(bus, volume);
}
float BusVolume(AudioBus bus) {
    AudioSystem* s = SystemOf(World::Current());
    // A volume set without an audio system isn't kept, so this reads 1 then.
    return s ? s->BusVolume(bus) : 1.0f;
}
}  // namespace AudioMixer
