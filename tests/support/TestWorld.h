#pragma once
// A headless world for tests: real engine systems, no window, no sound device, frames
// stepped by hand with a chosen delta.
#include <filesystem>
#include <string>

#include "platform/World.h"

class TestWorld final {
public:
    // `contentDir` empty: the project's content folder.
    explicit TestWorld(std::filesystem::path contentDir = {}, std::string prefsPath = {});
    ~TestWorld();

    [[nodiscard]] World& world() { return *world_; }
    World* operator->() { return world_.get(); }

    // Replaces the scene with a scene file (a path from the project root or absolute).
    void LoadScene(const std::filesystem::path& file);
    // Adds the objects of scene JSON text to the current scene.
    void AddObjects(std::string_view json);

    SceneObject& Create(std::string name, Vector3 position = {}, std::string tag = "Untagged");
    template <class T>
    T& Add(SceneObject& o) {
        world_->MakeCurrent();
        return o.AddComponent<T>();
    }

    // One frame of `dt` seconds of real time (the time scale applies on top).
    void Step(float dt = 1.0f / 60.0f);
    void StepFrames(int n, float dt = 1.0f / 60.0f);
    // Frames of `dt` until `seconds` of scaled time have passed (real time when the scale is 0).
    void StepFor(float seconds, float dt = 1.0f / 60.0f);

    // Keys and touches for the next frame.
    void KeyDown(Key k) { world_->input().PressKey(k); }
    void KeyUp(Key k) { world_->input().ReleaseKey(k); }
    void KeyPress(Key k);  // down in one frame, up in the next
    void Touch(int id, TouchPhase phase, Vector2 position, Vector2 delta = {});

    [[nodiscard]] LogSink& Log() { return world_->log(); }
    [[nodiscard]] SceneObject* Find(std::string_view nameOrPath) { return world_->Find(nameOrPath); }

    // The project's source folder (for fixtures).
    static std::filesystem::path SourceDir();

private:
    std::unique_ptr<World> world_;
};
