#pragma once
// Advances the animators of a world once a frame, in the frame's step 7 after the navigation
// agents: transitions, time, events (operations called by name on the animator's object),
// then the pose of the parts. Also keeps the world's loaded controllers, each parsed once.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/WorldSystem.h"
#include "engine/animation/AnimatorRuntime.h"

class AnimationSystem final : public WorldSystem {
public:
    explicit AnimationSystem(World& w) : world_(w) {}

    // The controller content/animators/<name>.json (parsed once). Null, with one error line
    // naming the file and the fault, when it is missing or malformed.
    [[nodiscard]] std::shared_ptr<const ControllerAsset> Controller(const std::string& name);
    // Makes a controller from JSON text under a name (tests, tools and generated content);
    // throws SceneDataError when the text is bad.
    void AddController(const std::string& name, const std::string& text);
    // Makes a clip library available to controllers' "clipLibraries" under a name, ahead of
    // the files in content/animators/clips/.
    void AddClipLibrary(const std::string& name, std::string text);

    // Animators that advance (enabled, on active objects).
    void Add(Animator& a);
    void Remove(Animator& a);
    [[nodiscard]] size_t activeCount() const;

    // The runtime of an animator, made when it has none (what a saved game reads and restores).
    [[nodiscard]] static AnimatorRuntime& RuntimeOf(const Animator& a) { return a.EnsureRuntime(); }

    void PostUpdate() override;
    void OnObjectDestroyed(SceneObject& obj) override;
    // The figures of the scene's rigs, also those on objects not yet shown (the chainsaw
    // enemy's arrival), are made on threads of their own before they are first built.
    void OnSceneLoaded() override;

    // Advances one animator by `dt` seconds of scaled time and fires its events (what the
    // frame does for each listed animator).
    void Advance(Animator& a, float dt);

private:
    [[nodiscard]] std::string ReadLibrary(const std::string& name) const;

    World& world_;
    std::unordered_map<std::string, std::shared_ptr<const ControllerAsset>> controllers_;
    std::unordered_map<std::string, std::string> libraries_;
    std::vector<Animator*> active_;
    bool dirty_ = false;
    std::vector<AnimatorRuntime::Fired> fired_;
    uint64_t destroyed_ = 0;  // objects destroyed so far: animators re-check their parts when it moves
};
