#pragma once
// Scene objects, their transforms and their components.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

class World;
class SceneObject;
class Reflector;
struct TypeInfo;
class Component;
struct TransformStamps;

namespace component_cast {
template <class T>
T* As(Component* c);
// The key components of the registered C++ type `t` carry (null: not registered).
const TypeInfo* KeyOf(const std::type_info& t);
}  // namespace component_cast

// Position, rotation and scale of a scene object, relative to its parent.
class Transform final {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] SceneObject& gameObject() const { return *owner_; }

    [[nodiscard]] Vector3 localPosition() const { return localPosition_; }
    [[nodiscard]] Quaternion localRotation() const { return localRotation_; }
    [[nodiscard]] Vector3 localScale() const { return localScale_; }
    [[nodiscard]] Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    [[nodiscard]] Vector3 position() const;
    [[nodiscard]] Quaternion rotation() const;
    [[nodiscard]] Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    // Product of the scales up the hierarchy (ignores skew, as the game never shears).
    [[nodiscard]] Vector3 lossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    [[nodiscard]] Vector3 forward() const { return rotation() * Vector3::forward(); }
    [[nodiscard]] Vector3 right() const { return rotation() * Vector3::right(); }
    [[nodiscard]] Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
    // Rotates by Euler angles in degrees about the object's own axes.
    void Rotate(Vector3 eulerDegrees) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees)); }
    void LookAt(Vector3 worldPoint, Vector3 up = Vector3::up());

    [[nodiscard]] Matrix4 localToWorldMatrix() const;
    [[nodiscard]] Vector3 TransformPoint(Vector3 local) const;
    [[nodiscard]] Vector3 InverseTransformPoint(Vector3 world) const;
    [[nodiscard]] Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    [[nodiscard]] Vector3 InverseTransformDirection(Vector3 world) const {
        return Quaternion::Inverse(rotation()) * world;
    }

    [[nodiscard]] Transform* parent() const { return parent_; }
    // Moves this object under `newParent` (null: to the scene root), keeping its world pose if asked.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
    [[nodiscard]] Transform* GetChild(int index) const;
    // A direct child by name, or a path of names separated by '/'.
    [[nodiscard]] Transform* Find(std::string_view nameOrPath) const;
    [[nodiscard]] Transform& root();
    [[nodiscard]] bool IsChildOf(const Transform& other) const;
    [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }

private:
    friend class World;
    friend struct TransformStamps;  // engine/TransformStamps.h: what systems read to skip work
    [[nodiscard]] uint64_t version() const {
        countLooked_ = true;
        if (!watched_) Watch();
        // A top transform moved alone stamps only itself: everything below reads its stamp.
        return version_ > top_->version_ ? version_ : top_->version_;
    }
    [[nodiscard]] static uint64_t changeCount();
    [[nodiscard]] static uint64_t hierarchyChangeCount();
    friend class SceneObject;
    void Touch();
    // From the first read of its version on, a transform is stamped by every change above
    // it; parts whose version nobody reads (a model's meshes, sound emitters) are passed
    // over by the walk, so their version stays as it was until someone asks.
    void Watch() const;
    // Whether a version or the change count was read since the count last went up: changes
    // nobody saw in between share one count, so a part posed after its parent stops there.
    static inline bool countLooked_ = true;
    // Whoever has no parent: a villager placed by its agent moves as a whole, and the parts
    // below (a version read for each collider) see its stamp without being walked.
    void SetTopBelow(Transform* top);
    // The version beside the children: the walk in Touch reads only these.
    uint64_t version_ = 1;
    Transform* top_ = this;  // the topmost ancestor (itself at the root)
    // Of a top: the latest stamp of any change at or below it, so a system can pass over a
    // whole still tree (a villager's dozen colliders) without reading each part's version.
    uint64_t treeVersion_ = 1;
    mutable bool watched_ = false;       // its version has been read
    mutable bool watchedBelow_ = false;  // some part below has been read
    std::vector<Transform*> children_;
    Transform* parent_ = nullptr;
    SceneObject* owner_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
};

// Anything on a scene object. Components of the engine (colliders, animators, agents,
// audio sources, widgets...) and the game's behaviours all derive from this.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    [[nodiscard]] SceneObject& gameObject() const { return *owner_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] World& world() const;
    [[nodiscard]] const std::string& name() const;
    [[nodiscard]] const std::string& tag() const;
    [[nodiscard]] bool CompareTag(std::string_view t) const;
    template <class T>
    [[nodiscard]] T* GetComponent() const;
    template <class T>
    [[nodiscard]] T* GetComponentInParent() const;
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    // Enabling calls OnEnable (and disabling OnDisable) when the object is active in the hierarchy.
    void SetEnabled(bool e);
    // Enabled and on an object that is active in the hierarchy.
    [[nodiscard]] bool isActiveAndEnabled() const;

    // The registered type of this component (name, factory, methods).
    [[nodiscard]] const TypeInfo& typeInfo() const { return *type_; }
    [[nodiscard]] const char* typeName() const;

    // Scene-data fields and callable operations.
    virtual void Reflect(Reflector& r) { (void)r; }

    // Engine call-backs.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

protected:
    friend class World;
    friend class SceneObject;
    friend class SceneBuilder;
    template <class T>
    friend T* component_cast::As(Component* c);
    SceneObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    const TypeInfo* typeKey_ = nullptr;  // type_->canonical
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable has been called and OnDisable not since
    bool destroyed_ = false;
};

class SceneObject final : public Object {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    [[nodiscard]] const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void SetTag(std::string t);
    [[nodiscard]] bool CompareTag(std::string_view t) const { return tag_ == t; }
    [[nodiscard]] int layer() const { return layer_; }
    void SetLayer(int l);
    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation calls OnEnable (first Awake) of enabled components down the hierarchy;
    // deactivation calls OnDisable and ends their timed sequences.
    void SetActive(bool a);

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    [[nodiscard]] World& world() const { return *world_; }
    [[nodiscard]] bool isDestroyed() const { return destroyRequested_ || !alive(); }

    // Adds a component of a registered type; it gets Awake (and OnEnable) at once when active.
    template <class T>
    T& AddComponent();
    Component& AddComponent(const TypeInfo& type);
    template <class T>
    [[nodiscard]] T* GetComponent() const;
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponents() const;
    // Into a list the caller keeps, so asking every frame allocates nothing once it has grown.
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    [[nodiscard]] T* GetComponentInParent() const;
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    [[nodiscard]] Component* GetComponentByTypeName(std::string_view typeName) const;
    // Path from the scene root, names joined by '/'.
    [[nodiscard]] std::string path() const;
    [[nodiscard]] bool keptAcrossLoads() const { return keepAcrossLoads_; }

private:
    friend class World;
    friend class Component;
    friend class Transform;
    friend class SceneBuilder;
    friend struct TransformStamps;
    [[nodiscard]] static uint64_t layerChangeCount();
    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    // Kept as activity or parents change (every behaviour's Update asks it each frame).
    void RefreshActivity();
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool keepAcrossLoads_ = false;
    bool inScene_ = true;  // false for the hidden originals of template files
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- inline templates ----

inline Transform& Component::transform() const { return owner_->transform(); }
inline World& Component::world() const { return owner_->world(); }
inline bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && owner_->activeInHierarchy(); }

namespace component_cast {
// The T part of `c` found through `cast` (a dynamic_cast to T), remembered per concrete
// type: every villager's hit zones look up their enemy every frame, and a failing
// dynamic_cast compares type names. Kept in SceneObject.cpp.
void* Lookup(Component* c, const std::type_info& want, void* (*cast)(Component*));

// The component as a T, or null.
template <class T>
T* As(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (std::is_final_v<T>) {
        // Nothing derives from T: a component is a T exactly when it was made as one.
        static const TypeInfo* const key = KeyOf(typeid(T));
        if (key && c->typeKey_) return c->typeKey_ == key ? static_cast<T*>(c) : nullptr;
        return dynamic_cast<T*>(c);
    } else {
        return static_cast<T*>(Lookup(c, typeid(T), [](Component* x) -> void* { return dynamic_cast<T*>(x); }));
    }
}
}  // namespace component_cast

template <class T>
T* SceneObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* p = component_cast::As<T>(c.get())) return p;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* p = component_cast::As<T>(c.get())) out.push_back(p);
    return out;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
    out.clear();
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* p = component_cast::As<T>(c.get())) out.push_back(p);
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* p = t->gameObject().GetComponent<T>()) return p;
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* p = GetComponent<T>()) return p;
    for (Transform* c : transform_.children())
        if (auto* p = c->gameObject().GetComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* p : GetComponents<T>()) out.push_back(p);
    for (Transform* c : transform_.children())
        for (T* p : c->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(p);
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}

// ---- Ref<T> parts that need the full types ----

template <class T>
bool Ref<T>::AssignObject(SceneObject* obj) {
    if (!obj) {
        Reset();
        return true;
    }
    if constexpr (std::is_same_v<T, SceneObject>) {
        Set(obj);
        return true;
    } else if constexpr (std::is_same_v<T, Transform>) {
        Set(&obj->transform());
        return true;
    } else {
        T* c = obj->GetComponent<T>();
        if (!c) return false;
        Set(c);
        return true;
    }
}

template <class T>
bool Ref<T>::AssignComponent(Component* c) {
    if (!c) {
        Reset();
        return true;
    }
    if constexpr (std::is_same_v<T, SceneObject>) {
        Set(&c->gameObject());
        return true;
    } else if constexpr (std::is_same_v<T, Transform>) {
        Set(&c->transform());
        return true;
    } else {
        T* p = dynamic_cast<T*>(c);
        if (!p) return false;
        Set(p);
        return true;
    }
}

template <class T>
SceneObject* Ref<T>::TargetObject() const {
    T* p = get();
    if (!p) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) {
        return p;
    } else if constexpr (std::is_same_v<T, Transform>) {
        return &p->gameObject();
    } else {
        return &static_cast<Component*>(p)->gameObject();
    }
}

template <class T>
Component* Ref<T>::TargetComponent() const {
    if constexpr (std::is_same_v<T, SceneObject> || std::is_same_v<T, Transform>) {
        return nullptr;
    } else {
        return get();
    }
}

template <class T>
const char* Ref<T>::TargetKind() const {
    if constexpr (std::is_same_v<T, SceneObject>) {
        return "object";
    } else if constexpr (std::is_same_v<T, Transform>) {
        return "transform";
    } else {
        return "component";
    }
}
