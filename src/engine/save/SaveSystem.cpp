#include "engine/save/SaveSystem.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/save/SaveFile.h"
#include "platform/Animator.h"
#include "platform/Navigation.h"
#include "platform/Reflect.h"
#include "platform/SaveGame.h"

using nlohmann::json;

REGISTER_WORLD_SYSTEM(SaveSystem, SaveSystem::kOrder);

namespace {
// ---------------------------------------------------------------- class-wide values
struct ClassWideEntry {
    bool* b = nullptr;
    int* i = nullptr;
    float* f = nullptr;
};
std::map<std::string, ClassWideEntry>& ClassWides() {
    static std::map<std::string, ClassWideEntry> table;
    return table;
}

json Vec(std::initializer_list<float> v) {
    json a = json::array();
    for (float x : v) a.push_back(static_cast<double>(x));
    return a;
}
bool ReadVec(const json& a, float* out, size_t n) {
    if (!a.is_array() || a.size() != n) return false;
    for (size_t k = 0; k < n; ++k) {
        if (!a[k].is_number()) return false;
        out[k] = a[k].get<float>();
    }
    return true;
}

// Writes a component's plain fields into a JSON object; links, templates, event lists and
// lists are the scene's own and stay as the scene builds them.
class FieldWriter final : public FieldSkipper {
public:
    explicit FieldWriter(json& out) : out_(out) {}
    using FieldSkipper::Field;
    void Field(const char* n, bool& v) override { out_[n] = v; }
    void Field(const char* n, int& v) override { out_[n] = v; }
    void Field(const char* n, float& v) override { out_[n] = static_cast<double>(v); }
    void Field(const char* n, std::string& v) override { out_[n] = v; }
    void Field(const char* n, Vector2& v) override { out_[n] = Vec({v.x, v.y}); }
    void Field(const char* n, Vector3& v) override { out_[n] = Vec({v.x, v.y, v.z}); }
    void Field(const char* n, Quaternion& v) override { out_[n] = Vec({v.x, v.y, v.z, v.w}); }
    void Field(const char* n, Color& v) override { out_[n] = Vec({v.r, v.g, v.b, v.a}); }

private:
    json& out_;
};

// Sets the fields a body holds; a field the body lacks (or of another kind) is left as it is.
class FieldReader final : public FieldSkipper {
public:
    explicit FieldReader(const json& in) : in_(in) {}
    using FieldSkipper::Field;
    void Field(const char* n, bool& v) override {
        if (auto* j = find(n); j && j->is_boolean()) v = j->get<bool>();
    }
    void Field(const char* n, int& v) override {
        if (auto* j = find(n); j && j->is_number_integer()) v = j->get<int>();
    }
    void Field(const char* n, float& v) override {
        if (auto* j = find(n); j && j->is_number()) v = j->get<float>();
    }
    void Field(const char* n, std::string& v) override {
        if (auto* j = find(n); j && j->is_string()) v = j->get<std::string>();
    }
    void Field(const char* n, Vector2& v) override {
        if (float a[2]; read(n, a, 2)) v = {a[0], a[1]};
    }
    void Field(const char* n, Vector3& v) override {
        if (float a[3]; read(n, a, 3)) v = {a[0], a[1], a[2]};
    }
    void Field(const char* n, Quaternion& v) override {
        if (float a[4]; read(n, a, 4)) v = {a[0], a[1], a[2], a[3]};
    }
    void Field(const char* n, Color& v) override {
        if (float a[4]; read(n, a, 4)) v = {a[0], a[1], a[2], a[3]};
    }

private:
    const json* find(const char* n) const {
        auto it = in_.find(n);
        return it == in_.end() ? nullptr : &*it;
    }
    bool read(const char* n, float* out, size_t count) const {
        const json* j = find(n);
        return j && ReadVec(*j, out, count);
    }
    const json& in_;
};

// A component's flag and plain fields as bytes, to tell cheaply whether it changed.
class StateBytes final : public FieldSkipper {
public:
    explicit StateBytes(std::string& out) : out_(out) {}
    using FieldSkipper::Field;
    void Field(const char*, bool& v) override { out_.push_back(v ? '\1' : '\0'); }
    void Field(const char*, int& v) override { Raw(&v, sizeof v); }
    void Field(const char*, float& v) override { Raw(&v, sizeof v); }
    void Field(const char*, std::string& v) override {
        const uint32_t n = static_cast<uint32_t>(v.size());
        Raw(&n, sizeof n);
        out_.append(v);
    }
    void Field(const char*, Vector2& v) override { Raw(&v, sizeof v); }
    void Field(const char*, Vector3& v) override { Raw(&v, sizeof v); }
    void Field(const char*, Quaternion& v) override { Raw(&v, sizeof v); }
    void Field(const char*, Color& v) override { Raw(&v, sizeof v); }
    void Raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }

private:
    std::string& out_;
};

// An object's own state: activity, tag and (with components) its local pose.
void HeadBytes(SceneObject& o, std::string& out) {
    out.clear();
    out.push_back(o.activeSelf() ? '\1' : '\0');
    out.append(o.tag());
    out.push_back('\0');
    if (!o.components().empty()) {
        Vector3 p = o.transform().localPosition();
        Quaternion q = o.transform().localRotation();
        out.append(reinterpret_cast<const char*>(&p), sizeof p);
        out.append(reinterpret_cast<const char*>(&q), sizeof q);
    }
}
void ComponentBytes(Component& c, std::string& out) {
    out.clear();
    out.push_back(c.enabled() ? '\1' : '\0');
    StateBytes b(out);
    b.current = &c;
    c.Reflect(b);
}

// ---------------------------------------------------------------- animators
// An animator's parameters ([id, value, kind]) and layers ([id, weight, state, time, last
// time, fresh, state blended from, its time, its fresh, blend time, blend length]), so a
// continued villager stands mid-stride where he was, not at his spawn.
json AnimatorJson(const Animator& a) {
    const AnimatorRuntime::Saved st = AnimationSystem::RuntimeOf(a).Save();
    json params = json::array();
    for (const auto& p : st.params)
        params.push_back({p.hash, p.kind == ParamKind::Float ? json(static_cast<double>(p.f)) : json(p.i),
                          static_cast<int>(p.kind)});
    json layers = json::array();
    for (const auto& l : st.layers)
        layers.push_back({l.layer, static_cast<double>(l.weight), l.state, static_cast<double>(l.norm),
                          static_cast<double>(l.lastNorm), l.fresh, l.prev, static_cast<double>(l.prevNorm),
                          l.prevFresh, static_cast<double>(l.blendTime), static_cast<double>(l.blendDuration)});
    return {{"p", std::move(params)}, {"l", std::move(layers)}};
}

// The saved state as the runtime takes it; entries not of that shape are passed over.
AnimatorRuntime::Saved AnimatorSaved(const json& j) {
    AnimatorRuntime::Saved st;
    if (!j.is_object()) return st;
    auto num = [](const json& v) { return v.is_number() ? v.get<float>() : 0.0f; };
    if (auto p = j.find("p"); p != j.end() && p->is_array())
        for (const json& e : *p) {
            if (!e.is_array() || e.size() != 3 || !e[0].is_number_integer() || !e[1].is_number() ||
                !e[2].is_number_integer() || e[2].get<int>() < 0 || e[2].get<int>() > 3)
                continue;
            AnimatorRuntime::Saved::P sp;
            sp.hash = e[0].get<int>();
            sp.kind = static_cast<ParamKind>(e[2].get<int>());
            if (sp.kind == ParamKind::Float)
                sp.f = num(e[1]);
            else
                sp.i = e[1].is_number_integer() ? e[1].get<int>() : static_cast<int>(num(e[1]));
            st.params.push_back(sp);
        }
    if (auto l = j.find("l"); l != j.end() && l->is_array())
        for (const json& e : *l) {
            if (!e.is_array() || e.size() != 11 || !e[0].is_number_integer() || !e[2].is_number_integer() ||
                !e[5].is_boolean() || !e[6].is_number_integer() || !e[8].is_boolean())
                continue;
            AnimatorRuntime::Saved::L sl;
            sl.layer = e[0].get<int>();
            sl.weight = num(e[1]);
            sl.state = e[2].get<int>();
            sl.norm = num(e[3]);
            sl.lastNorm = num(e[4]);
            sl.fresh = e[5].get<bool>();
            sl.prev = e[6].get<int>();
            sl.prevNorm = num(e[7]);
            sl.prevFresh = e[8].get<bool>();
            sl.blendTime = num(e[9]);
            sl.blendDuration = num(e[10]);
            st.layers.push_back(sl);
        }
    return st;
}

// Animators whose state was saved, put on once the objects' activity is as saved (an object
// woken by the load may start its animator over in OnEnable).
using AnimatorRestores = std::vector<std::pair<Ref<SceneObject>, std::pair<size_t, const json*>>>;

json ComponentJson(Component& c, size_t index) {
    json cj = {{"i", index}, {"k", c.typeName()}, {"e", c.enabled()}};
    json fields = json::object();
    FieldWriter fw(fields);
    fw.current = &c;
    c.Reflect(fw);
    if (!fields.empty()) cj["f"] = std::move(fields);
    if (auto* p = dynamic_cast<Persistent*>(&c)) {
        json st = json::object();
        FieldWriter sw(st);
        sw.current = &c;
        p->Persist(sw);
        cj["s"] = std::move(st);
    }
    if (auto* a = dynamic_cast<Animator*>(&c)) cj["an"] = AnimatorJson(*a);
    return cj;
}

// Puts a saved component list onto an object: by place in the object's list (of the same
// type), else the n-th of that type.
void ApplyComponents(SceneObject& o, const json& cs, AnimatorRestores& animators) {
    std::unordered_map<std::string, int> seen;
    for (const json& cj : cs) {
        const std::string type = cj["k"].get<std::string>();
        int nth = seen[type]++;
        Component* c = nullptr;
        if (auto i = cj.find("i");
            i != cj.end() && i->is_number_unsigned() && i->get<size_t>() < o.components().size()) {
            Component* at = o.components()[i->get<size_t>()].get();
            if (type == at->typeName()) c = at;
        }
        if (!c)
            for (auto& have : o.components())
                if (have->typeName() == type && nth-- == 0) {
                    c = have.get();
                    break;
                }
        if (!c) continue;
        if (auto f = cj.find("f"); f != cj.end()) {
            FieldReader fr(*f);
            fr.current = c;
            c->Reflect(fr);
        }
        if (auto st = cj.find("s"); st != cj.end())
            if (auto* pc = dynamic_cast<Persistent*>(c)) {
                FieldReader sr(*st);
                sr.current = c;
                pc->Persist(sr);
            }
        if (auto e = cj.find("e"); e != cj.end() && e->is_boolean() && c->enabled() != e->get<bool>())
            c->SetEnabled(e->get<bool>());
        if (auto an = cj.find("an"); an != cj.end() && dynamic_cast<Animator*>(c)) {
            const auto& list = o.components();
            const size_t at = static_cast<size_t>(
                std::find_if(list.begin(), list.end(), [&](const auto& h) { return h.get() == c; }) - list.begin());
            animators.push_back({Ref<SceneObject>(&o), {at, &*an}});
        }
    }
}

bool IsStringArray(const json& j) {
    if (!j.is_array()) return false;
    for (const json& e : j)
        if (!e.is_string()) return false;
    return true;
}

// A stable name for every object of the scene: its path, with "#k" for the k-th of siblings of
// one name (a village has many "Aldrok"), so a save finds the same object in a fresh load.
using Keyed = std::vector<std::pair<std::string, SceneObject*>>;
void Walk(const std::vector<SceneObject*>& level, const std::string& prefix, Keyed& out) {
    std::unordered_map<std::string, int> seen;
    for (SceneObject* o : level) {
        if (!o || o->isDestroyed()) continue;
        int k = seen[o->name()]++;
        std::string key = prefix + o->name() + (k ? "#" + std::to_string(k) : "");
        out.emplace_back(key, o);
        std::vector<SceneObject*> kids;
        for (Transform* t : o->transform().children()) kids.push_back(&t->gameObject());
        Walk(kids, key + "/", out);
    }
}
Keyed SceneObjects(World& w) {
    Keyed out;
    Walk(w.RootObjects(), "", out);
    return out;
}

void Warn(World& w, const std::string& line) { w.log().Write(LogLevel::Warning, line); }
}  // namespace

// ---------------------------------------------------------------- SaveGame facade
namespace SaveGame {
ClassWide::ClassWide(const char* name, bool& v) { ClassWides()[name].b = &v; }
ClassWide::ClassWide(const char* name, int& v) { ClassWides()[name].i = &v; }
ClassWide::ClassWide(const char* name, float& v) { ClassWides()[name].f = &v; }

static SaveSystem* System() {
    World* w = World::Current();
    return w ? w->GetSystem<SaveSystem>() : nullptr;
}
void Checkpoint(std::string_view reason) {
    if (SaveSystem* s = System()) s->Checkpoint(reason);
}
bool Available() {
    SaveSystem* s = System();
    return s && s->Available();
}
std::string Continue() {
    SaveSystem* s = System();
    return s ? s->Continue() : std::string();
}
double PlayTime() {
    SaveSystem* s = System();
    return s ? s->playTime() : 0.0;
}
}  // namespace SaveGame

// ---------------------------------------------------------------- the system
SaveSystem::SaveSystem(World& w) : world_(w) { path_ = DefaultPathFor(w.config().preferencesPath); }

SaveSystem::~SaveSystem() {
    // The process is ending: what was handed to the worker reaches the disk first.
    writer_.Wait();
}

std::string SaveSystem::DefaultPathFor(const std::string& preferencesPath) {
    // Beside the preferences, named after them, so worlds with stores side by side (tests in one
    // temporary folder) keep their saves apart; no preferences file, no save either.
    if (preferencesPath.empty()) return {};
    std::filesystem::path p(preferencesPath);
    return (p.parent_path() / (p.stem().string() + ".save.json")).string();
}

void SaveSystem::Checkpoint(std::string_view reason) {
    sceneCheckpointed_ = true;
    if (!path_.empty()) pending_ = std::string(reason);
}

void SaveSystem::CheckpointIfPlaying(std::string_view reason) {
    // Now, between frames: a phone may end the process before another frame runs.
    if (sceneCheckpointed_ && !held_) WriteNow(reason);
}

std::unordered_map<const SceneObject*, std::string> SaveSystem::OriginKeys() const {
    std::unordered_map<const SceneObject*, std::string> keys;
    for (const Origin& e : origin_)
        if (SceneObject* o = e.ref.get(); o && !o->isDestroyed()) keys.emplace(o, e.key);
    return keys;
}

bool SaveSystem::Kept(const Made& m) const {
    SceneObject* o = m.ref.get();
    if (!o || o->isDestroyed() || o->keptAcrossLoads()) return false;
    for (auto& c : o->components())
        if (dynamic_cast<Transient*>(c.get())) return false;
    return true;
}

json SaveSystem::Capture(std::string_view reason) const {
    json objects = json::array();
    json removed = json::array();
    // Parents are looked up by name only for the few objects moved under another since the load.
    std::optional<std::unordered_map<const SceneObject*, std::string>> keys;
    auto keyOf = [&](const SceneObject* o) -> const std::string* {
        if (!keys) keys = OriginKeys();
        auto it = keys->find(o);
        return it == keys->end() ? nullptr : &it->second;
    };
    std::string head, bytes;
    for (const Origin& e : origin_) {
        SceneObject* o = e.ref.get();
        if (!o || o->isDestroyed()) {
            // Gone since the load (taken, broken); a part gone with its parent goes with it.
            removed.push_back(e.key);
            continue;
        }
        json obj;
        auto mark = [&] {
            if (obj.is_null()) obj = {{"n", e.key}};
        };
        const Transform* parent = o->transform().parent();
        const SceneObject* parentObj = parent ? &parent->gameObject() : nullptr;
        if (parentObj != e.parent) {
            // Moved under another part since the load (the laser onto the gun in hand).
            if (!parentObj) {
                mark();
                obj["u"] = "";
            } else if (const std::string* pk = keyOf(parentObj)) {
                mark();
                obj["u"] = *pk;
            }
        }
        HeadBytes(*o, head);
        if (head != e.built || head != e.started) {
            mark();
            if (e.built.empty() || head[0] != e.built[0] || head[0] != e.started[0]) obj["a"] = o->activeSelf();
            if (o->tag() != (e.built.size() > 1 ? std::string(e.built.c_str() + 1) : std::string()) ||
                o->tag() != (e.started.size() > 1 ? std::string(e.started.c_str() + 1) : std::string()))
                obj["t"] = o->tag();
            if (!o->components().empty()) {
                Transform& t = o->transform();
                Vector3 p = t.localPosition();
                Quaternion q = t.localRotation();
                obj["p"] = Vec({p.x, p.y, p.z});
                obj["r"] = Vec({q.x, q.y, q.z, q.w});
            }
        }
        json comps;
        const auto& cs = o->components();
        for (size_t i = 0; i < cs.size(); ++i) {
            Component& c = *cs[i];
            // An animator's state is its runtime's, which its fields do not show: always kept.
            bool changed = dynamic_cast<Persistent*>(&c) != nullptr || dynamic_cast<Animator*>(&c) != nullptr ||
                           i >= e.builtC.size() || i >= e.startedC.size();
            if (!changed) {
                ComponentBytes(c, bytes);
                changed = bytes != e.builtC[i] || bytes != e.startedC[i];
            }
            if (!changed) continue;
            if (comps.is_null()) comps = json::array();
            comps.push_back(ComponentJson(c, i));
        }
        if (!comps.is_null()) {
            mark();
            obj["c"] = std::move(comps);
        }
        if (!obj.is_null()) objects.push_back(std::move(obj));
    }

    // Made from templates since the load, in the order made (a parent before what it holds).
    json made = json::array();
    std::unordered_map<const SceneObject*, size_t> madeIndex;
    for (const Made& m : made_) {
        if (!Kept(m)) continue;
        SceneObject& o = *m.ref.get();
        std::string parentKey;
        if (const Transform* parent = o.transform().parent()) {
            const SceneObject* po = &parent->gameObject();
            if (const std::string* pk = keyOf(po))
                parentKey = *pk;
            else if (auto it = madeIndex.find(po); it != madeIndex.end())
                parentKey = "+" + std::to_string(it->second);
            else
                continue;  // under something a save does not keep
        }
        Vector3 p = o.transform().localPosition();
        Quaternion q = o.transform().localRotation();
        json mj = {{"m", m.templateName},       {"u", parentKey},
                   {"a", o.activeSelf()},       {"t", o.tag()},
                   {"p", Vec({p.x, p.y, p.z})}, {"r", Vec({q.x, q.y, q.z, q.w})}};
        json comps = json::array();
        for (size_t i = 0; i < o.components().size(); ++i) comps.push_back(ComponentJson(*o.components()[i], i));
        mj["c"] = std::move(comps);
        madeIndex.emplace(&o, made.size());
        made.push_back(std::move(mj));
    }

    json values = json::object();
    for (auto& [name, e] : ClassWides()) {
        if (e.b)
            values[name] = *e.b;
        else if (e.i)
            values[name] = *e.i;
        else if (e.f)
            values[name] = static_cast<double>(*e.f);
    }
    SceneInfo scene = world_.activeScene();
    // The random source as hex words (JSON numbers do not hold 64 bits).
    json chance = json::array();
    for (uint64_t word : world_.random().state()) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(word));
        chance.push_back(hex);
    }
    return {{"cena", scene.name},
            {"acaso", std::move(chance)},
            {"motivo", std::string(reason)},
            {"sequencia", std::max(issued_, sequence_) + 1},
            {"tempoDeJogo", playTime_},
            {"valores", values},
            {"objetos", objects},
            {"removidos", removed},
            {"feitos", made}};
}

bool SaveSystem::Check(const json& game, std::string& why) const {
    auto scene = game.find("cena");
    if (scene == game.end() || !scene->is_string() || world_.BuildIndexOf(scene->get<std::string>()) < 0) {
        why = "a cena " + (scene == game.end() ? std::string("(nenhuma)") : scene->dump()) +
              " não está na lista de cenas";
        return false;
    }
    auto objects = game.find("objetos");
    auto removed = game.find("removidos");
    auto made = game.find("feitos");
    if (objects == game.end() || !objects->is_array() || removed == game.end() || !IsStringArray(*removed) ||
        made == game.end() || !made->is_array()) {
        why = "arquivo danificado (sem objetos)";
        return false;
    }
    auto componentsOk = [&](const json& o, const std::string& name) {
        auto c = o.find("c");
        if (c == o.end()) return true;
        if (!c->is_array()) {
            why = "arquivo danificado (componentes de " + name + ")";
            return false;
        }
        for (const json& cj : *c)
            if (!cj.is_object() || !cj.contains("k") || !cj["k"].is_string() ||
                !TypeRegistry::Get().Find(cj["k"].get<std::string>())) {
                why = "o objeto " + name + " tem um tipo de componente desconhecido " +
                      (cj.is_object() && cj.contains("k") ? cj["k"].dump() : std::string("(nenhum)"));
                return false;
            }
        return true;
    };
    for (const json& o : *objects) {
        if (!o.is_object() || !o.contains("n") || !o["n"].is_string()) {
            why = "arquivo danificado (objeto sem nome)";
            return false;
        }
        if (!componentsOk(o, o["n"].get<std::string>())) return false;
    }
    for (const json& m : *made) {
        if (!m.is_object() || !m.contains("m") || !m["m"].is_string() || !m.contains("u") || !m["u"].is_string()) {
            why = "arquivo danificado (objeto feito sem modelo)";
            return false;
        }
        const std::string name = m["m"].get<std::string>();
        // The template is looked up by name only (no path), as the scene's own links are.
        try {
            (void)const_cast<World&>(world_).LoadTemplate(name);
        } catch (const SceneDataError&) {
            why = "o modelo " + m["m"].dump() + " não existe nesta versão do jogo";
            return false;
        }
        if (!componentsOk(m, name)) return false;
    }
    return true;
}

void SaveSystem::Apply(const json& game) {
    std::unordered_map<std::string, SceneObject*> byKey;
    for (auto& [o, k] : OriginKeys()) byKey.emplace(k, const_cast<SceneObject*>(o));

    // Parts moved under others during play go back there first.
    for (const json& oj : game["objetos"]) {
        auto u = oj.find("u");
        auto it = byKey.find(oj["n"].get<std::string>());
        if (u == oj.end() || !u->is_string() || it == byKey.end()) continue;
        auto parent = byKey.find(u->get<std::string>());
        if (u->get<std::string>().empty())
            it->second->transform().SetParent(nullptr, false);
        else if (parent != byKey.end())
            it->second->transform().SetParent(&parent->second->transform(), false);
    }
    // What the save no longer had (taken, broken, removed) goes; a part goes with its parent.
    std::unordered_map<const SceneObject*, bool> missing;
    for (const json& k : game["removidos"])
        if (auto it = byKey.find(k.get<std::string>()); it != byKey.end() && !it->second->keptAcrossLoads())
            missing[it->second] = true;
    for (auto& [o, _] : missing) {
        const Transform* parent = o->transform().parent();
        bool parentGoes = false;
        for (; parent; parent = parent->parent())
            if (missing.count(&parent->gameObject())) parentGoes = true;
        if (!parentGoes) world_.Destroy(*const_cast<SceneObject*>(o));
    }
    // What this load's first frame made (boxes the spawn points drew) gives way to what the
    // saved game had made, made again from the same templates.
    for (const Made& m : made_)
        if (Kept(m)) world_.Destroy(*m.ref.get());
    made_.clear();
    std::vector<std::pair<SceneObject*, bool>> activity;
    std::vector<std::pair<SceneObject*, const json*>> asleep;
    AnimatorRestores animators;
    std::vector<SceneObject*> remade;
    for (const json& mj : game["feitos"]) {
        const std::string parentKey = mj["u"].get<std::string>();
        Transform* parent = nullptr;
        if (!parentKey.empty() && parentKey[0] == '+') {
            const size_t idx = std::strtoul(parentKey.c_str() + 1, nullptr, 10);
            if (idx < remade.size() && remade[idx]) parent = &remade[idx]->transform();
        } else if (!parentKey.empty()) {
            if (auto it = byKey.find(parentKey); it != byKey.end() && !missing.count(it->second))
                parent = &it->second->transform();
        }
        if (!parentKey.empty() && !parent) {
            remade.push_back(nullptr);
            continue;
        }
        SceneObject& o = world_.Instantiate(world_.LoadTemplate(mj["m"].get<std::string>()), Vector3::zero(),
                                            Quaternion::identity(), parent);
        remade.push_back(&o);
        float p[3], r[4];
        if (auto pj = mj.find("p"); pj != mj.end() && ReadVec(*pj, p, 3))
            o.transform().SetLocalPosition({p[0], p[1], p[2]});
        if (auto rj = mj.find("r"); rj != mj.end() && ReadVec(*rj, r, 4))
            o.transform().SetLocalRotation({r[0], r[1], r[2], r[3]});
        if (auto t = mj.find("t"); t != mj.end() && t->is_string()) o.SetTag(t->get<std::string>());
        if (auto cs = mj.find("c"); cs != mj.end()) {
            ApplyComponents(o, *cs, animators);
            // Made now, its behaviours start next frame.
            afterStart_.push_back({Ref<SceneObject>(&o), *cs});
        }
        if (auto a = mj.find("a"); a != mj.end() && a->is_boolean()) activity.emplace_back(&o, a->get<bool>());
    }
    // Fields and poses first, then activity, so what wakes or sleeps sees the saved values.
    for (const json& oj : game["objetos"]) {
        auto it = byKey.find(oj["n"].get<std::string>());
        if (it == byKey.end()) continue;
        SceneObject& o = *it->second;
        if (auto t = oj.find("t"); t != oj.end() && t->is_string()) o.SetTag(t->get<std::string>());
        float p[3], r[4];
        if (auto pj = oj.find("p"); pj != oj.end() && ReadVec(*pj, p, 3))
            o.transform().SetLocalPosition({p[0], p[1], p[2]});
        if (auto rj = oj.find("r"); rj != oj.end() && ReadVec(*rj, r, 4))
            o.transform().SetLocalRotation({r[0], r[1], r[2], r[3]});
        if (auto cs = oj.find("c"); cs != oj.end()) {
            ApplyComponents(o, *cs, animators);
            if (!o.activeInHierarchy()) asleep.emplace_back(&o, &*cs);
        }
        if (auto a = oj.find("a"); a != oj.end() && a->is_boolean()) activity.emplace_back(&o, a->get<bool>());
    }
    for (auto& [o, a] : activity)
        if (!o->isDestroyed() && o->activeSelf() != a) o->SetActive(a);
    // Built asleep and woken now: never started, so their first frame comes after this one and
    // its Start (a village enemy's full health) would undo the saved fields.
    for (auto& [o, cs] : asleep)
        if (!o->isDestroyed() && o->activeInHierarchy()) afterStart_.push_back({Ref<SceneObject>(o), *cs});
    for (auto& [ref, entry] : animators) {
        SceneObject* o = ref.get();
        if (!o || o->isDestroyed() || entry.first >= o->components().size()) continue;
        if (auto* a = dynamic_cast<Animator*>(o->components()[entry.first].get()))
            AnimationSystem::RuntimeOf(*a).Restore(AnimatorSaved(*entry.second));
    }
    // Agents stand where their objects were put.
    for (auto& [k, o] : byKey)
        if (!o->isDestroyed())
            if (auto* agent = o->GetComponent<NavMeshAgent>(); agent && agent->enabled() && o->activeInHierarchy())
                (void)agent->Warp(o->transform().position());

    if (auto values = game.find("valores"); values != game.end() && values->is_object())
        for (auto& [name, e] : ClassWides()) {
            auto v = values->find(name);
            if (v == values->end()) continue;
            if (e.b && v->is_boolean())
                *e.b = v->get<bool>();
            else if (e.i && v->is_number_integer())
                *e.i = v->get<int>();
            else if (e.f && v->is_number())
                *e.f = v->get<float>();
        }
    // Last, after whatever the load's own making drew: the draws go on from the saved game's.
    if (auto chance = game.find("acaso"); chance != game.end() && chance->is_array() && chance->size() == 2) {
        std::array<uint64_t, 2> st{};
        bool ok = true;
        for (size_t k = 0; k < 2 && ok; ++k) {
            const json& word = (*chance)[k];
            // Parsed from a string that outlives the parse: `end` points into it.
            const std::string text = word.is_string() ? word.get<std::string>() : std::string();
            char* end = nullptr;
            ok = text.size() == 16;
            if (ok) st[k] = std::strtoull(text.c_str(), &end, 16);
            ok = ok && end && *end == '\0';
        }
        if (!ok || !world_.random().SetState(st))
            Warn(world_, "jogo salvo: o estado do acaso não serve; sorteios novos");
    }
    if (auto t = game.find("tempoDeJogo"); t != game.end() && t->is_number()) playTime_ = t->get<double>();
    if (auto s = game.find("sequencia"); s != game.end() && s->is_number_integer())
        sequence_ = issued_ = s->get<long long>();
    sceneCheckpointed_ = true;
    world_.log().Write(LogLevel::Info, "jogo carregado: " + game["cena"].get<std::string>() + " (" +
                                           game.value("motivo", std::string()) + ")");
}

void SaveSystem::LogDone() {
    for (SaveWriter::Done& d : writer_.TakeDone()) {
        if (!d.ok) {
            Warn(world_, "jogo não salvo (" + d.reason + "): " + d.why);
            continue;
        }
        lastWriteMs_ = d.ms;
        lastWriteBytes_ = d.bytes;
        sequence_ = std::max(sequence_, d.sequence);
        world_.log().Write(LogLevel::Info, "jogo salvo #" + std::to_string(d.sequence) + ": " + d.reason);
    }
}

void SaveSystem::Flush() {
    writer_.Wait();
    LogDone();
}

bool SaveSystem::WriteNow(std::string_view reason) {
    if (path_.empty()) return false;
    auto t0 = std::chrono::steady_clock::now();
    json game = Capture(reason);
    lastCaptureMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    issued_ = game["sequencia"].get<long long>();
    SaveWriter::Done d = writer_.WriteHere(path_, game, issued_, std::string(reason));
    LogDone();  // what the worker finished before it, in order
    if (!d.ok) {
        Warn(world_, "jogo não salvo (" + d.reason + "): " + d.why);
        return false;
    }
    lastWriteMs_ = d.ms;
    lastWriteBytes_ = d.bytes;
    sequence_ = std::max(sequence_, d.sequence);
    world_.log().Write(LogLevel::Info, "jogo salvo #" + std::to_string(d.sequence) + ": " + d.reason);
    return true;
}

std::string SaveSystem::Continue(bool hold) {
    if (path_.empty()) return {};
    Flush();  // the save being written is the one to continue
    auto loaded = SaveFile::Load(
        path_, [this](const json& g, std::string& why) { return Check(g, why); },
        [this](const std::string& line) { Warn(world_, line); });
    if (!loaded) return {};
    std::string scene = loaded->game["cena"].get<std::string>();
    if (hold) held_ = std::move(loaded->game);
    return scene;
}

bool SaveSystem::Available() const {
    if (path_.empty()) return false;
    const_cast<SaveWriter&>(writer_).Wait();
    auto loaded = SaveFile::Load(
        path_, [this](const json& g, std::string& why) { return Check(g, why); }, [](const std::string&) {});
    return loaded.has_value();
}

void SaveSystem::OnSceneLoaded() {
    // Every object's name as the scene built it (what a save calls it, wherever it moves later)
    // and its state then.
    origin_.clear();
    made_.clear();
    for (auto& [key, o] : SceneObjects(world_)) {
        Origin e;
        e.ref = Ref<SceneObject>(o);
        e.key = std::move(key);
        const Transform* parent = o->transform().parent();
        e.parent = parent ? &parent->gameObject() : nullptr;
        HeadBytes(*o, e.built);
        for (auto& c : o->components()) {
            e.builtC.emplace_back();
            ComponentBytes(*c, e.builtC.back());
        }
        origin_.push_back(std::move(e));
    }
    sceneCheckpointed_ = false;
    pending_.reset();
    afterStart_.clear();
    startedDue_ = true;
    if (held_ && world_.activeScene().name == (*held_)["cena"].get<std::string>()) applyDue_ = true;
}

void SaveSystem::TakeStarted() {
    // The scene after its Awake and Start: what they set is what a fresh load sets again.
    for (Origin& e : origin_) {
        e.started = e.built;
        e.startedC = e.builtC;
        SceneObject* o = e.ref.get();
        if (!o || o->isDestroyed()) continue;
        HeadBytes(*o, e.started);
        const auto& cs = o->components();
        e.startedC.resize(cs.size());
        for (size_t i = 0; i < cs.size(); ++i) ComponentBytes(*cs[i], e.startedC[i]);
    }
}

void SaveSystem::OnTemplateInstantiated(SceneObject& made, const std::string& templateName) {
    made_.push_back({Ref<SceneObject>(&made), templateName});
}

void SaveSystem::InputStep() {
    // The frame after a save was put on: what it woke or made has run its Start, and gets the
    // saved fields again on top (the animators' states, put on after activity, stand).
    if (!afterStart_.empty()) {
        AnimatorRestores leftAlone;
        for (auto& [ref, cs] : afterStart_)
            if (SceneObject* o = ref.get(); o && !o->isDestroyed()) ApplyComponents(*o, cs, leftAlone);
        afterStart_.clear();
    }
    // The scene's first frame: its Awake and Start have run; the save goes on top of them.
    if (startedDue_) {
        startedDue_ = false;
        TakeStarted();
    }
    if (applyDue_ && held_) {
        applyDue_ = false;
        json game = std::move(*held_);
        held_.reset();
        Apply(game);
    }
    playTime_ += world_.time().deltaTime;
    LogDone();
}

void SaveSystem::Render() {
    LogDone();
    if (!pending_ || held_) return;
    std::string reason = std::move(*pending_);
    pending_.reset();
    // Only the capture happens on this thread; the worker encodes and writes the copy.
    auto t0 = std::chrono::steady_clock::now();
    json game = Capture(reason);
    issued_ = game["sequencia"].get<long long>();
    writer_.Submit(path_, std::move(game), issued_, std::move(reason));
    lastCaptureMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
