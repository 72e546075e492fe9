#pragma once
// The engine's side of the frame: services that take part in every step, registered by
// priority. Behaviours never see these; they call the platform's facades.
#include <functional>
#include <memory>
#include <string>

class SceneObject;
class World;

// A service of the engine that takes part in the frame (physics, navigation, animation,
// audio, UI, rendering). Systems are served in engine/ and registered by priority.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // Step 3: one fixed step of `dt` seconds, then contact call-backs.
    virtual void FixedStep(float dt) { (void)dt; }
    // Step 4: after the host's events were put into the input state.
    virtual void InputStep() {}
    // Step 7: agents move, animators advance and fire events.
    virtual void PostUpdate() {}
    // Step 9.
    virtual void Render() {}
    // Before the objects of the old scene go.
    virtual void OnSceneUnloading() {}
    // After a new scene's objects all exist, before their Awake.
    virtual void OnSceneLoaded() {}
    // A scene object is about to be freed (its components got OnDestroy already).
    virtual void OnObjectDestroyed(SceneObject& obj) { (void)obj; }
    // A clone of a template file has been made during play and woken (a drop, a thrown grenade).
    virtual void OnTemplateInstantiated(SceneObject& made, const std::string& templateName) {
        (void)made;
        (void)templateName;
    }
};

using SystemFactory = std::function<std::unique_ptr<WorldSystem>(World&)>;

struct SystemRegistrar {
    // `order` sets the place among systems in every step (lower first).
    SystemRegistrar(const char* name, int order, SystemFactory f, bool headless = true);
};
#define REGISTER_WORLD_SYSTEM(Type, order)                                \
    static const SystemRegistrar sysreg_##Type {                          \
#Type, order, [](World & w) { return std::make_unique<Type>(w); } \
    }
#define REGISTER_WINDOW_SYSTEM(Type, order)                                      \
    static const SystemRegistrar sysreg_##Type {                                 \
#Type, order, [](World & w) { return std::make_unique<Type>(w); }, false \
    }
