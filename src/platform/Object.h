#pragma once
// Weak links between scene objects and components.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

class SceneObject;
class Component;
class Transform;

// A fault of the scene data (a bad file, an unknown name, an unset link): the game stops with this message.
class SceneDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A link used unset. One that is no field of a behaviour (a class-wide link, a copy held in a
// local) cannot say where it was read: the world adds the behaviour whose call-back was running.
class UnsetLinkError final : public SceneDataError {
public:
    UnsetLinkError(const std::string& what, bool readerKnown) : SceneDataError(what), readerKnown_(readerKnown) {}
    [[nodiscard]] bool readerKnown() const { return readerKnown_; }
    // The same fault, naming the behaviour that read the link.
    [[nodiscard]] UnsetLinkError ReadBy(const Component& reader) const;

private:
    bool readerKnown_;
};

// Names a link that lives outside every object, for its message when it is used unset:
// `static inline Ref<T> instance{ClassWideLink{"T::instance"}};`
struct ClassWideLink {
    const char* name;
};

// Shared by an object and every link to it; cleared when the object is destroyed.
struct LifeToken {
    bool alive = true;
};
using Life = std::shared_ptr<LifeToken>;

// Base of everything a link can point at.
class Object {
public:
    Object() : life_(std::make_shared<LifeToken>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }
    [[nodiscard]] const Life& life() const { return life_; }
    [[nodiscard]] bool alive() const { return life_->alive; }

protected:
    void MarkDead() { life_->alive = false; }

private:
    Life life_;
};

// Type-erased side of a link, used by scene data and cloning.
class RefBase {
public:
    virtual ~RefBase() = default;
    // Points the link at an object (or the matching component on it); false when nothing there fits.
    virtual bool AssignObject(SceneObject* obj) = 0;
    virtual bool AssignComponent(Component* c) = 0;
    virtual void Reset() = 0;
    // What the link points at: its scene object and, for component links, the component.
    [[nodiscard]] virtual SceneObject* TargetObject() const = 0;
    [[nodiscard]] virtual Component* TargetComponent() const = 0;
    [[nodiscard]] virtual const char* TargetKind() const = 0;

    // Where the link lives, for the message when it is used unset.
    void SetSite(const Component* owner, const char* field) {
        site_owner_ = owner;
        site_field_ = field;
    }
    void SetSite(ClassWideLink link) {
        site_owner_ = nullptr;
        site_field_ = link.name;
    }

    // Stops with the fault of using this link (or the template it serves, `what`) unset.
    [[noreturn]] void FailUnset(const char* what = "link") const;

protected:
    const Component* site_owner_ = nullptr;
    const char* site_field_ = nullptr;
};

namespace ref_detail {
SceneObject* ObjectOf(Component* c);
Transform* TransformOf(SceneObject* o);
SceneObject* ObjectOfTransform(Transform* t);
const Life& LifeOf(SceneObject* o);
const Life& LifeOf(Component* c);
const char* TypeNameOf(const Component* c);
}  // namespace ref_detail

// A weak link: reads as unset once its target is destroyed. Dereferencing an unset link is a
// scene-data fault and stops with the owner and field named.
template <class T>
class Ref final : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(ClassWideLink link) { SetSite(link); }
    Ref(T* p) { Set(p); }
    Ref(T& p) { Set(&p); }
    Ref(const Ref& o) : RefBase(), life_(o.life_), ptr_(o.ptr_) {}
    Ref& operator=(const Ref& o) {
        life_ = o.life_;
        ptr_ = o.ptr_;
        return *this;
    }
    Ref& operator=(T* p) {
        Set(p);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    [[nodiscard]] T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    [[nodiscard]] explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* p = get();
        if (!p) FailUnset();
        return p;
    }
    T& operator*() const { return *operator->(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

    void Set(T* p) {
        ptr_ = p;
        if (!p) {
            life_.reset();
            return;
        }
        if constexpr (std::is_same_v<T, Transform>) {
            life_ = ref_detail::LifeOf(ref_detail::ObjectOfTransform(p));
        } else if constexpr (std::is_same_v<T, SceneObject>) {
            life_ = ref_detail::LifeOf(p);
        } else {
            life_ = ref_detail::LifeOf(static_cast<Component*>(p));
        }
    }

    bool AssignObject(SceneObject* obj) override;
    bool AssignComponent(Component* c) override;
    void Reset() override {
        life_.reset();
        ptr_ = nullptr;
    }
    [[nodiscard]] SceneObject* TargetObject() const override;
    [[nodiscard]] Component* TargetComponent() const override;
    [[nodiscard]] const char* TargetKind() const override;

private:
    Life life_;
    T* ptr_ = nullptr;
};
