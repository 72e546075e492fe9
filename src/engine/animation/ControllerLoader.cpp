/*
 * Turns the JSON text of an animation controller into a ControllerAsset and checks it while
 * reading. Parse hands the text to a one-off Builder, which fills one asset in stages, parameters
 * first, then library clips, the controller's own clips and the layers, because later stages look
 * up by name what earlier ones stored. Reader fetches typed and range-checked values, and the
 * first fault it meets throws a SceneDataError that names the source and the item, so a caller
 * gets a whole asset or an exception. Names become indices into the asset's lists, which only grow
 * during the build, so an index once handed out stays right.
 */
#include "engine/animation/ControllerLoader.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Used in two ways: a "length" below it is refused, while a length worked out from keys and events
// that falls below it is replaced by 1 second. Either way the later division of event times by the
// length never meets zero.
constexpr float kMinClipLength = 1e-3f;
// Upper bound for key times, event times given in seconds, clip lengths and transition durations
// alike.
constexpr float kMaxSeconds = 3600.0f;
constexpr size_t kMaxLibraries = 16;

// Builds messages "file: item: fault".
class Reader {
public:
    explicit Reader(std::string label) : label_(std::move(label)) {}

    // Being noreturn matters: ArgOf and StateIndex end in a call to this with no return after it,
    // and the other callers go on as if the check had held.
    [[noreturn]] void Fail(const std::string& item, const std::string& fault) const {
        throw SceneDataError(label_ + ": " + item + ": " + fault);
    }

    // Refuses fields outside the list, so a misspelt optional field is reported instead of quietly
    // leaving its default: "durations" on a transition would otherwise give a blend of 0 seconds.
    // It also proves that the value is an object, which the lookups after each call count on, so
    // call it before reading fields.
    void OnlyKeys(const json& j, const std::string& item, std::initializer_list<const char*> keys) const {
        if (!j.is_object()) Fail(item, "expected an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) Fail(item, "unknown field \"" + it.key() + "\"");
        }
    }

    [[nodiscard]] float Number(const json& j, const std::string& item, const char* what) const {
        if (!j.is_number()) Fail(item, std::string(what) + " must be a number");
        double d = j.get<double>();
        // The limit is checked on the double, before narrowing, so the cast to float always has a
        // finite value that fits.
        if (!std::isfinite(d) || std::fabs(d) > 1e9) Fail(item, std::string(what) + " is out of range");
        return static_cast<float>(d);
    }
    // The default stands in only for an absent key. A key that is present with null or a wrong
    // type goes to the other overload and fails there.
    [[nodiscard]] float Number(const json& j, const char* key, float def, const std::string& item) const {
        auto it = j.find(key);
        return it == j.end() ? def : Number(*it, item, key);
    }
    [[nodiscard]] bool Bool(const json& j, const char* key, bool def, const std::string& item) const {
        auto it = j.find(key);
        if (it == j.end()) return def;
        if (!it->is_boolean()) Fail(item, std::string(key) + " must be true or false");
        return it->get<bool>();
    }
    [[nodiscard]] std::string String(const json& j, const char* key, const std::string& item, bool required = true,
                                     const std::string& def = "") const {
        auto it = j.find(key);
        if (it == j.end()) {
            if (required) Fail(item, std::string("missing \"") + key + "\"");
            return def;
        }
        if (!it->is_string()) Fail(item, std::string(key) + " must be a string");
        return it->get<std::string>();
    }
    [[nodiscard]] Vector3 Vec3(const json& j, const std::string& item) const {
        if (!j.is_array() || j.size() != 3) Fail(item, "expected [x, y, z]");
        return {Number(j[0], item, "x"), Number(j[1], item, "y"), Number(j[2], item, "z")};
    }
    [[nodiscard]] Vector2 Vec2(const json& j, const std::string& item) const {
        if (!j.is_array() || j.size() != 2) Fail(item, "expected [x, y]");
        return {Number(j[0], item, "x"), Number(j[1], item, "y")};
    }
    // Picks the kind of Arg from the JSON type. Whole numbers also count as numbers, so the
    // integer test has to come before the general one: 3 gives an int argument, 3.0 a float one.
    // An explicit null gives the same empty Arg as leaving the field out.
    [[nodiscard]] Arg ArgOf(const json& j, const std::string& item) const {
        if (j.is_null()) return {};
        if (j.is_boolean()) return Arg(j.get<bool>());
        if (j.is_number_integer()) {
            long long v = j.get<long long>();
            if (v < INT32_MIN || v > INT32_MAX) Fail(item, "arg is out of range");
            return Arg(static_cast<int>(v));
        }
        if (j.is_number()) return Arg(Number(j, item, "arg"));
        if (j.is_string()) return Arg(j.get<std::string>());
        Fail(item, "arg must be a bool, number or string");
    }

private:
    std::string label_;
};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Holds the state of a single build. The stages share a_, the asset being filled, and r_, which
// reports faults under the controller's own label; clips of a library are read with a Reader of
// their own instead.
class Builder {
public:
    Builder(const std::string& label, const ControllerLoader::LibraryReader& readLibrary)
        : r_(label), label_(label), readLibrary_(readLibrary) {}

    // Runs the stages in the order their lookups need. Libraries come before the controller's
    // clips so that "from" can name a library clip, and layers come last because states need clips
    // while conditions and blends need parameters. Finish runs once everything is in place, since
    // the tables it makes describe the complete lists. If a stage throws, the half-filled asset is
    // freed with the local pointer.
    std::shared_ptr<const ControllerAsset> Build(const std::string& text) {
        json root = ParseText(text, label_);
        r_.OnlyKeys(root, "controller", {"parameters", "clipLibraries", "clips", "layers"});
        auto a = std::make_shared<ControllerAsset>();
        a_ = a.get();
        a->name = label_;
        ReadParams(root);
        ReadLibraries(root);
        if (auto it = root.find("clips"); it != root.end()) ReadClips(*it, r_, "clips");
        ReadLayers(root);
        a->Finish();
        return a;
    }

private:
    // Turns the JSON library's own exception into a SceneDataError, so broken syntax reaches the
    // caller as the same type as a fault in the content. Takes the label as an argument because it
    // serves library texts as well.
    static json ParseText(const std::string& text, const std::string& label) {
        try {
            return json::parse(text);
        } catch (const json::exception& e) {
            throw SceneDataError(label + ": not valid JSON: " + e.what());
        }
    }

    void ReadParams(const json& root) {
        auto it = root.find("parameters");
        if (it == root.end()) return;
        if (!it->is_array()) r_.Fail("parameters", "expected a list");
        for (size_t i = 0; i < it->size(); ++i) {
            const json& p = (*it)[i];
            std::string item = "parameter " + std::to_string(i);
            r_.OnlyKeys(p, item, {"name", "type", "default"});
            ParamDef d;
            d.name = r_.String(p, "name", item);
            // From here on messages name the parameter instead of giving its place in the list.
            item = "parameter " + Quoted(d.name);
            d.hash = HashName(d.name);
            if (a_->FindParam(d.hash) >= 0) r_.Fail(item, "named twice (or its id matches another's)");
            std::string type = r_.String(p, "type", item);
            auto def = p.find("default");
            if (type == "float") {
                d.kind = ParamKind::Float;
                if (def != p.end()) d.defFloat = r_.Number(*def, item, "default");
            } else if (type == "int") {
                d.kind = ParamKind::Int;
                if (def != p.end()) {
                    // Tests how the number is written, not just its value: 3 passes, 3.0 is
                    // refused.
                    if (!def->is_number_integer()) r_.Fail(item, "default must be a whole number");
                    long long v = def->get<long long>();
                    if (v < INT32_MIN || v > INT32_MAX) r_.Fail(item, "default is out of range");
                    d.defInt = static_cast<int>(v);
                }
            } else if (type == "bool") {
                d.kind = ParamKind::Bool;
                if (def != p.end()) {
                    if (!def->is_boolean()) r_.Fail(item, "default must be true or false");
                    d.defInt = def->get<bool>() ? 1 : 0;
                }
            } else if (type == "trigger") {
                d.kind = ParamKind::Trigger;
                if (def != p.end()) r_.Fail(item, "a trigger has no default");
            } else {
                r_.Fail(item, "type must be \"float\", \"int\", \"bool\" or \"trigger\", not " + Quoted(type));
            }
            a_->params.push_back(std::move(d));
        }
    }

    // Reads the named libraries in list order into the same clip list the controller uses. Clip
    // names therefore share one space across libraries and controller, and a clip may start from
    // one in an earlier library.
    void ReadLibraries(const json& root) {
        auto it = root.find("clipLibraries");
        if (it == root.end()) return;
        if (!it->is_array()) r_.Fail("clipLibraries", "expected a list of names");
        if (it->size() > kMaxLibraries) r_.Fail("clipLibraries", "too many libraries");
        for (const json& n : *it) {
            if (!n.is_string()) r_.Fail("clipLibraries", "expected a list of names");
            std::string name = n.get<std::string>();
            // A caller may come without a reader; its controllers still load as long as they name
            // no library.
            if (!readLibrary_) r_.Fail("clip library " + Quoted(name), "no library can be read here");
            std::string libLabel = "clip library " + name;
            json lib = ParseText(readLibrary_(name), libLabel);
            // A separate Reader, so that faults inside the library are reported under the
            // library's name and not the controller's.
            Reader lr(libLabel);
            // A library may hold clips and nothing else. It cannot name further libraries, so
            // reading never nests and kMaxLibraries bounds the whole number read.
            lr.OnlyKeys(lib, "library", {"clips"});
            auto clips = lib.find("clips");
            if (clips == lib.end()) lr.Fail("library", "missing \"clips\"");
            ReadClips(*clips, lr, "clips");
        }
    }

    // Finds the index of a part by its path, adding the part at first sight. Clips that pose the
    // same path share one slot, and the position and rotation flags gather what any of them poses.
    // Adding may move the list, so a reference into parts does not outlive the next call.
    int Slot(const std::string& path) {
        for (size_t i = 0; i < a_->parts.size(); ++i)
            if (a_->parts[i].path == path) return static_cast<int>(i);
        a_->parts.push_back({path, false, false});
        return static_cast<int>(a_->parts.size()) - 1;
    }

    // Reads a list of [time, value] pairs, with `value` turning the second element into a T. The
    // result has at least one key, so callers may use back() unchecked, and its times never fall.
    // Equal times are allowed: keys at 0, 0.5, 0.5 and 1 pass, while 0, 0.5 and 0.4 fail.
    template <class T, class F>
    std::vector<Keyframe<T>> ReadKeys(const json& keys, const Reader& r, const std::string& item, F value) {
        if (!keys.is_array() || keys.empty()) r.Fail(item, "expected a list of [time, value] keys");
        std::vector<Keyframe<T>> out;
        for (const json& k : keys) {
            if (!k.is_array() || k.size() != 2) r.Fail(item, "a key is [time, value]");
            float t = r.Number(k[0], item, "key time");
            if (t < 0.0f || t > kMaxSeconds) r.Fail(item, "key time out of range");
            if (!out.empty() && t < out.back().time) r.Fail(item, "key times must not go back");
            out.push_back({t, value(k[1])});
        }
        return out;
    }

    // Adds each clip of a JSON object to the asset, for libraries and controller alike. The JSON
    // library's default object keeps its keys sorted, so clips arrive in name order and not in
    // file order. Within one object, "from" therefore finds only clips whose names sort earlier;
    // clips of the libraries already read are found whatever their name.
    void ReadClips(const json& clips, const Reader& r, const std::string& where) {
        if (!clips.is_object()) r.Fail(where, "expected an object of clips by name");
        for (auto it = clips.begin(); it != clips.end(); ++it) {
            const std::string item = "clip " + Quoted(it.key());
            const json& c = it.value();
            r.OnlyKeys(c, item, {"from", "length", "loop", "rootSpeed", "events", "parts"});
            // The parser has already folded a key repeated inside one object, so what this catches
            // is a name used both in two libraries or in a library and the controller.
            if (a_->FindClip(it.key()) >= 0) r.Fail(item, "defined twice");
            Clip clip;
            float lastKey = 0.0f;
            if (c.contains("from")) {
                // A library clip with this controller's events (footsteps, hits) on top.
                std::string base = r.String(c, "from", item);
                int b = a_->FindClip(base);
                if (b < 0) r.Fail(item, "unknown clip to start from " + Quoted(base) + " (clips of the libraries)");
                if (c.contains("length") || c.contains("parts"))
                    r.Fail(item, "a clip made from another keeps its length and keys");
                // A full copy, so the base clip stays as it was. Its keys, length and events come
                // along, and loop and rootSpeed serve as the defaults for the reads below.
                clip = a_->clips[static_cast<size_t>(b)];
            }
            clip.name = it.key();
            clip.loop = r.Bool(c, "loop", clip.loop, item);
            clip.rootSpeed = r.Number(c, "rootSpeed", clip.rootSpeed, item);
            if (auto parts = c.find("parts"); parts != c.end()) {
                if (!parts->is_object()) r.Fail(item, "parts must be an object of parts by path");
                for (auto p = parts->begin(); p != parts->end(); ++p) {
                    const std::string pitem = item + ", part " + Quoted(p.key());
                    r.OnlyKeys(p.value(), pitem, {"position", "rotation"});
                    PartCurve curve;
                    curve.slot = Slot(p.key());
                    // Fetched after Slot, which may have moved the list; nothing is added to parts
                    // again while this reference is in use.
                    PartDef& def = a_->parts[static_cast<size_t>(curve.slot)];
                    if (auto k = p->find("position"); k != p->end()) {
                        curve.position = ReadKeys<Vector3>(*k, r, pitem + " position",
                                                           [&](const json& v) { return r.Vec3(v, pitem); });
                        def.position = true;
                        lastKey = std::max(lastKey, curve.position.back().time);
                    }
                    if (auto k = p->find("rotation"); k != p->end()) {
                        // The file gives a rotation as three Euler angles; the quaternion is made
                        // and normalised once here, so the asset holds rotations ready to use.
                        curve.rotation = ReadKeys<Quaternion>(*k, r, pitem + " rotation", [&](const json& v) {
                            return Quaternion::Euler(r.Vec3(v, pitem)).normalized();
                        });
                        def.rotation = true;
                        lastKey = std::max(lastKey, curve.rotation.back().time);
                    }
                    // Reached with an object such as {}, which has neither field. A field with an
                    // empty list has already failed in ReadKeys.
                    if (curve.position.empty() && curve.rotation.empty())
                        r.Fail(pitem, "needs position or rotation keys");
                    clip.curves.push_back(std::move(curve));
                }
            }
            // Events may be in seconds or normalised; the length is known only after the keys.
            struct RawEvent {
                float time;
                bool normalised;
                std::string method;
                Arg arg;
            };
            std::vector<RawEvent> raw;
            float lastEvent = 0.0f;
            if (auto ev = c.find("events"); ev != c.end()) {
                if (!ev->is_array()) r.Fail(item, "events must be a list");
                for (size_t i = 0; i < ev->size(); ++i) {
                    const json& e = (*ev)[i];
                    const std::string eitem = item + ", event " + std::to_string(i);
                    r.OnlyKeys(e, eitem, {"time", "normalizedTime", "function", "arg"});
                    RawEvent re;
                    re.method = r.String(e, "function", eitem);
                    if (re.method.empty()) r.Fail(eitem, "function is empty");
                    bool hasT = e.contains("time"), hasN = e.contains("normalizedTime");
                    // Equal flags mean that both fields are there or neither is; both cases are
                    // refused.
                    if (hasT == hasN) r.Fail(eitem, "needs exactly one of \"time\" and \"normalizedTime\"");
                    re.normalised = hasN;
                    re.time = r.Number(e, hasN ? "normalizedTime" : "time", 0.0f, eitem);
                    if (re.time < 0.0f || re.time > (hasN ? 1.0f : kMaxSeconds)) r.Fail(eitem, "time out of range");
                    // Only times in seconds may stretch a clip that has no set length. A
                    // normalised time is a share of the length and says nothing about it.
                    if (!hasN) lastEvent = std::max(lastEvent, re.time);
                    if (auto a = e.find("arg"); a != e.end()) re.arg = r.ArgOf(*a, eitem);
                    raw.push_back(std::move(re));
                }
            }
            // The length is settled here, before event times are divided by it. A copied clip
            // keeps its base's length, and a given length must cover the last key and event, with
            // 0.0001 s of slack for rounding. Otherwise the later of the last key and the last
            // event sets it: keys up to 0.8 s and an event at 1.0 s give 1.0 s. A pose with all
            // its keys at 0 gets 1 s.
            if (c.contains("from")) {
                if (lastEvent > clip.length + 1e-4f) r.Fail(item, "an event lies past the clip's length");
            } else if (c.contains("length")) {
                clip.length = r.Number(c, "length", 1.0f, item);
                if (clip.length < kMinClipLength || clip.length > kMaxSeconds) r.Fail(item, "length out of range");
                if (lastKey > clip.length + 1e-4f) r.Fail(item, "a key lies past the clip's length");
                if (lastEvent > clip.length + 1e-4f) r.Fail(item, "an event lies past the clip's length");
            } else {
                clip.length = std::max(lastKey, lastEvent);
                if (clip.length < kMinClipLength) clip.length = 1.0f;
            }
            // Appends to the events a copied clip brought along, so they add to the base's and do
            // not replace them. An event at 0.3 s in a clip of 1.2 s is stored as 0.25. The cap at
            // 1 takes up the slack allowed above: 1.00005 s in a clip of 1 s becomes exactly 1.
            for (RawEvent& re : raw)
                clip.events.push_back({re.normalised ? re.time : std::min(1.0f, re.time / clip.length),
                                       std::move(re.method), std::move(re.arg)});
            // Puts inherited and new events into one order by time, which Clip::events promises.
            // Being stable, it keeps events of equal time in file order, with the inherited ones
            // first.
            std::stable_sort(clip.events.begin(), clip.events.end(),
                             [](const ClipEvent& x, const ClipEvent& y) { return x.time < y.time; });
            a_->clips.push_back(std::move(clip));
        }
    }

    int ClipIndex(const json& s, const char* key, const std::string& item) {
        std::string name = r_.String(s, key, item);
        int c = a_->FindClip(name);
        if (c < 0) r_.Fail(item, "unknown clip " + Quoted(name));
        return c;
    }

    // Compares the name as well as the id, because two different names can share a 32-bit hash and
    // an unknown name must not pass for another parameter.
    int ParamIndex(const std::string& name, const std::string& item) {
        int p = a_->FindParam(HashName(name));
        if (p < 0 || a_->params[static_cast<size_t>(p)].name != name)
            r_.Fail(item, "unknown parameter " + Quoted(name));
        return p;
    }

    // Fills the blend fields of a state. "parameter" makes a 1D blend and leaves blendY at -1,
    // which is what marks it as 1D; "parameters" sets both axes. At least one child is required,
    // so an empty blend list in a StateDef means that the state is no blend.
    void ReadBlend(const json& b, StateDef& st, const std::string& item) {
        r_.OnlyKeys(b, item + " blend", {"parameter", "parameters", "children"});
        bool twoD = b.contains("parameters");
        // Equal when both fields are present or both absent, so exactly one of them gets through.
        if (twoD == b.contains("parameter")) r_.Fail(item, "a blend needs \"parameter\" (1D) or \"parameters\" (2D)");
        auto numeric = [&](int p) {
            ParamKind k = a_->params[static_cast<size_t>(p)].kind;
            if (k != ParamKind::Float && k != ParamKind::Int)
                r_.Fail(item, "a blend parameter must be a float or an int");
            return p;
        };
        if (twoD) {
            const json& ps = b["parameters"];
            if (!ps.is_array() || ps.size() != 2 || !ps[0].is_string() || !ps[1].is_string())
                r_.Fail(item, "parameters must be two names");
            st.blendX = numeric(ParamIndex(ps[0].get<std::string>(), item));
            st.blendY = numeric(ParamIndex(ps[1].get<std::string>(), item));
        } else {
            st.blendX = numeric(ParamIndex(r_.String(b, "parameter", item), item));
        }
        auto ch = b.find("children");
        if (ch == b.end() || !ch->is_array() || ch->empty()) r_.Fail(item, "a blend needs a list of children");
        for (size_t i = 0; i < ch->size(); ++i) {
            const json& c = (*ch)[i];
            const std::string citem = item + ", child " + std::to_string(i);
            // The field allowed depends on the kind of blend, so a threshold in a 2D blend is an
            // error and not silently ignored.
            r_.OnlyKeys(c, citem, {"clip", twoD ? "position" : "threshold"});
            BlendChild bc;
            bc.clip = ClipIndex(c, "clip", citem);
            if (twoD) {
                if (!c.contains("position")) r_.Fail(citem, "missing \"position\"");
                bc.position = r_.Vec2(c["position"], citem);
            } else {
                if (!c.contains("threshold")) r_.Fail(citem, "missing \"threshold\"");
                bc.threshold = r_.Number(c["threshold"], citem, "threshold");
            }
            st.blend.push_back(bc);
        }
        // StateDef promises 1D children sorted by threshold, while the file may list them freely:
        // 4, 0, 2 becomes 0, 2, 4. 2D children have no such order and stay as listed.
        if (!twoD)
            std::stable_sort(st.blend.begin(), st.blend.end(),
                             [](const BlendChild& x, const BlendChild& y) { return x.threshold < y.threshold; });
    }

    // Looks a state up by name among those already in the layer, so a call for a default or a
    // transition has to wait until all the layer's states are read.
    int StateIndex(const LayerDef& l, const std::string& name, const std::string& item) {
        for (size_t i = 0; i < l.states.size(); ++i)
            if (l.states[i].name == name) return static_cast<int>(i);
        r_.Fail(item, "unknown state " + Quoted(name));
    }

    // Reads one test and holds its mode against the parameter's kind, so a Condition in the asset
    // never pairs an op with a kind it does not fit. With no "mode" it is "if", so naming a bool
    // or trigger is enough; a float or int without a mode fails.
    Condition ReadCondition(const json& c, const std::string& item) {
        r_.OnlyKeys(c, item, {"parameter", "mode", "threshold"});
        Condition cond;
        cond.param = ParamIndex(r_.String(c, "parameter", item), item);
        ParamKind kind = a_->params[static_cast<size_t>(cond.param)].kind;
        std::string mode = r_.String(c, "mode", item, false, "if");
        static const std::map<std::string, Condition::Op> ops = {
            {"if", Condition::Op::If},     {"ifNot", Condition::Op::IfNot},   {"greater", Condition::Op::Greater},
            {"less", Condition::Op::Less}, {"equals", Condition::Op::Equals}, {"notEquals", Condition::Op::NotEquals}};
        auto op = ops.find(mode);
        if (op == ops.end()) r_.Fail(item, "unknown mode " + Quoted(mode));
        cond.op = op->second;
        bool boolish = kind == ParamKind::Bool || kind == ParamKind::Trigger;
        switch (cond.op) {
            case Condition::Op::If:
                if (!boolish) r_.Fail(item, "\"if\" needs a bool or trigger parameter");
                break;
            case Condition::Op::IfNot:
                // Narrower than "if": a trigger can be tested for being set but not for being
                // unset.
                if (kind != ParamKind::Bool) r_.Fail(item, "\"ifNot\" needs a bool parameter");
                break;
            case Condition::Op::Greater:
            case Condition::Op::Less:
                if (boolish) r_.Fail(item, Quoted(mode) + " needs a float or int parameter");
                break;
            case Condition::Op::Equals:
            case Condition::Op::NotEquals:
                if (kind != ParamKind::Int) r_.Fail(item, Quoted(mode) + " needs an int parameter");
                break;
        }
        if (boolish && c.contains("threshold")) r_.Fail(item, "a bool or trigger condition has no threshold");
        // The switch has left only comparing modes for floats and ints, and these mean nothing
        // without a value. It must be written out even when it is 0.
        if (!boolish) {
            if (!c.contains("threshold")) r_.Fail(item, "missing \"threshold\"");
            cond.threshold = r_.Number(c["threshold"], item, "threshold");
        }
        return cond;
    }

    // Reads each layer in three steps: its states, then the default, then the transitions, because
    // the last two name states and may name any of them, wherever it stands in the list.
    void ReadLayers(const json& root) {
        auto it = root.find("layers");
        if (it == root.end() || !it->is_array() || it->empty()) r_.Fail("controller", "needs a list of layers");
        for (size_t li = 0; li < it->size(); ++li) {
            const json& l = (*it)[li];
            std::string item = "layer " + std::to_string(li);
            r_.OnlyKeys(l, item, {"name", "weight", "default", "states", "transitions"});
            LayerDef layer;
            layer.name = r_.String(l, "name", item);
            item = "layer " + Quoted(layer.name);
            layer.hash = HashName(layer.name);
            if (a_->FindLayer(layer.hash) >= 0) r_.Fail(item, "named twice");
            layer.weight = r_.Number(l, "weight", 1.0f, item);
            if (layer.weight < 0.0f || layer.weight > 1.0f) r_.Fail(item, "weight must be in [0, 1]");
            auto states = l.find("states");
            if (states == l.end() || !states->is_array() || states->empty()) r_.Fail(item, "needs a list of states");
            for (size_t si = 0; si < states->size(); ++si) {
                const json& s = (*states)[si];
                std::string sitem = item + ", state " + std::to_string(si);
                r_.OnlyKeys(s, sitem, {"name", "clip", "blend", "speed", "loop"});
                StateDef st;
                st.name = r_.String(s, "name", sitem);
                sitem = item + ", state " + Quoted(st.name);
                for (const StateDef& o : layer.states)
                    if (o.name == st.name) r_.Fail(sitem, "named twice");
                st.hash = HashName(st.name);
                // The id of the state together with its layer: "Run" in layer "Base" is hashed as
                // "Base.Run".
                st.fullPathHash = HashName(layer.name + "." + st.name);
                st.speed = r_.Number(s, "speed", 1.0f, sitem);
                // Bounds only the size of the speed: 0 and negative speeds down to -100 are
                // accepted.
                if (std::fabs(st.speed) > 100.0f) r_.Fail(sitem, "speed out of range");
                if (s.contains("clip") && s.contains("blend")) r_.Fail(sitem, "has both a clip and a blend");
                // A state with a single clip takes over that clip's loop setting unless it sets
                // its own. A blend, or a state with neither clip nor blend, loops by default.
                // Having neither is allowed and leaves clip at -1.
                bool loopDefault = true;
                if (s.contains("clip")) {
                    st.clip = ClipIndex(s, "clip", sitem);
                    loopDefault = a_->clips[static_cast<size_t>(st.clip)].loop;
                } else if (auto b = s.find("blend"); b != s.end()) {
                    ReadBlend(*b, st, sitem);
                }
                st.loop = r_.Bool(s, "loop", loopDefault, sitem);
                layer.states.push_back(std::move(st));
            }
            // Without "default" the layer starts in its first state, which exists because an empty
            // list was refused above.
            layer.defaultState = 0;
            if (l.contains("default")) layer.defaultState = StateIndex(layer, r_.String(l, "default", item), item);
            if (auto tr = l.find("transitions"); tr != l.end()) {
                if (!tr->is_array()) r_.Fail(item, "transitions must be a list");
                for (size_t ti = 0; ti < tr->size(); ++ti) {
                    const json& t = (*tr)[ti];
                    const std::string titem = item + ", transition " + std::to_string(ti);
                    r_.OnlyKeys(t, titem,
                                {"from", "to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"});
                    Transition x;
                    std::string from = r_.String(t, "from", titem);
                    // "*" stands for any state and is stored as -1, which further down sends the
                    // transition to the layer's anyState list.
                    x.from = from == "*" ? -1 : StateIndex(layer, from, titem);
                    x.to = StateIndex(layer, r_.String(t, "to", titem), titem);
                    if (auto cs = t.find("conditions"); cs != t.end()) {
                        if (!cs->is_array()) r_.Fail(titem, "conditions must be a list");
                        for (size_t ci = 0; ci < cs->size(); ++ci)
                            x.conditions.push_back(
                                ReadCondition((*cs)[ci], titem + ", condition " + std::to_string(ci)));
                    }
                    if (t.contains("exitTime")) {
                        x.hasExitTime = true;
                        x.exitTime = r_.Number(t, "exitTime", 0.0f, titem);
                        // Counted in passes of the source state, so values above 1 are meant: 2.5
                        // is the middle of the third pass.
                        if (x.exitTime < 0.0f || x.exitTime > 1000.0f) r_.Fail(titem, "exitTime out of range");
                    }
                    // With neither, nothing would hold the transition back. The next check is
                    // stricter for any-state transitions, where an exit time alone is not enough.
                    if (x.conditions.empty() && !x.hasExitTime) r_.Fail(titem, "needs a condition or an exit time");
                    if (x.from < 0 && x.conditions.empty())
                        r_.Fail(titem, "a transition from any state needs a condition");
                    x.duration = r_.Number(t, "duration", 0.0f, titem);
                    if (x.duration < 0.0f || x.duration > kMaxSeconds) r_.Fail(titem, "duration out of range");
                    x.offset = r_.Number(t, "offset", 0.0f, titem);
                    if (x.offset < 0.0f || x.offset > 1.0f) r_.Fail(titem, "offset must be in [0, 1]");
                    x.canTransitionToSelf = r_.Bool(t, "canTransitionToSelf", false, titem);
                    // The index must be taken before the push at the end of the loop, as it is the
                    // place the transition will get. With Idle to Run, "*" to Hit and Run to Idle
                    // in the file, Idle lists 0, anyState lists 1 and Run lists 2. Each list thus
                    // keeps file order.
                    int index = static_cast<int>(layer.transitions.size());
                    if (x.from < 0)
                        layer.anyState.push_back(index);
                    else
                        layer.states[static_cast<size_t>(x.from)].transitions.push_back(index);
                    layer.transitions.push_back(std::move(x));
                }
            }
            a_->layers.push_back(std::move(layer));
        }
    }

    Reader r_;
    std::string label_;
    // Only a reference, so the reader passed in must outlive the Builder.
    const ControllerLoader::LibraryReader& readLibrary_;
    // Not an owner: Build holds the asset in a shared pointer and sets this before the first
    // stage, so the reading methods may be called only from within Build.
    ControllerAsset* a_ = nullptr;
};

}  // namespace

std::shared_ptr<const ControllerAsset> ControllerLoader::Parse(const std::string& text, const std::string& label,
                                                               const LibraryReader& readLibrary) {
    // The Builder is a temporary that lasts until the end of this statement, so its reference to
    // readLibrary stays valid for the whole build and no state passes from one call to the next.
    return Builder(label, readLibrary).Build(text);
}
