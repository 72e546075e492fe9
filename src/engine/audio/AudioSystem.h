#pragma once
// The sound service of a world: the clip library (synthesised from recipes), the listener's
// pause and the clock sources play on, and the mixer the sound device pulls samples from.
//
// A recipe, content/audio/<name>.json:
//   {"sampleRate": 22050, "gain": 0.8, "length": 0.4,        (length: optional, else the
//    "layers": [                                               end of the last layer)
//      {"wave": "noise", "start": 0, "duration": 0.25, "attack": 0.002, "release": 0.2,
//       "decay": 12, "lowpass": 2500, "gain": 1},
//      {"wave": "sine", "start": 0, "duration": 0.3, "freq": 120, "freqEnd": 45, "gain": 0.6,
//       "tremolo": 30, "tremoloDepth": 0.5}]}
// Optional, for the mixer: "bus" (effects, music, voices, interface, ambience; effects when
// absent), "maxVoices" (how many of this clip sound at once, the quietest give way; 8 when
// absent), "duck" (0..1: how far the ambience dips while this clip sounds) and "vary"
// (0..0.5: each time it plays, up to that much higher in pitch and softer, so repeats such as
// footsteps are never quite the same). A layer may add "bandpass" (Hz) and "q" (4): a
// resonance, such as a voice's formants.
// Waves: sine, square (with "duty"), saw, triangle, noise; the tones are band-limited (no
// partial above 15 kHz, so none folds back). The envelope rises over `attack`,
// falls over the last `release` seconds and decays as exp(-decay * t) in between; `lowpass`
// is a one-pole filter's cut-off in Hz (0: none). Noise is seeded from the clip's name, so a
// clip sounds the same every run.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/WorldSystem.h"
#include "engine/audio/Dsp.h"
#include "platform/Audio.h"

struct SynthLayer {
    enum class Wave { Sine, Square, Saw, Triangle, Noise };
    Wave wave = Wave::Sine;
    float start = 0, duration = 0.1f;
    float freq = 440, freqEnd = -1;  // freqEnd < 0: no sweep
    float gain = 1;
    float attack = 0.005f, release = 0.02f, decay = 0;
    float lowpass = 0;
    float tremolo = 0, tremoloDepth = 0;
    float duty = 0.5f;
    float bandpass = 0, q = 4;  // a band-pass's centre in Hz (0: none) and sharpness
};

struct ClipRecipe {
    int sampleRate = 22050;
    float length = -1;  // < 0: the end of the last layer
    float gain = 1;
    AudioBus bus = AudioBus::Effects;
    int maxVoices = 0;  // 0: the mixer's default
    float duck = 0;
    float vary = 0;  // each voice a little higher (up to +vary) and softer (down to -vary)
    std::vector<SynthLayer> layers;
};

struct ClipData {
    std::string name;
    int sampleRate = 22050;
    int64_t frames = 0;  // mono samples
    ClipRecipe recipe;
    // Made on the main thread the first time the clip is heard; shared with the mixer.
    std::shared_ptr<const std::vector<float>> samples;
    [[nodiscard]] double length() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
};

class AudioSystem final : public WorldSystem {
public:
    explicit AudioSystem(World& w);

    // ---- clips
    // The clip of that name (its recipe read on first use); null, with one warning, when unknown.
    // A recipe that cannot be read gives one error line naming its file and a silent clip.
    [[nodiscard]] const ClipData* Clip(const std::string& name);
    // Adds or replaces a clip made from a recipe (tools and tests).
    const ClipData& DefineClip(const std::string& name, const ClipRecipe& recipe);
    // Reads and checks now every recipe the build list's scenes (and the templates they name)
    // refer to, so a broken one is reported as the game starts, not at its first sound.
    // Returns how many recipes were referred to.
    int CheckSceneRecipes();
    // A clip lasts at most this long, and a recipe has at most this many layers.
    static constexpr double kMaxClipSeconds = 60;
    static constexpr size_t kMaxLayers = 32;
    // Parses a recipe's text; throws SceneDataError naming `label` and the field when it is bad.
    static ClipRecipe ParseRecipe(std::string_view text, const std::string& label);
    // The recipe's mono samples (frames = round(length * rate)).
    static std::vector<float> Synthesize(const ClipRecipe& recipe, uint32_t seed);
    // The clip's samples, synthesised on first use (main thread only).
    [[nodiscard]] std::shared_ptr<const std::vector<float>> Samples(const ClipData& clip);

    // ---- who can sound: sources and listeners while enabled on active objects
    void AddSource(AudioSource& s) { sources_.push_back(&s); }
    void RemoveSource(AudioSource& s) {
        std::erase(sources_, &s);
        surroundings_.erase(&s);
    }
    void AddListener(AudioListener& l) { listeners_.push_back(&l); }
    void RemoveListener(AudioListener& l) { std::erase(listeners_, &l); }
    // The listener distance is measured from (the first enabled one), or null.
    [[nodiscard]] AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }

    // ---- pause and clocks
    void SetPause(bool paused);
    [[nodiscard]] bool paused() const { return paused_; }
    // Real seconds since start, less the time spent paused (unless `ignorePause`).
    [[nodiscard]] double Clock(bool ignorePause) const;

    // ---- mixing
    // Voices mixed at once; beyond it the quietest wait. Per clip, unless its recipe says.
    static constexpr int kMaxVoices = 64;
    static constexpr int kDefaultVoicesPerClip = 8;
    // How often the walls between a source and the ear, and the room round the ear, are
    // looked at again (a source or the ear that moved far is looked at sooner).
    static constexpr double kSurroundingsRefresh = 0.2;
    static constexpr int kChunk = 256;         // frames the mixer works on at a time
    static constexpr float kPanWidth = 0.85f;  // pan of a source straight to one side

    void SetBusVolume(AudioBus bus, float volume);
    [[nodiscard]] float BusVolume(AudioBus bus) const;
    // What the 3D rules make of a source at `distance` from the ear: the gain (1 up to the
    // source's minimum distance, then min/d, fading to 0 over the last quarter of the range
    // up to its maximum) and the low-pass
    // cut-off in Hz (open up close, closing with distance).
    [[nodiscard]] static float DistanceGain(float distance, float minDistance, float maxDistance);
    [[nodiscard]] static float DistanceCutoff(float distance, float minDistance);
    // Frames the master limiter holds the sound back to see peaks coming.
    [[nodiscard]] static int LatencyFrames(int sampleRate) { return dsp::Limiter::LookAheadFrames(sampleRate); }
    // Whether the ear is in a room (walls round it), as last looked at.
    [[nodiscard]] bool listenerIndoors() const { return indoors_; }

    // Step 9: hands the mixer what sounds now (only once something has called Mix).
    void Render() override;
    // Sums every sounding voice into interleaved stereo frames at `sampleRate`, continuing from
    // where the last call ended. Safe to call from the sound device's own thread: it reads only
    // the picture of the sources taken at the end of the last frame, and allocates nothing
    // once it has run at that rate. A paused listener gives silence for the sources it holds.
    void Mix(float* interleavedStereo, int frames, int sampleRate);

private:
    // What one voice contributes, as the mixer sees it.
    struct MixVoice {
        uint64_t id = 0;
        int slot = 0;  // its state on the mixer's side
        const ClipData* clip = nullptr;
        std::shared_ptr<const std::vector<float>> samples;
        double rate = 22050;
        double age = 0;  // seconds into the voice on its source's clock when the picture was taken
        float gainL = 0, gainR = 0;
        float send = 0;    // into the room
        float cutoff = 0;  // low-pass in Hz; 0: open
        float pitch = 1;
        AudioBus bus = AudioBus::Effects;
        bool loop = false;
        bool followsPause = true;
    };
    struct MixPicture {
        std::vector<MixVoice> voices;
        double real = 0;  // real time when it was taken
        float duck = 1;   // the ambience's gain the loud moments ask for
        bool paused = false;
    };
    // The mixer's memory of one voice between blocks.
    struct VoiceState {
        uint64_t id = 0;
        double anchor = 0;  // timeline time of its position 0
        float gainL = 0, gainR = 0, send = 0;
        float lp = 0, lp2 = 0;
    };
    // What the main thread remembers of a source's surroundings.
    struct Surroundings {
        double checked = -1;
        Vector3 from, to;
        float occlusion = 0;  // 0 clear .. 1 behind a wall
    };
    void TakePicture();
    void LookAtRoom(Vector3 ear, double now);
    float Occlusion(const AudioSource& src, Vector3 ear, double now);

    World& world_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    std::unordered_map<std::string, std::unique_ptr<ClipData>> clips_;
    std::unordered_map<std::string, bool> unknown_;
    bool paused_ = false;
    double pausedSince_ = 0;
    double pausedTotal_ = 0;
    std::atomic<float> busVolume_[kAudioBusCount] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

    // Main thread: surroundings, the voices' mixer slots, pictures the mixer may still hold.
    std::unordered_map<const AudioSource*, Surroundings> surroundings_;
    double roomChecked_ = -1;
    Vector3 roomFrom_;
    bool indoors_ = false;
    std::unordered_map<uint64_t, int> slotOf_;
    std::vector<int> freeSlots_;
    std::vector<MixVoice> candidates_;
    std::vector<std::shared_ptr<const MixPicture>> retired_;  // freed here, never by the mixer

    std::mutex pictureMutex_;
    std::shared_ptr<const MixPicture> picture_;
    std::atomic<bool> mixerInUse_ = false;
    // Mixer side only. The mixer writes ahead of the game's clock by what the device holds, so
    // each voice is placed on the mixer's own timeline when first heard: it then starts from
    // its first sample however far ahead the mixer runs.
    double mixReal_ = -1;  // timeline time of the next sample written
    std::shared_ptr<const MixPicture> mixing_;
    VoiceState state_[kMaxVoices];
    float duck_ = 1;
    int rate_ = 0;
    std::vector<float> send_;   // the room's input, one block
    int reverbIdle_ = 1 << 30;  // frames since the room was last fed
    dsp::Limiter limiter_;
    dsp::Reverb reverb_;
};
