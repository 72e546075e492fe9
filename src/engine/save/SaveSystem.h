#pragma once
// Serves SaveGame: takes the running scene into a save body, writes checkpoints at the end of
// the frame that asked for them, and puts a loaded save onto its scene once it has loaded.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/World.h"

class SaveSystem final : public WorldSystem {
public:
    static constexpr int kOrder = 900;
    explicit SaveSystem(World& w);
    // The save beside a preferences file ("" for none).
    [[nodiscard]] static std::string DefaultPathFor(const std::string& preferencesPath);

    // The save file; empty: this game keeps no save (checkpoints do nothing).
    void SetPath(std::string path) { path_ = std::move(path); }
    [[nodiscard]] const std::string& path() const { return path_; }

    // A checkpoint at the end of this frame.
    void Checkpoint(std::string_view reason);
    // A checkpoint written now, only when the scene has had a checkpoint of the rules since it
    // loaded (the host's background and quit events: in the menu there is nothing to keep).
    void CheckpointIfPlaying(std::string_view reason);
    // Captures and writes now; false (with a warning) when nothing was written.
    bool WriteNow(std::string_view reason);

    // The scene as a save body.
    [[nodiscard]] nlohmann::json Capture(std::string_view reason) const;
    // Puts a body onto the current scene (its scene must be the active one).
    void Apply(const nlohmann::json& game);
    // Refuses a body naming a scene or a component type this build does not have.
    [[nodiscard]] bool Check(const nlohmann::json& game, std::string& why) const;

    // Reads the save (or its backup); with `hold`, keeps it for its scene. The scene's name, or "".
    std::string Continue(bool hold = true);
    [[nodiscard]] bool Available() const;
    // Holds a body to put onto its scene when that scene next loads.
    void Hold(nlohmann::json game) { held_ = std::move(game); }
    [[nodiscard]] bool holding() const { return held_.has_value(); }

    [[nodiscard]] double playTime() const { return playTime_; }
    // Saves are numbered in order; a continued game numbers on from its save.
    [[nodiscard]] long long sequence() const { return sequence_; }
    void SetSequence(long long n) { sequence_ = n; }
    // The last write: milliseconds taken (capture, encode, write) and bytes.
    [[nodiscard]] double lastWriteMs() const { return lastWriteMs_; }
    [[nodiscard]] size_t lastWriteBytes() const { return lastWriteBytes_; }

    void OnSceneLoaded() override;
    void InputStep() override;
    void Render() override;

private:
    [[nodiscard]] std::unordered_map<const SceneObject*, std::string> OriginKeys() const;

    World& world_;
    std::vector<std::pair<Ref<SceneObject>, std::string>> origin_;
    std::string path_;
    std::optional<std::string> pending_;  // reason of the checkpoint due this frame
    std::optional<nlohmann::json> held_;
    bool applyDue_ = false;
    bool sceneCheckpointed_ = false;
    double playTime_ = 0;
    long long sequence_ = 0;
    double lastWriteMs_ = 0;
    size_t lastWriteBytes_ = 0;
};
