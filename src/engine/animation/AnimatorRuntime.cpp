#include "engine/animation/AnimatorRuntime.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/Services.h"

namespace {
// A long frame on a short looping clip still fires each pass, up to this many.
constexpr int kMaxPassesPerStep = 16;

float Frac(float x) { return x - std::floor(x); }

// The first key after `t`, which lies strictly between the first and the last key's times.
// The clips have a handful of keys a part: a walk from the front beats halving.
template <class T>
size_t KeyAfter(const std::vector<Keyframe<T>>& keys, float t) {
    if (keys.size() > 8) {
        auto it =
            std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe<T>& k) { return x < k.time; });
        return static_cast<size_t>(it - keys.begin());
    }
    size_t i = 1;
    while (i + 1 < keys.size() && !(t < keys[i].time)) ++i;
    return i;
}

Vector3 SamplePos(const std::vector<Keyframe<Vector3>>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    const size_t i = KeyAfter(keys, t);
    const Keyframe<Vector3>& b = keys[i];
    const Keyframe<Vector3>& a = keys[i - 1];
    float span = b.time - a.time;
    return span > 0.0f ? Vector3::Lerp(a.value, b.value, (t - a.time) / span) : b.value;
}

// Unit length by one square root and a multiply (the pose does this for every part).
inline Quaternion Unit(Quaternion q) {
    float m2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (m2 < 1e-24f) return Quaternion::identity();
    float k = 1.0f / std::sqrt(m2);
    return {q.x * k, q.y * k, q.z * k, q.w * k};
}

// Linear blend on the short way round, not normalised: the weighted sum is normalised once.
inline Quaternion LerpRaw(Quaternion a, Quaternion b, float t) {
    if (Quaternion::Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

Quaternion SampleRot(const std::vector<Keyframe<Quaternion>>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    const size_t i = KeyAfter(keys, t);
    const Keyframe<Quaternion>& b = keys[i];
    const Keyframe<Quaternion>& a = keys[i - 1];
    float span = b.time - a.time;
    return span > 0.0f ? LerpRaw(a.value, b.value, (t - a.time) / span) : b.value;
}

// Every transform of that name below `t`, depth first (parts named without their path).
void FindAllBelow(Transform& t, const std::string& name, std::vector<Transform*>& out) {
    for (Transform* c : t.children()) {
        if (c->gameObject().name() == name) out.push_back(c);
        FindAllBelow(*c, name, out);
    }
}

void AddWeighted(Quaternion& sum, Quaternion q, float w) {
    // Offsets stay within half a turn of the rest pose: keep every term on identity's side.
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    sum.x += q.x * w;
    sum.y += q.y * w;
    sum.z += q.z * w;
    sum.w += q.w * w;
}

// Sums of one pose, shared by every animator (one poses at a time): they stay in the cache
// from one animator to the next instead of each carrying its own.
struct PoseScratch {
    std::vector<Vector3> accPos, layerPos;
    std::vector<Quaternion> accRot, layerRot;
    std::vector<float> layerW;    // weight of the layer's states on each part
    std::vector<uint32_t> posed;  // pose stamp per part: some layer posed it in this pose
    uint32_t poseNow = 0;
    std::vector<int> touched;     // parts the layer's states pose
    std::vector<uint32_t> stamp;  // layer stamp per part: `touched` without clearing
    uint32_t now = 0;

    void Fit(size_t n) {
        if (accPos.size() >= n) return;
        accPos.resize(n);
        layerPos.resize(n);
        accRot.resize(n);
        layerRot.resize(n);
        layerW.resize(n);
        posed.resize(n, 0);
        stamp.resize(n, 0);
        touched.reserve(n);
    }
    // A new stamp for the next pose's parts: their sums start over without clearing.
    void NextPose() {
        if (++poseNow == 0) {
            std::fill(posed.begin(), posed.end(), 0u);
            poseNow = 1;
        }
    }
    [[nodiscard]] bool Posed(size_t s) const { return posed[s] == poseNow; }
    // A new stamp for the next layer's parts.
    void NextLayer() {
        touched.clear();
        if (++now == 0) {
            std::fill(stamp.begin(), stamp.end(), 0u);
            now = 1;
        }
    }
};

PoseScratch& Scratch() {
    thread_local PoseScratch s;
    return s;
}

void SampleClip(PoseScratch& p, const Clip& c, bool loop, float norm, float w) {
    const float t = (loop ? Frac(norm) : std::clamp(norm, 0.0f, 1.0f)) * c.length;
    for (const PartCurve& curve : c.curves) {
        const size_t s = static_cast<size_t>(curve.slot);
        if (p.stamp[s] != p.now) {
            p.stamp[s] = p.now;
            p.layerPos[s] = {};
            p.layerRot[s] = {0, 0, 0, 0};
            p.layerW[s] = 0.0f;
            p.touched.push_back(curve.slot);
        }
        if (!curve.position.empty()) p.layerPos[s] += SamplePos(curve.position, t) * w;
        AddWeighted(p.layerRot[s], curve.rotation.empty() ? Quaternion::identity() : SampleRot(curve.rotation, t), w);
        p.layerW[s] += w;
    }
}

}  // namespace

void AnimatorRuntime::Load(std::shared_ptr<const ControllerAsset> asset) {
    asset_ = std::move(asset);
    params_.clear();
    plainHashes_.clear();
    ++paramVersion_;
    ++layersVersion_;
    layers_.clear();
    warned_.clear();
    warnedEvents_.clear();
    bones_.clear();
    boneLives_.clear();
    bound_ = false;
    if (!asset_) return;
    params_.reserve(asset_->params.size());
    for (const ParamDef& d : asset_->params) params_.push_back({d.kind, d.defFloat, d.defInt});
    size_t maxChildren = 1;
    for (const LayerDef& ld : asset_->layers) {
        Layer l;
        l.weight = ld.weight;
        l.state = ld.defaultState;
        layers_.push_back(l);
        for (const StateDef& s : ld.states) maxChildren = std::max(maxChildren, s.blend.size());
    }
    blend_.assign(maxChildren, 0.0f);
}

// ------------------------------------------------------------------ parameters

int AnimatorRuntime::FindParam(int hash) const {
    // A controller's parameters sit in its own order: its table finds them.
    if (asset_) return asset_->FindParam(hash);
    for (size_t i = 0; i < plainHashes_.size(); ++i)
        if (plainHashes_[i] == hash) return static_cast<int>(i);
    return -1;
}

int AnimatorRuntime::AddParam(int hash, ParamKind kind) {
    Param p;
    p.kind = kind;
    params_.push_back(p);
    plainHashes_.push_back(hash);
    ++paramVersion_;
    return static_cast<int>(params_.size()) - 1;
}

void AnimatorRuntime::WriteFloat(int index, float v) {
    Param& p = params_[static_cast<size_t>(index)];
    Param n = p;
    if (p.kind == ParamKind::Float)
        n.f = v;
    else if (p.kind == ParamKind::Int)
        n.i = static_cast<int>(v);
    else
        n.i = v != 0.0f ? 1 : 0;
    // The rules write the same values frame after frame: only a real change is news.
    if (std::bit_cast<uint32_t>(n.f) != std::bit_cast<uint32_t>(p.f) || n.i != p.i) {
        p = n;
        ++paramVersion_;
    }
}

void AnimatorRuntime::WriteInt(int index, int v) {
    Param& p = params_[static_cast<size_t>(index)];
    Param n = p;
    if (p.kind == ParamKind::Float)
        n.f = static_cast<float>(v);
    else if (p.kind == ParamKind::Int)
        n.i = v;
    else
        n.i = v != 0 ? 1 : 0;
    if (std::bit_cast<uint32_t>(n.f) != std::bit_cast<uint32_t>(p.f) || n.i != p.i) {
        p = n;
        ++paramVersion_;
    }
}

bool AnimatorRuntime::FirstWarning(int hash) {
    if (std::find(warned_.begin(), warned_.end(), hash) != warned_.end()) return false;
    warned_.push_back(hash);
    return true;
}

bool AnimatorRuntime::FirstMissingEvent(const std::string& method) {
    if (std::find(warnedEvents_.begin(), warnedEvents_.end(), method) != warnedEvents_.end()) return false;
    warnedEvents_.push_back(method);
    return true;
}

// ------------------------------------------------------------------ layers and states

const StateDef& AnimatorRuntime::state(int layer, int s) const {
    return asset_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(s)];
}

void AnimatorRuntime::BlendWeights(const StateDef& s) const {
    const size_t n = s.blend.size();
    std::fill(blend_.begin(), blend_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    auto value = [this](int p) {
        const Param& pa = params_[static_cast<size_t>(p)];
        float v = pa.kind == ParamKind::Float ? pa.f : static_cast<float>(pa.i);
        return std::isfinite(v) ? v : 0.0f;  // a NaN written by a rule must not reach the pose
    };
    if (n == 1) {
        blend_[0] = 1.0f;
        return;
    }
    if (s.blendY < 0) {
        // 1D: children sorted by threshold; the value falls between two neighbours.
        float v = value(s.blendX);
        if (v <= s.blend.front().threshold) {
            blend_[0] = 1.0f;
            return;
        }
        if (v >= s.blend.back().threshold) {
            blend_[n - 1] = 1.0f;
            return;
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            float a = s.blend[i].threshold, b = s.blend[i + 1].threshold;
            if (v >= a && v < b) {
                float t = (v - a) / (b - a);
                blend_[i] = 1.0f - t;
                blend_[i + 1] = t;
                return;
            }
        }
        blend_[n - 1] = 1.0f;
        return;
    }
    // 2D: inverse distance weighting, sharpened so the nearest child dominates.
    Vector2 v{value(s.blendX), value(s.blendY)};
    float sum = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        Vector2 d = v - s.blend[i].position;
        float d2 = d.x * d.x + d.y * d.y;
        if (d2 < 1e-8f) {
            std::fill(blend_.begin(), blend_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
            blend_[i] = 1.0f;
            return;
        }
        blend_[i] = 1.0f / (d2 * d2);
        sum += blend_[i];
    }
    for (size_t i = 0; i < n; ++i) blend_[i] /= sum;
}

float AnimatorRuntime::StateLength(const StateDef& s) const {
    if (s.clip >= 0) return asset_->clips[static_cast<size_t>(s.clip)].length;
    if (s.blend.empty()) return 1.0f;  // an empty state still counts time
    BlendWeights(s);
    float len = 0.0f;
    for (size_t i = 0; i < s.blend.size(); ++i)
        len += blend_[i] * asset_->clips[static_cast<size_t>(s.blend[i].clip)].length;
    return std::max(len, 1e-3f);
}

AnimatorStateInfo AnimatorRuntime::StateInfo(int layer, float animatorSpeed) const {
    AnimatorStateInfo info;
    if (!asset_ || layer < 0 || layer >= layerCount()) return info;
    const Layer& l = layers_[static_cast<size_t>(layer)];
    const StateDef& s = state(layer, l.state);
    info.nameHash = s.hash;
    info.fullPathHash = s.fullPathHash;
    float len = StateLength(s);
    info.length = s.speed != 0.0f ? len / std::fabs(s.speed) : len;
    info.normalizedTime = l.norm;
    info.speed = s.speed * animatorSpeed;
    info.loop = s.loop;
    return info;
}

int AnimatorRuntime::LayerWithState(int stateHash) const {
    if (!asset_) return -1;
    for (int i = 0; i < layerCount(); ++i)
        if (asset_->FindState(i, stateHash) >= 0) return i;
    return -1;
}

void AnimatorRuntime::Enter(Layer& l, int s, float offset, float duration) {
    ++layersVersion_;
    if (duration > 0.0f) {
        l.prev = l.state;
        l.prevNorm = l.norm;
        l.prevFresh = l.fresh;
        l.blendTime = 0.0f;
        l.blendDuration = duration;
    } else {
        l.prev = -1;
    }
    l.state = s;
    l.norm = l.lastNorm = offset;
    l.fresh = true;
}

bool AnimatorRuntime::Play(int layer, int stateHash, float normalizedTime) {
    if (!asset_ || layer < 0 || layer >= layerCount()) return false;
    int s = asset_->FindState(layer, stateHash);
    if (s < 0) return false;
    Enter(layers_[static_cast<size_t>(layer)], s, std::max(0.0f, normalizedTime), 0.0f);
    return true;
}

bool AnimatorRuntime::CrossFade(int layer, int stateHash, float seconds) {
    if (!asset_ || layer < 0 || layer >= layerCount()) return false;
    int s = asset_->FindState(layer, stateHash);
    if (s < 0) return false;
    Enter(layers_[static_cast<size_t>(layer)], s, 0.0f, std::max(0.0f, seconds));
    return true;
}

bool AnimatorRuntime::ConditionsHold(const Transition& t) const {
    for (const Condition& c : t.conditions) {
        const Param& p = params_[static_cast<size_t>(c.param)];
        float v = p.kind == ParamKind::Float ? p.f : static_cast<float>(p.i);
        bool ok = false;
        switch (c.op) {
            case Condition::Op::If:
                ok = p.i != 0;
                break;
            case Condition::Op::IfNot:
                ok = p.i == 0;
                break;
            case Condition::Op::Greater:
                ok = v > c.threshold;
                break;
            case Condition::Op::Less:
                ok = v < c.threshold;
                break;
            case Condition::Op::Equals:
                ok = p.i == static_cast<int>(c.threshold);
                break;
            case Condition::Op::NotEquals:
                ok = p.i != static_cast<int>(c.threshold);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

bool AnimatorRuntime::ExitReached(const Transition& t, const Layer& l, const StateDef& s) const {
    const float e = t.exitTime;
    if (l.norm < e) return false;
    // Past 1 (or on a clip that plays once) the exit time is reached once and stays reached.
    if (!s.loop || e >= 1.0f) return true;
    // Below 1 on a loop it comes round every pass: at or past it within the pass, or crossed
    // by the last step.
    return Frac(l.norm) >= e || std::floor(l.norm - e) > std::floor(l.lastNorm - e);
}

void AnimatorRuntime::Take(int layer, const Transition& t) {
    // The transition that uses a trigger consumes it.
    for (const Condition& c : t.conditions) {
        Param& p = params_[static_cast<size_t>(c.param)];
        if (p.kind == ParamKind::Trigger && p.i != 0) {
            p.i = 0;
            ++paramVersion_;
        }
    }
    Enter(layers_[static_cast<size_t>(layer)], t.to, t.offset, t.duration);
}

// ------------------------------------------------------------------ time and events

void AnimatorRuntime::CollectEvents(const Clip& c, bool loop, float from, float to, bool inclusive,
                                    std::vector<Fired>& fired) const {
    if (c.events.empty()) return;
    auto passed = [&](float x) { return (inclusive ? x >= from : x > from) && x <= to; };
    if (!loop) {
        for (const ClipEvent& e : c.events)
            if (passed(e.time)) fired.push_back({&e});
        return;
    }
    int first = static_cast<int>(std::floor(from));
    int last = std::min(static_cast<int>(std::floor(to)), first + kMaxPassesPerStep);
    for (int k = first; k <= last; ++k)
        for (const ClipEvent& e : c.events)
            if (passed(static_cast<float>(k) + e.time)) fired.push_back({&e});
}

void AnimatorRuntime::Advance(const StateDef& s, float& norm, float& lastNorm, bool& fresh, float dt, bool events,
                              std::vector<Fired>& fired) {
    const float len = StateLength(s);  // also leaves a blend state's weights in blend_
    const float delta = dt * s.speed / len;
    const float from = norm;
    float to = norm + delta;
    if (!s.loop) to = std::max(0.0f, to);
    if (events && delta > 0.0f) {
        int clip = s.clip;
        if (clip < 0 && !s.blend.empty()) {
            // A blend fires only its strongest child's events (no double footsteps).
            size_t best = 0;
            for (size_t i = 1; i < s.blend.size(); ++i)
                if (blend_[i] > blend_[best]) best = i;
            clip = s.blend[best].clip;
        }
        if (clip >= 0) CollectEvents(asset_->clips[static_cast<size_t>(clip)], s.loop, from, to, fresh, fired);
    }
    lastNorm = from;
    norm = to;
    if (delta != 0.0f) fresh = false;
}

void AnimatorRuntime::Step(float dt, std::vector<Fired>& fired) {
    if (!asset_) return;
    ++layersVersion_;
    for (int li = 0; li < layerCount(); ++li) {
        Layer& l = layers_[static_cast<size_t>(li)];
        const LayerDef& def = asset_->layers[static_cast<size_t>(li)];
        // Transitions from any state first (they may cut into a blend), then the state's own.
        const StateDef& cur = def.states[static_cast<size_t>(l.state)];
        const Transition* take = nullptr;
        // The same look at the same values in the same state finds the same nothing.
        const bool quiet =
            l.quietState == l.state && l.quietParams == paramVersion_ && l.quietBlending == (l.prev >= 0);
        if (!quiet) {
            for (int idx : def.anyState) {
                const Transition& t = def.transitions[static_cast<size_t>(idx)];
                if (t.to == l.state && !t.canTransitionToSelf) continue;
                if (ConditionsHold(t) && (!t.hasExitTime || ExitReached(t, l, cur))) {
                    take = &t;
                    break;
                }
            }
            if (!take && l.prev < 0) {
                for (int idx : cur.transitions) {
                    const Transition& t = def.transitions[static_cast<size_t>(idx)];
                    if (ConditionsHold(t) && (!t.hasExitTime || ExitReached(t, l, cur))) {
                        take = &t;
                        break;
                    }
                }
            }
            const bool timed =
                def.timedChecks.size() != def.states.size() || def.timedChecks[static_cast<size_t>(l.state)];
            if (!take && !timed) {
                l.quietState = l.state;
                l.quietParams = paramVersion_;
                l.quietBlending = l.prev >= 0;
            }
        }
        if (take) Take(li, *take);
        // Events fire on the base layer and on layers that weigh something.
        const bool events = li == 0 || l.weight > 0.0f;
        if (l.prev >= 0) {
            float unused = 0.0f;
            Advance(def.states[static_cast<size_t>(l.prev)], l.prevNorm, unused, l.prevFresh, dt, events, fired);
        }
        Advance(def.states[static_cast<size_t>(l.state)], l.norm, l.lastNorm, l.fresh, dt, events, fired);
        if (l.prev >= 0) {
            l.blendTime += dt;
            if (l.blendTime >= l.blendDuration) l.prev = -1;
        }
    }
}

float AnimatorRuntime::RootSpeed() const {
    if (!asset_ || layers_.empty()) return 0.0f;
    if (rootParams_ == paramVersion_ && rootLayers_ == layersVersion_) return rootCache_;
    rootParams_ = paramVersion_;
    rootLayers_ = layersVersion_;
    rootCache_ = MakeRootSpeed();
    return rootCache_;
}

float AnimatorRuntime::MakeRootSpeed() const {
    auto stateSpeed = [this](const StateDef& s) {
        float rs = 0.0f;
        if (s.clip >= 0) {
            rs = asset_->clips[static_cast<size_t>(s.clip)].rootSpeed;
        } else if (!s.blend.empty()) {
            BlendWeights(s);
            for (size_t i = 0; i < s.blend.size(); ++i)
                rs += blend_[i] * asset_->clips[static_cast<size_t>(s.blend[i].clip)].rootSpeed;
        }
        return rs * std::fabs(s.speed);
    };
    const Layer& l = layers_[0];
    float cur = stateSpeed(state(0, l.state));
    if (l.prev < 0) return cur;
    float t = l.blendDuration > 0.0f ? std::clamp(l.blendTime / l.blendDuration, 0.0f, 1.0f) : 1.0f;
    return stateSpeed(state(0, l.prev)) * (1.0f - t) + cur * t;
}

// ------------------------------------------------------------------ posing

void AnimatorRuntime::DropDeadBones() {
    size_t out = 0;
    for (size_t i = 0; i < bones_.size(); ++i)
        if (boneLives_[i]->alive) {
            bones_[out] = bones_[i];
            boneLives_[out] = std::move(boneLives_[i]);
            ++out;
        }
    bones_.resize(out);
    boneLives_.resize(out);
}

void AnimatorRuntime::Bind(Transform& root, uint64_t destroyed) {
    bound_ = true;
    // Parts bound before keep their rest pose: they stand posed now, not at rest.
    DropDeadBones();
    std::vector<Bone> before;
    before.swap(bones_);
    boneLives_.clear();
    checkedDestroyed_ = destroyed;
    auto restOf = [&before](Transform* t, Vector3& pos, Quaternion& rot) {
        for (const Bone& b : before)
            if (b.t == t) {
                pos = b.restPos;
                rot = b.restRot;
                return;
            }
        pos = t->localPosition();
        rot = t->localRotation();
    };
    std::vector<Transform*> found;
    for (size_t i = 0; i < asset_->parts.size(); ++i) {
        const PartDef& part = asset_->parts[i];
        const std::string& path = part.path;
        found.clear();
        if (path.empty()) {
            found.push_back(&root);
        } else if (path.find('/') != std::string::npos) {
            if (Transform* t = root.Find(path)) found.push_back(t);
        } else {
            FindAllBelow(root, path, found);
        }
        if (found.empty())
            Debug::LogWarning("Animator " + root.gameObject().path() + ": a parte \"" + path +
                              "\" não existe no modelo.");
        for (Transform* t : found) {
            Bone b;
            b.t = t;
            b.slot = static_cast<int>(i);
            b.position = part.position;
            b.rotation = part.rotation;
            restOf(t, b.restPos, b.restRot);
            b.atRestPos = b.restPos + Vector3{};
            b.atRestRot = b.restRot * Quaternion::identity();
            bones_.push_back(b);
            boneLives_.push_back(ref_detail::LifeOf(&t->gameObject()));
        }
    }
}

void AnimatorRuntime::SampleState(const StateDef& s, float norm, float w) {
    if (w <= 0.0f) return;
    PoseScratch& p = Scratch();
    if (s.clip >= 0) {
        SampleClip(p, asset_->clips[static_cast<size_t>(s.clip)], s.loop, norm, w);
        return;
    }
    if (s.blend.empty()) return;
    BlendWeights(s);
    for (size_t i = 0; i < s.blend.size(); ++i) {
        float bw = blend_[i];
        if (bw > 0.0f) SampleClip(p, asset_->clips[static_cast<size_t>(s.blend[i].clip)], s.loop, norm, w * bw);
    }
}

void AnimatorRuntime::Pose(Transform& root, uint64_t destroyed) {
    if (!asset_ || asset_->parts.empty()) return;
    if (!bound_) Bind(root, destroyed);
    if (destroyed != checkedDestroyed_) {
        // Something was destroyed since the last look: maybe one of our parts.
        DropDeadBones();
        checkedDestroyed_ = destroyed;
    }
    const size_t n = asset_->parts.size();
    PoseScratch& p = Scratch();
    p.Fit(n);
    p.NextPose();
    for (int li = 0; li < layerCount(); ++li) {
        const Layer& l = layers_[static_cast<size_t>(li)];
        // The base layer always counts in full; the others override it by their weight.
        const float lw = li == 0 ? 1.0f : std::clamp(l.weight, 0.0f, 1.0f);
        if (lw <= 0.0f) continue;
        p.NextLayer();
        const LayerDef& def = asset_->layers[static_cast<size_t>(li)];
        float t = 1.0f;
        if (l.prev >= 0) {
            t = l.blendDuration > 0.0f ? std::clamp(l.blendTime / l.blendDuration, 0.0f, 1.0f) : 1.0f;
            SampleState(def.states[static_cast<size_t>(l.prev)], l.prevNorm, 1.0f - t);
        }
        SampleState(def.states[static_cast<size_t>(l.state)], l.norm, t);
        for (int slot : p.touched) {
            const size_t s = static_cast<size_t>(slot);
            // Weight the layer's states do not claim for a part (a blend into or out of a state
            // that leaves it alone) keeps what the layers below made of it: rest on the base.
            const float claimed = std::min(p.layerW[s], 1.0f);
            if (claimed <= 1e-6f) continue;
            const float k = lw * claimed;
            const Vector3 pos = p.layerPos[s] / p.layerW[s];
            const Quaternion q = Unit(p.layerRot[s]);
            if (p.posed[s] != p.poseNow) {
                // First posed in this pose: what lies below is the rest pose.
                p.posed[s] = p.poseNow;
                p.accPos[s] = {};
                p.accRot[s] = Quaternion::identity();
            }
            p.accPos[s] = k >= 1.0f ? pos : Vector3::Lerp(p.accPos[s], pos, k);
            p.accRot[s] = k >= 1.0f ? q : Unit(LerpRaw(p.accRot[s], q, k));
        }
    }
    const size_t count = bones_.size();
    for (size_t k = 0; k < count; ++k) {
        const Bone& b = bones_[k];
        // The parts lie all over the heap: ask for one a few bones ahead while this one is done.
        if (k + 4 < count) {
            const char* ahead = reinterpret_cast<const char*>(bones_[k + 4].t);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(Transform) - 1);
        }
        Transform* t = b.t;
        const size_t i = static_cast<size_t>(b.slot);
        const bool posed = p.Posed(i);
        // Writing only what changed keeps still poses from bumping transform versions.
        if (b.position) {
            Vector3 v = posed ? b.restPos + p.accPos[i] : b.atRestPos;
            if (!(t->localPosition() == v)) t->SetLocalPosition(v);
        }
        if (b.rotation) {
            Quaternion q = posed ? b.restRot * p.accRot[i] : b.atRestRot;
            if (!(t->localRotation() == q)) t->SetLocalRotation(q);
        }
    }
}

// ------------------------------------------------------------------ save hooks

AnimatorRuntime::Saved AnimatorRuntime::Save() const {
    Saved out;
    out.params.reserve(params_.size());
    for (size_t k = 0; k < params_.size(); ++k) {
        const int hash = asset_ ? asset_->params[k].hash : plainHashes_[k];
        out.params.push_back({hash, params_[k].kind, params_[k].f, params_[k].i});
    }
    if (!asset_) return out;
    for (size_t k = 0; k < layers_.size(); ++k) {
        const Layer& l = layers_[k];
        const LayerDef& d = asset_->layers[k];
        Saved::L sl;
        sl.layer = d.hash;
        sl.weight = l.weight;
        sl.state = d.states[static_cast<size_t>(l.state)].hash;
        sl.norm = l.norm;
        sl.lastNorm = l.lastNorm;
        sl.fresh = l.fresh;
        sl.prev = l.prev >= 0 ? d.states[static_cast<size_t>(l.prev)].hash : 0;
        sl.prevNorm = l.prevNorm;
        sl.prevFresh = l.prevFresh;
        sl.blendTime = l.blendTime;
        sl.blendDuration = l.blendDuration;
        out.layers.push_back(sl);
    }
    return out;
}

void AnimatorRuntime::Restore(const Saved& s) {
    for (const Saved::P& p : s.params) {
        int k = FindParam(p.hash);
        if (k < 0 && !asset_) k = AddParam(p.hash, p.kind);
        if (k < 0) continue;
        if (p.kind == ParamKind::Float)
            WriteFloat(k, p.f);
        else
            WriteInt(k, p.i);
    }
    if (!asset_) return;
    for (const Saved::L& sl : s.layers) {
        const int k = asset_->FindLayer(sl.layer);
        if (k < 0) continue;
        const int state = asset_->FindState(k, sl.state);
        if (state < 0) continue;
        const int prev = sl.prev ? asset_->FindState(k, sl.prev) : -1;
        Layer& l = layers_[static_cast<size_t>(k)];
        l.weight = std::clamp(sl.weight, 0.0f, 1.0f);
        l.state = state;
        l.norm = sl.norm;
        l.lastNorm = sl.lastNorm;
        l.fresh = sl.fresh;
        l.prev = prev;
        l.prevNorm = sl.prevNorm;
        l.prevFresh = sl.prevFresh;
        l.blendTime = sl.blendTime;
        l.blendDuration = sl.blendDuration;
        l.quietState = -1;  // the transitions are looked at afresh
    }
    ++layersVersion_;
    ++paramVersion_;
}
