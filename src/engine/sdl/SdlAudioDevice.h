#pragma once
// The sound card: SDL's default output, stereo float. Each frame the host tops its queue up
// with the world's mix, on the main thread, so the mixer never races the game.
#include <cstdint>
#include <string>
#include <vector>

class AudioSystem;

class SdlAudioDevice final {
public:
    // Opens the default device; when there is none, open() is false and why() says so.
    explicit SdlAudioDevice(int sampleRate = 48000);  // the rate the clips are made at
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    [[nodiscard]] bool open() const { return device_ != 0; }
    // SDL's id of the device (the one a removal event names).
    [[nodiscard]] uint32_t id() const { return device_; }
    [[nodiscard]] const std::string& why() const { return why_; }
    [[nodiscard]] int sampleRate() const { return rate_; }
    // Mixes enough to keep `latency` seconds queued; returns the frames mixed.
    int Feed(AudioSystem& audio, double latency = 0.08);
    // Stereo frames waiting in the device's queue.
    [[nodiscard]] int queuedFrames() const;
    // Holds the device (the app went to the background) or lets it play again.
    void Pause(bool paused);
    // The samples queued by the last Feed, interleaved stereo.
    [[nodiscard]] const std::vector<float>& lastMix() const { return buffer_; }

private:
    uint32_t device_ = 0;
    int rate_ = 44100;
    std::string why_;
    std::vector<float> buffer_;
};
