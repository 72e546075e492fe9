/*
 * Turns an operation name from scene data into a call on a live component. Registration fills a
 * process-wide registry keyed by name and by C++ type; the first lookup on a type runs Reflect on
 * a sample component to gather its operations into a map that later lookups reuse.
 * EventList::Invoke goes through CallMethod for each bound entry, and the stored invoker converts
 * the Arg to the parameter type.
 */
#include "platform/Reflect.h"

#include "platform/Services.h"

bool Arg::AsBool() const {
    if (auto* b = std::get_if<bool>(&value)) return *b;
    if (auto* i = std::get_if<int>(&value)) return *i != 0;
    if (auto* f = std::get_if<float>(&value)) return *f != 0.0f;
    return false;
}
int Arg::AsInt() const {
    if (auto* i = std::get_if<int>(&value)) return *i;
    if (auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2. Text is not parsed, so "5" gives 0.
    if (auto* f = std::get_if<float>(&value)) return static_cast<int>(*f);
    return 0;
}
float Arg::AsFloat() const {
    if (auto* f = std::get_if<float>(&value)) return *f;
    if (auto* i = std::get_if<int>(&value)) return static_cast<float>(*i);
    if (auto* b = std::get_if<bool>(&value)) return *b ? 1.0f : 0.0f;
    return 0.0f;
}
std::string Arg::AsString() const {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    return {};
}

namespace {
// Runs Reflect only to gather the operations a type offers.
class MethodCollector final : public FieldSkipper {
public:
    explicit MethodCollector(std::unordered_map<std::string, MethodInvoker>& out) : out_(out) {}

protected:
    [[nodiscard]] bool WantsMethods() const override { return true; }
    // emplace does not overwrite, so a name offered twice keeps its first operation.
    void AddMethod(const char* name, MethodInvoker fn) override { out_.emplace(name, std::move(fn)); }

private:
    std::unordered_map<std::string, MethodInvoker>& out_;
};
}  // namespace

const MethodInvoker* TypeInfo::FindMethod(const std::string& method, const Component& sample) const {
    if (!methodsCollected) {
        // Set even when nothing is gathered, so a type without operations is not scanned on every
        // lookup.
        methodsCollected = true;
        MethodCollector mc(methods);
        // Reflect does not change a component when only methods are gathered.
        const_cast<Component&>(sample).Reflect(mc);
    }
    auto it = methods.find(method);
    return it == methods.end() ? nullptr : &it->second;
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry r;
    return r;
}

void TypeRegistry::Add(std::unique_ptr<TypeInfo> t) {
    // Must run before byType_ is updated, or the type would find itself. Registered as A, then B,
    // both entries have A as canonical, while lookup by type returns B.
    const TypeInfo* before = Find(t->type);
    t->canonical = before ? before->canonical : t.get();
    byName_[t->name] = t.get();
    byType_.insert_or_assign(t->type, t.get());
    all_.push_back(std::move(t));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

bool CallMethod(Component& target, const std::string& method, const Arg& arg) {
    const MethodInvoker* m = target.typeInfo().FindMethod(method, target);
    if (!m) return false;
    (*m)(target, arg);
    return true;
}

void EventList::Invoke() const {
    // A listener may change the list; call a snapshot.
    std::vector<Entry> snapshot = entries;
    // Entries a listener adds wait for the next Invoke; those it removes are still called.
    for (const Entry& e : snapshot) {
        SceneObject* obj = e.target.get();
        if (!obj) continue;
        bool called = false;
        for (size_t i = 0; i < obj->components().size() && !called; ++i) {
            Component& c = *obj->components()[i];
            if (!e.component.empty() && e.component != c.typeName()) continue;
            // False keeps the search going; the first success ends it, so one entry calls at most
            // one component.
            called = CallMethod(c, e.method, e.arg);
        }
        if (!called)
            Debug::LogWarning("evento: " + obj->path() + " não tem a operação " +
                              (e.component.empty() ? "" : e.component + ".") + e.method);
    }
}
