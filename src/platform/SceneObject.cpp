/*
 * Implements the object tree and the calls that behaviours make on it. Transforms store only local
 * poses, so world values are worked out by walking the parent links on each call. Setters end in
 * Touch, which stamps changed parts with a shared count so that readers can tell what moved.
 * Changes of parent, activity, tag or enabled flag are first written to the tree and then reported
 * to the World. Behaviour calls for routines, invokes, instantiation and destruction are forwarded
 * to the World.
 */
#include "platform/SceneObject.h"

#include "platform/World.h"

// ------------------------------------------------------------------ ref helpers

namespace ref_detail {
SceneObject* ObjectOf(Component* c) { return &c->gameObject(); }
Transform* TransformOf(SceneObject* o) { return &o->transform(); }
SceneObject* ObjectOfTransform(Transform* t) { return &t->gameObject(); }
const Life& LifeOf(SceneObject* o) { return o->life(); }
const Life& LifeOf(Component* c) { return c->life(); }
const char* TypeNameOf(const Component* c) { return c->typeName(); }
}  // namespace ref_detail

// Names the place of the link as exactly as it is known: owner and perhaps field, a class-wide
// name, or neither. The flag given to the error says whether an owner was named, and ReadBy adds a
// reader only when none was.
void RefBase::FailUnset(const char* what) const {
    std::string msg = std::string("unset ") + what;
    if (site_owner_) {
        msg += " in object '" + site_owner_->gameObject().path() + "', behaviour " + site_owner_->typeName();
        if (site_field_) msg += std::string(", field '") + site_field_ + "'";
    } else if (site_field_) {
        msg += std::string(" ") + site_field_ + " (class-wide: no object has set it)";
    } else {
        msg += " (held by the code, not a scene-data field)";
    }
    throw UnsetLinkError(msg, site_owner_ != nullptr);
}

UnsetLinkError UnsetLinkError::ReadBy(const Component& reader) const {
    // A known reader is kept, so an error passed through several callers names one object only.
    if (readerKnown_) return *this;
    return UnsetLinkError(
        std::string(what()) + ", read by object '" + reader.gameObject().path() + "', behaviour " + reader.typeName(),
        true);
}

const TypeInfo* component_cast::KeyOf(const std::type_info& t) {
    const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(t));
    return info ? info->canonical : nullptr;
}

namespace {
// Where the wanted part of a component of one concrete type sits (kNotA: it has none).
struct SeenCast {
    const std::type_info* type = nullptr;
    const std::type_info* want = nullptr;
    std::ptrdiff_t offset = 0;
};
// Zero can't mark a failed cast, because a part at the very start of its object has offset 0.
constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;

// `mask` is the table size minus one and works only for powers of two: 64 slots give mask 63, and
// growth doubles the size.
size_t SlotOf(const std::type_info* type, const std::type_info* want, size_t mask) {
    const auto h = (reinterpret_cast<std::uintptr_t>(type) >> 4) ^ (reinterpret_cast<std::uintptr_t>(want) >> 3) * 31;
    return h & mask;
}
}  // namespace

// Remembers, for each pair of concrete and wanted type, how far the wanted part lies from the
// Component pointer. That distance is the same in every object of one concrete type, so `cast`
// runs once per pair and thread, and later calls only add the offset. Failed casts are remembered
// too.
void* component_cast::Lookup(Component* c, const std::type_info& want, void* (*cast)(Component*)) {
    thread_local std::vector<SeenCast> table(64);  // open addressing, kept under half full
    thread_local size_t used = 0;
    const std::type_info* type = &typeid(*c);
    for (;;) {
        const size_t mask = table.size() - 1;
        // Probing ends at the matching pair or at an empty slot, and the load limit below
        // guarantees that there is an empty one.
        size_t i = SlotOf(type, &want, mask);
        while (table[i].type && (table[i].type != type || table[i].want != &want)) i = (i + 1) & mask;
        if (table[i].type) {
            if (table[i].offset == kNotA) return nullptr;
            return reinterpret_cast<char*>(c) + table[i].offset;
        }
        // With 64 slots the 32nd pair still fits (32 * 2 <= 64); the 33rd makes the table grow to
        // 128 first.
        if ((used + 1) * 2 <= table.size()) {
            void* p = cast(c);
            table[i] = {type, &want, p ? static_cast<char*>(p) - reinterpret_cast<char*>(c) : kNotA};
            ++used;
            return p;
        }
        // A slot depends on the mask, so each entry is placed afresh. The outer loop then probes
        // again, since `i` belongs to the old table.
        std::vector<SeenCast> grown(table.size() * 2);
        for (const SeenCast& seen : table) {
            if (!seen.type) continue;
            size_t j = SlotOf(seen.type, seen.want, grown.size() - 1);
            while (grown[j].type) j = (j + 1) & (grown.size() - 1);
            grown[j] = seen;
        }
        table.swap(grown);
    }
}

// ------------------------------------------------------------------ transform

namespace {
uint64_t g_transformCounter = 1;
uint64_t g_hierarchyCounter = 1;
}  // namespace

// Reading the count marks it as seen, so the next Touch takes a new one. If 7 is read here, the
// next change is stamped 8, and so are later ones until somebody reads again.
uint64_t Transform::changeCount() {
    countLooked_ = true;
    return g_transformCounter;
}
uint64_t Transform::hierarchyChangeCount() { return g_hierarchyCounter; }

void Transform::Touch() {
    // A new count only once someone has seen the current one: until then every transform
    // stamped with it has its whole subtree stamped too, and the walk stops there (an
    // animator poses a bone after its parent, the agent places a villager then turns him).
    if (countLooked_) {
        ++g_transformCounter;
        countLooked_ = false;
    }
    const uint64_t counter = g_transformCounter;
    // Stamped before any early return, so the top shows a change anywhere in its tree even when
    // the walk below is skipped.
    top_->treeVersion_ = counter;
    if (version_ == counter) return;
    if (top_ == this) {
        version_ = counter;  // the parts below read it through top_
        return;
    }
    if (top_->version_ == counter) return;  // the whole tree already reads as changed
    if (!watchedBelow_) {
        version_ = counter;  // a posed bone with nothing read below it
        return;
    }
    // Everything below moves with us. Reused: animators move hundreds of parts a frame.
    thread_local std::vector<Transform*> stack;
    stack.clear();
    stack.push_back(this);
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->version_ = counter;
        if (!t->watchedBelow_) continue;  // nothing below has been read: its list stays unread
        for (Transform* c : t->children_)
            if (c->version_ != counter && (c->watched_ || c->watchedBelow_)) stack.push_back(c);
    }
}

// Touch relies on `top_` being right in every part, so a move to another tree has to rewrite it
// for the whole subtree.
void Transform::SetTopBelow(Transform* top) {
    top_ = top;
    for (Transform* c : children_) c->SetTopBelow(top);
}

// Marks this part as read and its ancestors as having a read part below, which is what makes Touch
// walk down to it. The climb can stop at the first marked ancestor, because everything above that
// one is marked already.
void Transform::Watch() const {
    watched_ = true;
    for (const Transform* p = parent_; p && !p->watchedBelow_; p = p->parent_) p->watchedBelow_ = true;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(Quaternion q) {
    localRotation_ = q.normalized();
    Touch();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    Touch();
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

Quaternion Transform::rotation() const {
    Quaternion q = localRotation_;
    for (Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

// Multiplies the scales axis by axis and leaves rotation out, so it is exact only without uneven
// scale above a turned part: a child turned 90 degrees about y under scale (2,1,1) still reports 2
// on x.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

// Each level scales, then rotates, then moves. With scale 2, no rotation and position (5,0,0), the
// point (1,0,0) becomes (7,0,0).
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = local;
    for (const Transform* t = this; t; t = t->parent_)
        p = t->localPosition_ + t->localRotation_ * Vector3::Scale(p, t->localScale_);
    return p;
}

// Undoes TransformPoint from the top of the tree downwards, each level in reverse order: (7,0,0)
// minus (5,0,0) is 2 on x, and divided by scale 2 it is 1. An axis with scale near zero gives 0
// instead of a division by zero.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 d = Quaternion::Inverse(localRotation_) * (p - localPosition_);
    auto inv = [](float s) { return std::fabs(s) > 1e-12f ? 1.0f / s : 0.0f; };
    return {d.x * inv(localScale_.x), d.y * inv(localScale_.y), d.z * inv(localScale_.z)};
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(Quaternion q) {
    Quaternion pr = parent_ ? parent_->rotation() : Quaternion::identity();
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation_ = (Quaternion::Inverse(pr) * q).normalized();
    Touch();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(Vector3 worldPoint, Vector3 up) {
    Vector3 d = worldPoint - position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation stays as it
    // was.
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, up));
}

// Unlike lossyScale, the product keeps the skew that an uneven parent scale gives a turned child.
Matrix4 Transform::localToWorldMatrix() const {
    Matrix4 m = Matrix4::TRS(localPosition_, localRotation_, localScale_);
    for (Transform* p = parent_; p; p = p->parent_)
        m = Matrix4::TRS(p->localPosition_, p->localRotation_, p->localScale_) * m;
    return m;
}

// Moves the part, with everything below it, to the end of the new parent's child list; null makes
// it a root. With `worldPositionStays` the local pose is recomputed to keep the world pose,
// otherwise the local values stay and the part moves with its new parent. A request that would
// form a loop is ignored without an error.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_ || newParent == this) return;
    // Only a part with children can be above its new parent (and a new part has none: the
    // loader parents every part as it is made, so a walk up here costs each its depth).
    if (!children_.empty())
        for (Transform* p = newParent; p; p = p->parent_)
            if (p == this) return;  // would make a loop
    // Activity and world pose must be taken while the old parent is still linked.
    bool wasActive = owner_->activeInHierarchy();
    Vector3 wp, ws;
    Quaternion wr;
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    if (parent_) {
        auto& ch = parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    // Has to come before Touch, which stamps the tree through `top_`.
    SetTopBelow(parent_ ? parent_->top_ : this);
    // Read parts below keep being stamped under their new parents.
    if (watched_ || watchedBelow_)
        for (const Transform* p = parent_; p && !p->watchedBelow_; p = p->parent_) p->watchedBelow_ = true;
    ++g_hierarchyCounter;
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
        Quaternion pr = parent_ ? parent_->rotation() : Quaternion::identity();
        localRotation_ = (Quaternion::Inverse(pr) * wr).normalized();
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one();
        // World scale 2 under a parent scale of 4 becomes local 0.5. Where the parent's scale is
        // near zero, the world value is kept as the local one.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    Touch();
    owner_->RefreshActivity();
    bool nowActive = owner_->activeInHierarchy();
    // Reported last, so the World finds links, pose and activity flags already settled.
    if (wasActive != nowActive) owner_->world().ActivationChanged(*owner_, nowActive);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Follows names separated by slashes, one level of children at a time: "Chest/ArmL" needs a direct
// child Chest with a direct child ArmL. An empty path returns this transform. The first living
// child of a name is taken, and a later sibling of the same name is not tried if the rest of the
// path fails. Inactive objects are found too.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->name() == part && !c->owner_->isDestroyed()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// ------------------------------------------------------------------ component

const std::string& Component::name() const { return owner_->name(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view t) const { return owner_->CompareTag(t); }
const char* Component::typeName() const { return type_ ? type_->name.c_str() : "Component"; }

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // The new flag is kept in any case, but the World is told only about a component that is
    // awake, not destroyed and on an active object.
    if (!awoken_ || destroyed_ || !owner_->activeInHierarchy()) return;
    if (e)
        owner_->world().EnableComponent(*this);
    else
        owner_->world().DisableComponent(*this);
}

// ------------------------------------------------------------------ scene object

SceneObject::SceneObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetTag(std::string t) {
    if (t == tag_) return;
    // The old tag is saved because the object already carries the new one when the World is told.
    std::string old = std::move(tag_);
    tag_ = std::move(t);
    world_->TagChanged(*this, old);
}

namespace {
uint64_t g_layerCounter = 1;
}  // namespace

void SceneObject::SetLayer(int l) {
    // Clamped before the comparison, so asking twice for layer 40 sets 31 once and changes nothing
    // the second time.
    l = std::clamp(l, 0, 31);
    if (l == layer_) return;
    layer_ = l;
    // An object without components has no collider whose layer bit could be out of date.
    if (!components_.empty()) ++g_layerCounter;
}

uint64_t SceneObject::layerChangeCount() { return g_layerCounter; }

// Works from the parent's stored flag, so parents must be refreshed before their children, as the
// recursion does. A child switched off itself stays inactive when its parent comes on, and the
// walk stops there.
void SceneObject::RefreshActivity() {
    const Transform* p = transform_.parent_;
    const bool now = activeSelf_ && (!p || p->owner_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // the parts below are as they were
    activeInHierarchy_ = now;
    for (Transform* c : transform_.children_) c->owner_->RefreshActivity();
}

void SceneObject::SetActive(bool a) {
    if (a == activeSelf_) return;
    bool was = activeInHierarchy();
    activeSelf_ = a;
    RefreshActivity();
    bool now = activeInHierarchy();
    // Under an inactive parent only the object's own flag changes, so there is nothing to report.
    if (was != now && alive()) world_->ActivationChanged(*this, now);
}

Component& SceneObject::AddComponent(const TypeInfo& type) {
    return world_->AttachComponent(*this, type.create(), type, true);
}

Component* SceneObject::GetComponentByTypeName(std::string_view typeName) const {
    // Destroyed components can still be in the list and are passed over. The name must be that of
    // the component's own type; a base type's name finds nothing.
    for (auto& c : components_)
        if (!c->destroyed_ && c->type_ && c->type_->name == typeName) return c.get();
    return nullptr;
}

// Begins with the root's name, whereas Transform::Find expects a path that starts below the
// transform it is called on.
std::string SceneObject::path() const {
    std::string p = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
}

// ------------------------------------------------------------------ behaviour

Behaviour::~Behaviour() = default;

// The routine is moved, so the caller's Routine is left empty and the coroutine belongs to the
// World's side.
void Behaviour::StartRoutine(Routine r) { world().StartRoutine(*this, std::move(r)); }
void Behaviour::StopAllRoutines() { world().StopRoutines(*this); }
void Behaviour::InvokeRaw(void (Behaviour::*fn)(), float seconds) { world().AddInvoke(*this, fn, nullptr, seconds); }

// The name is looked up at once, so a wrong one throws here and not when the delay is over.
// AddInvoke gets either a function pointer, as from InvokeRaw, or a method entry, with null for
// the other.
void Behaviour::Invoke(const std::string& method, float seconds) {
    const MethodInvoker* m = typeInfo().FindMethod(method, *this);
    if (!m) throw SceneDataError(std::string("no operation '") + method + "' on " + typeName());
    world().AddInvoke(*this, nullptr, m, seconds);
}

void Behaviour::CancelInvoke() { world().CancelInvokes(*this); }
bool Behaviour::IsInvoking() const { return world().HasInvokes(*this); }

SceneObject& Behaviour::Instantiate(const Template& t) { return world().Instantiate(t); }
SceneObject& Behaviour::Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent) {
    return world().Instantiate(t, position, rotation, parent);
}
SceneObject& Behaviour::Instantiate(SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    return world().Instantiate(original, position, rotation, parent);
}
void Behaviour::Destroy(SceneObject& obj, float delay) { world().Destroy(obj, delay); }
void Behaviour::Destroy(Component& c) { world().Destroy(c); }
// Asks the World, so the search isn't tied to this object's children as Transform::Find is.
SceneObject* Behaviour::Find(std::string_view nameOrPath) const { return world().Find(nameOrPath); }
SceneObject* Behaviour::FindWithTag(std::string_view tag) const { return world().FindWithTag(tag); }
