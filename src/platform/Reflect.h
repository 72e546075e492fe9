#pragma once
// Scene-data fields and operations callable by name (button bindings, animation events,
// scene-bound event lists), and the registry of component types.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/SceneObject.h"

class Template;
class EventList;
class Behaviour;
class Collider;
struct Collision;

// The optional constant argument of a bound call.
struct Arg {
    std::variant<std::monostate, bool, int, float, std::string> value;
    Arg() = default;
    Arg(bool b) : value(b) {}
    Arg(int i) : value(i) {}
    Arg(float f) : value(f) {}
    Arg(std::string s) : value(std::move(s)) {}
    Arg(const char* s) : value(std::string(s)) {}
    [[nodiscard]] bool none() const { return value.index() == 0; }
    [[nodiscard]] bool AsBool() const;
    [[nodiscard]] int AsInt() const;
    [[nodiscard]] float AsFloat() const;
    [[nodiscard]] std::string AsString() const;
};

using MethodInvoker = std::function<void(Component&, const Arg&)>;

namespace reflect_detail {
template <class C, class A>
MethodInvoker Wrap(void (C::*fn)(A)) {
    return [fn](Component& c, const Arg& a) {
        using D = std::decay_t<A>;
        auto& self = static_cast<C&>(c);
        if constexpr (std::is_same_v<D, bool>)
            (self.*fn)(a.AsBool());
        else if constexpr (std::is_same_v<D, int>)
            (self.*fn)(a.AsInt());
        else if constexpr (std::is_same_v<D, float>)
            (self.*fn)(a.AsFloat());
        else if constexpr (std::is_same_v<D, std::string>)
            (self.*fn)(a.AsString());
        else
            static_assert(sizeof(D) == 0, "bound operations take bool, int, float or string");
    };
}
template <class C>
MethodInvoker Wrap(void (C::*fn)()) {
    return [fn](Component& c, const Arg&) { (static_cast<C&>(c).*fn)(); };
}
}  // namespace reflect_detail

// Visits the fields of a component. The scene loader, the cloner and the method registry
// each implement it; a component lists its fields once in Reflect().
class Reflector {
public:
    virtual ~Reflector() = default;
    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, int& v) = 0;
    virtual void Field(const char* name, float& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, Vector2& v) = 0;
    virtual void Field(const char* name, Vector3& v) = 0;
    virtual void Field(const char* name, Quaternion& v) = 0;
    virtual void Field(const char* name, Color& v) = 0;
    virtual void Field(const char* name, RefBase& v) = 0;
    virtual void Field(const char* name, Template& v) = 0;
    virtual void Field(const char* name, EventList& v) = 0;

    template <class E>
    requires std::is_enum_v<E>
    void Field(const char* name, E& v) {
        int i = static_cast<int>(v);
        Field(name, i);
        v = static_cast<E>(i);
    }
    // Small value types that stand for one plain field (an audio clip is its name).
    template <class T>
    requires requires(T& t, Reflector& r) { t.ReflectAs(r, ""); }
    void Field(const char* name, T& v) { v.ReflectAs(*this, name); }
    template <class T>
    void Field(const char* name, std::vector<T>& v) {
        List(
            name, v.size(), [&v](size_t n) { v.resize(n); },
            [&v](Reflector& r, size_t i) {
                if constexpr (std::is_same_v<T, bool>) {
                    bool b = v[i];
                    r.Field("", b);
                    v[i] = b;
                } else {
                    r.Field("", v[i]);
                }
            });
    }

    // An operation that scene data may call by name.
    template <class C, class... A>
    void Method(const char* name, void (C::*fn)(A...)) {
        if (WantsMethods()) AddMethod(name, reflect_detail::Wrap(fn));
    }

    // The component whose fields are being visited (links record it for their messages).
    Component* current = nullptr;

protected:
    virtual void List(const char* name, size_t size, const std::function<void(size_t)>& resize,
                      const std::function<void(Reflector&, size_t)>& element) = 0;
    [[nodiscard]] virtual bool WantsMethods() const { return false; }
    virtual void AddMethod(const char* name, MethodInvoker fn) { (void)name, (void)fn; }
};

// A visitor that passes over every field and list; a subclass overrides only the kinds it
// looks for (the links, say, or nothing but the methods).
class FieldSkipper : public Reflector {
public:
    void Field(const char*, bool&) override {}
    void Field(const char*, int&) override {}
    void Field(const char*, float&) override {}
    void Field(const char*, std::string&) override {}
    void Field(const char*, Vector2&) override {}
    void Field(const char*, Vector3&) override {}
    void Field(const char*, Quaternion&) override {}
    void Field(const char*, Color&) override {}
    void Field(const char*, RefBase&) override {}
    void Field(const char*, Template&) override {}
    void Field(const char*, EventList&) override {}
    using Reflector::Field;

protected:
    void List(const char*, size_t, const std::function<void(size_t)>&,
              const std::function<void(Reflector&, size_t)>&) override {}
};

// A registered component type.
// The contact call-backs of Behaviour that a class overrides, as bits of TypeInfo::contactCalls:
// the physics passes over objects none of whose behaviours would hear a contact (a villager's
// hit zones stay inside its door marker every step and do nothing with it).
enum class ContactCall : int { TriggerEnter = 1, TriggerStay = 2, TriggerExit = 4, CollisionEnter = 8 };

namespace reflect_detail {
// A call-back still of Behaviour's own type is not overridden; anything else (an override, or
// an overload set that cannot be named) counts as a listener.
template <class T>
constexpr int ContactCallsOf() {
    if constexpr (!std::is_base_of_v<Behaviour, T>) {
        return 0;
    } else {
        int bits = 0;
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::OnTriggerEnter), void (Behaviour::*)(Collider&)>;
                      })
            bits |= static_cast<int>(ContactCall::TriggerEnter);
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::OnTriggerStay), void (Behaviour::*)(Collider&)>;
                      })
            bits |= static_cast<int>(ContactCall::TriggerStay);
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::OnTriggerExit), void (Behaviour::*)(Collider&)>;
                      })
            bits |= static_cast<int>(ContactCall::TriggerExit);
        if constexpr (!requires {
                          requires std::is_same_v<decltype(&T::OnCollisionEnter), void (Behaviour::*)(Collision&)>;
                      })
            bits |= static_cast<int>(ContactCall::CollisionEnter);
        return bits;
    }
}
}  // namespace reflect_detail

struct TypeInfo {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> create;
    // Filled on first use by running Reflect with a method collector.
    mutable std::unordered_map<std::string, MethodInvoker> methods;
    mutable bool methodsCollected = false;
    // False when the type keeps Behaviour's empty Update / LateUpdate: the frame skips it.
    bool hasUpdate = true;
    bool hasLateUpdate = true;
    int contactCalls = 0;  // ContactCall bits the class overrides
    // The first TypeInfo registered for this C++ type: one key per concrete type for lookups.
    const TypeInfo* canonical = nullptr;
    [[nodiscard]] const MethodInvoker* FindMethod(const std::string& name, const Component& sample) const;
};

class TypeRegistry final {
public:
    static TypeRegistry& Get();
    void Add(std::unique_ptr<TypeInfo> t);
    [[nodiscard]] const TypeInfo* Find(std::string_view name) const;
    [[nodiscard]] const TypeInfo* Find(std::type_index t) const;
    template <class T>
    [[nodiscard]] const TypeInfo& Of() const {
        const TypeInfo* t = Find(std::type_index(typeid(T)));
        if (!t) throw SceneDataError(std::string("component type not registered: ") + typeid(T).name());
        return *t;
    }

private:
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<std::unique_ptr<TypeInfo>> all_;
};

template <class T>
struct TypeRegistrar {
    explicit TypeRegistrar(const char* name) {
        auto t = std::make_unique<TypeInfo>(
            TypeInfo{name, std::type_index(typeid(T)), [] { return std::unique_ptr<Component>(new T()); }, {}, false});
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            // &T::Update names Behaviour's own unless T or a class between declares one.
            t->hasUpdate = !std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
            t->hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>;
        }
        t->contactCalls = reflect_detail::ContactCallsOf<T>();
        TypeRegistry::Get().Add(std::move(t));
    }
};

// Registers a component type under its class name so scene data can name it.
#define REGISTER_COMPONENT(Type) \
    static const TypeRegistrar<Type> registrar_##Type { #Type }

template <class T>
T& SceneObject::AddComponent() {
    return static_cast<T&>(AddComponent(TypeRegistry::Get().Of<T>()));
}

// Calls a named operation on a component; false when the type has no such operation.
bool CallMethod(Component& target, const std::string& method, const Arg& arg = {});

// A list of calls bound in scene data (target object, component type, operation, argument),
// invoked in order. Targets that were destroyed are skipped.
class EventList final {
public:
    struct Entry {
        Ref<SceneObject> target;
        std::string component;  // type name; empty: the first component that has the operation
        std::string method;
        Arg arg;
    };
    std::vector<Entry> entries;

    void Invoke() const;
    [[nodiscard]] bool empty() const { return entries.empty(); }
    [[nodiscard]] size_t size() const { return entries.size(); }
};
