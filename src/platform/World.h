#pragma once
// One running game: its scene objects, its services and its frame.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Services.h"

class WorldSystem;

struct WorldConfig {
    std::filesystem::path contentDir;  // holds build.json, scenes/, templates/, ...
    std::string preferencesPath;       // empty: no store file (values live in memory)
    bool withWindowSystems = false;    // also create systems that need a window or device
    uint64_t seed = 0x5eed1234abcdULL;
};

struct TemplateData;

class World final {
public:
    explicit World(WorldConfig cfg);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world running the current frame (the facades in Services.h use it).
    [[nodiscard]] static World* Current();
    void MakeCurrent();

    // ---- frame
    // Runs one frame; `realDelta` is the real time since the last frame in seconds.
    void Step(float realDelta);
    [[nodiscard]] TimeState& time() { return time_; }
    [[nodiscard]] InputState& input() { return input_; }
    [[nodiscard]] LogSink& log() { return log_; }
    [[nodiscard]] Preferences& prefs() { return prefs_; }
    [[nodiscard]] RandomSource& random() { return random_; }
    [[nodiscard]] const WorldConfig& config() const { return cfg_; }
    [[nodiscard]] bool quitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

    // ---- systems
    // The engine's system of type T (engine/WorldSystem.h), or null.
    template <class T>
    [[nodiscard]] T* GetSystem() const {
        return static_cast<T*>(FindSystem(std::type_index(typeid(T))));
    }
    [[nodiscard]] WorldSystem* FindSystem(std::type_index type) const;
    // Adds a system made elsewhere (a host's renderer, say), placed by `order`.
    WorldSystem& AddSystem(std::unique_ptr<WorldSystem> s, int order);

    // ---- objects
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    SceneObject& Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
    // Clones at the template's own pose.
    SceneObject& Instantiate(const Template& t);
    SceneObject& Instantiate(SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
    // Destroys at the end of this frame, or after `delay` seconds of scaled time.
    void Destroy(SceneObject& obj, float delay = 0.0f);
    void Destroy(Component& c);
    void KeepAcrossLoads(SceneObject& obj);

    [[nodiscard]] SceneObject* Find(std::string_view nameOrPath) const;
    [[nodiscard]] SceneObject* FindWithTag(std::string_view tag) const;
    [[nodiscard]] std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
        for (SceneObject* o : objectsInOrder())
            if (o && o->inScene_ && !o->destroyRequested_ && (includeInactive || o->activeInHierarchy()))
                if (T* c = o->GetComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        FindObjectsOfType(out, includeInactive);
        return out;
    }
    // The same into a list the caller keeps, so asking every frame allocates nothing.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (SceneObject* o : objectsInOrder())
            if (o && o->inScene_ && !o->destroyRequested_ && (includeInactive || o->activeInHierarchy()))
                for (auto& c : o->components_)
                    if (!c->destroyed_)
                        if (T* p = component_cast::As<T>(c.get())) out.push_back(p);
    }
    [[nodiscard]] std::vector<SceneObject*> RootObjects() const;
    [[nodiscard]] size_t objectCount() const;

    // ---- scenes
    struct BuildEntry {
        std::string name;
        std::string file;  // relative to the content folder
    };
    [[nodiscard]] const std::vector<BuildEntry>& buildList() const;
    [[nodiscard]] int BuildIndexOf(std::string_view sceneName) const;
    [[nodiscard]] SceneInfo activeScene() const;
    // Requests a load; it takes effect at the start of a later frame.
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Replaces the scene now with the objects of a scene file (tests and tools).
    void LoadSceneFileNow(const std::filesystem::path& file, const std::string& sceneName = "", int buildIndex = -1);
    // Adds the objects of scene JSON text to the current scene.
    void AddObjectsFromText(std::string_view text, const std::string& fileLabel);
    // A template file by name (content/templates/<name>.json), parsed once.
    [[nodiscard]] Template LoadTemplate(const std::string& name);

    // ---- what the scheduler holds (the soak test counts these)
    struct Counts {
        size_t objects, behaviours, routines, invokes, delayedDestroys;
    };
    [[nodiscard]] Counts counts() const;

    // ---- used by behaviours and components
    void StartRoutine(Behaviour& owner, Routine r);
    void StopRoutines(const Behaviour& owner);
    void AddInvoke(Behaviour& owner, void (Behaviour::*fn)(), const MethodInvoker* named, float seconds);
    void CancelInvokes(const Behaviour& owner);
    [[nodiscard]] bool HasInvokes(const Behaviour& owner) const;

private:
    friend class SceneObject;
    friend class Component;
    friend class Behaviour;
    friend class Transform;
    friend class SceneBuilder;
    void TemplateInstantiated(SceneObject& made, const std::string& templateName);

    // lifecycle plumbing
    void ForgetTemplates();  // template files are read afresh (the fuzzers)
    void RegisterObject(SceneObject& o);
    Component& AttachComponent(SceneObject& o, std::unique_ptr<Component> c, const TypeInfo& type, bool wake);
    void WakeComponent(Component& c);  // Awake (once) and OnEnable when eligible
    void AwakeComponent(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void ActivationChanged(SceneObject& o, bool nowActive);
    void WakeTree(const std::vector<SceneObject*>& roots);  // after a scene or clone exists whole
    void RequestDestroy(SceneObject& o);
    void DestroyNow(SceneObject& o);
    // Callbacks, unlinking and marking dead; the objects wait in graveyard_ until BuryDead.
    void DestroyTree(SceneObject& root);
    // Clears every list of the dead objects and frees them.
    void BuryDead();
    // Takes a behaviour that goes out of the per-frame lists.
    void Unschedule(Behaviour& b);
    void DestroyComponentNow(Component& c);
    void FlushDestroys();
    void TagChanged(SceneObject& o, const std::string& oldTag);

    void RunStarts();
    void RunFixedSteps();
    void RunRoutines(bool endOfFrame);
    void RunInvokes();
    void ResumeRoutine(size_t index);
    void ApplyPendingScene();
    void AdvanceAsyncLoad();
    void ReplaceScene(const std::string& text, const std::string& fileLabel, const std::string& name, int index);
    void CompactLists();

    WorldConfig cfg_;
    TimeState time_;
    InputState input_;
    LogSink log_;
    Preferences prefs_;
    RandomSource random_;
    bool quit_ = false;
    // What the engine keeps to run the frame (objects, the per-frame lists, sequences,
    // delayed calls and destroys, systems, the build list): engine/World.cpp.
    struct Impl;
    std::unique_ptr<Impl> impl_;
    // Scene objects in creation order (null when gone), for the type searches above.
    [[nodiscard]] const std::vector<SceneObject*>& objectsInOrder() const;
};

template <class T>
T* Behaviour::FindObjectOfType() const {
    return world().FindObjectOfType<T>();
}
