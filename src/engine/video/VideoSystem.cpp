/*
 * Turns the JSON text of a cut-scene clip into checked slides, shots and captions, keeps the clips
 * by name, and moves the cameras of the players on screen. Clip looks among the kept clips first;
 * on a miss it reads the file, has ParseClip check the text and stores the result through
 * DefineClip. Bad content stops with a SceneDataError whose text leads to the entry at fault,
 * while a clip that cannot be found gives null. PostUpdate takes its players from Playing, whose
 * search is skipped while the count of started players is zero.
 */
#include "engine/video/VideoSystem.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/ContentFiles.h"
#include "platform/Camera.h"
#include "platform/World.h"

REGISTER_WORLD_SYSTEM(VideoSystem, 510);

using nlohmann::json;

namespace {
// An absent key gives `def` whole; a present one replaces all four channels, so [1, 0, 0] comes
// out as (1, 0, 0, 1) even where `def` has another alpha.
Color ReadColor(const json& o, const char* key, Color def, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return def;
    if (!it->is_array() || (it->size() != 3 && it->size() != 4))
        throw SceneDataError(where + ": '" + key + "' must be [r, g, b] or [r, g, b, a]");
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_number()) throw SceneDataError(where + ": '" + key + "' must hold numbers");
        c[i] = (*it)[i].get<float>();
    }
    return {c[0], c[1], c[2], c[3]};
}
float ReadFloat(const json& o, const char* key, float def, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return def;
    if (!it->is_number()) throw SceneDataError(where + ": '" + key + "' must be a number");
    return it->get<float>();
}
// An absent key and an empty text both come back empty, so callers cannot tell them apart;
// ReadEase relies on that for its default.
std::string ReadText(const json& o, const char* key, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    if (!it->is_string()) throw SceneDataError(where + ": '" + key + "' must be text");
    return it->get<std::string>();
}
// Unlike the other readers this one takes no default: a camera key without a position or target is
// an error.
Vector3 ReadVector(const json& o, const char* key, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) throw SceneDataError(where + ": '" + key + "' is missing");
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number())
        throw SceneDataError(where + ": '" + key + "' must be [x, y, z]");
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

// Without this check a misspelt key, say "durations", would pass unnoticed and the entry would run
// with its default.
void OnlyKeys(const json& o, std::initializer_list<const char*> keys, const std::string& where) {
    for (const auto& item : o.items()) {
        const std::string& k = item.key();
        if (std::none_of(keys.begin(), keys.end(), [&](const char* n) { return k == n; }))
            throw SceneDataError(where + ": unknown key '" + k + "'");
    }
}

// Null means the key is absent; an empty list still gives a pointer. It points into `j`, so it
// must not outlive that document.
const json* ListOf(const json& j, const char* key, const std::string& label) {
    auto it = j.find(key);
    if (it == j.end()) return nullptr;
    if (!it->is_array()) throw SceneDataError(label + ": '" + key + "' must be a list");
    return &*it;
}

// Slides and captions share their fields; captions lie over the picture and have no background.
std::vector<VideoSlide> ReadCards(const json& list, const char* key, bool background, const std::string& label,
                                  float& end) {
    // `end` carries the latest end of the cards read so far, and is the start of a card that names
    // none. With no times given, the first card runs 0 to 3 and the second 3 to 6. A card written
    // with start 1 and duration 1 after those leaves `end` at 6, so the next still begins at 6.
    std::vector<VideoSlide> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const json& s = list[i];
        std::string where = label + ": " + key + "[" + std::to_string(i) + "]";
        if (!s.is_object()) throw SceneDataError(where + ": expected an object");
        if (background)
            OnlyKeys(s, {"start", "duration", "title", "subtitle", "background", "textColor", "fade"}, where);
        else
            OnlyKeys(s, {"start", "duration", "title", "subtitle", "textColor", "fade"}, where);
        VideoSlide v;
        v.start = ReadFloat(s, "start", end, where);
        v.duration = ReadFloat(s, "duration", 3, where);
        v.title = ReadText(s, "title", where);
        v.subtitle = ReadText(s, "subtitle", where);
        if (background) v.background = ReadColor(s, "background", v.background, where);
        v.textColor = ReadColor(s, "textColor", v.textColor, where);
        v.fade = ReadFloat(s, "fade", v.fade, where);
        if (v.start < 0 || v.duration <= 0) throw SceneDataError(where + ": start must be >= 0 and duration > 0");
        end = std::max(end, v.start + v.duration);
        out.push_back(std::move(v));
    }
    // Sorting waits until the default starts have been worked out in file order. Being stable, it
    // keeps cards with the same start in the order they were written.
    std::stable_sort(out.begin(), out.end(),
                     [](const VideoSlide& a, const VideoSlide& b) { return a.start < b.start; });
    return out;
}

VideoEase ReadEase(const json& o, const std::string& where) {
    std::string e = ReadText(o, "ease", where);
    if (e.empty() || e == "inOut") return VideoEase::InOut;
    if (e == "linear") return VideoEase::Linear;
    if (e == "in") return VideoEase::In;
    if (e == "out") return VideoEase::Out;
    throw SceneDataError(where + ": 'ease' must be \"linear\", \"in\", \"out\" or \"inOut\", not '" + e + "'");
}

std::vector<VideoShot> ReadShots(const json& list, const std::string& label, float& end) {
    std::vector<VideoShot> out;
    // A shot without a start follows the shot written just before it, not the latest end so far.
    // It begins at 0, so the first shot runs alongside any slides instead of after them; `end` is
    // merely raised for the clip's length.
    float shotEnd = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const json& s = list[i];
        std::string where = label + ": shots[" + std::to_string(i) + "]";
        if (!s.is_object()) throw SceneDataError(where + ": expected an object");
        OnlyKeys(s, {"start", "duration", "ease", "fade", "keys"}, where);
        VideoShot shot;
        shot.start = ReadFloat(s, "start", shotEnd, where);
        shot.ease = ReadEase(s, where);
        shot.fade = ReadFloat(s, "fade", 0, where);
        auto keys = s.find("keys");
        if (keys == s.end() || !keys->is_array() || keys->empty())
            throw SceneDataError(where + ": 'keys' must be a list of at least one camera key");
        for (size_t k = 0; k < keys->size(); ++k) {
            const json& kj = (*keys)[k];
            std::string kw = where + ".keys[" + std::to_string(k) + "]";
            if (!kj.is_object()) throw SceneDataError(kw + ": expected an object");
            OnlyKeys(kj, {"at", "position", "target", "fov"}, kw);
            VideoKey key;
            // A key without a time takes that of the key before it, or 0 when it is the first.
            // Equal times are accepted, earlier ones are not, which leaves the last key holding
            // the greatest time.
            key.at = ReadFloat(kj, "at", shot.keys.empty() ? 0.0f : shot.keys.back().at, kw);
            key.position = ReadVector(kj, "position", kw);
            key.target = ReadVector(kj, "target", kw);
            key.fieldOfView = ReadFloat(kj, "fov", 0, kw);
            if (key.at < 0 || (!shot.keys.empty() && key.at < shot.keys.back().at))
                throw SceneDataError(kw + ": 'at' must be >= 0 and not before the key ahead of it");
            // PostUpdate turns the direction from position to target into a rotation, and two
            // points less than 0.0001 apart give no usable direction.
            if ((key.target - key.position).sqrMagnitude() < 1e-8f)
                throw SceneDataError(kw + ": 'target' must differ from 'position'");
            // 0, also the value when "fov" is absent, is let through as a mark for "leave the
            // camera's own field of view"; PostUpdate applies values above 0.
            if (key.fieldOfView < 0 || key.fieldOfView >= 180)
                throw SceneDataError(kw + ": 'fov' must be between 0 and 180 degrees");
            shot.keys.push_back(key);
        }
        // Keys at 0 and 6 give a duration of 6. A shot with a single key at 0 would get 0 and be
        // refused below, so it has to state its duration.
        shot.duration = ReadFloat(s, "duration", shot.keys.back().at, where);
        if (shot.start < 0 || shot.duration <= 0 || shot.fade < 0)
            throw SceneDataError(where + ": start and fade must be >= 0 and duration > 0");
        if (shot.keys.back().at > shot.duration) throw SceneDataError(where + ": a key lies after the shot's end");
        shotEnd = shot.start + shot.duration;
        end = std::max(end, shotEnd);
        out.push_back(std::move(shot));
    }
    std::stable_sort(out.begin(), out.end(), [](const VideoShot& a, const VideoShot& b) { return a.start < b.start; });
    return out;
}
}  // namespace

VideoClipData VideoSystem::ParseClip(std::string_view text, const std::string& label) {
    // With exceptions switched off, malformed text yields a discarded value, which the next line
    // turns into the same error type as the other faults.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw SceneDataError(label + ": not a JSON object");
    OnlyKeys(j, {"length", "slides", "shots", "captions"}, label);
    const json* slides = ListOf(j, "slides", label);
    const json* shots = ListOf(j, "shots", label);
    const json* captions = ListOf(j, "captions", label);
    if (captions && !shots) throw SceneDataError(label + ": 'captions' lie over shots, and there are none");
    if (!slides && !shots) throw SceneDataError(label + ": a clip needs a list of 'slides' or of 'shots'");
    VideoClipData d;
    float end = 0;
    if (slides) d.slides = ReadCards(*slides, "slides", true, label, end);
    if (shots) d.shots = ReadShots(*shots, label, end);
    // Captions count from their own zero: sharing `end` would start a first caption without a
    // start after the last shot instead of over the first.
    float captionEnd = 0;
    if (captions) d.captions = ReadCards(*captions, "captions", false, label, captionEnd);
    end = std::max(end, captionEnd);
    // A written length wins over the computed one, shorter or longer. Otherwise slides ending at
    // 4, shots at 6 and captions at 5.5 give 6.
    d.length = ReadFloat(j, "length", end, label);
    if (d.length < 0) throw SceneDataError(label + ": length must be >= 0");
    return d;
}

const VideoClipData& VideoSystem::DefineClip(const std::string& name, VideoClipData data) {
    data.name = name;
    // Each clip has its own allocation, so a pointer given out by Clip survives the map growing.
    // Defining the same name again frees the earlier clip, and pointers to it end there.
    auto p = std::make_unique<VideoClipData>(std::move(data));
    const VideoClipData& ref = *p;
    clips_[name] = std::move(p);
    // A name that was asked for too early and noted as unknown becomes available from here on.
    unknown_.erase(name);
    return ref;
}

const VideoClipData* VideoSystem::Clip(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    if (unknown_.count(name)) return nullptr;
    // A name with a slash, a backslash or ".." is handled as an unknown clip, and the file read is
    // not attempted.
    bool safe = name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                name.find("..") == std::string::npos;
    std::filesystem::path file = world_.config().contentDir / "video" / (name + ".json");
    std::string text;
    if (!safe || !ContentFiles::Read(file, text)) {
        // Remembering the miss keeps later calls from trying the disk and writing the warning
        // again.
        unknown_[name] = true;
        world_.log().Write(LogLevel::Warning, "vídeo desconhecido: " + name);
        return nullptr;
    }
    // If the text is bad the exception leaves before anything is stored, so the next request reads
    // the file afresh.
    return &DefineClip(name, ParseClip(text, file.string()));
}

void VideoSystem::PostUpdate() {
    for (VideoPlayer* p : Playing()) {
        VideoPose pose;
        // A player with no pose to give, such as one showing only slides, leaves its transform as
        // it stands.
        if (!p->CameraPose(pose)) continue;
        Transform& t = p->transform();
        t.SetPosition(pose.position);
        t.SetRotation(Quaternion::LookRotation(pose.target - pose.position));
        // The camera component is optional: without one the object still follows the shot.
        if (auto* cam = p->GetComponent<Camera>(); cam && pose.fieldOfView > 0) cam->fieldOfView = pose.fieldOfView;
    }
}

std::vector<VideoPlayer*> VideoSystem::Playing() const {
    std::vector<VideoPlayer*> out;
    // The count tells only whether a search can find anything. It may include players that have
    // ended or are disabled, hence the test on each one below.
    if (started_ == 0) return out;
    for (VideoPlayer* p : world_.FindObjectsOfType<VideoPlayer>())
        if (p->enabled() && p->isPlaying()) out.push_back(p);
    return out;
}
