/*
 * Opens SDL's default output without a callback and keeps its queue topped up: each Feed measures
 * what is still queued, has the AudioSystem mix just the shortfall, and queues that. A device id
 * of 0 marks a failed open, and the methods here then do nothing.
 */
#include "engine/sdl/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>

#include "engine/audio/AudioSystem.h"

SdlAudioDevice::SdlAudioDevice(int sampleRate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why_ = SDL_GetError();
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;  // queued from the main thread
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!device_) {
        why_ = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL may open at another rate than the one asked for, so mixing and latency follow the rate
    // obtained.
    rate_ = have.freq;
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioDevice::~SdlAudioDevice() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudioDevice::queuedFrames() const {
    if (!device_) return 0;
    return static_cast<int>(SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float)));
}

void SdlAudioDevice::Pause(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

int SdlAudioDevice::Feed(AudioSystem& audio, double latency) {
    if (!device_) return 0;
    // At 48000 Hz and 0.08 s the target is 3840 frames; with 3000 still queued, 840 are mixed.
    const int want = static_cast<int>(latency * rate_);
    const int frames = want - queuedFrames();
    if (frames <= 0) return 0;
    buffer_.resize(static_cast<size_t>(frames) * 2);
    audio.Mix(buffer_.data(), frames, rate_);
    for (float& s : buffer_) s = std::clamp(s, -1.0f, 1.0f);  // many overlapping shots must not wrap
    SDL_QueueAudio(device_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
    return frames;
}
