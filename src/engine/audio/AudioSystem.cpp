#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/ContentFiles.h"
#include "platform/Physics.h"
#include "platform/World.h"

REGISTER_WORLD_SYSTEM(AudioSystem, 500);

using nlohmann::json;

namespace {
constexpr double kTwoPi = 6.283185307179586;

// The 32-bit FNV-1a hash. Bytes are taken as unsigned so that accented names hash alike whether or
// not char is signed. Zero becomes 1 because the noise generator seeded from it would stay at zero
// for good.
uint32_t HashName(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h ? h : 1u;
}

// Figures with no size of their own (frequencies, gains, rates of change) only need to stay
// finite through the synthesis.
constexpr double kAnyFigure = 1e6;

// A figure of a recipe: a JSON number from `lo` to `hi`. Read as a double and checked before
// it is narrowed, so a figure past a float's range is refused rather than undefined.
float ReadFloat(const json& o, const char* key, float def, double lo, double hi, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return def;
    if (!it->is_number()) throw SceneDataError(where + ": '" + key + "' must be a number");
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) {
        std::ostringstream m;
        m << where << ": '" << key << "' must be ";
        if (lo <= -kAnyFigure && hi >= kAnyFigure)
            m << "a number from " << lo << " to " << hi;
        else if (lo <= -kAnyFigure)
            m << "at most " << hi;
        else
            m << "from " << lo << " to " << hi;
        m << " (got " << v << ")";
        throw SceneDataError(m.str());
    }
    return static_cast<float>(v);
}
}  // namespace

ClipRecipe AudioSystem::ParseRecipe(std::string_view text, const std::string& label) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw SceneDataError(label + ": not a JSON object");
    ClipRecipe r;
    for (auto& [k, _] : j.items())
        if (k != "sampleRate" && k != "gain" && k != "length" && k != "layers" && k != "bus" && k != "maxVoices" &&
            k != "duck" && k != "vary")
            throw SceneDataError(label + ": unknown key '" + k + "'");
    r.sampleRate = static_cast<int>(ReadFloat(j, "sampleRate", 22050, 4000, 96000, label));
    r.gain = ReadFloat(j, "gain", 1, -kAnyFigure, kAnyFigure, label);
    // Negative: the end of the last layer.
    r.length = ReadFloat(j, "length", -1, -kAnyFigure, kMaxClipSeconds, label);
    if (auto bus = j.find("bus"); bus != j.end()) {
        static const std::pair<const char*, AudioBus> buses[] = {{"effects", AudioBus::Effects},
                                                                 {"music", AudioBus::Music},
                                                                 {"voices", AudioBus::Voices},
                                                                 {"interface", AudioBus::Interface},
                                                                 {"ambience", AudioBus::Ambience}};
        auto it = bus->is_string()
                      ? std::find_if(std::begin(buses), std::end(buses), [&](const auto& b) { return *bus == b.first; })
                      : std::end(buses);
        if (it == std::end(buses)) throw SceneDataError(label + ": unknown bus " + bus->dump());
        r.bus = it->second;
    }
    const float voices = ReadFloat(j, "maxVoices", 0, 0, kMaxVoices, label);
    if (voices != std::floor(voices))
        throw SceneDataError(label + ": 'maxVoices' must be a whole number in [0, " + std::to_string(kMaxVoices) + "]");
    r.maxVoices = static_cast<int>(voices);
    r.duck = ReadFloat(j, "duck", 0, 0, 1, label);
    r.vary = ReadFloat(j, "vary", 0, 0, 0.5f, label);
    auto layers = j.find("layers");
    if (layers == j.end() || !layers->is_array() || layers->empty())
        throw SceneDataError(label + ": 'layers' must be a non-empty list");
    if (layers->size() > kMaxLayers)
        throw SceneDataError(label + ": 'layers' holds " + std::to_string(layers->size()) + ", at most " +
                             std::to_string(kMaxLayers));
    double end = 0;
    for (size_t i = 0; i < layers->size(); ++i) {
        const json& L = (*layers)[i];
        std::string where = label + ": layers[" + std::to_string(i) + "]";
        if (!L.is_object()) throw SceneDataError(where + ": expected an object");
        static const char* known[] = {"wave",    "start",        "duration", "freq",     "freqEnd",
                                      "gain",    "attack",       "release",  "decay",    "lowpass",
                                      "tremolo", "tremoloDepth", "duty",     "bandpass", "q"};
        for (const auto& item : L.items()) {
            // A plain reference: clang 14 cannot capture a structured binding in a lambda.
            const std::string& k = item.key();
            if (std::none_of(std::begin(known), std::end(known), [&](const char* n) { return k == n; }))
                throw SceneDataError(where + ": unknown key '" + k + "'");
        }
        SynthLayer s;
        auto waveIt = L.find("wave");
        if (waveIt != L.end() && !waveIt->is_string()) throw SceneDataError(where + ": 'wave' must be a name");
        std::string wave = waveIt != L.end() ? waveIt->get<std::string>() : std::string("sine");
        if (wave == "sine")
            s.wave = SynthLayer::Wave::Sine;
        else if (wave == "square")
            s.wave = SynthLayer::Wave::Square;
        else if (wave == "saw")
            s.wave = SynthLayer::Wave::Saw;
        else if (wave == "triangle")
            s.wave = SynthLayer::Wave::Triangle;
        else if (wave == "noise")
            s.wave = SynthLayer::Wave::Noise;
        else
            throw SceneDataError(where + ": unknown wave '" + wave + "'");
        s.start = ReadFloat(L, "start", 0, 0, kMaxClipSeconds, where);
        s.duration = ReadFloat(L, "duration", 0.1f, 0, kMaxClipSeconds, where);
        if (s.duration <= 0) throw SceneDataError(where + ": 'duration' must be above 0");
        s.freq = ReadFloat(L, "freq", 440, -kAnyFigure, kAnyFigure, where);
        s.freqEnd = ReadFloat(L, "freqEnd", -1, -kAnyFigure, kAnyFigure, where);
        s.gain = ReadFloat(L, "gain", 1, -kAnyFigure, kAnyFigure, where);
        s.attack = ReadFloat(L, "attack", 0.005f, -kAnyFigure, kAnyFigure, where);
        s.release = ReadFloat(L, "release", 0.02f, -kAnyFigure, kAnyFigure, where);
        s.decay = ReadFloat(L, "decay", 0, -kAnyFigure, kAnyFigure, where);
        s.lowpass = ReadFloat(L, "lowpass", 0, -kAnyFigure, kAnyFigure, where);
        s.tremolo = ReadFloat(L, "tremolo", 0, -kAnyFigure, kAnyFigure, where);
        s.tremoloDepth = ReadFloat(L, "tremoloDepth", 0, -kAnyFigure, kAnyFigure, where);
        s.duty = ReadFloat(L, "duty", 0.5f, -kAnyFigure, kAnyFigure, where);
        s.bandpass = ReadFloat(L, "bandpass", 0, 0, kAnyFigure, where);
        s.q = ReadFloat(L, "q", 4, -kAnyFigure, kAnyFigure, where);
        if (s.q <= 0) throw SceneDataError(where + ": 'q' must be above 0");
        end = std::max(end, static_cast<double>(s.start) + s.duration);
        r.layers.push_back(s);
    }
    if (r.length < 0 && end > kMaxClipSeconds) {
        std::ostringstream m;
        m << label << ": 'layers' end at " << end << " s, past the " << kMaxClipSeconds
          << " s a clip may last (or give a 'length')";
        throw SceneDataError(m.str());
    }
    return r;
}

namespace {
// Without a set length the clip ends with its last layer: layers of 0 + 0.1 and 0.2 + 0.3 seconds
// give 0.5, or 11025 frames at 22050. A set length cuts longer layers off or leaves silence after
// shorter ones.
int64_t FramesOf(const ClipRecipe& r) {
    double len = r.length;
    if (len < 0) {
        len = 0;
        for (const SynthLayer& l : r.layers) len = std::max(len, static_cast<double>(l.start) + l.duration);
    }
    return static_cast<int64_t>(std::llround(len * r.sampleRate));
}
}  // namespace

std::vector<float> AudioSystem::Synthesize(const ClipRecipe& r, uint32_t seed) {
    const int64_t frames = FramesOf(r);
    std::vector<float> out(static_cast<size_t>(frames), 0.0f);
    const double rate = r.sampleRate;
    uint32_t noise = seed ? seed : 1u;
    for (const SynthLayer& l : r.layers) {
        int64_t first = static_cast<int64_t>(std::llround(l.start * rate));
        int64_t count = static_cast<int64_t>(std::llround(l.duration * rate));
        double phase = 0, lp = 0;
        // One-pole low-pass: y += a (x - y).
        double a = l.lowpass > 0 ? 1.0 - std::exp(-kTwoPi * l.lowpass / rate) : 1.0;
        // Band-pass biquad (constant peak gain), transposed direct form II.
        struct {
            bool on = false;
            double b0 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
        } bp;
        if (l.bandpass > 0 && l.bandpass < 0.49 * rate) {
            const double w0 = kTwoPi * l.bandpass / rate, alpha = std::sin(w0) / (2.0 * l.q), a0 = 1.0 + alpha;
            bp.on = true;
            bp.b0 = alpha / a0;
            bp.b2 = -alpha / a0;
            bp.a1 = -2.0 * std::cos(w0) / a0;
            bp.a2 = (1.0 - alpha) / a0;
        }
        for (int64_t i = 0; i < count; ++i) {
            int64_t at = first + i;
            if (at < 0 || at >= frames) break;
            double t = i / rate;
            double u = l.duration > 0 ? t / l.duration : 0;
            double f = l.freqEnd >= 0 ? l.freq + (l.freqEnd - l.freq) * u : l.freq;
            phase += f / rate;
            phase -= std::floor(phase);
            double x = 0;
            switch (l.wave) {
                case SynthLayer::Wave::Sine:
                    x = std::sin(kTwoPi * phase);
                    break;
                // Band-limited: a sharp edge made sample by sample would fold its upper partials
                // back down as a metallic whine.
                case SynthLayer::Wave::Square:
                    x = -dsp::BandLimitedPulse(phase, f, l.duty);
                    break;
                case SynthLayer::Wave::Saw:
                    x = dsp::BandLimitedSaw(phase, f);
                    break;
                case SynthLayer::Wave::Triangle:
                    x = dsp::BandLimitedTriangle(phase, f);
                    break;
                case SynthLayer::Wave::Noise:
                    noise ^= noise << 13;
                    noise ^= noise >> 17;
                    noise ^= noise << 5;
                    x = static_cast<double>(noise) / 2147483648.0 - 1.0;
                    break;
            }
            lp += a * (x - lp);
            double y = lp;
            if (bp.on) {
                // A resonance of the throat or the body (a formant): the band-pass's peak is 1.
                double v = bp.b0 * y + bp.z1;
                bp.z1 = bp.b2 * y - bp.a1 * v + bp.z2;  // b1 is 0
                bp.z2 = -bp.b2 * y - bp.a2 * v;
                y = v;
            }
            double env = 1.0;
            if (l.attack > 0 && t < l.attack) env *= t / l.attack;
            double left = l.duration - t;
            if (l.release > 0 && left < l.release) env *= std::max(0.0, left / l.release);
            if (l.decay > 0) env *= std::exp(-l.decay * t);
            if (l.tremolo > 0) env *= 1.0 - l.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * l.tremolo * t));
            out[static_cast<size_t>(at)] += static_cast<float>(y * env * l.gain * r.gain);
        }
    }
    // A gentle ceiling over the whole clip (two poles at 15 kHz, where the rate allows): the
    // hiss of the noise layers stops short of the top octave, where it only sounds harsh.
    if (rate >= 36000) {
        const double w0 = kTwoPi * dsp::kOscillatorCeilingHz / rate, alpha = std::sin(w0) / (2.0 * 0.7071);
        const double c = std::cos(w0), a0 = 1.0 + alpha;
        const double b0 = (1.0 - c) / 2.0 / a0, b1 = (1.0 - c) / a0, a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        double z1 = 0, z2 = 0;
        for (float& x : out) {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b0 * x - a2 * y;
            x = static_cast<float>(y);
        }
    }
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

// Only the frame count is worked out now; the samples come later from Samples. Defining a name
// again destroys the earlier ClipData and so ends references to it, while pictures still hold its
// samples through their shared pointer. The name is also taken off the unknown list, so a clip
// defined after a failed lookup is found.
const ClipData& AudioSystem::DefineClip(const std::string& name, const ClipRecipe& recipe) {
    auto d = std::make_unique<ClipData>();
    d->name = name;
    d->sampleRate = recipe.sampleRate;
    d->recipe = recipe;
    d->frames = FramesOf(recipe);
    ClipData& ref = *d;
    clips_[name] = std::move(d);
    unknown_.erase(name);
    return ref;
}

const ClipData* AudioSystem::Clip(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    if (unknown_.count(name)) return nullptr;
    // Names come from scene data: only plain file names of the audio folder.
    bool safe = name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                name.find("..") == std::string::npos;
    std::filesystem::path file = world_.config().contentDir / "audio" / (name + ".json");
    std::string text;
    if (!safe || !ContentFiles::Read(file, text)) {
        unknown_[name] = true;
        world_.log().Write(LogLevel::Warning, "clip de áudio desconhecido: " + name);
        return nullptr;
    }
    try {
        return &DefineClip(name, ParseRecipe(text, file.string()));
    } catch (const SceneDataError& e) {
        // One line, then silence: a broken sound must not stop the game.
        world_.log().Write(LogLevel::Error, std::string("receita de som recusada (toca em silêncio): ") + e.what());
        return &DefineClip(name, ClipRecipe{});
    }
}

int AudioSystem::CheckSceneRecipes() {
    const std::filesystem::path& content = world_.config().contentDir;
    auto isFile = [&](const char* folder, const std::string& name) {
        // Only plain names of that folder are references.
        if (name.empty() || name.size() > 128 || name.find_first_of("/\\") != std::string::npos ||
            name.find("..") != std::string::npos)
            return false;
        return ContentFiles::Exists(content / folder / (name + ".json"));
    };
    std::vector<std::filesystem::path> todo;
    for (const World::BuildEntry& e : world_.buildList()) todo.push_back(content / e.file);
    std::unordered_map<std::string, bool> walked, clips;
    // Every string of a scene, and of the templates it names, that names a recipe.
    std::vector<const json*> stack;
    while (!todo.empty()) {
        const std::filesystem::path file = todo.back();
        todo.pop_back();
        if (walked[file.string()]) continue;
        walked[file.string()] = true;
        std::string text;
        if (!ContentFiles::Read(file, text)) continue;  // the scene loader names a missing scene itself
        const json doc = json::parse(text, nullptr, false);
        if (doc.is_discarded()) continue;
        stack.assign(1, &doc);
        while (!stack.empty()) {
            const json* j = stack.back();
            stack.pop_back();
            if (j->is_structured()) {
                for (const json& child : *j) stack.push_back(&child);
            } else if (j->is_string()) {
                const std::string& text = j->get_ref<const std::string&>();
                if (clips.count(text)) continue;
                if (isFile("audio", text))
                    clips[text] = true;
                else if (isFile("templates", text))
                    todo.push_back(content / "templates" / (text + ".json"));
            }
        }
    }
    for (const auto& [name, _] : clips) (void)Clip(name);
    return static_cast<int>(clips.size());
}

// Fills the cache inside a const clip, hence the cast. Seeding with the name's hash gives clips
// with different names different noise.
std::shared_ptr<const std::vector<float>> AudioSystem::Samples(const ClipData& clip) {
    auto& c = const_cast<ClipData&>(clip);
    if (!c.samples) c.samples = std::make_shared<const std::vector<float>>(Synthesize(c.recipe, HashName(c.name)));
    return c.samples;
}

void AudioSystem::SetPause(bool p) {
    double now = world_.time().realtimeSinceStartup;
    // Repeating the current state must do nothing: a second pause would move pausedSince_ and lose
    // the time already spent paused.
    if (p == paused_) return;
    if (p) {
        pausedSince_ = now;
    } else {
        pausedTotal_ += now - pausedSince_;
    }
    paused_ = p;
}

// Real time less the time spent paused. Paused at 10 and resumed at 13, it stands at 10 throughout
// and reads 12 at 15.
double AudioSystem::Clock(bool ignorePause) const {
    double now = world_.time().realtimeSinceStartup;
    if (ignorePause) return now;
    return (paused_ ? pausedSince_ : now) - pausedTotal_;
}

AudioSystem::AudioSystem(World& w) : world_(w) {
    freeSlots_.reserve(kMaxVoices);
    for (int i = kMaxVoices - 1; i >= 0; --i) freeSlots_.push_back(i);
}

void AudioSystem::SetBusVolume(AudioBus bus, float volume) {
    const int b = static_cast<int>(bus);
    if (b < 0 || b >= kAudioBusCount) return;
    busVolume_[b].store(std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f, std::memory_order_relaxed);
}

float AudioSystem::BusVolume(AudioBus bus) const {
    const int b = static_cast<int>(bus);
    return b >= 0 && b < kAudioBusCount ? busVolume_[b].load(std::memory_order_relaxed) : 1.0f;
}

float AudioSystem::DistanceGain(float d, float minDistance, float maxDistance) {
    const float lo = std::max(0.01f, minDistance);
    if (d <= lo) return 1.0f;
    if (maxDistance <= lo || d >= maxDistance) return 0.0f;
    // The inverse law (6 dB less each time the distance doubles), faded out over the last
    // quarter of the range so it reaches 0 at the maximum without a step.
    const float fade = Mathf::Clamp01((maxDistance - d) / (0.25f * (maxDistance - lo)));
    return lo / d * fade;
}

float AudioSystem::DistanceCutoff(float d, float minDistance) {
    const float lo = std::max(0.01f, minDistance);
    if (d <= lo) return 0.0f;
    // Air takes the highs first: about 5 kHz at 10 m from a 1 m source, 2.5 kHz at 30 m.
    return std::max(1500.0f, 20000.0f * std::pow(lo / d, 0.6f));
}

namespace {
// What stops sound between two points: solid, still things (walls, floors). Moving bodies,
// characters and triggers do not count, nor what is at either end.
bool SolidBetween(Vector3 from, Vector3 to, const Transform* own, std::vector<RaycastHit>& hits) {
    Vector3 d = to - from;
    const float dist = d.magnitude();
    if (dist < 0.5f) return false;
    hits = Physics::RaycastAll(from, d * (1.0f / dist), dist);
    for (const RaycastHit& h : hits) {
        if (!h.collider || h.collider->isTrigger || h.rigidbody()) continue;
        if (dynamic_cast<const CharacterController*>(h.collider)) continue;
        if (h.distance > dist - 0.6f || h.distance < 0.2f) continue;
        if (own && h.transform().IsChildOf(*own)) continue;
        return true;
    }
    return false;
}
}  // namespace

void AudioSystem::LookAtRoom(Vector3 ear, double now) {
    if (roomChecked_ >= 0 && now - roomChecked_ < kSurroundingsRefresh && (ear - roomFrom_).magnitude() < 1.0f) return;
    roomChecked_ = now;
    roomFrom_ = ear;
    // Walls close on at least three sides: a room. The open street answers on one or two.
    static const Vector3 around[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    int walls = 0;
    std::vector<RaycastHit> hits;
    for (Vector3 dir : around) {
        hits = Physics::RaycastAll(ear, dir, 7.0f);
        for (const RaycastHit& h : hits)
            if (h.collider && !h.collider->isTrigger && !h.rigidbody() &&
                !dynamic_cast<const CharacterController*>(h.collider)) {
                ++walls;
                break;
            }
    }
    indoors_ = walls >= 3;
}

float AudioSystem::Occlusion(const AudioSource& src, Vector3 ear, double now) {
    Surroundings& s = surroundings_[&src];
    Vector3 at = src.transform().position();
    const bool stale = s.checked < 0 || now - s.checked >= kSurroundingsRefresh || (at - s.to).magnitude() > 1.5f ||
                       (ear - s.from).magnitude() > 1.5f;
    if (stale) {
        // Spread over frames: a source is looked at again when its own time comes.
        std::vector<RaycastHit> hits;
        s.occlusion = SolidBetween(ear, at, &src.transform(), hits) ? 1.0f : 0.0f;
        s.checked = now;
        s.from = ear;
        s.to = at;
    }
    return s.occlusion;
}

void AudioSystem::Render() {
    // Until something has asked for sound there is no need to build pictures or synthesize clips.
    // Relaxed order is enough, as the flag guards no data; the picture itself passes through the
    // mutex.
    if (mixerInUse_.load(std::memory_order_relaxed)) TakePicture();
}

void AudioSystem::TakePicture() {
    auto pic = std::make_shared<MixPicture>();
    pic->real = world_.time().realtimeSinceStartup;
    pic->paused = paused_;
    const double now = pic->real;

    const AudioListener* listener = this->listener();
    float master = listener ? listener->volume : 1.0f;
    Vector3 ear = listener ? listener->transform().position() : Vector3{};
    Vector3 earRight = listener ? listener->transform().right() : Vector3::right();
    if (listener) LookAtRoom(ear, now);
    // Indoors the walls answer; the open street gives back almost nothing.
    const float room = listener && indoors_ ? 0.35f : 0.0f;

    candidates_.clear();
    float duck = 1.0f;
    for (AudioSource* src : sources_) {
        if (!src->isActiveAndEnabled() || src->mute) continue;
        const auto& voices = src->voices();
        if (voices.empty()) continue;
        float gain = src->volume * master;
        float pan = 0, cutoff = 0, send = 0;
        if (src->spatialBlend > 0 && listener) {
            const float blend = Mathf::Clamp01(src->spatialBlend);
            Vector3 d = src->transform().position() - ear;
            float dist = d.magnitude();
            float att = DistanceGain(dist, src->minDistance, src->maxDistance);
            if (att > 0) {
                // Behind a wall: quieter and muffled.
                float occ = Occlusion(*src, ear, now);
                att *= 1.0f - 0.6f * occ;
                cutoff = DistanceCutoff(dist, src->minDistance);
                if (occ > 0) cutoff = cutoff > 0 ? std::min(cutoff, 900.0f) : 900.0f;
            }
            gain *= 1.0f + (att - 1.0f) * blend;
            // Fully to one side the far ear still hears it, about 11 dB down (as round a head).
            if (dist > 1e-4f)
                pan = Mathf::Clamp(Vector3::Dot(d * (1.0f / dist), earRight), -1.0f, 1.0f) * blend * kPanWidth;
            send = room * blend;
        }
        if (gain <= 0) continue;
        // Equal-power pan.
        float gl = gain * std::sqrt(0.5f * (1.0f - pan)), gr = gain * std::sqrt(0.5f * (1.0f + pan));
        const double clock = src->clock();
        for (const AudioSource::Voice& v : voices) {
            const ClipData* clip = Clip(v.clip.name());
            if (!clip || clip->frames <= 0) continue;
            MixVoice m;
            m.id = v.id;
            m.clip = clip;
            m.samples = Samples(*clip);
            m.rate = clip->sampleRate;
            m.age = std::max(0.0, clock - v.start);
            m.gainL = gl * v.volume;
            m.gainR = gr * v.volume;
            m.send = send * gain * v.volume;
            m.cutoff = cutoff;
            m.pitch = std::max(0.01f, src->pitch);
            if (clip->recipe.vary > 0) {
                // Fixed for the voice (from its id), different from one play to the next. Only
                // ever higher, so the sound ends within the time the source counts it playing.
                const uint64_t h = (v.id + 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
                const float j1 = static_cast<float>((h >> 40) & 0xFFFF) / 65536.0f;
                const float j2 = static_cast<float>((h >> 20) & 0xFFFF) / 65536.0f;
                m.pitch *= 1.0f + clip->recipe.vary * j1;
                m.gainL *= 1.0f - clip->recipe.vary * j2;
                m.gainR *= 1.0f - clip->recipe.vary * j2;
            }
            m.bus = clip->recipe.bus;
            m.loop = v.loop;
            m.followsPause = !src->ignoreListenerPause;
            if (clip->recipe.duck > 0 && !(m.followsPause && paused_))
                duck = std::min(duck, 1.0f - clip->recipe.duck * Mathf::Clamp01(1.5f * std::max(m.gainL, m.gainR)));
            candidates_.push_back(std::move(m));
        }
    }
    pic->duck = duck;

    // The loudest first; a clip over its voice limit, or the mix over its own, loses its
    // quietest voices.
    std::stable_sort(candidates_.begin(), candidates_.end(), [](const MixVoice& a, const MixVoice& b) {
        return std::max(a.gainL, a.gainR) > std::max(b.gainL, b.gainR);
    });
    pic->voices.reserve(std::min<size_t>(candidates_.size(), kMaxVoices));
    std::unordered_map<uint64_t, int> kept;
    kept.reserve(candidates_.size());
    std::vector<std::pair<const ClipData*, int>> perClip;
    for (MixVoice& m : candidates_) {
        if (pic->voices.size() >= static_cast<size_t>(kMaxVoices)) break;
        auto pc = std::find_if(perClip.begin(), perClip.end(), [&](const auto& p) { return p.first == m.clip; });
        if (pc == perClip.end()) pc = perClip.insert(perClip.end(), {m.clip, 0});
        const int limit = m.clip->recipe.maxVoices > 0 ? m.clip->recipe.maxVoices : kDefaultVoicesPerClip;
        if (pc->second >= limit) continue;
        ++pc->second;
        kept[m.id] = 0;
        pic->voices.push_back(std::move(m));
    }
    // Slots: a voice keeps its own while it sounds; the slots of voices gone are free again.
    for (auto it = slotOf_.begin(); it != slotOf_.end();) {
        if (!kept.count(it->first)) {
            freeSlots_.push_back(it->second);
            it = slotOf_.erase(it);
        } else {
            ++it;
        }
    }
    for (MixVoice& m : pic->voices) {
        auto it = slotOf_.find(m.id);
        if (it == slotOf_.end()) {
            it = slotOf_.emplace(m.id, freeSlots_.back()).first;
            freeSlots_.pop_back();
        }
        m.slot = it->second;
    }

    std::lock_guard lock(pictureMutex_);
    if (picture_) retired_.push_back(std::move(picture_));
    picture_ = std::move(pic);
    // The mixer may still hold an older picture: only what nobody else holds is freed, here.
    std::erase_if(retired_, [](const auto& p) { return p.use_count() == 1; });
}

void AudioSystem::Mix(float* out, int frames, int sampleRate) {
    if (frames <= 0 || sampleRate <= 0) return;
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    if (!mixerInUse_.exchange(true)) {
        // The first call on the main thread can hear this frame already; from the device's
        // thread the picture comes at the end of the frame.
        if (World::Current() == &world_) TakePicture();
    }
    {
        std::lock_guard lock(pictureMutex_);
        if (mixing_ != picture_) mixing_ = picture_;  // the old one stays held by `retired_`
    }
    const MixPicture* pic = mixing_.get();
    if (!pic) return;
    if (sampleRate != rate_) {
        // Once per rate: the only allocations the mixer makes.
        rate_ = sampleRate;
        limiter_.Prepare(sampleRate);
        reverb_.Prepare(sampleRate);
        send_.assign(kChunk, 0.0f);
    }
    const double dt = 1.0 / sampleRate;
    const double block = frames * dt;
    if (mixReal_ < 0) mixReal_ = pic->real;
    // Far off the game's clock (a stall, a hitch): jump, keeping every voice where it was.
    if (mixReal_ < pic->real - 0.25 || mixReal_ > pic->real + 0.5) {
        double jump = pic->real - mixReal_;
        for (VoiceState& st : state_)
            if (st.id) st.anchor += jump;
        mixReal_ = pic->real;
    }

    float bus[kAudioBusCount];
    for (int b = 0; b < kAudioBusCount; ++b) bus[b] = busVolume_[b].load(std::memory_order_relaxed);
    // The ambience follows the effects volume too, and dips quickly under the loud moments
    // and comes back slowly.
    const double tau = pic->duck < duck_ ? 0.03 : 1.2;
    duck_ += static_cast<float>((pic->duck - duck_) * (1.0 - std::exp(-block / tau)));
    bus[static_cast<int>(AudioBus::Ambience)] *= bus[static_cast<int>(AudioBus::Effects)] * duck_;

    // Voices first heard now are placed on the timeline; paused ones are held where they are.
    for (const MixVoice& v : pic->voices) {
        VoiceState& st = state_[v.slot];
        const float bg = bus[static_cast<int>(v.bus)];
        if (st.id != v.id) st = {v.id, mixReal_ - v.age, v.gainL * bg, v.gainR * bg, v.send * bg, 0.0f, 0.0f};
        if (v.followsPause && pic->paused) st.anchor += block;
    }

    for (int c = 0; c < frames; c += kChunk) {
        const int n = std::min(kChunk, frames - c);
        float* o = out + 2 * static_cast<size_t>(c);
        std::fill(send_.begin(), send_.begin() + n, 0.0f);
        bool sending = false;
        for (const MixVoice& v : pic->voices) {
            if (v.followsPause && pic->paused) continue;
            VoiceState& st = state_[v.slot];
            const std::vector<float>& s = *v.samples;
            if (s.empty()) continue;
            const float bg = bus[static_cast<int>(v.bus)];
            const float tl = v.gainL * bg, tr = v.gainR * bg, ts = v.send * bg;
            // Gains glide across the chunk: a moving source or a slider does not click.
            const float stepL = (tl - st.gainL) / n, stepR = (tr - st.gainR) / n, stepS = (ts - st.send) / n;
            const float a = v.cutoff > 0 && v.cutoff < 0.45f * sampleRate
                                ? static_cast<float>(1.0 - std::exp(-kTwoPi * v.cutoff / sampleRate))
                                : 1.0f;
            const double len = static_cast<double>(s.size());
            const double step = dt * v.pitch * v.rate;
            double base = (mixReal_ + c * dt - st.anchor) * v.pitch * v.rate;
            if (v.loop && base >= len) base = std::fmod(base, len);
            float gl = st.gainL, gr = st.gainR, gs = st.send, lp = st.lp, lp2 = st.lp2;
            sending = sending || ts > 0 || gs > 0;
            for (int k = 0; k < n; ++k) {
                gl += stepL;
                gr += stepR;
                gs += stepS;
                double pos = base + k * step;
                if (pos < 0) continue;
                if (pos >= len) {
                    if (!v.loop) break;
                    const double wrap = len * std::floor(pos / len);
                    base -= wrap;
                    pos -= wrap;
                }
                size_t i = std::min(static_cast<size_t>(pos), s.size() - 1);
                float f = static_cast<float>(pos - static_cast<double>(i));
                float x0 = s[i], x1 = i + 1 < s.size() ? s[i + 1] : (v.loop ? s[0] : 0.0f);
                // Two gentle poles: the air's roll-off of the highs with distance.
                lp += a * (x0 + (x1 - x0) * f - lp);
                lp2 += a * (lp - lp2);
                o[2 * k] += lp2 * gl;
                o[2 * k + 1] += lp2 * gr;
                send_[static_cast<size_t>(k)] += lp2 * gs;
            }
            st.gainL = tl;
            st.gainR = tr;
            st.send = ts;
            st.lp = lp;
            st.lp2 = lp2;
        }
        // The room runs while it is fed and for a few seconds after, until its tail has died.
        reverbIdle_ = sending ? 0 : reverbIdle_ + n;
        if (reverbIdle_ < 4 * sampleRate) reverb_.Process(send_.data(), o, n);
    }
    // In place of a hard clamp: big moments are held under full scale without distortion.
    limiter_.Process(out, frames);
    mixReal_ += block;
}
