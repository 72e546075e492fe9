#include "engine/animation/AnimationSystem.h"

#include <fstream>
#include <sstream>

#include "engine/ContentFiles.h"
#include "engine/SceneBuilder.h"
#include "engine/animation/ControllerLoader.h"
#include "engine/animation/RigBuilder.h"
#include "engine/animation/RigClips.h"
#include "engine/render/FigureMesh.h"
#include "platform/Rig.h"

REGISTER_WORLD_SYSTEM(AnimationSystem, 700);

namespace {
bool ReadFile(const std::filesystem::path& file, std::string& out) { return ContentFiles::Read(file, out); }
}  // namespace

std::string AnimationSystem::ReadLibrary(const std::string& name) const {
    if (auto it = libraries_.find(name); it != libraries_.end()) return it->second;
    if (std::string built = RigClips::Library(name); !built.empty()) return built;
    if (!SceneBuilder::IsSafeName(name)) throw SceneDataError("clip library \"" + name + "\": not a plain name");
    std::filesystem::path file = world_.config().contentDir / "animators" / "clips" / (name + ".json");
    std::string text;
    if (!ReadFile(file, text)) throw SceneDataError(file.string() + ": cannot read clip library");
    return text;
}

std::shared_ptr<const ControllerAsset> AnimationSystem::Controller(const std::string& name) {
    if (auto it = controllers_.find(name); it != controllers_.end()) return it->second;
    std::shared_ptr<const ControllerAsset> asset;
    std::filesystem::path file = world_.config().contentDir / "animators" / (name + ".json");
    try {
        // Controller names come from scene data: they may only name a file of the folder.
        if (!SceneBuilder::IsSafeName(name))
            throw SceneDataError("animator controller \"" + name + "\": not a plain name");
        std::string text;
        if (!ReadFile(file, text)) throw SceneDataError(file.string() + ": cannot read animator controller");
        asset = ControllerLoader::Parse(text, file.string(), [this](const std::string& n) { return ReadLibrary(n); });
    } catch (const SceneDataError& e) {
        Debug::LogError(e.what());
    }
    // A failed load is kept too, so fifty enemies on a bad file give one error line.
    controllers_[name] = asset;
    return asset;
}

void AnimationSystem::AddController(const std::string& name, const std::string& text) {
    controllers_[name] = ControllerLoader::Parse(text, name, [this](const std::string& n) { return ReadLibrary(n); });
}

void AnimationSystem::AddClipLibrary(const std::string& name, std::string text) { libraries_[name] = std::move(text); }

void AnimationSystem::Add(Animator& a) {
    AnimatorRuntime& rt = a.EnsureRuntime();
    if (rt.systemIndex >= 0) return;
    rt.systemIndex = static_cast<int>(active_.size());
    active_.push_back(&a);
}

void AnimationSystem::Remove(Animator& a) {
    AnimatorRuntime* rt = a.runtime();
    if (!rt || rt->systemIndex < 0) return;
    active_[static_cast<size_t>(rt->systemIndex)] = nullptr;
    rt->systemIndex = -1;
    dirty_ = true;
}

size_t AnimationSystem::activeCount() const {
    size_t n = 0;
    for (Animator* a : active_)
        if (a) ++n;
    return n;
}

void AnimationSystem::OnObjectDestroyed(SceneObject&) { ++destroyed_; }

void AnimationSystem::PostUpdate() {
    const float dt = world_.time().deltaTime;
    const float real = world_.time().unscaledDeltaTime;
    if (dt > 0.0f || real > 0.0f) {
        // Animators enabled by an event this frame start advancing in the next.
        const size_t n = active_.size();
        for (size_t i = 0; i < n; ++i)
            if (Animator* a = active_[i]) {
                const float d = a->unscaledTime ? real : dt;
                if (d > 0.0f) Advance(*a, d);
            }
    }
    if (!dirty_) return;
    dirty_ = false;
    size_t out = 0;
    for (Animator* a : active_)
        if (a) {
            a->runtime()->systemIndex = static_cast<int>(out);
            active_[out++] = a;
        }
    active_.resize(out);
}

void AnimationSystem::Advance(Animator& a, float dt) {
    if (!(a.speed > 0.0f)) return;  // speed 0 freezes time, pose and events
    AnimatorRuntime& rt = a.EnsureRuntime();
    if (!rt.asset()) return;
    fired_.clear();
    rt.Step(dt * a.speed, fired_);
    rt.Pose(a.transform(), destroyed_);
    if (fired_.empty()) return;
    std::shared_ptr<const ControllerAsset> hold = rt.asset();  // an event may swap the controller
    std::vector<AnimatorRuntime::Fired> events;
    events.swap(fired_);
    Life life = a.life();
    SceneObject& obj = a.gameObject();
    for (const AnimatorRuntime::Fired& f : events) {
        // An event may disable or destroy the animator: the rest of the frame's events go with it.
        if (!life->alive || !a.isActiveAndEnabled()) break;
        bool called = false;
        // A snapshot of the components (an event may add some), in lists kept from event to
        // event; an event that makes another animator fire gets a list of its own.
        thread_local std::vector<std::unique_ptr<std::vector<Component*>>> snapshots;
        thread_local size_t depth = 0;
        if (depth == snapshots.size()) snapshots.push_back(std::make_unique<std::vector<Component*>>());
        std::vector<Component*>& targets = *snapshots[depth++];
        struct Leave {
            size_t& d;
            ~Leave() { --d; }
        } leave{depth};
        obj.GetComponents(targets);
        for (Component* c : targets)
            if (CallMethod(*c, f.event->method, f.event->arg)) called = true;
        if (!called && life->alive && a.runtime()->FirstMissingEvent(f.event->method))
            Debug::LogWarning("Animator " + obj.path() + ": nenhum componente tem a operação " + f.event->method +
                              " (evento de animação).");
    }
    events.clear();
    if (fired_.empty()) fired_.swap(events);  // keep the buffer for the next animator
}

void AnimationSystem::OnSceneLoaded() {
    for (Rig* r : world_.FindObjectsOfType<Rig>(true)) {
        if (r->kind != "humanoid") continue;
        FigureLook look = RigBuilder::LookOf(*r, r->gameObject().path());
        look.height = r->height;
        look.bulk = std::max(0.3f, r->bulk);
        FigureMeshes::Prepare(look);
    }
}
