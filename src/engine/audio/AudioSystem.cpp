#include "engine/audio/AudioSystem.h"
#include "engine/ContentFiles.h"
#include "platform/World.h"

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

REGISTER_WORLD_SYSTEM(AudioSystem, 500);

using nlohmann::json;

namespace {
constexpr double kTwoPi = 6.283185307179586;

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
        if (lo <= -kAnyFigure && hi >= kAnyFigure) m << "a number from " << lo << " to " << hi;
        else if (lo <= -kAnyFigure) m << "at most " << hi;
        else m << "from " << lo << " to " << hi;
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
        if (k != "sampleRate" && k != "gain" && k != "length" && k != "layers")
            throw SceneDataError(label + ": unknown key '" + k + "'");
    r.sampleRate = static_cast<int>(ReadFloat(j, "sampleRate", 22050, 4000, 96000, label));
    r.gain = ReadFloat(j, "gain", 1, -kAnyFigure, kAnyFigure, label);
    // Negative: the end of the last layer.
    r.length = ReadFloat(j, "length", -1, -kAnyFigure, kMaxClipSeconds, label);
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
        static const char* known[] = {"wave", "start", "duration", "freq", "freqEnd", "gain", "attack",
                                      "release", "decay", "lowpass", "tremolo", "tremoloDepth", "duty"};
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
        if (wave == "sine") s.wave = SynthLayer::Wave::Sine;
        else if (wave == "square") s.wave = SynthLayer::Wave::Square;
        else if (wave == "saw") s.wave = SynthLayer::Wave::Saw;
        else if (wave == "triangle") s.wave = SynthLayer::Wave::Triangle;
        else if (wave == "noise") s.wave = SynthLayer::Wave::Noise;
        else throw SceneDataError(where + ": unknown wave '" + wave + "'");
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
                case SynthLayer::Wave::Sine: x = std::sin(kTwoPi * phase); break;
                case SynthLayer::Wave::Square: x = phase < l.duty ? 1.0 : -1.0; break;
                case SynthLayer::Wave::Saw: x = 2.0 * phase - 1.0; break;
                case SynthLayer::Wave::Triangle: x = 1.0 - 4.0 * std::fabs(phase - 0.5); break;
                case SynthLayer::Wave::Noise:
                    noise ^= noise << 13;
                    noise ^= noise >> 17;
                    noise ^= noise << 5;
                    x = static_cast<double>(noise) / 2147483648.0 - 1.0;
                    break;
            }
            lp += a * (x - lp);
            double env = 1.0;
            if (l.attack > 0 && t < l.attack) env *= t / l.attack;
            double left = l.duration - t;
            if (l.release > 0 && left < l.release) env *= std::max(0.0, left / l.release);
            if (l.decay > 0) env *= std::exp(-l.decay * t);
            if (l.tremolo > 0) env *= 1.0 - l.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * l.tremolo * t));
            out[static_cast<size_t>(at)] += static_cast<float>(lp * env * l.gain * r.gain);
        }
    }
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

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
    bool safe = name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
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
                if (isFile("audio", text)) clips[text] = true;
                else if (isFile("templates", text)) todo.push_back(content / "templates" / (text + ".json"));
            }
        }
    }
    for (const auto& [name, _] : clips) (void)Clip(name);
    return static_cast<int>(clips.size());
}

std::shared_ptr<const std::vector<float>> AudioSystem::Samples(const ClipData& clip) {
    auto& c = const_cast<ClipData&>(clip);
    if (!c.samples) c.samples = std::make_shared<const std::vector<float>>(Synthesize(c.recipe, HashName(c.name)));
    return c.samples;
}

void AudioSystem::SetPause(bool p) {
    double now = world_.time().realtimeSinceStartup;
    if (p == paused_) return;
    if (p) {
        pausedSince_ = now;
    } else {
        pausedTotal_ += now - pausedSince_;
    }
    paused_ = p;
}

double AudioSystem::Clock(bool ignorePause) const {
    double now = world_.time().realtimeSinceStartup;
    if (ignorePause) return now;
    return (paused_ ? pausedSince_ : now) - pausedTotal_;
}

void AudioSystem::Render() {
    if (mixerInUse_.load(std::memory_order_relaxed)) TakePicture();
}

void AudioSystem::TakePicture() {
    auto pic = std::make_shared<MixPicture>();
    pic->real = world_.time().realtimeSinceStartup;
    pic->paused = paused_;

    const AudioListener* listener = this->listener();
    float master = listener ? listener->volume : 1.0f;
    Vector3 ear = listener ? listener->transform().position() : Vector3{};
    Vector3 earRight = listener ? listener->transform().right() : Vector3::right();

    for (AudioSource* src : sources_) {
        if (!src->isActiveAndEnabled() || src->mute) continue;
        const auto& voices = src->voices();
        if (voices.empty()) continue;
        float gain = src->volume * master;
        float pan = 0;
        if (src->spatialBlend > 0 && listener) {
            Vector3 d = src->transform().position() - ear;
            float dist = d.magnitude();
            float att = 1.0f;
            if (dist > src->minDistance)
                att = src->maxDistance > src->minDistance
                          ? Mathf::Clamp01(1.0f - (dist - src->minDistance) / (src->maxDistance - src->minDistance))
                          : 0.0f;
            gain *= 1.0f + (att - 1.0f) * Mathf::Clamp01(src->spatialBlend);
            if (dist > 1e-4f) pan = Mathf::Clamp(Vector3::Dot(d * (1.0f / dist), earRight), -1.0f, 1.0f) * src->spatialBlend;
        }
        if (gain <= 0) continue;
        // Equal-power pan.
        float gl = gain * std::sqrt(0.5f * (1.0f - pan)), gr = gain * std::sqrt(0.5f * (1.0f + pan));
        const double now = src->clock();
        for (const AudioSource::Voice& v : voices) {
            const ClipData* clip = Clip(v.clip.name());
            if (!clip || clip->frames <= 0) continue;
            MixVoice m;
            m.id = v.id;
            m.samples = Samples(*clip);
            m.rate = clip->sampleRate;
            m.age = std::max(0.0, now - v.start);
            m.gainL = gl * v.volume;
            m.gainR = gr * v.volume;
            m.pitch = std::max(0.01f, src->pitch);
            m.loop = v.loop;
            m.followsPause = !src->ignoreListenerPause;
            pic->voices.push_back(std::move(m));
        }
    }
    std::lock_guard lock(pictureMutex_);
    picture_ = std::move(pic);
}

void AudioSystem::Mix(float* out, int frames, int sampleRate) {
    if (frames <= 0 || sampleRate <= 0) return;
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    if (!mixerInUse_.exchange(true)) {
        // The first call on the main thread can hear this frame already; from the device's
        // thread the picture comes at the end of the frame.
        if (World::Current() == &world_) TakePicture();
    }
    std::shared_ptr<const MixPicture> pic;
    {
        std::lock_guard lock(pictureMutex_);
        pic = picture_;
    }
    if (!pic) return;
    const double dt = 1.0 / sampleRate;
    const double block = frames * dt;
    if (mixReal_ < 0) mixReal_ = pic->real;
    // Far off the game's clock (a stall, a hitch): jump, keeping every voice where it was.
    if (mixReal_ < pic->real - 0.25 || mixReal_ > pic->real + 0.5) {
        double jump = pic->real - mixReal_;
        for (auto& [id, anchor] : anchors_) anchor += jump;
        mixReal_ = pic->real;
    }

    std::unordered_map<uint64_t, double> seen;
    seen.reserve(pic->voices.size());
    for (const MixVoice& v : pic->voices) {
        auto it = anchors_.find(v.id);
        double anchor = it != anchors_.end() ? it->second : mixReal_ - v.age;
        if (v.followsPause && pic->paused) {
            seen[v.id] = anchor + block;  // held where it is
            continue;
        }
        seen[v.id] = anchor;
        const std::vector<float>& s = *v.samples;
        if (s.empty()) continue;
        const double n = static_cast<double>(s.size());
        for (int k = 0; k < frames; ++k) {
            double pos = (mixReal_ + k * dt - anchor) * v.pitch * v.rate;
            if (pos < 0) continue;
            if (v.loop) pos = std::fmod(pos, n);
            else if (pos >= n) break;
            size_t i = static_cast<size_t>(pos);
            double f = pos - static_cast<double>(i);
            float a = s[i], b = i + 1 < s.size() ? s[i + 1] : (v.loop ? s[0] : 0.0f);
            float x = a + (b - a) * static_cast<float>(f);
            out[2 * k] += x * v.gainL;
            out[2 * k + 1] += x * v.gainR;
        }
    }
    anchors_ = std::move(seen);  // voices gone from the picture are forgotten
    for (int k = 0; k < frames * 2; ++k) out[k] = std::clamp(out[k], -1.0f, 1.0f);
    mixReal_ += block;
}
