#include "engine/video/VideoSystem.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/ContentFiles.h"
#include "platform/World.h"

REGISTER_WORLD_SYSTEM(VideoSystem, 510);

using nlohmann::json;

namespace {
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
std::string ReadText(const json& o, const char* key, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    if (!it->is_string()) throw SceneDataError(where + ": '" + key + "' must be text");
    return it->get<std::string>();
}
}  // namespace

VideoClipData VideoSystem::ParseClip(std::string_view text, const std::string& label) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw SceneDataError(label + ": not a JSON object");
    for (auto& [k, _] : j.items())
        if (k != "length" && k != "slides") throw SceneDataError(label + ": unknown key '" + k + "'");
    VideoClipData d;
    auto slides = j.find("slides");
    if (slides == j.end() || !slides->is_array()) throw SceneDataError(label + ": 'slides' must be a list");
    float end = 0;
    for (size_t i = 0; i < slides->size(); ++i) {
        const json& s = (*slides)[i];
        std::string where = label + ": slides[" + std::to_string(i) + "]";
        if (!s.is_object()) throw SceneDataError(where + ": expected an object");
        for (auto& [k, _] : s.items())
            if (k != "start" && k != "duration" && k != "title" && k != "subtitle" && k != "background" &&
                k != "textColor" && k != "fade")
                throw SceneDataError(where + ": unknown key '" + k + "'");
        VideoSlide v;
        v.start = ReadFloat(s, "start", end, where);
        v.duration = ReadFloat(s, "duration", 3, where);
        v.title = ReadText(s, "title", where);
        v.subtitle = ReadText(s, "subtitle", where);
        v.background = ReadColor(s, "background", v.background, where);
        v.textColor = ReadColor(s, "textColor", v.textColor, where);
        v.fade = ReadFloat(s, "fade", v.fade, where);
        if (v.start < 0 || v.duration <= 0) throw SceneDataError(where + ": start must be >= 0 and duration > 0");
        end = std::max(end, v.start + v.duration);
        d.slides.push_back(std::move(v));
    }
    d.length = ReadFloat(j, "length", end, label);
    if (d.length < 0) throw SceneDataError(label + ": length must be >= 0");
    std::stable_sort(d.slides.begin(), d.slides.end(),
                     [](const VideoSlide& a, const VideoSlide& b) { return a.start < b.start; });
    return d;
}

const VideoClipData& VideoSystem::DefineClip(const std::string& name, VideoClipData data) {
    data.name = name;
    auto p = std::make_unique<VideoClipData>(std::move(data));
    const VideoClipData& ref = *p;
    clips_[name] = std::move(p);
    unknown_.erase(name);
    return ref;
}

const VideoClipData* VideoSystem::Clip(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    if (unknown_.count(name)) return nullptr;
    bool safe = name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                name.find("..") == std::string::npos;
    std::filesystem::path file = world_.config().contentDir / "video" / (name + ".json");
    std::string text;
    if (!safe || !ContentFiles::Read(file, text)) {
        unknown_[name] = true;
        world_.log().Write(LogLevel::Warning, "vídeo desconhecido: " + name);
        return nullptr;
    }
    return &DefineClip(name, ParseClip(text, file.string()));
}

std::vector<VideoPlayer*> VideoSystem::Playing() const {
    std::vector<VideoPlayer*> out;
    for (VideoPlayer* p : world_.FindObjectsOfType<VideoPlayer>())
        if (p->enabled() && p->isPlaying()) out.push_back(p);
    return out;
}
