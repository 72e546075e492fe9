#pragma once
// Sound: clips made by the game's own synthesiser (recipes in content/audio/<name>.json),
// sources that play them and the listener's global pause.
//
// Sound runs in real time: the time scale never slows it (menu sounds play while the game is
// paused). A source's state is exact without a sound device: isPlaying() follows the clip's
// length in real time, one-shots included, so the headless host and tests see what a player
// would hear. The mixer (engine/audio) turns the same state into samples.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Behaviour.h"

// A clip, named by its recipe file. In scene data it is the name: "somMenu": "menu_abrir".
class AudioClip final {
public:
    AudioClip() = default;
    AudioClip(std::string name) : name_(std::move(name)) {}
    AudioClip(const char* name) : name_(name ? name : "") {}

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] explicit operator bool() const { return !name_.empty(); }
    bool operator==(const AudioClip& o) const { return name_ == o.name_; }

    // Length in seconds, exactly samples / sample rate; 0 for an unset or unknown clip.
    [[nodiscard]] float length() const;
    // Whether a recipe of this name exists.
    [[nodiscard]] bool exists() const;

    void ReflectAs(Reflector& r, const char* field) { r.Field(field, name_); }

private:
    std::string name_;
};

class AudioSource final : public Component {
public:
    AudioClip clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback rate; a clip lasts length / pitch
    bool loop = false;
    bool playOnAwake = true;  // plays `clip` each time the source becomes enabled and active
    bool mute = false;        // silent, but time runs as usual
    // 0: heard everywhere alike; 1: fades with distance from the listener (min..max distance).
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 30.0f;
    // Keeps playing while the listener is paused (interface sounds).
    bool ignoreListenerPause = false;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Plays `clip` from its start (restarts it when it was playing). Nothing on a disabled source.
    void Play();
    // Plays a clip once on top of whatever plays, without touching `clip`; one-shots overlap.
    void PlayOneShot(const AudioClip& c, float volumeScale = 1.0f);
    // Stops the clip and every one-shot.
    void Stop();
    // The clip or any one-shot is still sounding (a paused listener holds them where they are).
    [[nodiscard]] bool isPlaying() const;
    // Seconds into `clip` (0 when it is not playing).
    [[nodiscard]] float time() const;

    // ---- for the mixer
    struct Voice {
        AudioClip clip;
        double start = 0;  // on the source's clock, seconds
        float volume = 1.0f;
        bool loop = false;
        bool main = false;  // the source's own clip (else a one-shot)
        uint64_t id = 0;    // unique for the run: the mixer follows each voice by it
    };
    // Voices sounding at the source's clock now (ended ones are dropped).
    [[nodiscard]] const std::vector<Voice>& voices() const;
    // The source's clock: real seconds, held while the listener pauses it.
    [[nodiscard]] double clock() const;

private:
    [[nodiscard]] bool Sounding(const Voice& v, double now) const;
    void Prune() const;
    mutable std::vector<Voice> voices_;
    bool registered_ = false;
};

// Where a clip's sound goes: each bus has its own volume (the Options' sliders). A clip's
// recipe names its bus ("bus": "voices"); effects when it names none. Ambience is the bed of
// wind and fire that ducks under the big moments; it follows the effects volume too.
enum class AudioBus { Effects = 0, Music, Voices, Interface, Ambience };
inline constexpr int kAudioBusCount = 5;

namespace AudioMixer {
// The bus's volume, 0..1 (1 until set), applied from the next mixed block on.
void SetBusVolume(AudioBus bus, float volume);
[[nodiscard]] float BusVolume(AudioBus bus);
}  // namespace AudioMixer

// The ear of the scene (on the camera): distance fading is measured from it. The pause is
// global to the running game.
class AudioListener final : public Component {
public:
    float volume = 1.0f;  // master volume

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

    // Pauses (true) or resumes every source that does not ignore the pause.
    static void SetPause(bool paused);
    [[nodiscard]] static bool pause();
};
