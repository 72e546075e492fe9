#include "engine/save/SaveSystem.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/save/SaveFile.h"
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
SaveSystem::SaveSystem(World& w) : world_(w) {
    path_ = DefaultPathFor(w.config().preferencesPath);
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
    for (auto& [ref, key] : origin_)
        if (SceneObject* o = ref.get(); o && !o->isDestroyed()) keys.emplace(o, key);
    return keys;
}

json SaveSystem::Capture(std::string_view reason) const {
    json objects = json::array();
    const auto keys = OriginKeys();
    for (auto& [path, o] : SceneObjects(world_)) {
        // Made during play (a drop, a grenade in flight): not carried; a continued game starts
        // with the scene's own objects in their saved states.
        auto own = keys.find(o);
        if (own == keys.end()) continue;
        json obj = {{"n", own->second}, {"a", o->activeSelf()}};
        // Moved under another part since the load (the laser onto the gun in hand).
        if (Transform* parent = o->transform().parent()) {
            auto pk = keys.find(&parent->gameObject());
            const std::string& k = own->second;
            const size_t cut = k.rfind('/');
            const std::string loadedParent = cut == std::string::npos ? std::string() : k.substr(0, cut);
            if (pk != keys.end() && pk->second != loadedParent) obj["u"] = pk->second;
        } else if (own->second.find('/') != std::string::npos) {
            obj["u"] = "";
        }
        if (o->tag() != "Untagged") obj["t"] = o->tag();
        if (!o->components().empty()) {
            Transform& t = o->transform();
            Vector3 p = t.localPosition();
            Quaternion q = t.localRotation();
            obj["p"] = Vec({p.x, p.y, p.z});
            obj["r"] = Vec({q.x, q.y, q.z, q.w});
            json comps = json::array();
            for (auto& c : o->components()) {
                json cj = {{"k", c->typeName()}, {"e", c->enabled()}};
                json fields = json::object();
                FieldWriter fw(fields);
                fw.current = c.get();
                c->Reflect(fw);
                if (!fields.empty()) cj["f"] = std::move(fields);
                if (auto* p2 = dynamic_cast<Persistent*>(c.get())) {
                    json st = json::object();
                    FieldWriter sw(st);
                    p2->Persist(sw);
                    cj["s"] = std::move(st);
                }
                comps.push_back(std::move(cj));
            }
            obj["c"] = std::move(comps);
        }
        objects.push_back(std::move(obj));
    }
    json values = json::object();
    for (auto& [name, e] : ClassWides()) {
        if (e.b) values[name] = *e.b;
        else if (e.i) values[name] = *e.i;
        else if (e.f) values[name] = static_cast<double>(*e.f);
    }
    SceneInfo scene = world_.activeScene();
    return {{"cena", scene.name},   {"motivo", std::string(reason)}, {"sequencia", sequence_ + 1},
            {"tempoDeJogo", playTime_}, {"valores", values},              {"objetos", objects}};
}

bool SaveSystem::Check(const json& game, std::string& why) const {
    auto scene = game.find("cena");
    if (scene == game.end() || !scene->is_string() || world_.BuildIndexOf(scene->get<std::string>()) < 0) {
        why = "a cena " + (scene == game.end() ? std::string("(nenhuma)") : scene->dump()) +
              " não está na lista de cenas";
        return false;
    }
    auto objects = game.find("objetos");
    if (objects == game.end() || !objects->is_array()) {
        why = "arquivo danificado (sem objetos)";
        return false;
    }
    for (const json& o : *objects) {
        if (!o.is_object() || !o.contains("n") || !o["n"].is_string()) {
            why = "arquivo danificado (objeto sem nome)";
            return false;
        }
        if (auto c = o.find("c"); c != o.end()) {
            if (!c->is_array()) {
                why = "arquivo danificado (componentes de " + o["n"].get<std::string>() + ")";
                return false;
            }
            for (const json& cj : *c)
                if (!cj.is_object() || !cj.contains("k") || !cj["k"].is_string() ||
                    !TypeRegistry::Get().Find(cj["k"].get<std::string>())) {
                    why = "o objeto " + o["n"].get<std::string>() + " tem um tipo de componente desconhecido " +
                          (cj.is_object() && cj.contains("k") ? cj["k"].dump() : std::string("(nenhum)"));
                    return false;
                }
        }
    }
    return true;
}

void SaveSystem::Apply(const json& game) {
    std::unordered_map<std::string, SceneObject*> byKey;
    for (auto& [o, k] : OriginKeys()) byKey.emplace(k, const_cast<SceneObject*>(o));
    std::unordered_map<std::string, bool> saved;
    for (const json& oj : game["objetos"]) saved.emplace(oj["n"].get<std::string>(), true);

    // Parts moved under others during play go back there first.
    for (const json& oj : game["objetos"]) {
        auto u = oj.find("u");
        auto it = byKey.find(oj["n"].get<std::string>());
        if (u == oj.end() || !u->is_string() || it == byKey.end()) continue;
        auto parent = byKey.find(u->get<std::string>());
        if (u->get<std::string>().empty()) it->second->transform().SetParent(nullptr, false);
        else if (parent != byKey.end()) it->second->transform().SetParent(&parent->second->transform(), false);
    }
    // What the save no longer had (taken, broken, removed) goes; a part goes with its parent.
    std::unordered_map<const SceneObject*, bool> missing;
    for (auto& [k, o] : byKey)
        if (!o->keptAcrossLoads() && !saved.count(k)) missing[o] = true;
    for (auto& [o, _] : missing) {
        Transform* parent = o->transform().parent();
        if (parent && missing.count(&parent->gameObject())) continue;
        world_.Destroy(*const_cast<SceneObject*>(o));
    }
    // Fields and poses first, then activity, so what wakes or sleeps sees the saved values.
    std::vector<std::pair<SceneObject*, bool>> activity;
    for (const json& oj : game["objetos"]) {
        auto it = byKey.find(oj["n"].get<std::string>());
        if (it == byKey.end()) continue;  // made during play (a drop, a thrown grenade): not carried
        SceneObject& o = *it->second;
        if (auto t = oj.find("t"); t != oj.end() && t->is_string()) o.SetTag(t->get<std::string>());
        else if (o.tag() != "Untagged" && !oj.contains("t")) o.SetTag("Untagged");
        float p[3], r[4];
        if (auto pj = oj.find("p"); pj != oj.end() && ReadVec(*pj, p, 3)) o.transform().SetLocalPosition({p[0], p[1], p[2]});
        if (auto rj = oj.find("r"); rj != oj.end() && ReadVec(*rj, r, 4))
            o.transform().SetLocalRotation({r[0], r[1], r[2], r[3]});
        if (auto cs = oj.find("c"); cs != oj.end()) {
            std::unordered_map<std::string, int> seen;
            for (const json& cj : *cs) {
                const std::string type = cj["k"].get<std::string>();
                int nth = seen[type]++;
                Component* c = nullptr;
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
                if (auto s = cj.find("s"); s != cj.end())
                    if (auto* pc = dynamic_cast<Persistent*>(c)) {
                        FieldReader sr(*s);
                        pc->Persist(sr);
                    }
                if (auto e = cj.find("e"); e != cj.end() && e->is_boolean() && c->enabled() != e->get<bool>())
                    c->SetEnabled(e->get<bool>());
            }
        }
        if (auto a = oj.find("a"); a != oj.end() && a->is_boolean()) activity.emplace_back(&o, a->get<bool>());
    }
    for (auto& [o, a] : activity)
        if (o->activeSelf() != a) o->SetActive(a);
    // Agents stand where their objects were put.
    for (auto& [k, o] : byKey)
        if (!o->isDestroyed())
            if (auto* agent = o->GetComponent<NavMeshAgent>(); agent && agent->enabled() && o->activeInHierarchy())
                (void)agent->Warp(o->transform().position());

    if (auto values = game.find("valores"); values != game.end() && values->is_object())
        for (auto& [name, e] : ClassWides()) {
            auto v = values->find(name);
            if (v == values->end()) continue;
            if (e.b && v->is_boolean()) *e.b = v->get<bool>();
            else if (e.i && v->is_number_integer()) *e.i = v->get<int>();
            else if (e.f && v->is_number()) *e.f = v->get<float>();
        }
    if (auto t = game.find("tempoDeJogo"); t != game.end() && t->is_number()) playTime_ = t->get<double>();
    if (auto s = game.find("sequencia"); s != game.end() && s->is_number_integer()) sequence_ = s->get<long long>();
    sceneCheckpointed_ = true;
    world_.log().Write(LogLevel::Info, "jogo carregado: " + game["cena"].get<std::string>() + " (" +
                                           game.value("motivo", std::string()) + ")");
}

bool SaveSystem::WriteNow(std::string_view reason) {
    if (path_.empty()) return false;
    auto t0 = std::chrono::steady_clock::now();
    json game = Capture(reason);
    std::string why;
    bool ok = SaveFile::Write(path_, game, why);
    lastWriteMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!ok) {
        Warn(world_, "jogo não salvo (" + std::string(reason) + "): " + why);
        return false;
    }
    std::error_code ec;
    lastWriteBytes_ = static_cast<size_t>(std::filesystem::file_size(path_, ec));
    ++sequence_;
    world_.log().Write(LogLevel::Info, "jogo salvo #" + std::to_string(sequence_) + ": " + std::string(reason));
    return true;
}

std::string SaveSystem::Continue(bool hold) {
    if (path_.empty()) return {};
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
    auto loaded = SaveFile::Load(
        path_, [this](const json& g, std::string& why) { return Check(g, why); }, [](const std::string&) {});
    return loaded.has_value();
}

void SaveSystem::OnSceneLoaded() {
    // Every object's name as the scene built it: what a save calls it, wherever it moves later.
    origin_.clear();
    for (auto& [key, o] : SceneObjects(world_)) origin_.emplace_back(Ref<SceneObject>(o), key);
    sceneCheckpointed_ = false;
    pending_.reset();
    if (held_ && world_.activeScene().name == (*held_)["cena"].get<std::string>()) applyDue_ = true;
}

void SaveSystem::InputStep() {
    // The scene's first frame: its Awake and Start have run; the save goes on top of them.
    if (applyDue_ && held_) {
        applyDue_ = false;
        json game = std::move(*held_);
        held_.reset();
        Apply(game);
    }
    playTime_ += world_.time().deltaTime;
}

void SaveSystem::Render() {
    if (!pending_ || held_) return;
    std::string reason = std::move(*pending_);
    pending_.reset();
    WriteNow(reason);
}
