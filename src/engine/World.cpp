/*
 * Runs the life of a scene: it owns the objects, wakes and destroys them, and drives the frame.
 * Step advances the clock and then goes through fixed stages: scene change, first starts, fixed
 * steps, Update, sequences and delayed calls, LateUpdate, render, destroys. Destroying happens in
 * two halves: DestroyTree runs the call-backs and marks objects dead, and BuryDead later clears
 * the lists of them and frees the memory. While a frame runs, entries leaving a list are blanked
 * or marked dead, and CompactLists closes the gaps at its end, so places held by running loops
 * stay valid.
 */
#include "platform/World.h"

#include <algorithm>
#include <cassert>
#include <fstream>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "engine/ContentFiles.h"
#include "engine/HeapPages.h"
#include "engine/SceneBuilder.h"
#include "engine/WorldSystem.h"

namespace {
// One per thread. Code that switches worlds for the length of a call saves the old value and puts
// it back, as AwakeComponent and ResumeRoutine do.
thread_local World* g_current = nullptr;

// Runs a behaviour's call-back; a link it reads unset that cannot name its reader names this one.
template <class F>
void CallOf(const Component& c, F&& call) {
    try {
        call();
    } catch (const UnsetLinkError& e) {
        // The bare throw passes the same exception on, so a reader already named further in is not
        // overwritten by an outer call.
        if (e.readerKnown()) throw;
        throw e.ReadBy(c);
    }
}
// Slack in seconds for comparisons of summed times, so a deadline missed only by rounding still
// counts: 0.0199999995 s gathered is enough for a 0.02 s step.
constexpr double kTimeEpsilon = 1e-6;
constexpr int kUnscheduled = -2;  // a behaviour's updateIndex_ once it left the per-frame lists

// A system waiting to be built by each new world. One with headless false is built only when the
// configuration asks for window systems.
struct SystemDecl {
    std::string name;
    int order;
    SystemFactory factory;
    bool headless;
};
// The list is a local static because registrars may run during static initialisation of other
// source files, in no set order; the first call constructs it before use.
std::vector<SystemDecl>& SystemDecls() {
    static std::vector<SystemDecl> decls;
    return decls;
}
}  // namespace

// The scheduler and registries behind the world's contract.
struct World::Impl {
    double fixedAccumulator = 0;  // scaled time not yet taken by fixed steps
    // A started sequence, whose coroutine frame the entry owns. While running is true the frame is
    // executing and must not be destroyed; whoever ends it then only sets dead, and ResumeRoutine
    // frees it on return.
    struct RoutineEntry {
        Routine::Handle handle;
        Behaviour* owner;
        bool dead = false;
        bool running = false;
    };
    // A delayed call, made through fn when that is set and otherwise through named. The due time
    // is in scaled time, so it stands still while timeScale is 0.
    struct InvokeEntry {
        Behaviour* owner;
        void (Behaviour::*fn)();
        const MethodInvoker* named;
        double due;
        bool dead = false;
    };
    // The object is held by Ref and tested before use; entries whose Ref reads null are dropped by
    // FlushDestroys and ReplaceScene.
    struct DelayedDestroy {
        Ref<SceneObject> obj;
        double due;
    };

    struct SystemSlot {
        int order;
        std::unique_ptr<WorldSystem> system;
    };
    // Kept sorted by order, lowest first; every per-frame loop over systems relies on this.
    std::vector<SystemSlot> systems_;
    // Plain pointers into systems_, keyed by the system's dynamic type.
    std::unordered_map<std::type_index, WorldSystem*> systemsByType_;

    std::vector<std::unique_ptr<SceneObject>> owned_;  // every live object (and template originals)
    std::vector<SceneObject*> objects_;                // scene objects in creation order (null when gone)
    // The per-frame lists hold only behaviours whose type has the call (null when gone), so the
    // loops pass over none that would do nothing; updateIndex_ is the place in updaters_.
    std::vector<Behaviour*> updaters_;
    std::vector<Behaviour*> lateUpdaters_;
    size_t behaviourCount_ = 0;
    // Behaviours whose Start has not run yet. One that is disabled or inactive stays here across
    // frames until it can start.
    std::vector<Behaviour*> startList_;
    std::vector<RoutineEntry> routines_;
    std::vector<InvokeEntry> invokes_;
    std::vector<DelayedDestroy> delayedDestroys_;
    // Holds only the roots asked for; their subtrees are marked by RequestDestroy and walked by
    // DestroyTree.
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::unordered_map<std::string, std::vector<SceneObject*>> byTag_;
    std::unordered_map<std::string, std::shared_ptr<TemplateData>> templates_;
    // Set when a destroy may have left null entries, so CompactLists can skip its passes in frames
    // where nothing went.
    bool listsDirty_ = false;
    std::vector<SceneObject*> graveyard_;  // destroyed, still allocated, in destroy order
    // Set by DestroyTree when a dead behaviour is still on startList_; without it BuryDead would
    // have to scan that list for every batch.
    bool startListHoldsDead_ = false;

    std::vector<BuildEntry> buildList_;
    SceneInfo active_;
    // A load asked in frame F (or between F and F+1) takes effect at step 1 of frame F+1.
    int pendingLoad_ = -1;
    long long pendingLoadFrame_ = 0;
    std::shared_ptr<AsyncOperation> async_;
    long long asyncFrame_ = 0;
};

SystemRegistrar::SystemRegistrar(const char* name, int order, SystemFactory f, bool headless) {
    SystemDecls().push_back({name, order, std::move(f), headless});
}

World* World::Current() { return g_current; }
void World::MakeCurrent() { g_current = this; }

// The preferences, the build list and the current world are set before the systems, since the
// factories receive this world and may look at them.
World::World(WorldConfig cfg) : cfg_(std::move(cfg)), random_(cfg_.seed), impl_(std::make_unique<Impl>()) {
    MakeCurrent();
    if (!cfg_.preferencesPath.empty()) prefs_.Open(cfg_.preferencesPath);
    impl_->buildList_ = SceneBuilder::ReadBuildList(cfg_.contentDir);
    // A copy, so sorting leaves the shared registry as it was. The sort is stable: systems of
    // equal order keep their order of registration.
    auto decls = SystemDecls();
    std::stable_sort(decls.begin(), decls.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& d : decls)
        if (d.headless || cfg_.withWindowSystems) AddSystem(d.factory(*this), d.order);
}

// Objects go while the systems still exist, because DestroyTree reports each destroyed object to
// them and call-backs may use them.
World::~World() {
    MakeCurrent();
    // Everything goes, kept objects too: OnDisable and OnDestroy remove subscriptions.
    for (SceneObject* o : RootObjects()) DestroyTree(*o);
    BuryDead();
    // Catches what the first round left, such as objects created by an OnDestroy. The loop goes by
    // index and reads the size anew because a call-back may add to owned_.
    for (size_t i = 0; i < impl_->owned_.size(); ++i)
        if (impl_->owned_[i]) DestroyTree(*impl_->owned_[i]);
    BuryDead();
    // A handle is null once its frame has been destroyed, so the test keeps a frame from being
    // destroyed twice.
    for (auto& r : impl_->routines_)
        if (r.handle) r.handle.destroy();
    impl_->routines_.clear();
    impl_->owned_.clear();
    // Systems go last, in reverse order of creation.
    while (!impl_->systems_.empty()) impl_->systems_.pop_back();
    // Another world may have become current in the meantime; that one is left in place.
    if (g_current == this) g_current = nullptr;
}

WorldSystem* World::FindSystem(std::type_index type) const {
    auto it = impl_->systemsByType_.find(type);
    return it == impl_->systemsByType_.end() ? nullptr : it->second;
}

// Takes ownership and keeps the list sorted: upper_bound places the newcomer behind those of equal
// order. With orders 10, 20, 20, a new 20 becomes the fourth.
WorldSystem& World::AddSystem(std::unique_ptr<WorldSystem> s, int order) {
    WorldSystem& ref = *s;
    // typeid on the reference gives the concrete class, so FindSystem needs that exact type;
    // asking for a base class finds nothing.
    impl_->systemsByType_[std::type_index(typeid(ref))] = &ref;
    auto it = std::upper_bound(impl_->systems_.begin(), impl_->systems_.end(), order,
                               [](int o, const Impl::SystemSlot& slot) { return o < slot.order; });
    impl_->systems_.insert(it, Impl::SystemSlot{order, std::move(s)});
    return ref;
}

// ------------------------------------------------------------------ objects

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *obj;
    impl_->owned_.push_back(std::move(obj));
    RegisterObject(o);
    if (parent) o.transform().SetParent(parent, false);
    return o;
}

// BuryDead takes owned_[i] for objects_[i], so an object has to be appended to both lists at the
// same place.
void World::RegisterObject(SceneObject& o) {
    impl_->objects_.push_back(&o);
    impl_->byTag_[o.tag_].push_back(&o);
}

// Hands the component to its object and enters behaviours in the scheduler's lists. With wake
// false, or on an inactive object, Awake is left to a later WakeTree or ActivationChanged.
Component& World::AttachComponent(SceneObject& o, std::unique_ptr<Component> c, const TypeInfo& type, bool wake) {
    Component& comp = *c;
    comp.owner_ = &o;
    comp.type_ = &type;
    comp.typeKey_ = type.canonical;
    o.components_.push_back(std::move(c));
    if (auto* b = component_cast::As<Behaviour>(&comp)) {
        ++impl_->behaviourCount_;
        if (type.hasUpdate) {
            // Remembers the slot so Unschedule can blank it directly instead of searching the
            // longest list.
            b->updateIndex_ = static_cast<int>(impl_->updaters_.size());
            impl_->updaters_.push_back(b);
        }
        if (type.hasLateUpdate) impl_->lateUpdaters_.push_back(b);
        b->inStartList_ = true;
        impl_->startList_.push_back(b);
    }
    if (wake && o.activeInHierarchy()) WakeComponent(comp);
    return comp;
}

// Runs Awake at most once in a component's life. The flag is set before the call, so an Awake that
// activates its own object again does not run twice.
void World::AwakeComponent(Component& c) {
    if (c.awoken_ || c.destroyed_) return;
    c.awoken_ = true;
    World* prev = g_current;
    MakeCurrent();
    CallOf(c, [&] { c.Awake(); });
    g_current = prev;
}

// Calls OnEnable only for an awoken, enabled component on an active object. enableCalled_ pairs it
// with OnDisable: a second OnEnable cannot come before an OnDisable.
void World::EnableComponent(Component& c) {
    if (c.enableCalled_ || !c.enabled_ || c.destroyed_ || !c.awoken_) return;
    if (!c.owner_->activeInHierarchy()) return;
    c.enableCalled_ = true;
    CallOf(c, [&] { c.OnEnable(); });
}

// Does nothing unless OnEnable was called, so callers may use it on any component. The flag is
// cleared first, which keeps a nested call from running OnDisable again.
void World::DisableComponent(Component& c) {
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    CallOf(c, [&] { c.OnDisable(); });
}

void World::WakeComponent(Component& c) {
    AwakeComponent(c);
    // Awake may have deactivated the object or disabled the component.
    EnableComponent(c);
}

void World::WakeTree(const std::vector<SceneObject*>& roots) {
    std::vector<SceneObject*> order;
    // Pushed in reverse so the stack gives parents before children and siblings in order: roots A
    // and B, with C and D under A, wake as A, C, D, B.
    std::vector<SceneObject*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        auto& ch = o->transform().children_;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    // The whole tree exists before anything of it wakes; then every Awake, then every OnEnable.
    for (SceneObject* o : order)
        if (o->alive() && o->activeInHierarchy())
            for (size_t i = 0; i < o->components_.size(); ++i) AwakeComponent(*o->components_[i]);
    // Life and activity are asked again because an Awake above may have destroyed or switched off
    // any of these objects. The component count is read on each turn, so components added by a
    // call-back are reached too.
    for (SceneObject* o : order)
        if (o->alive() && o->activeInHierarchy())
            for (size_t i = 0; i < o->components_.size(); ++i) EnableComponent(*o->components_[i]);
}

// Wakes or disables the components of a subtree after its effective activity changed. Going
// inactive also stops the sequences of its behaviours, but leaves their delayed calls pending.
void World::ActivationChanged(SceneObject& root, bool nowActive) {
    // Only the subtree whose effective activity changed: children inactive by themselves stay out.
    // The lists are kept between calls (the laser's dot and the weapons switch on and off every
    // frame); a call made from an OnEnable or OnDisable below gets an order list of its own.
    thread_local std::vector<std::unique_ptr<std::vector<SceneObject*>>> orders;
    thread_local size_t depth = 0;
    if (depth == orders.size()) orders.push_back(std::make_unique<std::vector<SceneObject*>>());
    // The inner lists sit behind unique_ptr, so this reference stays good when a nested call makes
    // orders grow and move.
    std::vector<SceneObject*>& order = *orders[depth++];
    // Gives the level back on every way out, also when a call-back throws; otherwise depth would
    // climb with each exception.
    struct Leave {
        size_t& d;
        ~Leave() { --d; }
    } leave{depth};
    order.clear();
    // One stack can serve nested calls as well: it is empty again before the first call-back runs.
    thread_local std::vector<SceneObject*> stack;
    stack.clear();
    stack.push_back(&root);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        for (Transform* c : o->transform().children_)
            if (c->gameObject().activeSelf_) stack.push_back(&c->gameObject());
    }
    for (SceneObject* o : order) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // Checks the rest itself: WakeComponent skips Awake when it has run and OnEnable when
            // the component is disabled or an earlier call-back switched the object off again.
            if (nowActive) {
                WakeComponent(c);
            } else {
                DisableComponent(c);
                if (auto* b = component_cast::As<Behaviour>(&c)) StopRoutines(*b);
            }
        }
    }
}

void World::TagChanged(SceneObject& o, const std::string& oldTag) {
    // Searched from the back: an object is tagged mostly as it is built, just after it joined
    // the "Untagged" list, which holds most of the scene.
    auto& v = impl_->byTag_[oldTag];
    auto it = std::find(v.rbegin(), v.rend(), &o);
    // Turns the reverse iterator into a forward one at the same element. In {a, o, b}, it.base()
    // points at b, and one step further gives o. Erasing keeps the others in order, on which
    // FindWithTag's choice depends.
    if (it != v.rend()) v.erase(std::next(it).base());
    impl_->byTag_[o.tag_].push_back(&o);
}

// Makes a copy from a template file's data or from a scene object, whichever the template holds,
// and wakes it before returning.
SceneObject& World::Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent) {
    MakeCurrent();
    SceneObject* made = nullptr;
    if (t.data) {
        made = &SceneBuilder::InstantiateTemplate(*this, *t.data, parent);
    } else if (t.object) {
        made = &SceneBuilder::Clone(*this, *t.object, parent);
    } else {
        // With neither source set, made is still null, so this call has to leave the function.
        t.object.FailUnset("template");  // names the field it came from
    }
    // The pose is set before waking, so Awake and OnEnable already see the object where it
    // belongs.
    made->transform().SetPositionAndRotation(position, rotation);
    WakeTree({made});
    if (t.data) TemplateInstantiated(*made, t.data->name);
    return *made;
}

SceneObject& World::Instantiate(const Template& t) {
    MakeCurrent();
    SceneObject* made = nullptr;
    if (t.data) {
        made = &SceneBuilder::InstantiateTemplate(*this, *t.data, nullptr);
    } else if (t.object) {
        made = &SceneBuilder::Clone(*this, *t.object, nullptr);
        // The clone is made without a parent, so the pose is read from the original and set on the
        // copy. A template from a file keeps the pose its data gives.
        made->transform().SetPositionAndRotation(t.object->transform().position(), t.object->transform().rotation());
    } else {
        t.object.FailUnset("template");
    }
    WakeTree({made});
    if (t.data) TemplateInstantiated(*made, t.data->name);
    return *made;
}

void World::TemplateInstantiated(SceneObject& made, const std::string& name) {
    // Its Awake may have destroyed it already; then there is nothing to hear of.
    if (made.isDestroyed()) return;
    for (auto& s : impl_->systems_) s.system->OnTemplateInstantiated(made, name);
}

SceneObject& World::Instantiate(SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    return Instantiate(Template(original), position, rotation, parent);
}

// Asks for an object's end; the teardown itself waits for FlushDestroys at the end of the frame. A
// delay counts in scaled time, and zero or less means this frame.
void World::Destroy(SceneObject& obj, float delay) {
    if (obj.destroyRequested_ || !obj.alive()) return;
    if (delay > 0.0f) {
        // After Destroy(o, 5), a Destroy(o, 2) changes nothing. A call without delay still takes
        // effect at once, since it does not come through here.
        for (auto& d : impl_->delayedDestroys_)
            if (d.obj.get() == &obj) return;  // the first deadline holds
        impl_->delayedDestroys_.push_back({Ref<SceneObject>(&obj), time_.time + delay});
        return;
    }
    RequestDestroy(obj);
}

// Marks the whole subtree at once, so the Find methods stop returning any part of it although it
// lives until the flush. A child queued before its parent may be in the queue twice over;
// FlushDestroys skips what is already dead.
void World::RequestDestroy(SceneObject& o) {
    if (o.destroyRequested_) return;
    std::vector<SceneObject*> stack{&o};
    while (!stack.empty()) {
        SceneObject* s = stack.back();
        stack.pop_back();
        s->destroyRequested_ = true;
        for (Transform* c : s->transform().children_) stack.push_back(&c->gameObject());
    }
    impl_->destroyQueue_.push_back(&o);
}

// Marked now and taken apart in FlushDestroys. Until then the frame loops pass over it because
// destroyed_ is set.
void World::Destroy(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    impl_->componentDestroyQueue_.push_back(&c);
}

// Ends one component while its object lives on: OnDisable first, then its sequences and delayed
// calls, then OnDestroy, and last its memory.
void World::DestroyComponentNow(Component& c) {
    SceneObject& o = *c.owner_;
    DisableComponent(c);
    if (auto* b = component_cast::As<Behaviour>(&c)) {
        StopRoutines(*b);
        CancelInvokes(*b);
        Unschedule(*b);
        // Blanked, not erased: RunStarts walks this list by index and must not see entries shift.
        if (b->inStartList_)
            std::replace(impl_->startList_.begin(), impl_->startList_.end(), b, static_cast<Behaviour*>(nullptr));
        impl_->listsDirty_ = true;
    }
    // A component that never had Awake gets no OnDestroy either.
    if (c.awoken_) c.OnDestroy();
    auto& comps = o.components_;
    for (auto it = comps.begin(); it != comps.end(); ++it)
        if (it->get() == &c) {
            // This frees the component; c must not be touched afterwards.
            comps.erase(it);
            break;
        }
}

// Destroys without waiting for the end of the frame: on return the objects are freed, and plain
// pointers to them are invalid.
void World::DestroyNow(SceneObject& root) {
    DestroyTree(root);
    BuryDead();
}

// Ends a subtree without freeing it. The steps run over the whole tree one after the other, so a
// call-back can still reach the other parts. The caller must follow with BuryDead, once for any
// number of trees.
void World::DestroyTree(SceneObject& root) {
    if (!root.alive()) return;
    std::vector<SceneObject*> order;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* s = stack.back();
        stack.pop_back();
        order.push_back(s);
        s->destroyRequested_ = true;
        // A part already destroyed in this batch (moved here by a callback) is buried once.
        for (Transform* c : s->transform().children_)
            if (c->gameObject().alive()) stack.push_back(&c->gameObject());
    }
    // Their sequences and delayed calls end in BuryDead, in one pass for every tree of the
    // batch (also those started by a callback below on a behaviour of the tree).
    for (SceneObject* s : order)
        for (size_t i = 0; i < s->components_.size(); ++i) DisableComponent(*s->components_[i]);
    // Starts only after every OnDisable of the tree has run. destroyed_ is set before OnDestroy,
    // so a nested destroy cannot call it a second time.
    for (SceneObject* s : order)
        for (size_t i = 0; i < s->components_.size(); ++i) {
            Component& c = *s->components_[i];
            if (c.awoken_ && !c.destroyed_) {
                c.destroyed_ = true;
                c.OnDestroy();
            }
            c.destroyed_ = true;
        }
    // Systems hear of each object while it is still alive and complete, so they can look up what
    // they keep for it.
    for (SceneObject* s : order)
        for (auto& sys : impl_->systems_) sys.system->OnObjectDestroyed(*s);
    // Only the root is cut from its parent, which may live on. Links inside the tree stay until
    // BuryDead frees it whole.
    if (Transform* p = root.transform().parent_) {
        auto& ch = p->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), &root.transform()), ch.end());
        root.transform().parent_ = nullptr;
    }
    for (SceneObject* s : order) {
        for (auto& c : s->components_) {
            if (auto* b = component_cast::As<Behaviour>(c.get())) {
                Unschedule(*b);
                if (b->inStartList_) impl_->startListHoldsDead_ = true;
            }
        }
        s->MarkDead();
        for (auto& c : s->components_) c->MarkDead();
        impl_->graveyard_.push_back(s);
    }
    impl_->listsDirty_ = true;
}

// Takes a behaviour out of the per-frame lists by blanking its slots, so running loops and the
// other updateIndex_ values stay right. A second call returns at once, which keeps behaviourCount_
// from falling twice.
void World::Unschedule(Behaviour& b) {
    if (b.updateIndex_ == kUnscheduled) return;
    if (b.updateIndex_ >= 0 && static_cast<size_t>(b.updateIndex_) < impl_->updaters_.size() &&
        impl_->updaters_[static_cast<size_t>(b.updateIndex_)] == &b) {
        impl_->updaters_[static_cast<size_t>(b.updateIndex_)] = nullptr;
    }
    b.updateIndex_ = kUnscheduled;
    // Few types have a LateUpdate (cameras, the HUD): a search of their short list.
    if (b.type_ && b.type_->hasLateUpdate)
        std::replace(impl_->lateUpdaters_.begin(), impl_->lateUpdaters_.end(), &b, static_cast<Behaviour*>(nullptr));
    --impl_->behaviourCount_;
}

// Clears every list of the dead objects in one pass each and then frees them. The order matters:
// nothing may still point at an object when its memory goes.
void World::BuryDead() {
    if (impl_->graveyard_.empty()) return;
    // Owners of live entries are never freed memory: every freeing ends its owner's entries first.
    for (auto& e : impl_->routines_)
        if (!e.dead && !e.owner->alive()) {
            e.dead = true;
            // A sequence may have destroyed its own owner. Its frame is executing now, so
            // ResumeRoutine frees it once it returns.
            if (!e.running && e.handle) {
                e.handle.destroy();
                e.handle = nullptr;
            }
        }
    for (auto& i : impl_->invokes_)
        if (!i.dead && !i.owner->alive()) i.dead = true;
    // Dead objects stay allocated until here, so every list can be cleared of them in one pass
    // each instead of one pass per object (a crowd of thousands of parts going at once).
    std::vector<SceneObject*> dead = std::move(impl_->graveyard_);
    // A moved-from vector has no promised content, so it is emptied explicitly before new dead can
    // join.
    impl_->graveyard_.clear();
    std::vector<const SceneObject*> sorted(dead.begin(), dead.end());
    // Sorted by address so that each membership test is a binary search, while dead keeps the
    // destroy order needed for freeing.
    std::sort(sorted.begin(), sorted.end());
    auto isDead = [&sorted](const SceneObject* o) { return o && std::binary_search(sorted.begin(), sorted.end(), o); };
    // Each tag list is filtered once, however many dead objects share the tag. The views point
    // into the objects' own tag_, which is valid as nothing is freed before the end.
    std::unordered_set<std::string_view> tags;
    for (SceneObject* s : dead) tags.insert(s->tag_);
    for (std::string_view t : tags) {
        auto it = impl_->byTag_.find(std::string(t));
        if (it != impl_->byTag_.end()) std::erase_if(it->second, isDead);
    }
    if (impl_->startListHoldsDead_) {
        impl_->startListHoldsDead_ = false;
        for (Behaviour*& b : impl_->startList_)
            if (b && isDead(b->owner_)) b = nullptr;
    }
    // A destroy still queued for it (asked between frames, or by an OnDestroy while a scene
    // change frees the old scene) must not reach it once it is freed.
    if (!impl_->destroyQueue_.empty()) std::erase_if(impl_->destroyQueue_, isDead);
    if (!impl_->componentDestroyQueue_.empty())
        std::erase_if(impl_->componentDestroyQueue_, [&](const Component* c) { return isDead(c->owner_); });
    // impl_->objects_ and impl_->owned_ run side by side; the world owns every object, not its parent.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Parallel to sorted: held[k] takes over the ownership of sorted[k], so the objects can be
    // freed in another order than the one they are found in.
    std::vector<std::unique_ptr<SceneObject>> held(sorted.size());
    size_t found = 0;
    for (size_t i = 0; i < impl_->objects_.size() && found < sorted.size(); ++i)
        if (isDead(impl_->objects_[i])) {
            const auto at = std::lower_bound(sorted.begin(), sorted.end(), impl_->objects_[i]) - sorted.begin();
            held[static_cast<size_t>(at)] = std::move(impl_->owned_[i]);
            // Moving out of owned_[i] left a null there as well, so CompactLists later removes the
            // same places from both lists.
            impl_->objects_[i] = nullptr;
            ++found;
        }
    // Every dead object must have been registered in objects_; one that was not would never be
    // freed here.
    assert(found == sorted.size());
    // Free children first, then their parents.
    for (auto it = dead.rbegin(); it != dead.rend(); ++it) {
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), *it) - sorted.begin();
        // A second mention of an object finds its pointer already moved out and is skipped. The
        // child list is emptied before the object's destructor runs, as it may name parts that are
        // already freed.
        if (std::unique_ptr<SceneObject> gone = std::move(held[static_cast<size_t>(at)]))
            gone->transform().children_.clear();
    }
}

// Carries out the frame's destroys: due delayed ones join the queue, then components and objects
// go in rounds until no call-back adds more. Memory is freed after the last round.
void World::FlushDestroys() {
    // Delayed destroys that are due join this frame's queue.
    for (auto& d : impl_->delayedDestroys_)
        if (SceneObject* o = d.obj.get(); o && d.due <= time_.time + kTimeEpsilon) {
            RequestDestroy(*o);
            d.obj = nullptr;
        }
    impl_->delayedDestroys_.erase(std::remove_if(impl_->delayedDestroys_.begin(), impl_->delayedDestroys_.end(),
                                                 [](const Impl::DelayedDestroy& d) { return !d.obj; }),
                                  impl_->delayedDestroys_.end());
    // OnDestroy may destroy more; keep going until nothing is queued.
    while (!impl_->destroyQueue_.empty() || !impl_->componentDestroyQueue_.empty()) {
        // The queue is moved out first, because a call-back may add to it while this batch is
        // walked; what it adds is taken in the next round.
        auto comps = std::move(impl_->componentDestroyQueue_);
        impl_->componentDestroyQueue_.clear();
        for (Component* c : comps)
            if (c->owner_ && c->owner_->alive()) DestroyComponentNow(*c);
        auto objs = std::move(impl_->destroyQueue_);
        impl_->destroyQueue_.clear();
        // An object may already have gone with its parent or through an earlier entry.
        for (SceneObject* o : objs)
            if (o->alive()) DestroyTree(*o);
    }
    BuryDead();
}

// Marks the whole tree from its topmost ancestor down. ReplaceScene asks only roots, so a part
// stays or goes with its root.
void World::KeepAcrossLoads(SceneObject& obj) {
    SceneObject& r = obj.transform().root().gameObject();
    std::vector<SceneObject*> stack{&r};
    while (!stack.empty()) {
        SceneObject* s = stack.back();
        stack.pop_back();
        s->keepAcrossLoads_ = true;
        for (Transform* c : s->transform().children_) stack.push_back(&c->gameObject());
    }
}

// Without a slash the name may be at any depth, and the first active match in creation order wins.
// With one, the path starts at a root object. Inactive objects and those about to be destroyed are
// passed over.
SceneObject* World::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view p = nameOrPath;
        // "/Casa/Porta/Chave" gives the first name "Casa" and the rest "Porta/Chave"; "/Casa"
        // leaves the rest empty and so means a root object only.
        if (!p.empty() && p.front() == '/') p.remove_prefix(1);
        size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
        for (SceneObject* o : impl_->objects_)
            if (o && !o->destroyRequested_ && !o->transform().parent() && o->name() == first) {
                // When the rest of the path leads nowhere, the search goes on with the next root
                // of the same name.
                Transform* t = rest.empty() ? &o->transform() : o->transform().Find(rest);
                if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
            }
        return nullptr;
    }
    for (SceneObject* o : impl_->objects_)
        if (o && !o->destroyRequested_ && o->name() == nameOrPath && o->activeInHierarchy()) return o;
    return nullptr;
}

// Returns the active object that joined the tag's list first, or null when there is none.
SceneObject* World::FindWithTag(std::string_view tag) const {
    auto it = impl_->byTag_.find(std::string(tag));
    if (it == impl_->byTag_.end()) return nullptr;
    for (SceneObject* o : it->second)
        if (!o->destroyRequested_ && o->activeInHierarchy()) return o;
    return nullptr;
}

std::vector<SceneObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    auto it = impl_->byTag_.find(std::string(tag));
    if (it == impl_->byTag_.end()) return out;
    for (SceneObject* o : it->second)
        if (!o->destroyRequested_ && o->activeInHierarchy()) out.push_back(o);
    return out;
}

// A list of its own, so callers may destroy objects while walking it.
std::vector<SceneObject*> World::RootObjects() const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : impl_->objects_)
        if (o && o->alive() && !o->transform().parent()) out.push_back(o);
    return out;
}

// An object waiting in the destroy queue still counts; it leaves the number when DestroyTree marks
// it dead.
size_t World::objectCount() const {
    size_t n = 0;
    for (SceneObject* o : impl_->objects_)
        if (o && o->alive()) ++n;
    return n;
}

World::Counts World::counts() const {
    Counts c{objectCount(), impl_->behaviourCount_, 0, 0, impl_->delayedDestroys_.size()};
    for (auto& r : impl_->routines_)
        if (!r.dead) ++c.routines;
    for (auto& i : impl_->invokes_)
        if (!i.dead) ++c.invokes;
    return c;
}

// ------------------------------------------------------------------ routines and delayed calls

void routine_detail::Prepare(Routine::promise_type& p, WaitKind kind, double seconds) {
    World* w = World::Current();
    // Records when the wait began. RunRoutines compares this frame number with the current one, so
    // a next-frame wait begun in Update does not end in the same frame's step 6.
    p.wait = kind;
    p.frame = w ? w->time().frameCount : 0;
    // Scaled time: a wait of 0.5 s begun at time 2.0 ends at 2.5, and stands still while timeScale
    // is 0.
    p.until = (w ? w->time().time : 0.0) + seconds;
}

// Takes the coroutine over from the Routine and runs its first part at once, up to its first wait,
// before returning to the caller.
void World::StartRoutine(Behaviour& owner, Routine r) {
    Routine::Handle h = r.Release();
    if (!h) return;
    if (!owner.gameObject().activeInHierarchy() || owner.destroyed_) {
        h.destroy();  // a sequence cannot start on an inactive object
        return;
    }
    impl_->routines_.push_back({h, &owner});
    ResumeRoutine(impl_->routines_.size() - 1);
}

void World::ResumeRoutine(size_t index) {
    // The list may grow (and move) while the routine runs, but entries leave it only between
    // frames: the entry is found again by its place, not by a search of every routine.
    Routine::Handle h = impl_->routines_[index].handle;
    // Tells StopRoutines and BuryDead to leave the frame alone while it executes.
    impl_->routines_[index].running = true;
    World* prev = g_current;
    MakeCurrent();
    h.resume();
    g_current = prev;
    // Looked up only after the resume, as a sequence started inside may have moved the list.
    Impl::RoutineEntry& entry = impl_->routines_[index];
    entry.running = false;
    // The error lives in the promise, which goes with the frame, so it is copied out before the
    // destroy below.
    std::exception_ptr err = h.promise().error;
    // The entry is dead here when the sequence was stopped from within its own run; its frame is
    // freed now that it has returned.
    if (h.done() || entry.dead) {
        entry.dead = true;
        entry.handle.destroy();
        entry.handle = nullptr;
    }
    // Thrown only once the entry is tidy again, through CallOf so an unset link can name the
    // owner.
    if (err) CallOf(*entry.owner, [&] { std::rethrow_exception(err); });
}

// Ends all sequences of one behaviour. The entries stay in the list as dead until CompactLists, so
// places used by RunRoutines do not shift.
void World::StopRoutines(const Behaviour& owner) {
    for (auto& e : impl_->routines_)
        if (e.owner == &owner && !e.dead) {
            e.dead = true;
            if (!e.running && e.handle) {
                e.handle.destroy();
                e.handle = nullptr;
            }
        }
}

// Resumes the sequences whose wait is over. The count is taken first: those started during the
// pass have had their first part in StartRoutine and wait for a later pass.
void World::RunRoutines(bool endOfFrame) {
    const size_t n = impl_->routines_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i >= impl_->routines_.size()) break;
        Impl::RoutineEntry& e = impl_->routines_[i];
        if (e.dead || e.running || !e.handle) continue;
        auto& p = e.handle.promise();
        bool due = false;
        if (endOfFrame) {
            due = p.wait == WaitKind::EndOfFrame;
        } else if (p.wait == WaitKind::NextFrame) {
            due = p.frame < time_.frameCount;
        } else if (p.wait == WaitKind::Seconds) {
            // Both tests are needed: a wait of 0 seconds is due by the clock at once, but resumes
            // in the next frame at the earliest.
            due = p.frame < time_.frameCount && time_.time + kTimeEpsilon >= p.until;
        }
        if (due) {
            // Cleared before resuming, because the sequence sets its next wait while it runs.
            p.wait = WaitKind::None;
            ResumeRoutine(i);
        }
    }
}

// The call is made by RunInvokes in step 6 of the first frame that reaches the due time. With 0
// seconds asked in Update, that is the same frame.
void World::AddInvoke(Behaviour& owner, void (Behaviour::*fn)(), const MethodInvoker* named, float seconds) {
    impl_->invokes_.push_back({&owner, fn, named, time_.time + seconds});
}

void World::CancelInvokes(const Behaviour& owner) {
    for (auto& i : impl_->invokes_)
        if (i.owner == &owner) i.dead = true;
}

bool World::HasInvokes(const Behaviour& owner) const {
    for (auto& i : impl_->invokes_)
        if (i.owner == &owner && !i.dead) return true;
    return false;
}

// Makes the delayed calls that are due. It does not ask whether the owner is active or enabled,
// only whether it was destroyed.
void World::RunInvokes() {
    const size_t n = impl_->invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        // A copy, since the called method may add delayed calls and make the list move.
        Impl::InvokeEntry e = impl_->invokes_[i];
        if (e.dead || time_.time + kTimeEpsilon < e.due) continue;
        // Marked before the call, so HasInvokes no longer counts it and the method may schedule
        // itself anew. The new entry lies beyond n and waits for a later frame.
        impl_->invokes_[i].dead = true;
        if (e.owner->destroyed_) continue;
        CallOf(*e.owner, [&] {
            if (e.fn)
                (e.owner->*e.fn)();
            else if (e.named)
                (*e.named)(*e.owner, Arg{});
        });
    }
}

// ------------------------------------------------------------------ the frame

void World::RunStarts() {
    // Behaviours added by a Start lie beyond this count and start in the next frame.
    const size_t n = impl_->startList_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = impl_->startList_[i];
        if (!b || b->started_ || b->destroyed_) continue;
        // Not ready yet: it stays on the list and is asked again next frame.
        if (!b->enabled_ || !b->awoken_ || !b->owner_->activeInHierarchy()) continue;
        b->started_ = true;
        CallOf(*b, [&] { b->Start(); });
    }
    impl_->startList_.erase(std::remove_if(impl_->startList_.begin(), impl_->startList_.end(),
                                           [](Behaviour* b) {
                                               // The flag follows the list: DestroyComponentNow and
                                               // DestroyTree use it to know whether the list must
                                               // be cleared of a behaviour.
                                               if (b && b->started_) b->inStartList_ = false;
                                               return !b || b->started_;
                                           }),
                            impl_->startList_.end());
}

// Turns the frame's scaled time into whole fixed steps and keeps the rest. With 0.05 s and steps
// of 0.02 s it runs two and carries 0.01 s over.
void World::RunFixedSteps() {
    impl_->fixedAccumulator += time_.deltaTime;
    int guard = 0;
    // At most 50 steps a frame; time beyond that stays in the accumulator for the next frames.
    while (impl_->fixedAccumulator + kTimeEpsilon >= time_.fixedDeltaTime && guard++ < 50) {
        impl_->fixedAccumulator -= time_.fixedDeltaTime;
        time_.inFixedStep = true;
        for (auto& s : impl_->systems_) s.system->FixedStep(time_.fixedDeltaTime);
        time_.inFixedStep = false;
    }
    // The slack may allow a step slightly too early, which leaves a tiny negative rest.
    if (impl_->fixedAccumulator < 0) impl_->fixedAccumulator = 0;
}

// Runs one frame. With 0.5 s real time, a maximum of 0.1 and timeScale 0.5, the real clock gains
// 0.5, the unscaled one 0.1 and the game time 0.05. A negative delta counts as 0.
void World::Step(float realDelta) {
    MakeCurrent();
    if (realDelta < 0) realDelta = 0;
    time_.realtimeSinceStartup += realDelta;
    float capped = std::min(realDelta, time_.maximumDeltaTime);
    time_.unscaledDeltaTime = capped;
    time_.unscaledTime += capped;
    time_.deltaTime = capped * time_.timeScale;
    time_.time += time_.deltaTime;
    // Raised before the stages run, so a load asked in the previous frame already has a smaller
    // frame number in step 1.
    time_.frameCount++;

    // 1. a scene that finished loading replaces the current one
    ApplyPendingScene();
    // 2. first frames
    RunStarts();
    // 3. fixed steps and contacts
    RunFixedSteps();
    // 4. input and UI events
    for (auto& s : impl_->systems_) s.system->InputStep();
    // 5. Update. enableCalled_ is "enabled on an object active in the hierarchy": OnEnable and
    // OnDisable keep it as activity and enabling change, so the loop asks no parents.
    {
        // Goes by index up to a fixed count because a call-back may append behaviours; destroyed
        // ones turn null in place.
        const size_t n = impl_->updaters_.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = impl_->updaters_[i];
            if (b && b->started_ && b->enableCalled_ && !b->destroyed_) CallOf(*b, [&] { b->Update(); });
        }
    }
    // 6. timed sequences and delayed calls
    RunRoutines(false);
    RunInvokes();
    // 7. agents and animators
    for (auto& s : impl_->systems_) s.system->PostUpdate();
    // 8. LateUpdate
    {
        const size_t n = impl_->lateUpdaters_.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = impl_->lateUpdaters_[i];
            if (b && b->started_ && b->enableCalled_ && !b->destroyed_) CallOf(*b, [&] { b->LateUpdate(); });
        }
    }
    // 9. render
    for (auto& s : impl_->systems_) s.system->Render();
    // 10. end of frame
    RunRoutines(true);
    // 11. destroys, then loads asked this frame begin
    FlushDestroys();
    input_.EndFrame();
    CompactLists();
    // A load or instantiation that grew the heap is over: what it made goes onto large pages.
    HeapPages::AfterGrowth();
}

// Removes dead and null entries for good. It moves entries, so it must not run while a loop above
// is walking the lists; Step calls it after its last stage.
void World::CompactLists() {
    impl_->routines_.erase(std::remove_if(impl_->routines_.begin(), impl_->routines_.end(),
                                          [](const Impl::RoutineEntry& e) { return e.dead && !e.running; }),
                           impl_->routines_.end());
    impl_->invokes_.erase(std::remove_if(impl_->invokes_.begin(), impl_->invokes_.end(),
                                         [](const Impl::InvokeEntry& e) { return e.dead; }),
                          impl_->invokes_.end());
    if (!impl_->listsDirty_) return;
    impl_->listsDirty_ = false;
    impl_->updaters_.erase(std::remove(impl_->updaters_.begin(), impl_->updaters_.end(), nullptr),
                           impl_->updaters_.end());
    // Slots moved, so each behaviour learns its new place; Unschedule would otherwise miss it.
    for (size_t i = 0; i < impl_->updaters_.size(); ++i) impl_->updaters_[i]->updateIndex_ = static_cast<int>(i);
    impl_->lateUpdaters_.erase(std::remove(impl_->lateUpdaters_.begin(), impl_->lateUpdaters_.end(), nullptr),
                               impl_->lateUpdaters_.end());
    impl_->startList_.erase(std::remove(impl_->startList_.begin(), impl_->startList_.end(), nullptr),
                            impl_->startList_.end());
    // This and the next line drop nulls at the same places, which keeps objects_ and owned_ side
    // by side.
    impl_->objects_.erase(std::remove(impl_->objects_.begin(), impl_->objects_.end(), nullptr), impl_->objects_.end());
    impl_->owned_.erase(std::remove(impl_->owned_.begin(), impl_->owned_.end(), nullptr), impl_->owned_.end());
}

// ------------------------------------------------------------------ scenes

int World::BuildIndexOf(std::string_view sceneName) const {
    for (size_t i = 0; i < impl_->buildList_.size(); ++i)
        if (impl_->buildList_[i].name == sceneName) return static_cast<int>(i);
    return -1;
}

// Notes the request for ApplyPendingScene. A later request replaces an earlier one, and an index
// outside the build list is logged and changes nothing.
void World::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(impl_->buildList_.size())) {
        Debug::LogError("Cena " + std::to_string(buildIndex) + " não está na lista de cenas.");
        return;
    }
    impl_->pendingLoad_ = buildIndex;
    impl_->pendingLoadFrame_ = time_.frameCount;
}

// Starts a load spread over frames and returns the object to follow it by. A bad index gives one
// with failed_ set that is never scheduled; a good one takes the place of any load still pending.
std::shared_ptr<AsyncOperation> World::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(impl_->buildList_.size())) {
        Debug::LogError("Cena " + std::to_string(buildIndex) + " não está na lista de cenas.");
        op->failed_ = true;
        return op;
    }
    op->buildIndex_ = buildIndex;
    impl_->async_ = op;
    impl_->asyncFrame_ = time_.frameCount;
    return op;
}

// Reads one slice of the scene file per call, and ApplyPendingScene makes one call per frame.
// Progress runs up to 0.9; the rest is left for the activation.
void World::AdvanceAsyncLoad() {
    AsyncOperation& op = *impl_->async_;
    if (op.read_ == 0 && op.fileSize_ == 0) {
        std::filesystem::path file = cfg_.contentDir / impl_->buildList_[static_cast<size_t>(op.buildIndex_)].file;
        const long long size = ContentFiles::Size(file);
        if (size < 0) throw SceneDataError(file.string() + ": cannot read scene file");
        op.fileSize_ = static_cast<size_t>(size);
        // An empty file counts as one byte, so the progress division below has no zero and the
        // size is not asked again.
        if (op.fileSize_ == 0) op.fileSize_ = 1;
    }
    if (op.read_ < op.fileSize_) {
        // Read in slices so the loading bar moves on big scenes.
        constexpr size_t kSlice = 64 * 1024;
        std::filesystem::path file = cfg_.contentDir / impl_->buildList_[static_cast<size_t>(op.buildIndex_)].file;
        std::string chunk;
        if (ContentFiles::ReadAt(file, op.read_, std::min(kSlice, op.fileSize_ - op.read_), chunk) < 0)
            throw SceneDataError(file.string() + ": cannot read scene file");
        op.text_ += chunk;
        op.read_ += chunk.size();
        // Nothing more to read although the size promised it: taken as the end, or the load would
        // never finish.
        if (chunk.empty()) op.read_ = op.fileSize_;
        // A file of 256 KiB takes four frames, showing 0.225, 0.45, 0.675 and 0.9.
        op.progress_ = 0.9f * static_cast<float>(op.read_) / static_cast<float>(op.fileSize_);
        // Set to the exact constant, since ApplyPendingScene takes anything below 0.9f as still
        // reading and rounding might fall just short.
        if (op.read_ >= op.fileSize_) op.progress_ = 0.9f;
    }
}

// Step 1 of the frame. Reading and activation are separate turns, so a fully read scene appears in
// the next frame at the earliest, and only once allowSceneActivation is set.
void World::ApplyPendingScene() {
    if (impl_->async_ && impl_->asyncFrame_ < time_.frameCount && !impl_->async_->done_) {
        if (impl_->async_->progress_ < 0.9f) {
            AdvanceAsyncLoad();
        } else if (impl_->async_->allowSceneActivation) {
            auto op = impl_->async_;
            int index = op->buildIndex_;
            std::string text = std::move(op->text_);
            // Let go before the scene is replaced, so a load started by the new scene's Awake is
            // not wiped out afterwards. The local op keeps the object alive until it is marked
            // done.
            impl_->async_.reset();
            const auto& e = impl_->buildList_[static_cast<size_t>(index)];
            ReplaceScene(text, (cfg_.contentDir / e.file).string(), e.name, index);
            op->progress_ = 1.0f;
            op->done_ = true;
        }
    }
    if (impl_->pendingLoad_ >= 0 && impl_->pendingLoadFrame_ < time_.frameCount) {
        int index = impl_->pendingLoad_;
        // Cleared first: a load asked by the new scene's Awake survives, and a file that fails to
        // load is not tried again each frame.
        impl_->pendingLoad_ = -1;
        const auto& e = impl_->buildList_[static_cast<size_t>(index)];
        std::filesystem::path file = cfg_.contentDir / e.file;
        std::string text;
        if (!ContentFiles::Read(file, text)) throw SceneDataError(file.string() + ": cannot read scene file");
        ReplaceScene(text, file.string(), e.name, index);
    }
}

// Swaps the scene in a fixed order: build the new one, tell the systems, destroy the old one, tell
// the systems again, wake the new one. The two scenes exist side by side for a moment.
void World::ReplaceScene(const std::string& text, const std::string& fileLabel, const std::string& name, int index) {
    MakeCurrent();
    // Build the new scene first, unwoken: a bad file leaves the current scene as it was.
    std::vector<SceneObject*> roots = SceneBuilder::BuildScene(*this, text, fileLabel);
    for (auto& s : impl_->systems_) s.system->OnSceneUnloading();
    std::vector<SceneObject*> old;
    // The new roots are already registered in the world, so they must be told apart from the old
    // ones here.
    for (SceneObject* o : RootObjects())
        if (!o->keepAcrossLoads_ && std::find(roots.begin(), roots.end(), o) == roots.end()) old.push_back(o);
    for (SceneObject* o : old) DestroyTree(*o);
    BuryDead();
    // Loads asked by the old scene's last frame are void now.
    impl_->delayedDestroys_.erase(std::remove_if(impl_->delayedDestroys_.begin(), impl_->delayedDestroys_.end(),
                                                 [](const Impl::DelayedDestroy& d) { return !d.obj; }),
                                  impl_->delayedDestroys_.end());
    // Set before the systems and the new objects are called, so they see the new scene as the
    // active one.
    impl_->active_ = {name, index};
    for (auto& s : impl_->systems_) s.system->OnSceneLoaded();
    WakeTree(roots);
}

// Replaces the scene at once instead of at the next frame. With an empty name the file's stem
// serves: "vila.json" becomes "vila".
void World::LoadSceneFileNow(const std::filesystem::path& file, const std::string& sceneName, int buildIndex) {
    std::string text;
    if (!ContentFiles::Read(file, text)) throw SceneDataError(file.string() + ": cannot read scene file");
    ReplaceScene(text, file.string(), sceneName.empty() ? file.stem().string() : sceneName, buildIndex);
}

// Adds to the current scene: nothing is unloaded, the systems get no scene call, and the active
// scene's name stays.
void World::AddObjectsFromText(std::string_view text, const std::string& fileLabel) {
    MakeCurrent();
    std::vector<SceneObject*> roots = SceneBuilder::BuildScene(*this, std::string(text), fileLabel);
    WakeTree(roots);
}

// Reads a template file on first use and shares its parsed data afterwards. A file that throws
// leaves no entry, so the next call tries it again.
Template World::LoadTemplate(const std::string& name) {
    auto it = impl_->templates_.find(name);
    if (it != impl_->templates_.end()) return Template(name, it->second);
    auto data = SceneBuilder::LoadTemplateFile(*this, name);
    impl_->templates_[name] = data;
    return Template(name, data);
}

// May hold nulls for objects freed since the last CompactLists; callers must test each entry.
const std::vector<SceneObject*>& World::objectsInOrder() const { return impl_->objects_; }
const std::vector<World::BuildEntry>& World::buildList() const { return impl_->buildList_; }
SceneInfo World::activeScene() const { return impl_->active_; }
void World::ForgetTemplates() { impl_->templates_.clear(); }
