#pragma once
// Serves SaveGame: takes the running scene into a save body, writes checkpoints at the end of
// the frame that asked for them, and puts a loaded save onto its scene once it has loaded.
// A save holds what differs from the scene as it loaded (and as its first frame left it), what
// the Persistent hooks give, the objects gone since, and the objects made from templates since
// (by template name and pose). The main thread only captures; a worker encodes and writes.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/WorldSystem.h"
#include "engine/save/SaveWriter.h"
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
    // Captures and writes now, after any save the worker holds; false (with a warning) when
    // nothing was written.
    bool WriteNow(std::string_view reason);
    // Waits for the worker's saves and logs them.
    void Flush();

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
    void SetSequence(long long n) { sequence_ = issued_ = n; }
    // The last capture's milliseconds on the main thread; the last write's (encoding, file) and
    // its bytes.
    [[nodiscard]] double lastCaptureMs() const { return lastCaptureMs_; }
    [[nodiscard]] double lastWriteMs() const { return lastWriteMs_; }
    [[nodiscard]] size_t lastWriteBytes() const { return lastWriteBytes_; }

    void OnSceneLoaded() override;
    void OnTemplateInstantiated(SceneObject& made, const std::string& templateName) override;
    void InputStep() override;
    void Render() override;

    ~SaveSystem() override;

private:
    // An object of the scene as it loaded: its name in saves, its parent then, and its state
    // as bytes when built and after the first frame (a save leaves out what equals both).
    struct Origin {
        Ref<SceneObject> ref;
        std::string key;
        const SceneObject* parent = nullptr;
        std::string built, started;                 // activity, tag, pose
        std::vector<std::string> builtC, startedC;  // each component's flag and fields
    };
    struct Made {
        Ref<SceneObject> ref;
        std::string templateName;
    };
    [[nodiscard]] std::unordered_map<const SceneObject*, std::string> OriginKeys() const;
    void TakeStarted();
    void LogDone();
    [[nodiscard]] bool Kept(const Made& m) const;

    World& world_;
    std::vector<Origin> origin_;
    std::vector<Made> made_;
    SaveWriter writer_;
    long long issued_ = 0;  // the last sequence number handed to a save
    bool startedDue_ = false;
    std::string path_;
    std::optional<std::string> pending_;  // reason of the checkpoint due this frame
    std::optional<nlohmann::json> held_;
    bool applyDue_ = false;
    // Objects the last put-on woke or made, with their saved components, put on again once
    // their Start has run.
    std::vector<std::pair<Ref<SceneObject>, nlohmann::json>> afterStart_;
    bool sceneCheckpointed_ = false;
    double playTime_ = 0;
    long long sequence_ = 0;
    double lastCaptureMs_ = 0;
    double lastWriteMs_ = 0;
    size_t lastWriteBytes_ = 0;
};
