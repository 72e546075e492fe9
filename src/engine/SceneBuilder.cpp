/*
 * Turns scene and template JSON into objects and components, and copies existing trees. The work
 * takes two passes: the first creates the whole tree and queues each component's JSON, the second
 * fills in the fields through Reflect, because a link may point to something written later.
 * JsonReader does the second pass for JSON; for copies, Capture records a component's fields and
 * Apply plays them back with links turned to the copy. A BuildContext carries one build's queue,
 * roots and options between the functions. Problems in the data come out as SceneDataError with
 * the file and place, and a template is built once on trial when its file is read.
 */
#include "engine/SceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <variant>

#include "engine/ContentFiles.h"

using nlohmann::json;

namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::string text;
    if (!ContentFiles::Read(p, text)) throw SceneDataError(p.string() + ": cannot read file");
    return text;
}

// The nesting of the JSON text, counted before it is parsed: nlohmann's copies and comparisons
// recurse, so a deep file must be refused before it is ever a tree.
void CheckNesting(const std::string& text, const std::string& file) {
    // Counts open brackets outside strings. A closer too many is left for the parser to report.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets after it are still taken as text.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The limit itself is allowed: with a limit of 3, [[[ passes and the fourth bracket
            // throws.
            if (++depth > SceneBuilder::kMaxJsonDepth)
                throw SceneDataError(file + ": lists and objects nested deeper than " +
                                     std::to_string(SceneBuilder::kMaxJsonDepth) + " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

// The nesting check must come first, as it works on plain text without recursion. Errors of the
// JSON library leave here as SceneDataError, the type that callers such as BuildInstance and
// RunHeadless catch.
json ParseJson(const std::string& text, const std::string& file) {
    CheckNesting(text, file);
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        // Not only parse errors: a number too big for a double is an out_of_range error.
        std::string what = e.what();
        // nlohmann's message starts with "[json.exception.parse_error.101] "
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        throw SceneDataError(file + ": malformed JSON: " + what);
    }
}

// One component's JSON, waiting until the whole tree exists. A component can have two entries, one
// from its template and a later one from the instance's overrides.
struct PendingFields {
    Component* comp;
    // Points into a parsed document, which must stay alive and unmoved until ApplyPending has run.
    const json* fields;
    SceneObject* localRoot;  // for "local" links; null in plain scene objects
};

// BuildScene, LoadTemplateFile and InstantiateTemplate fill this by position, so a member added or
// moved here must be matched in all three.
struct BuildContext {
    World& w;
    std::string file;
    std::vector<SceneObject*> roots;    // roots built here: "ref" paths resolve among them first
    std::vector<SceneObject*> created;  // everything built here, for clean-up on failure
    std::vector<PendingFields> pending;
    // Holds the templates placed during this build, because pending points into their JSON.
    std::vector<std::shared_ptr<TemplateData>> keepAlive;
    bool sceneRefsInWorld = false;  // template clones: "ref" paths resolve in the running scene
    bool validateOnly = false;      // checking a template file: scene links are not resolved yet
};

// Empty parts and a null object are left out, so the same function serves messages about a file,
// an object, a component or a field.
std::string Describe(const BuildContext& ctx, SceneObject* obj, const std::string& comp, const std::string& field) {
    std::string s = ctx.file;
    if (obj) s += ": object '" + obj->path() + "'";
    if (!comp.empty()) s += ", component '" + comp + "'";
    if (!field.empty()) s += ", field '" + field + "'";
    return s;
}

// The first step of the path is matched against the root names, the rest is looked up below that
// root. "/Village/Well/Rope" gives first "Village" and rest "Well/Rope"; the leading slash is
// optional.
SceneObject* FindPathAmong(const std::vector<SceneObject*>& roots, std::string_view path) {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (SceneObject* r : roots)
        if (r && r->alive() && !r->isDestroyed() && r->name() == first) {
            // If the rest is not found under this root, the loop goes on, so another root of the
            // same name can still supply it.
            if (rest.empty()) return r;
            if (Transform* t = r->transform().Find(rest)) return &t->gameObject();
        }
    return nullptr;
}

constexpr float kFloatMax = std::numeric_limits<float>::max();

// A JSON number as a float when it fits one: a double past the float range is refused, not
// squeezed (the conversion is undefined and gives inf in practice).
bool AsFloat(const json& j, float& out, float bound = kFloatMax) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // The test is made on the double, before the cast, and out keeps its old value when it fails.
    if (!std::isfinite(d) || std::fabs(d) > bound) return false;
    out = static_cast<float>(d);
    return true;
}

// A JSON number as an int when it is a whole number in range (3 and 3.0 are; 3.5 and 3e9 are not).
bool AsInt(const json& j, int& out) {
    // Unsigned comes first because the library also calls such numbers integers, and one above the
    // int64 maximum would wrap when read as signed.
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT32_MAX)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (j.is_number_integer()) {
        auto i = j.get<int64_t>();
        if (i < INT32_MIN || i > INT32_MAX) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // Both int limits are exact as doubles: 2147483647.0 passes and 2147483648.0 does not. NaN
        // and infinity are ruled out before the comparisons.
        if (!std::isfinite(d) || d != std::trunc(d) || d < INT32_MIN || d > INT32_MAX) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

std::string BoundText(float bound) {
    // The default bound is given in words; a limit set by the caller is printed as a number.
    if (bound == kFloatMax) return "out of range for a float";
    std::ostringstream s;
    s << "beyond the limit of " << bound;
    return s.str();
}

// The caller must have checked that j is a list of at least n entries and that out has room for
// them. A bad entry can leave out partly written, so the callers read into a local array and
// assign the result afterwards.
void ReadNumbers(const json& j, float* out, size_t n, float bound, const std::string& where, const char* shape) {
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) throw SceneDataError(where + ": expected " + shape);
        if (!AsFloat(j[i], out[i], bound))
            throw SceneDataError(where + ": number " + j[i].dump() + " is " + BoundText(bound));
    }
}

Vector3 ReadVec3(const json& j, const std::string& where, float bound = kFloatMax) {
    if (!j.is_array() || j.size() != 3) throw SceneDataError(where + ": expected [x, y, z]");
    float v[3];
    ReadNumbers(j, v, 3, bound, where, "[x, y, z]");
    return {v[0], v[1], v[2]};
}

// Angles and quaternion parts past the transform bound are refused everywhere: nothing turns
// a million degrees on purpose.
Quaternion ReadRotation(const json& j, const std::string& where) {
    const char* shape = "Euler angles [x, y, z] or [x, y, z, w]";
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throw SceneDataError(where + ": expected " + shape);
    float v[4];
    ReadNumbers(j, v, j.size(), SceneBuilder::kMaxTransformNumber, where, shape);
    // Three numbers are Euler angles and four are a quaternion's parts, so the length of the list
    // alone decides.
    if (j.size() == 3) return Quaternion::Euler(Vector3(v[0], v[1], v[2]));
    // Parts written by hand need not have length 1: [0, 0, 0, 2] becomes [0, 0, 0, 1].
    return Quaternion(v[0], v[1], v[2], v[3]).normalized();
}

// Reads one component's fields from JSON.
class JsonReader final : public Reflector {
public:
    // The context and the node are held by reference and must outlive the reader. A prefix is
    // given when the reader stands for one element of a list.
    JsonReader(BuildContext& ctx, SceneObject* obj, SceneObject* localRoot, std::string typeName, const json& node,
               std::string prefix = {})
        : ctx_(ctx),
          obj_(obj),
          localRoot_(localRoot),
          type_(std::move(typeName)),
          node_(node),
          prefix_(std::move(prefix)) {}

    // A key that is absent leaves v alone, here and in the other overloads. The component's own
    // default therefore stands, and an override changes just the fields it names.
    void Field(const char* name, bool& v) override {
        if (const json* j = Get(name)) {
            if (!j->is_boolean()) Fail(name, "expected true or false");
            v = j->get<bool>();
        }
    }
    void Field(const char* name, int& v) override {
        if (const json* j = Get(name)) {
            if (AsInt(*j, v)) return;
            // AsInt fails for two reasons and the message tells them apart: 3e9 is whole but out
            // of range, 3.5 is not an integer.
            bool whole = j->is_number_integer() || (j->is_number_float() && std::isfinite(j->get<double>()) &&
                                                    j->get<double>() == std::trunc(j->get<double>()));
            if (whole)
                Fail(name, "integer " + j->dump() + " out of range (" + std::to_string(INT32_MIN) + " to " +
                               std::to_string(INT32_MAX) + ")");
            Fail(name, "expected an integer");
        }
    }
    void Field(const char* name, float& v) override {
        if (const json* j = Get(name)) {
            if (!j->is_number()) Fail(name, "expected a number");
            if (!AsFloat(*j, v)) Fail(name, "number " + j->dump() + " is out of range for a float");
        }
    }
    void Field(const char* name, std::string& v) override {
        if (const json* j = Get(name)) {
            if (!j->is_string()) Fail(name, "expected a string");
            v = j->get<std::string>();
        }
    }
    void Field(const char* name, Vector2& v) override {
        if (const json* j = Get(name)) {
            if (!j->is_array() || j->size() != 2) Fail(name, "expected [x, y]");
            float xy[2];
            ReadNumbers(*j, xy, 2, kFloatMax, Where(name), "[x, y]");
            v = {xy[0], xy[1]};
        }
    }
    void Field(const char* name, Vector3& v) override {
        if (const json* j = Get(name)) v = ReadVec3(*j, Where(name));
    }
    void Field(const char* name, Quaternion& v) override {
        if (const json* j = Get(name)) v = ReadRotation(*j, Where(name));
    }
    void Field(const char* name, Color& v) override {
        if (const json* j = Get(name)) {
            if (!j->is_array() || (j->size() != 3 && j->size() != 4)) Fail(name, "expected [r, g, b] or [r, g, b, a]");
            // Alpha starts at 1, so a colour of three numbers is opaque.
            float c[4] = {0, 0, 0, 1};
            ReadNumbers(*j, c, j->size(), kFloatMax, Where(name), "[r, g, b] or [r, g, b, a]");
            v = {c[0], c[1], c[2], c[3]};
        }
    }
    void Field(const char* name, RefBase& v) override {
        // The site is set before the key is looked up, so a link that the JSON leaves out still
        // knows its component and field.
        v.SetSite(current, name);
        if (const json* j = Get(name)) AssignLink(name, *j, v);
    }
    void Field(const char* name, Template& v) override {
        v.object.SetSite(current, name);  // for the message when it is used unset
        const json* j = Get(name);
        if (!j) return;
        // Three forms are taken: null for none, {"template": name} for a template file, and
        // otherwise a link to an object that serves as the original.
        if (j->is_null()) {
            v = Template();
        } else if (j->is_object() && j->contains("template")) {
            if (!(*j)["template"].is_string()) Fail(name, "template name must be a string");
            std::string tname = (*j)["template"].get<std::string>();
            try {
                // This may read another file and build it on trial, in a context of its own, while
                // the present build is still applying fields.
                v = ctx_.w.LoadTemplate(tname);
            } catch (const SceneDataError& e) {
                // Puts this field's place in front of the message that came from the template's
                // file.
                Fail(name, e.what());
            }
        } else {
            Ref<SceneObject> r;
            AssignLink(name, *j, r);
            // The link is empty for a null, and also for a "ref" during a template's trial build,
            // where scene paths are not resolved.
            v = r ? Template(*r) : Template();
        }
    }
    void Field(const char* name, EventList& v) override {
        const json* j = Get(name);
        if (!j) return;
        if (!j->is_array()) Fail(name, "expected a list of calls");
        // The list is replaced, not added to: an override with one call takes the place of the two
        // its template may have listed.
        v.entries.clear();
        for (size_t i = 0; i < j->size(); ++i) {
            const json& e = (*j)[i];
            // Names the entry by its index from 0, such as onOpen[1], so that a message points to
            // the right call.
            std::string f = std::string(name) + "[" + std::to_string(i) + "]";
            if (!e.is_object() || !e.contains("target") || !e.contains("method") || !e["method"].is_string())
                Fail(f.c_str(), "expected {\"target\": link, \"method\": name}");
            for (auto& [k, _] : e.items())
                if (k != "target" && k != "method" && k != "component" && k != "arg")
                    Fail(f.c_str(), "unknown key '" + k + "'");
            EventList::Entry entry;
            AssignLink(f.c_str(), e["target"], entry.target);
            entry.method = e["method"].get<std::string>();
            if (e.contains("component")) {
                if (!e["component"].is_string()) Fail(f.c_str(), "component must be a type name");
                entry.component = e["component"].get<std::string>();
            }
            if (e.contains("arg")) {
                const json& a = e["arg"];
                // The way a number is written decides its type: 2 becomes an int and 2.0 a float.
                // An integer too large for an int is not turned into a float; it falls through to
                // the range error.
                if (a.is_boolean())
                    entry.arg = Arg(a.get<bool>());
                else if (int i = 0; a.is_number_integer() && AsInt(a, i))
                    entry.arg = Arg(i);
                else if (float x = 0; a.is_number_float() && AsFloat(a, x))
                    entry.arg = Arg(x);
                else if (a.is_number())
                    Fail(f.c_str(), "arg " + a.dump() + " is out of range");
                else if (a.is_string())
                    entry.arg = Arg(a.get<std::string>());
                else
                    Fail(f.c_str(), "arg must be a bool, number or string");
            }
            // A link that is null, or not resolved yet in a trial build, has no target to check.
            // Otherwise a misspelt method is refused at load time.
            if (SceneObject* t = entry.target.get()) CheckMethod(f.c_str(), *t, entry.component, entry.method);
            v.entries.push_back(std::move(entry));
        }
    }

    // Keys of the node no field claimed.
    void CheckAllUsed(std::initializer_list<const char*> reserved) {
        // Compares the node's keys with seen_, so it has to run after Reflect has asked for its
        // fields; before that, ordinary fields would be reported as unknown.
        for (auto& [k, _] : node_.items()) {
            bool ok = false;
            for (const char* r : reserved) ok = ok || k == r;
            for (auto& s : seen_) ok = ok || k == s;
            if (!ok) Fail(k.c_str(), "unknown field");
        }
    }

protected:
    void List(const char* name, size_t, const std::function<void(size_t)>& resize,
              const std::function<void(Reflector&, size_t)>& element) override {
        const json* j = Get(name);
        if (!j) return;
        if (!j->is_array()) Fail(name, "expected a list");
        // The list takes the JSON's length before any element is read, so that each callback has
        // an entry to fill. Elements beyond that length do not survive an override.
        resize(j->size());
        for (size_t i = 0; i < j->size(); ++i) {
            // Each element gets a reader of its own on its own node, with the same object and
            // local root, so links inside lists resolve as they do outside.
            JsonReader sub(ctx_, obj_, localRoot_, type_, (*j)[i], Where(name) + "[" + std::to_string(i) + "]");
            sub.elementMode_ = true;
            sub.current = current;
            element(sub, i);
        }
    }

private:
    const json* Get(const char* name) {
        // In a list the empty name means the element itself, which lets [1, 2] be read without
        // keys. An element that is an object is asked for its fields by name.
        if (elementMode_ && name[0] == 0) return &node_;
        if (!node_.is_object()) Fail(name, "expected an object");
        auto it = node_.find(name);
        if (it == node_.end()) return nullptr;
        // Noted when the key is found, whatever its value turns out to be, for CheckAllUsed to
        // compare later.
        seen_.emplace_back(name);
        return &*it;
    }
    std::string Where(const char* name) const {
        std::string f = prefix_.empty() ? std::string(name) : (name[0] ? prefix_ + "." + name : prefix_);
        return Describe(ctx_, obj_, type_, f);
    }
    // Callers carry on as if their check had passed, so this must not return.
    [[noreturn]] void Fail(const char* name, const std::string& what) const {
        throw SceneDataError(Where(name) + ": " + what);
    }

    // Gives the object a link names, or throws. Null comes back in one case: a "ref" during a
    // template's trial build. When both keys are present, "local" is the one used.
    SceneObject* ResolvePath(const char* name, const json& j) {
        if (j.contains("local")) {
            if (!j["local"].is_string()) Fail(name, "\"local\" must be a path");
            if (!localRoot_) Fail(name, "\"local\" links are only for templates and instances");
            std::string p = j["local"].get<std::string>();
            // An empty local path means the local root itself, which Find is not asked about.
            if (p.empty()) return localRoot_;
            Transform* t = localRoot_->transform().Find(p);
            if (!t) Fail(name, "no object '" + p + "' inside '" + localRoot_->name() + "'");
            return &t->gameObject();
        }
        if (!j["ref"].is_string()) Fail(name, "\"ref\" must be a path");
        std::string p = j["ref"].get<std::string>();
        // The path's type has been checked by now; its target may not exist until the template is
        // placed in a scene.
        if (ctx_.validateOnly) return nullptr;
        // Objects of this build win over those in the world with the same path.
        // InstantiateTemplate adds no roots to the context, so its "ref" paths go on to the
        // world's.
        SceneObject* o = FindPathAmong(ctx_.roots, p);
        if (!o) {
            // A new scene may link to objects kept across loads, never to the scene it replaces.
            std::vector<SceneObject*> others;
            for (SceneObject* r : ctx_.w.RootObjects())
                if (ctx_.sceneRefsInWorld || r->keptAcrossLoads()) others.push_back(r);
            o = FindPathAmong(others, p);
        }
        if (!o) Fail(name, "link to '" + p + "' does not resolve");
        return o;
    }

    void AssignLink(const char* name, const json& j, RefBase& v) {
        if (j.is_null()) {
            v.Reset();
            return;
        }
        if (!j.is_object() || (!j.contains("ref") && !j.contains("local")))
            Fail(name, "expected a link {\"ref\": path} or {\"local\": path} or null");
        for (auto& [k, _] : j.items())
            if (k != "ref" && k != "local" && k != "component") Fail(name, "unknown key '" + k + "' in link");
        SceneObject* target = ResolvePath(name, j);
        // Null here means not resolved yet, not wrong, so the link is cleared without an error.
        if (!target) {
            v.Reset();
            return;
        }
        // A named component must exist on the target and suit the link's type. With none named,
        // the choice is left to AssignObject, and false from it is an error.
        if (j.contains("component")) {
            if (!j["component"].is_string()) Fail(name, "component must be a type name");
            std::string cname = j["component"].get<std::string>();
            Component* c = target->GetComponentByTypeName(cname);
            if (!c) Fail(name, "object '" + target->path() + "' has no component " + cname);
            if (!v.AssignComponent(c)) Fail(name, "component " + cname + " does not fit this link");
        } else if (!v.AssignObject(target)) {
            Fail(name, "object '" + target->path() + "' has no component of the linked type");
        }
    }

    // An empty comp searches all the target's components, and one that has the method is enough; a
    // given comp limits the search to that type name.
    void CheckMethod(const char* name, SceneObject& target, const std::string& comp, const std::string& method) {
        for (auto& c : target.components()) {
            if (!comp.empty() && comp != c->typeName()) continue;
            if (c->typeInfo().FindMethod(method, *c)) return;
        }
        Fail(name, "'" + target.path() + "' has no operation " + (comp.empty() ? "" : comp + ".") + method);
    }

    BuildContext& ctx_;
    SceneObject* obj_;
    SceneObject* localRoot_;
    std::string type_;
    // The JSON being read: a component's object, or one element in a reader made by List.
    const json& node_;
    std::string prefix_;
    bool elementMode_ = false;
    // Keys found so far in this node. A list element's reader keeps its own.
    std::vector<std::string> seen_;
};

// The keys BuildObject and BuildInstance accept. A new object key must be added here as well as
// read, or both will refuse it.
const char* kObjectKeys[] = {"name",     "tag",   "layer",      "active",   "position",
                             "rotation", "scale", "components", "children", "instance"};

// Touches just what the JSON mentions. BuildInstance relies on that when it calls this on a built
// template: the template's own tag, layer or position stays where the instance gives none.
void ApplyObjectKeys(BuildContext& ctx, SceneObject& o, const json& j) {
    auto where = [&](const char* k) { return Describe(ctx, &o, "", k); };
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) throw SceneDataError(where("tag") + ": expected a string");
        o.SetTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) {
        int layer = -1;
        // The integer test comes before AsInt because AsInt alone would also take 3.0; a layer has
        // to be written as 3.
        if (!j["layer"].is_number_integer() || !AsInt(j["layer"], layer) || layer < 0 || layer > 31)
            throw SceneDataError(where("layer") + ": expected an integer 0-31");
        o.SetLayer(layer);
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) throw SceneDataError(where("active") + ": expected true or false");
        SceneBuilder::SetActiveRaw(o, j["active"].get<bool>());  // nothing is awake yet
    }
    // Bounded, not only finite: a far coordinate squared overflows the physics and the camera
    // into NaN long before a float does.
    const float bound = SceneBuilder::kMaxTransformNumber;
    if (j.contains("position")) o.transform().SetLocalPosition(ReadVec3(j["position"], where("position"), bound));
    if (j.contains("rotation")) o.transform().SetLocalRotation(ReadRotation(j["rotation"], where("rotation")));
    if (j.contains("scale")) o.transform().SetLocalScale(ReadVec3(j["scale"], where("scale"), bound));
}

// Where an object is written, for messages: made only when one is needed, since a path costs
// its depth and every object has one.
struct Site {
    const SceneObject* parent = nullptr;  // null: a root, named by `label`
    size_t index = 0;
    // Not owned: the text must live as long as the Site. BuildScene keeps its label in a string
    // that lasts through the BuildObject call.
    const char* label = "";
    int depth = 1;  // 1 for a root; an instance's insides count from where it is placed
    [[nodiscard]] std::string str() const {
        return parent ? parent->path() + " child " + std::to_string(index) : std::string(label);
    }
    // Passes the address of the parent, so that the path is worked out when a message asks for it.
    [[nodiscard]] Site Child(const SceneObject& p, size_t i) const { return {&p, i, "", depth + 1}; }
};

SceneObject& BuildObject(BuildContext& ctx, const json& j, Transform* parent, SceneObject* localRoot, const Site& at);

// Builds the template's tree under the parent, then lays the instance's own keys over its root.
// Together with BuildObject it recurses through templates placed inside templates.
SceneObject& BuildInstance(BuildContext& ctx, const json& j, Transform* parent, const Site& at) {
    if (!j["instance"].is_string())
        throw SceneDataError(ctx.file + ": " + at.str() + ": instance must be a template name");
    std::string tname = j["instance"].get<std::string>();
    Template t;
    try {
        t = ctx.w.LoadTemplate(tname);
    } catch (const SceneDataError& e) {
        // Adds the place where the instance is written, since the message from the template knows
        // nothing of it.
        throw SceneDataError(ctx.file + ": " + at.str() + ": " + e.what());
    }
    // The queue will point into this template's JSON, and t goes out of scope at the end of this
    // function. The cast only fits the element type of the list; the data is not changed here.
    ctx.keepAlive.push_back(std::const_pointer_cast<TemplateData>(t.data));
    std::string savedFile = ctx.file;
    // Errors found while the template's tree is built should name the template's file; the outer
    // name is put back for the instance's own keys.
    ctx.file = t.data->file;
    // The null local root makes the template's root its own, so its "local" links stay inside it.
    // The depth is carried on: an instance placed at depth 3 has its root at 3 and that root's
    // children at 4.
    SceneObject& root = BuildObject(ctx, t.data->object, parent, nullptr, Site{nullptr, 0, "object", at.depth});
    ctx.file = savedFile;
    for (auto& [k, _] : j.items()) {
        bool known = false;
        for (const char* key : kObjectKeys) known = known || k == key;
        // An instance cannot add children. Its name is optional, as the template's root already
        // has one.
        if (!known || k == "children")
            throw SceneDataError(Describe(ctx, &root, "", k) + ": unknown key for an instance");
    }
    if (j.contains("name")) {
        if (!j["name"].is_string()) throw SceneDataError(Describe(ctx, &root, "", "name") + ": expected a string");
        root.SetName(j["name"].get<std::string>());
    }
    ApplyObjectKeys(ctx, root, j);
    if (j.contains("components")) {
        if (!j["components"].is_array())
            throw SceneDataError(Describe(ctx, &root, "", "components") + ": expected a list");
        for (auto& c : j["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                throw SceneDataError(Describe(ctx, &root, "", "components") + ": each override needs a \"type\"");
            std::string type = c["type"].get<std::string>();
            Component* comp = root.GetComponentByTypeName(type);
            if (!comp)
                throw SceneDataError(Describe(ctx, &root, type, "") +
                                     ": the template has no such component to override");
            // Queued after the template's own entry for the same component, and ApplyPending keeps
            // that order. If the template says speed 2 and the instance says 5, 2 is read first
            // and 5 replaces it, while fields the instance leaves out keep the template's values.
            // "local" links here start at the instance's root.
            ctx.pending.push_back({comp, &c, &root});
        }
    }
    return root;
}

SceneObject& BuildObject(BuildContext& ctx, const json& j, Transform* parent, SceneObject* localRoot, const Site& at) {
    // Checked before anything is created. A root counts as 1, so exactly kMaxObjectDepth levels
    // are allowed.
    if (at.depth > SceneBuilder::kMaxObjectDepth)
        throw SceneDataError(ctx.file + ": " + at.str() + ": objects nested deeper than " +
                             std::to_string(SceneBuilder::kMaxObjectDepth) +
                             " levels (templates placed inside count too)");
    if (!j.is_object()) throw SceneDataError(ctx.file + ": " + at.str() + ": expected an object");
    if (j.contains("instance")) return BuildInstance(ctx, j, parent, at);
    if (!j.contains("name") || !j["name"].is_string())
        throw SceneDataError(ctx.file + ": " + at.str() + ": every object needs a \"name\" string");
    SceneObject& o = ctx.w.CreateObject(j["name"].get<std::string>(), parent);
    // Noted at once, before the checks below can throw, so that the clean-up knows of it.
    ctx.created.push_back(&o);
    // The outermost object of a tree or template becomes the local root and is handed down to its
    // children.
    if (!localRoot) localRoot = &o;
    for (auto& [k, _] : j.items()) {
        bool known = false;
        for (const char* key : kObjectKeys) known = known || k == key;
        if (!known) throw SceneDataError(Describe(ctx, &o, "", k) + ": unknown key");
    }
    ApplyObjectKeys(ctx, o, j);
    if (j.contains("components")) {
        if (!j["components"].is_array())
            throw SceneDataError(Describe(ctx, &o, "", "components") + ": expected a list");
        for (auto& c : j["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                throw SceneDataError(Describe(ctx, &o, "", "components") + ": each component needs a \"type\"");
            std::string type = c["type"].get<std::string>();
            const TypeInfo* ti = TypeRegistry::Get().Find(type);
            if (!ti) throw SceneDataError(Describe(ctx, &o, "", "") + ": unknown component type '" + type + "'");
            // The component exists from here on, but with its defaults. Its fields wait in the
            // queue until links can find objects that are built later.
            Component& comp = SceneBuilder::Attach(ctx.w, o, ti->create(), *ti);
            if (c.contains("enabled")) {
                if (!c["enabled"].is_boolean())
                    throw SceneDataError(Describe(ctx, &o, type, "enabled") + ": expected true or false");
                SceneBuilder::SetEnabledRaw(comp, c["enabled"].get<bool>());
            }
            ctx.pending.push_back({&comp, &c, localRoot});
        }
    }
    if (j.contains("children")) {
        if (!j["children"].is_array()) throw SceneDataError(Describe(ctx, &o, "", "children") + ": expected a list");
        size_t i = 0;
        // Children are built after their parent's components, in the order of the list; the index
        // is used in messages about a child that has no name yet.
        for (auto& c : j["children"]) BuildObject(ctx, c, &o.transform(), localRoot, at.Child(o, i++));
    }
    return o;
}

// Runs once the whole tree exists, in the order of the queue. The queue must not grow during the
// loop; a template loaded by a field uses a separate context, so it does not.
void ApplyPending(BuildContext& ctx) {
    for (auto& p : ctx.pending) {
        JsonReader r(ctx, &p.comp->gameObject(), p.localRoot, p.comp->typeName(), *p.fields);
        // Must be set before Reflect, because links and templates take their site from it.
        r.current = p.comp;
        p.comp->Reflect(r);
        r.CheckAllUsed({"type", "enabled"});
    }
}

void Discard(BuildContext& ctx) {
    for (auto it = ctx.created.rbegin(); it != ctx.created.rend(); ++it)
        if ((*it)->alive() && !(*it)->transform().parent()) SceneBuilder::DestroyUnwoken(ctx.w, **it);
}

}  // namespace

// ------------------------------------------------------------------ cloning

namespace {

// A link's target as plain pointers. They are used within the same Clone call, before anything
// could remove the target.
struct RefValue {
    SceneObject* obj;
    Component* comp;
};
// Stands in front of a list's elements in the record and tells Apply how many follow.
struct ListSize {
    size_t n;
};
using Captured = std::variant<bool, int, float, std::string, Vector2, Vector3, Quaternion, Color, RefValue, Template,
                              EventList, ListSize>;

// Records a component's fields in the order Reflect visits them.
class Capture final : public Reflector {
public:
    // One flat sequence without names. A list holding 7 and 8 is recorded as size 2, then 7, then
    // 8, so playback depends on Reflect visiting the fields in the same order.
    std::vector<Captured> values;
    void Field(const char*, bool& v) override { values.emplace_back(v); }
    void Field(const char*, int& v) override { values.emplace_back(v); }
    void Field(const char*, float& v) override { values.emplace_back(v); }
    void Field(const char*, std::string& v) override { values.emplace_back(v); }
    void Field(const char*, Vector2& v) override { values.emplace_back(v); }
    void Field(const char*, Vector3& v) override { values.emplace_back(v); }
    void Field(const char*, Quaternion& v) override { values.emplace_back(v); }
    void Field(const char*, Color& v) override { values.emplace_back(v); }
    void Field(const char*, RefBase& v) override {
        values.emplace_back(RefValue{v.TargetObject(), v.TargetComponent()});
    }
    void Field(const char*, Template& v) override { values.emplace_back(v); }
    void Field(const char*, EventList& v) override { values.emplace_back(v); }

protected:
    void List(const char*, size_t size, const std::function<void(size_t)>&,
              const std::function<void(Reflector&, size_t)>& element) override {
        values.emplace_back(ListSize{size});
        for (size_t i = 0; i < size; ++i) element(*this, i);
    }
};

// Plays recorded fields back into the copy, pointing links inside the original at the copy.
class Apply final : public Reflector {
public:
    // Both arguments are held by reference and must outlive this object; Clone keeps them as
    // locals around it.
    Apply(const std::vector<Captured>& v, const std::unordered_map<const Object*, Object*>& map)
        : values_(v), map_(map) {}
    void Field(const char*, bool& v) override { v = std::get<bool>(Next()); }
    void Field(const char*, int& v) override { v = std::get<int>(Next()); }
    void Field(const char*, float& v) override { v = std::get<float>(Next()); }
    void Field(const char*, std::string& v) override { v = std::get<std::string>(Next()); }
    void Field(const char*, Vector2& v) override { v = std::get<Vector2>(Next()); }
    void Field(const char*, Vector3& v) override { v = std::get<Vector3>(Next()); }
    void Field(const char*, Quaternion& v) override { v = std::get<Quaternion>(Next()); }
    void Field(const char*, Color& v) override { v = std::get<Color>(Next()); }
    void Field(const char* name, RefBase& v) override {
        v.SetSite(current, name);
        RefValue r = std::get<RefValue>(Next());
        // A component link goes to the copy of that very component. For an unset link both
        // pointers are null, and Map hands the null back.
        if (r.comp)
            v.AssignComponent(static_cast<Component*>(Map(r.comp)));
        else
            v.AssignObject(static_cast<SceneObject*>(Map(r.obj)));
    }
    void Field(const char* name, Template& v) override {
        v.object.SetSite(current, name);
        v = std::get<Template>(Next());
        // An object used as a template is turned to its copy when it lies inside the original; one
        // outside is kept.
        if (SceneObject* o = v.object.get()) v.object = static_cast<SceneObject*>(Map(o));
    }
    void Field(const char*, EventList& v) override {
        // The list is taken over whole, then the targets inside the original are replaced by their
        // copies. Method names and arguments stay the same.
        v = std::get<EventList>(Next());
        for (auto& e : v.entries)
            if (SceneObject* o = e.target.get()) e.target = static_cast<SceneObject*>(Map(o));
    }

protected:
    void List(const char*, size_t, const std::function<void(size_t)>& resize,
              const std::function<void(Reflector&, size_t)>& element) override {
        // The length comes from the record, not from the copy's own list, which may have another
        // size by default.
        size_t n = std::get<ListSize>(Next()).n;
        resize(n);
        for (size_t i = 0; i < n; ++i) element(*this, i);
    }

private:
    // Out of step, this throws: at() when the record has run out, and std::get in the callers when
    // the next value is of another kind.
    const Captured& Next() { return values_.at(pos_++); }
    // What is not in the map lies outside the copied tree, so the copy shares that link with the
    // original. CopyTree pairs objects with objects and components with components, which the
    // callers' casts depend on.
    Object* Map(Object* o) const {
        auto it = map_.find(o);
        return it == map_.end() ? o : it->second;
    }
    const std::vector<Captured>& values_;
    const std::unordered_map<const Object*, Object*>& map_;
    size_t pos_ = 0;
};

// Creates the objects and components of the copy without their fields. It fills map for turning
// links and pairs for the field pass that Clone runs afterwards.
SceneObject& CopyTree(World& w, SceneObject& src, Transform* parent, std::unordered_map<const Object*, Object*>& map,
                      std::vector<std::pair<Component*, Component*>>& pairs) {
    SceneObject& dst = w.CreateObject(src.name(), parent);
    map[&src] = &dst;
    dst.SetTag(src.tag());
    dst.SetLayer(src.layer());
    SceneBuilder::SetActiveRaw(dst, src.activeSelf());
    // Local values are copied, so under another parent the copy keeps its offset from the parent,
    // not its place in the world.
    dst.transform().SetLocalPosition(src.transform().localPosition());
    dst.transform().SetLocalRotation(src.transform().localRotation());
    dst.transform().SetLocalScale(src.transform().localScale());
    for (auto& c : src.components()) {
        // Components no longer alive get no copy, just as destroyed children are left out below.
        if (!c->alive()) continue;
        const TypeInfo& ti = c->typeInfo();
        Component& copy = SceneBuilder::Attach(w, dst, ti.create(), ti);
        SceneBuilder::SetEnabledRaw(copy, c->enabled());
        map[c.get()] = &copy;
        pairs.emplace_back(c.get(), &copy);
    }
    for (Transform* ch : src.transform().children())
        if (!ch->gameObject().isDestroyed()) CopyTree(w, ch->gameObject(), &dst.transform(), map, pairs);
    return dst;
}

}  // namespace

SceneObject& SceneBuilder::Clone(World& w, SceneObject& original, Transform* parent) {
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<Component*, Component*>> pairs;
    SceneObject& root = CopyTree(w, original, parent, map, pairs);
    // Starts after the whole tree is copied: a link from the root to its last child needs that
    // child in the map already.
    for (auto& [src, dst] : pairs) {
        // A fresh record for each component, since Apply starts reading at position 0.
        Capture cap;
        cap.current = src;
        src->Reflect(cap);
        Apply ap(cap.values, map);
        ap.current = dst;
        dst->Reflect(ap);
    }
    return root;
}

// ------------------------------------------------------------------ files and entry points

bool SceneBuilder::IsSafeName(const std::string& name) {
    // The name becomes one file name below the templates folder, so the path names "." and ".."
    // are refused, and so are names over 128 characters.
    if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
    // A list of allowed characters; slash and backslash are not among them. The cast is needed
    // because isalnum is undefined for negative char values.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' || c == '.'))
            return false;
    return name.find("..") == std::string::npos;
}

std::vector<World::BuildEntry> SceneBuilder::ReadBuildList(const std::filesystem::path& contentDir) {
    std::vector<World::BuildEntry> out;
    std::filesystem::path file = contentDir / "build.json";
    // No folder or no build.json gives an empty list and no error, which RunHeadless reports
    // itself. A file that exists but has the wrong shape throws.
    if (contentDir.empty() || !ContentFiles::Exists(file)) return out;
    json doc = ParseJson(ReadFile(file), file.string());
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        throw SceneDataError(file.string() + ": expected {\"scenes\": [{\"name\": ..., \"file\": ...}]}");
    for (auto& e : doc["scenes"]) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
            !e["file"].is_string())
            throw SceneDataError(file.string() + ": each scene needs a \"name\" and a \"file\"");
        std::string f = e["file"].get<std::string>();
        std::filesystem::path fp(f);
        // Any ".." is refused, wherever it stands, so even a file called a..b.json is turned down.
        // Subfolders are allowed.
        bool safe = !fp.is_absolute() && f.find("..") == std::string::npos;
        if (!safe) throw SceneDataError(file.string() + ": scene file '" + f + "' must lie inside the content folder");
        // The path is stored as written, relative to the content folder, and entries keep the
        // order of the file.
        out.push_back({e["name"].get<std::string>(), f});
    }
    return out;
}

std::vector<SceneObject*> SceneBuilder::BuildScene(World& w, const std::string& text, const std::string& fileLabel) {
    // Both options are off: links must resolve, and beyond this scene's own roots they may reach
    // objects kept across loads.
    BuildContext ctx{w, fileLabel, {}, {}, {}, {}, false, false};
    // Lives until the function ends, as the queued fields point into it.
    json doc = ParseJson(text, fileLabel);
    try {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
            throw SceneDataError(fileLabel + ": expected {\"objects\": [...]}");
        for (auto& [k, _] : doc.items())
            if (k != "objects" && k != "settings") throw SceneDataError(fileLabel + ": unknown key '" + k + "'");
        size_t i = 0;
        for (auto& o : doc["objects"]) {
            std::string label = "object " + std::to_string(i++);
            SceneObject& r = BuildObject(ctx, o, nullptr, nullptr, Site{nullptr, 0, label.c_str()});
            // Listed for "ref" paths, which ApplyPending resolves after the loop; the first root
            // can therefore link to the last.
            ctx.roots.push_back(&r);
        }
        ApplyPending(ctx);
    } catch (...) {
        Discard(ctx);
        throw;
    }
    return ctx.roots;
}

namespace {
// The templates being read, outermost first: checking one builds the templates it places and
// names, so one that reaches itself again would recurse until the stack ran out.
thread_local std::vector<std::string> t_templatesReading;

// Keeps a name on the list for as long as its file is being read. The destructor takes it off when
// an error is thrown too; a copy would take off a second name, so copying is ruled out.
struct ReadingTemplate {
    explicit ReadingTemplate(const std::string& name) { t_templatesReading.push_back(name); }
    ~ReadingTemplate() { t_templatesReading.pop_back(); }
    ReadingTemplate(const ReadingTemplate&) = delete;
    ReadingTemplate& operator=(const ReadingTemplate&) = delete;
};
}  // namespace

std::shared_ptr<TemplateData> SceneBuilder::LoadTemplateFile(World& w, const std::string& name) {
    if (!IsSafeName(name)) throw SceneDataError("template name '" + name + "' is not a plain file name");
    // Looked up before the file is read. With x, a and b being read, a request for a again gives
    // "a -> b -> a"; x is left out because it is not part of the circle.
    if (auto at = std::find(t_templatesReading.begin(), t_templatesReading.end(), name);
        at != t_templatesReading.end()) {
        std::string chain;
        for (auto it = at; it != t_templatesReading.end(); ++it) chain += *it + " -> ";
        throw SceneDataError("template '" + name + "' includes itself: " + chain + name);
    }
    // Must come after the search above, which would otherwise find the name it has just added.
    ReadingTemplate reading(name);
    std::filesystem::path file = w.config().contentDir / "templates" / (name + ".json");
    auto data = std::make_shared<TemplateData>();
    data->name = name;
    data->file = file.string();
    json doc = ParseJson(ReadFile(file), data->file);
    if (!doc.is_object() || !doc.contains("object") || !doc["object"].is_object())
        throw SceneDataError(data->file + ": expected {\"object\": {...}}");
    // Moved to its final place before the trial build, since the queue will point into it and the
    // returned data keeps it.
    data->object = std::move(doc["object"]);
    // Check it once by building it aside (scene links are only checked when cloned).
    BuildContext ctx{w, data->file, {}, {}, {}, {}, true, true};
    try {
        SceneObject& root = BuildObject(ctx, data->object, nullptr, nullptr, Site{nullptr, 0, "object"});
        // The trial root is taken out of the scene and switched off before its fields are read.
        root.inScene_ = false;
        SetActiveRaw(root, false);
        ApplyPending(ctx);
    } catch (...) {
        Discard(ctx);
        throw;
    }
    // The trial objects have done their work once the fields were read without an error; what is
    // returned is the JSON, from which later instances are built.
    Discard(ctx);
    return data;
}

void SceneBuilder::ForgetTemplates(World& w) { w.ForgetTemplates(); }

SceneObject& SceneBuilder::InstantiateTemplate(World& w, const TemplateData& t, Transform* parent) {
    // Unlike the trial build, this one resolves links: "ref" paths look in the running scene, and
    // one that finds nothing throws.
    BuildContext ctx{w, t.file, {}, {}, {}, {}, true, false};
    try {
        SceneObject& root = BuildObject(ctx, t.object, parent, nullptr, Site{nullptr, 0, "object"});
        // The queued entries point into t.object, so the caller must keep t alive until this
        // returns.
        ApplyPending(ctx);
        return root;
    } catch (...) {
        Discard(ctx);
        throw;
    }
}

void SceneBuilder::SetActiveRaw(SceneObject& o, bool active) {
    // The flag is changed before RefreshActivity is called, so the refresh works from the new
    // value.
    o.activeSelf_ = active;
    o.RefreshActivity();
}
// Writes the flag and nothing else, so setting it here runs no code of the component.
void SceneBuilder::SetEnabledRaw(Component& c, bool enabled) { c.enabled_ = enabled; }
// Ownership of the component passes on with the move; the reference returned is what the builders
// keep using.
Component& SceneBuilder::Attach(World& w, SceneObject& o, std::unique_ptr<Component> c, const TypeInfo& type) {
    return w.AttachComponent(o, std::move(c), type, false);
}
void SceneBuilder::DestroyUnwoken(World& w, SceneObject& o) { w.DestroyNow(o); }
