#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/Physics.h"
#include "platform/World.h"

REGISTER_WORLD_SYSTEM(UISystem, 200);

namespace {
void CollectGraphics(SceneObject& o, std::vector<Graphic*>& out) {
    if (!o.activeSelf() || o.isDestroyed()) return;
    for (auto& c : o.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && g->alive()) out.push_back(g);
    for (Transform* child : o.transform().children()) CollectGraphics(child->gameObject(), out);
}

// Behaviours of an object that take pointer events now, as a list (a handler may change the object).
std::vector<Behaviour*> Receivers(SceneObject& o) {
    std::vector<Behaviour*> out;
    for (auto& c : o.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled()) out.push_back(b);
    return out;
}

template <class Fn>
void SendToBehaviours(SceneObject* o, Fn fn) {
    if (!o || !o->activeInHierarchy()) return;
    std::vector<Behaviour*> bs = Receivers(*o);
    std::vector<Life> lives;
    for (Behaviour* b : bs) lives.push_back(b->life());
    for (size_t i = 0; i < bs.size(); ++i)
        if (lives[i]->alive && bs[i]->isActiveAndEnabled()) fn(*bs[i]);
}

bool Usable(const Graphic* g) { return g && g->alive() && g->isActiveAndEnabled(); }
}  // namespace

void UISystem::RootCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled()) continue;
        // A canvas inside another is drawn as part of it.
        Transform* p = c->transform().parent();
        if (p && p->gameObject().GetComponentInParent<Canvas>()) continue;
        out.push_back(c);
    }
    // By sorting order, equal orders as they came (a stable insertion sort: a handful of
    // canvases, and no buffer to allocate).
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j) std::swap(out[j], out[j - 1]);
}

std::vector<Graphic*> UISystem::DrawList() const {
    std::vector<Graphic*> out;
    DrawList(out);
    return out;
}

void UISystem::DrawList(std::vector<Graphic*>& out) const {
    out.clear();
    RootCanvases(roots_);
    for (Canvas* c : roots_) CollectGraphics(c->gameObject(), out);
}

Graphic* UISystem::Raycast(Vector2 p) const {
    std::vector<Graphic*> list = DrawList();
    // An open dropdown's list lies over everything.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (auto* d = dynamic_cast<Dropdown*>(*it); d && d->expanded() && d->HitTest(p)) return d;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->HitTest(p)) return *it;
    return nullptr;
}

UISystem::Target UISystem::TargetOf(Graphic* hit) const {
    Target t;
    if (!hit) return t;
    for (Transform* tr = &hit->transform(); tr; tr = tr->parent()) {
        SceneObject& o = tr->gameObject();
        Graphic* widget = nullptr;
        for (auto& c : o.components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && g->HandlesPointer()) {
                widget = g;
                break;
            }
        if (widget || !Receivers(o).empty()) {
            t.object = &o;
            t.widget = widget;
            return t;
        }
        if (o.GetComponent<Canvas>()) break;  // events stop at the canvas
    }
    return t;
}

UISystem::Target UISystem::TargetInWorld(Vector2 p) const {
    Target t;
    std::vector<std::pair<Camera*, PhysicsRaycaster*>> eyes;
    for (PhysicsRaycaster* r : world_.FindObjectsOfType<PhysicsRaycaster>())
        if (Camera* cam = r->GetComponent<Camera>(); r->enabled() && cam && cam->enabled()) eyes.push_back({cam, r});
    if (eyes.empty()) return t;
    std::stable_sort(eyes.begin(), eyes.end(), [](auto& a, auto& b) { return a.first->depth > b.first->depth; });
    for (auto& [cam, r] : eyes) {
        RaycastHit hit;
        if (!Physics::Raycast(cam->ScreenPointToRay(p), hit, r->maxDistance, r->eventMask)) continue;
        for (Transform* tr = &hit.transform(); tr; tr = tr->parent())
            if (!Receivers(tr->gameObject()).empty()) {
                t.object = &tr->gameObject();
                return t;
            }
        return t;  // the nearest collider takes the touch, receiver or not
    }
    return t;
}

bool UISystem::OnControl(int fingerId) const {
    auto it = pointers_.find(fingerId);
    if (it == pointers_.end()) return false;
    if (Graphic* w = it->second.target.widget.get(); w && w->HandlesPointer()) return true;
    SceneObject* o = it->second.target.object.get();
    return o && o->GetComponent<EventTrigger>();
}

void UISystem::ReadMargin() const {
    const float mm = world_.prefs().GetFloat(SafeMarginKey, kDefaultSafeMarginMm);
    // A store edited by hand may hold anything: a value that is no length keeps the default.
    marginMm_ = std::isfinite(mm) && mm >= 0 ? std::min(mm, kMaxSafeMarginMm) : kDefaultSafeMarginMm;
    marginRead_ = true;
}

float UISystem::SafeMarginPixels(float marginMm, int width, int height, float dpi) {
    if (marginMm <= 0 || width <= 0 || height <= 0) return 0;
    const float px = std::round(marginMm / 25.4f * (dpi > 0 ? dpi : kFallbackDpi));
    return std::min(px, std::floor(static_cast<float>(std::min(width, height)) * 0.25f));
}

Rect UISystem::SafeRect() const {
    if (!marginRead_) ReadMargin();
    const InputState& in = world_.input();
    const float m = SafeMarginPixels(marginMm_, in.screenWidth(), in.screenHeight(), in.screenDpi());
    return {m, 0, static_cast<float>(in.screenWidth()) - 2 * m, static_cast<float>(in.screenHeight())};
}

void UISystem::InputStep() {
    ReadMargin();
    const std::vector<Touch> touches = world_.input().touches();
    // A finger that vanished without an end (the window lost focus) lets go without a click;
    // the receivers still hear it lift, so nothing stays held.
    std::vector<std::pair<int, Pointer>> gone;
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        bool present =
            std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == it->first; });
        if (present) {
            ++it;
            continue;
        }
        gone.emplace_back(it->first, it->second);
        it = pointers_.erase(it);
    }
    for (auto& [id, p] : gone) {
        if (Graphic* g = p.target.widget.get()) g->PointerCancel();
        PointerEvent e{id, p.last, {}, p.press};
        SendToBehaviours(p.target.object.get(), [&](Behaviour& b) { b.OnPointerUp(e); });
    }
    for (const Touch& t : touches) {
        auto it = pointers_.find(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began:
                if (it != pointers_.end()) End(t, it->second, true);
                Begin(t);
                break;
            case TouchPhase::Moved:
                if (it != pointers_.end()) Drag(t, it->second);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (it != pointers_.end()) End(t, it->second, t.phase == TouchPhase::Canceled);
                break;
        }
    }
    // After the fingers: a stick let go this frame is pushed by held keys at once.
    // With a pad, and once more after the last one is unplugged, so a stick it held lets go.
    const bool pads = world_.input().pad().count() > 0;
    if (keyboardJoystick || pads || padsBefore_) SteerWithKeys();
    padsBefore_ = pads;
}

void UISystem::SteerWithKeys() {
    const InputState& in = world_.input();
    Vector2 d{};
    if (keyboardJoystick)
        d = {(in.GetKey(Key::D) ? 1.0f : 0.0f) - (in.GetKey(Key::A) ? 1.0f : 0.0f),
             (in.GetKey(Key::W) ? 1.0f : 0.0f) - (in.GetKey(Key::S) ? 1.0f : 0.0f)};
    // A game controller's left stick pushes the same sticks, past a small dead zone that keeps
    // a resting stick from walking.
    const Vector2 stick{in.pad().Axis(PadAxis::LeftX), in.pad().Axis(PadAxis::LeftY)};
    if (stick.magnitude() > GamepadState::kStickDeadZone) d = d + stick;
    for (VirtualJoystick* j : world_.FindObjectsOfType<VirtualJoystick>())
        if (j->enabled()) j->PushFromKeys(d);
}

void UISystem::Begin(const Touch& t) {
    // A tap outside an open dropdown only closes it.
    bool closedList = false;
    for (Graphic* g : DrawList())
        if (auto* d = dynamic_cast<Dropdown*>(g); d && d->expanded() && !d->HitTest(t.position)) {
            d->Hide();
            closedList = true;
        }
    if (closedList) return;

    Graphic* hit = Raycast(t.position);
    // A widget covers the world behind it, even one that takes no events.
    Target target = hit ? TargetOf(hit) : TargetInWorld(t.position);
    if (!target.object) return;
    Pointer p{target, t.position, t.position};
    pointers_[t.fingerId] = p;
    PointerEvent e{t.fingerId, t.position, t.deltaPosition, t.position};
    if (Graphic* w = target.widget.get(); Usable(w)) w->PointerDown(e);
    SendToBehaviours(target.object.get(), [&](Behaviour& b) { b.OnPointerDown(e); });
}

void UISystem::Drag(const Touch& t, Pointer& p) {
    if (t.position == p.last && t.deltaPosition == Vector2{}) return;
    p.last = t.position;
    PointerEvent e{t.fingerId, t.position, t.deltaPosition, p.press};
    Target target = p.target;  // the handlers may end this pointer
    if (Graphic* w = target.widget.get(); Usable(w)) w->PointerDrag(e);
    SendToBehaviours(target.object.get(), [&](Behaviour& b) { b.OnDrag(e); });
}

void UISystem::End(const Touch& t, Pointer& p, bool cancelled) {
    // A move and the lift in one frame: the widget follows the finger to where it let go.
    if (!cancelled && t.position != p.last) Drag(t, p);
    Pointer done = p;
    pointers_.erase(t.fingerId);
    PointerEvent e{t.fingerId, t.position, t.deltaPosition, done.press};
    bool over = false;
    if (!cancelled) {
        Target now = TargetOf(Raycast(t.position));
        over = now.object && now.object == done.target.object;
    }
    if (Graphic* w = done.target.widget.get()) {
        if (Usable(w))
            w->PointerUp(e, over);
        else
            w->PointerCancel();
    }
    SendToBehaviours(done.target.object.get(), [&](Behaviour& b) { b.OnPointerUp(e); });
}
