/*
 * Turns scene data and touches into working widgets: it binds fields, computes rectangles in
 * screen pixels, and makes presses and drags into values and events. Layout is computed on demand
 * and cached nowhere here: a widget asks ScreenRectOf, which goes through UIRect and the parents
 * up to a Canvas, whose scale turns reference pixels into screen pixels. Slider, Scrollbar and
 * Dropdown share one pattern: SetValueWithoutNotify normalises and stores, and SetValue compares
 * before and after and fires onValueChanged only on a difference. What a press records (the
 * finger, the grab offset, the pressed option) is read by the drag or release after it, so a press
 * must come first.
 */
#include "platform/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UISystem.h"
#include "platform/World.h"

REGISTER_COMPONENT(Canvas);
REGISTER_COMPONENT(UIRect);
REGISTER_COMPONENT(Image);
REGISTER_COMPONENT(Text);
REGISTER_COMPONENT(Button);
REGISTER_COMPONENT(Slider);
REGISTER_COMPONENT(Scrollbar);
REGISTER_COMPONENT(Dropdown);
REGISTER_COMPONENT(VirtualJoystick);
REGISTER_COMPONENT(PhysicsRaycaster);
REGISTER_COMPONENT(EventTrigger);

void PhysicsRaycaster::Reflect(Reflector& r) {
    r.Field("eventMask", eventMask);
    r.Field("maxDistance", maxDistance);
}

// ------------------------------------------------------------------ events

void ui_detail::InvokePersistent(const EventList& list, const Arg& value) {
    if (list.empty()) return;
    // A call may change the list; run a snapshot.
    std::vector<EventList::Entry> snapshot = list.entries;
    for (const EventList::Entry& e : snapshot) {
        SceneObject* obj = e.target.get();
        // An entry whose target no longer resolves is skipped silently; the warning below is for
        // an object that is there but took no call.
        if (!obj) continue;
        // A constant in the scene data wins over the widget's value: on a slider at 0.5, an entry
        // with arg true passes true, and one without arg passes 0.5.
        const Arg& arg = e.arg.none() ? value : e.arg;
        bool called = false;
        // Components are tried in order until one takes the call, so an entry that names no
        // component still reaches one component at most.
        for (size_t i = 0; i < obj->components().size() && !called; ++i) {
            Component& c = *obj->components()[i];
            if (!e.component.empty() && e.component != c.typeName()) continue;
            called = CallMethod(c, e.method, arg);
        }
        if (!called)
            Debug::LogWarning("evento: " + obj->path() + " não tem a operação " +
                              (e.component.empty() ? "" : e.component + ".") + e.method);
    }
}

// ------------------------------------------------------------------ event trigger

void EventTrigger::Reflect(Reflector& r) {
    r.Field("pointerDown", pointerDown);
    r.Field("pointerUp", pointerUp);
}

// A switched-off control on the same object stops the press before the finger is recorded, so its
// later release finds nothing in held_ and stays silent too.
void EventTrigger::OnPointerDown(const PointerEvent& e) {
    for (auto& c : gameObject().components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && !g->IsInteractable()) return;
    if (std::find(held_.begin(), held_.end(), e.pointerId) != held_.end()) return;
    // Recorded before the calls run: if one of them disables this element, OnDisable finds the
    // finger and still sends its up.
    held_.push_back(e.pointerId);
    pointerDown.Invoke();
}

void EventTrigger::OnPointerUp(const PointerEvent& e) {
    auto it = std::find(held_.begin(), held_.end(), e.pointerId);
    if (it == held_.end()) return;  // its down was never sent, or its up went out already
    // Forgotten before the calls run, so a pointerUp that hides this element does not make
    // OnDisable send a second up.
    held_.erase(it);
    pointerUp.Invoke();
}

void EventTrigger::OnDisable() {
    // The finger can no longer lift on a hidden control: let go for it now.
    std::vector<int> held;
    // Emptying held_ first keeps a release that arrives during these calls from being sent twice.
    // Two held fingers give two ups.
    held.swap(held_);
    for (size_t i = 0; i < held.size(); ++i) pointerUp.Invoke();
}

// ------------------------------------------------------------------ layout

void Canvas::Reflect(Reflector& r) {
    r.Field("sortingOrder", sortingOrder);
    r.Field("referenceResolution", referenceResolution);
    r.Field("matchWidthOrHeight", matchWidthOrHeight);
    r.Field("minPixelMm", minPixelMm);
    r.Field("minShownHeight", minShownHeight);
}

// The UI system keeps the canvases that can draw, so it never scans the scene for them.
void Canvas::OnEnable() {
    // A world may have no UI system; the canvas is then not registered, and screenRect falls back
    // to the whole screen.
    if (auto* ui = world().GetSystem<UISystem>()) ui->AddCanvas(*this);
}
void Canvas::OnDisable() {
    if (auto* ui = world().GetSystem<UISystem>()) ui->RemoveCanvas(*this);
}

// Fits the reference resolution to the shown area, then raises the result if a reference pixel
// would come out too small on the glass. With no usable reference resolution, one reference pixel
// is one screen pixel.
float Canvas::scaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    // The reference resolution is fitted to the part of the screen the canvas lays out in.
    const Rect shown = screenRect();
    // Blend in log space, so a screen twice as wide and half as tall keeps the scale at 1.
    float lw = std::log2(shown.width / referenceResolution.x);
    float lh = std::log2(shown.height / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    // For 2560x720 shown and a 1280x720 reference, lw is 1 and lh is 0: a blend of 0 gives scale
    // 2, 1 gives 1, and 0.5 gives about 1.41.
    const float fit = std::exp2(lw + (lh - lw) * m);
    const float mmPerPx = millimetresPerPixel();
    if (minPixelMm <= 0 || mmPerPx <= 0) return fit;
    float least = minPixelMm / mmPerPx;
    // The cap limits only the raise, never the fit itself. With minPixelMm 0.1 at 400 dpi (0.0635
    // mm per pixel), least is about 1.57; 720 pixels shown with minShownHeight 600 lower it to
    // 1.2. A fit of 1 then becomes 1.2, while a fit of 1.5 stays.
    if (minShownHeight > 0) least = std::min(least, shown.height / minShownHeight);
    return std::max(fit, least);
}

float Canvas::millimetresPerPixel() const {
    const float dpi = world().input().screenDpi();
    // An inch is 25.4 mm, so 254 dpi gives 0.1. The 0 for an unknown density switches off the
    // least size in scaleFactor.
    return dpi > 0 ? 25.4f / dpi : 0.0f;
}

Rect Canvas::screenRect() const {
    // Inside the margin kept from the display's cut-outs and rounded corners.
    if (const auto* ui = world().GetSystem<UISystem>()) return ui->SafeRect();
    const InputState& in = world().input();
    return {0, 0, static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
}

void UIRect::Reflect(Reflector& r) {
    r.Field("anchorMin", anchorMin);
    r.Field("anchorMax", anchorMax);
    r.Field("pivot", pivot);
    r.Field("anchoredPosition", anchoredPosition);
    r.Field("sizeDelta", sizeDelta);
}

Canvas* UIRect::canvas() const { return GetComponentInParent<Canvas>(); }

namespace {
Rect ParentRect(const SceneObject& o) {
    // Recurses upwards through ScreenRectOf. An object with no parent gets the full screen, not
    // the safe area a canvas uses.
    if (Transform* p = o.transform().parent()) return ScreenRectOf(p->gameObject());
    const InputState& in = o.world().input();
    return {0, 0, static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
}
}  // namespace

Rect UIRect::screenRect() const {
    // On the canvas's own object the anchors and sizes are ignored: it fills the canvas area.
    if (Canvas* own = GetComponent<Canvas>()) return own->screenRect();
    Rect parent = ParentRect(gameObject());
    Canvas* c = canvas();
    float s = c ? c->scaleFactor() : 1.0f;
    // The parent's rectangle is already in screen pixels, so anchors apply unscaled and only
    // sizeDelta and anchoredPosition are multiplied by s. At scale 1 in a 1280x720 parent at the
    // origin, anchors (1,0), centre pivot, position (-120,140) and size 110x110 put the pivot at
    // (1160,140) and the rectangle's corner at (1105,85).
    Vector2 amin{parent.x + parent.width * anchorMin.x, parent.y + parent.height * anchorMin.y};
    Vector2 amax{parent.x + parent.width * anchorMax.x, parent.y + parent.height * anchorMax.y};
    // sizeDelta adds to the span between the anchors: with anchors 0 and 1 across 1280 pixels, -20
    // at scale 1 gives a width of 1260. With equal anchors it is the whole width.
    float w = (amax.x - amin.x) + sizeDelta.x * s;
    float h = (amax.y - amin.y) + sizeDelta.y * s;
    float px = amin.x + (amax.x - amin.x) * pivot.x + anchoredPosition.x * s;
    float py = amin.y + (amax.y - amin.y) * pivot.y + anchoredPosition.y * s;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

bool PointerOnControl(int pointerId) {
    World* w = World::Current();
    UISystem* ui = w ? w->GetSystem<UISystem>() : nullptr;
    return ui && ui->OnControl(pointerId);
}

Rect ScreenRectOf(const SceneObject& o) {
    // The canvas is asked first, which ends the climb through the parents.
    if (Canvas* c = o.GetComponent<Canvas>()) return c->screenRect();
    if (UIRect* r = o.GetComponent<UIRect>()) return r->screenRect();
    return ParentRect(o);
}

// ------------------------------------------------------------------ graphics

void Graphic::Reflect(Reflector& r) {
    r.Field("color", color);
    r.Field("raycastTarget", raycastTarget);
}

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(); }

void Image::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("sprite", sprite);
    r.Field("icon", icon);
    r.Field("imageType", imageType);
    r.Field("fillMethod", fillMethod);
    r.Field("fillOrigin", fillOrigin);
    r.Field("fillAmount", fillAmount);
}

void Text::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("text", text);
    r.Field("fontSize", fontSize);
    r.Field("alignment", alignment);
    r.Field("bold", bold);
}

// ------------------------------------------------------------------ button

void Button::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("interactable", interactable);
    r.Field("sprite", sprite);
    r.Field("icon", icon);
    r.Field("pressedColor", pressedColor);
    r.Field("disabledColor", disabledColor);
    // Only the scene-bound list is bound to data; listeners added in code are not part of it.
    r.Field("onClick", onClick.persistent);
    r.Method("Click", &Button::Click);
}

void Button::Click() {
    // Checked again here, so a button switched off or hidden between press and release does not
    // fire.
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

Color Button::tint() const {
    // Not interactable wins over pressed. The tint multiplies the colour, alpha included: alpha
    // 0.6 with a disabled alpha of 0.5 draws at 0.3.
    Color t = !interactable ? disabledColor : pressed() ? pressedColor : Color::white();
    return {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
}

void Button::PointerDown(const PointerEvent& e) {
    // The latest finger to press owns the button; the release of an earlier one is then ignored.
    if (interactable) pressedBy_ = e.pointerId;
}

void Button::PointerUp(const PointerEvent& e, bool over) {
    if (pressedBy_ != e.pointerId) return;
    // Cleared before Click, so listeners already see the button as not pressed.
    pressedBy_ = -1;
    if (over) Click();
}

// ------------------------------------------------------------------ slider

namespace {
// Where `p` lies along `r` in `dir`, 0..1.
float Along(const Rect& r, Vector2 p, SliderDirection dir) {
    float f = 0;
    // For a bar starting at x 100 and 200 wide, a point at x 150 gives 0.25 left to right and 0.75
    // right to left. A bar with no length gives 0 instead of dividing by zero.
    switch (dir) {
        case SliderDirection::LeftToRight:
            f = r.width > 0 ? (p.x - r.x) / r.width : 0;
            break;
        case SliderDirection::RightToLeft:
            f = r.width > 0 ? 1 - (p.x - r.x) / r.width : 0;
            break;
        case SliderDirection::BottomToTop:
            f = r.height > 0 ? (p.y - r.y) / r.height : 0;
            break;
        case SliderDirection::TopToBottom:
            f = r.height > 0 ? 1 - (p.y - r.y) / r.height : 0;
            break;
    }
    return Mathf::Clamp01(f);
}
bool Horizontal(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft; }
}  // namespace

void Slider::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("interactable", interactable);
    r.Field("minValue", minValue);
    r.Field("maxValue", maxValue);
    r.Field("wholeNumbers", wholeNumbers);
    r.Field("direction", direction);
    r.Field("fillColor", fillColor);
    r.Field("handleColor", handleColor);
    r.Field("showHandle", showHandle);
    r.Field("value", value_);
    r.Field("onValueChanged", onValueChanged.persistent);
}

void Slider::SetValueWithoutNotify(float v) {
    // The limits may be given in reverse, and std::clamp needs the lower one first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    value_ = v;
}

void Slider::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    // Compared after clamping and rounding: with wholeNumbers, a drag from 3.8 to 4.4 stays at 4
    // and fires nothing.
    if (value_ != before) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    // This also holds for a reversed range: from 10 to 0, a value of 7.5 gives 0.25.
    return Mathf::Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::DragTo(Vector2 p) {
    if (!interactable) return;
    SetValue(minValue + (maxValue - minValue) * Along(screenRect(), p, direction));
}

// ------------------------------------------------------------------ scrollbar

void Scrollbar::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("interactable", interactable);
    r.Field("size", size);
    r.Field("direction", direction);
    r.Field("numberOfSteps", numberOfSteps);
    r.Field("handleColor", handleColor);
    r.Field("value", value_);
    r.Field("onValueChanged", onValueChanged.persistent);
}

void Scrollbar::SetValueWithoutNotify(float v) {
    v = Mathf::Clamp01(v);
    // Five steps allow 0, 0.25, 0.5, 0.75 and 1, so 0.6 becomes 0.5. A single step would divide by
    // zero, so it counts as continuous.
    if (numberOfSteps > 1)
        v = std::round(v * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
    value_ = v;
}

void Scrollbar::SetValue(float v) {
    float before = value_;
    SetValueWithoutNotify(v);
    if (value_ != before) onValueChanged.Invoke(value_);
}

Rect Scrollbar::handleRect() const {
    Rect r = screenRect();
    float s = Mathf::Clamp01(size);
    bool h = Horizontal(direction);
    float track = h ? r.width : r.height;
    // The handle travels over what its own length leaves free: on a track of 200 with size 0.2 it
    // is 40 long and moves over 160, so value 0.5 starts it at 80. The reversed directions measure
    // the same start from the far end.
    float len = track * s;
    float start = (track - len) * value_;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
        start = track - len - start;
    return h ? Rect{r.x + start, r.y, len, r.height} : Rect{r.x, r.y + start, r.width, len};
}

// The inverse of handleRect: takes the finger's place along the track, less the grab offset, over
// the free travel.
float Scrollbar::ValueAt(Vector2 p) const {
    Rect r = screenRect();
    bool h = Horizontal(direction);
    float track = h ? r.width : r.height;
    float len = track * Mathf::Clamp01(size);
    float free = track - len;
    // A handle as long as its track cannot move, and there is nothing to divide by.
    if (free <= 0) return 0.0f;
    // Distance of the handle's start from the track's start, in the direction of growth.
    float at = (h ? p.x - r.x : p.y - r.y);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) at = track - at;
    return Mathf::Clamp01((at - grabOffset_) / free);
}

void Scrollbar::PointerDown(const PointerEvent& e) {
    if (!interactable) return;
    Rect hr = handleRect();
    bool h = Horizontal(direction);
    float len = h ? hr.width : hr.height;
    if (hr.Contains(e.position)) {
        // Keep the finger where it took the handle.
        Rect r = screenRect();
        float track = h ? r.width : r.height;
        float at = h ? e.position.x - r.x : e.position.y - r.y;
        if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) at = track - at;
        // The offset is in pixels from the handle's start. With track 200, handle 40 and value
        // 0.5, a press at 90 stores 10; a drag to 106 then gives (106 - 10) / 160 = 0.6. The press
        // itself leaves the value alone.
        grabOffset_ = at - (track - len) * value_;
    } else {
        // A press on the track brings the handle's middle under the finger.
        grabOffset_ = len * 0.5f;
        SetValue(ValueAt(e.position));
    }
}

void Scrollbar::PointerDrag(const PointerEvent& e) {
    if (!interactable) return;
    SetValue(ValueAt(e.position));
}

// ------------------------------------------------------------------ dropdown

void Dropdown::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("interactable", interactable);
    r.Field("options", options);
    r.Field("itemColor", itemColor);
    r.Field("textColor", textColor);
    r.Field("fontSize", fontSize);
    r.Field("value", value_);
    r.Field("onValueChanged", onValueChanged.persistent);
}

void Dropdown::SetValueWithoutNotify(int index) {
    int n = static_cast<int>(options.size());
    // With no options the upper limit would be -1, which std::clamp does not accept, so the index
    // rests at 0.
    value_ = n == 0 ? 0 : std::clamp(index, 0, n - 1);
}

void Dropdown::SetValue(int index) {
    int before = value_;
    SetValueWithoutNotify(index);
    if (value_ != before) onValueChanged.Invoke(value_);
}

std::string Dropdown::captionText() const {
    // Index 0 is itself out of range for an empty list, and options can be changed without passing
    // through SetValue.
    if (value_ < 0 || value_ >= static_cast<int>(options.size())) return {};
    return options[static_cast<size_t>(value_)];
}

Rect Dropdown::optionRect(int i) const {
    Rect r = screenRect();
    // y grows upwards, so the list goes down from the caption: with the caption at y 300 and
    // height 40, option 0 is at 260 and option 1 at 220.
    return {r.x, r.y - static_cast<float>(i + 1) * r.height, r.width, r.height};
}

// While open, the options count as part of the widget although they lie outside its own rectangle.
bool Dropdown::HitTest(Vector2 p) const {
    if (screenRect().Contains(p)) return true;
    if (expanded_)
        for (int i = 0; i < static_cast<int>(options.size()); ++i)
            if (optionRect(i).Contains(p)) return true;
    return false;
}

void Dropdown::PointerDown(const PointerEvent& e) {
    // Reset first, so a press that lands on nothing or is refused leaves no earlier choice for
    // PointerUp to act on.
    pressedOption_ = -2;
    if (!interactable) return;
    if (expanded_)
        for (int i = 0; i < static_cast<int>(options.size()); ++i)
            if (optionRect(i).Contains(e.position)) {
                pressedOption_ = i;
                return;
            }
    if (screenRect().Contains(e.position)) pressedOption_ = -1;
}

void Dropdown::PointerUp(const PointerEvent& e, bool over) {
    int pressed = pressedOption_;
    pressedOption_ = -2;
    if (!over || pressed == -2 || !interactable) return;
    if (pressed == -1) {
        // A press on the caption released over an option still counts as over the widget, but
        // changes nothing.
        if (screenRect().Contains(e.position)) expanded_ ? Hide() : Show();
        return;
    }
    // The release must be on the option that was pressed; sliding to another leaves the list open
    // and the value unchanged.
    if (optionRect(pressed).Contains(e.position)) {
        // Closed before the event fires, so a listener that opens the list again is not undone.
        Hide();
        SetValue(pressed);
    }
}

// ------------------------------------------------------------------ joystick

void VirtualJoystick::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("handleRange", handleRange);
    r.Field("deadZone", deadZone);
    r.Field("handleColor", handleColor);
    r.Field("backgroundSprite", backgroundSprite);
    r.Field("handleSprite", handleSprite);
    r.Method("ResetToCentre", &VirtualJoystick::ResetToCentre);
}

float VirtualJoystick::radius() const {
    Rect r = screenRect();
    return std::min(r.width, r.height) * 0.5f;
}

bool VirtualJoystick::HitTest(Vector2 p) const {
    float rad = radius();
    return rad > 0 && (p - screenRect().center()).magnitude() <= rad;
}

void VirtualJoystick::ResetToCentre() {
    input_ = {0, 0};
    // A finger still down loses the stick here: its drags no longer match, and it must press again
    // to steer.
    pointer_ = -1;
    keyed_ = false;
}

void VirtualJoystick::PushFromKeys(Vector2 d) {
    if (pointer_ >= 0) return;
    if (d == Vector2{0, 0}) {
        // Idle keys reset the stick only if keys had pushed it.
        if (keyed_) ResetToCentre();
        return;
    }
    float m = d.magnitude();
    // Two keys at once give (1,1), which is shortened to about (0.71,0.71), so diagonals are no
    // stronger than straight pushes. The dead zone is not applied to keys.
    input_ = m > 1.0f ? d * (1.0f / m) : d;
    keyed_ = true;
}

Vector2 VirtualJoystick::handlePosition() const { return screenRect().center() + input_ * (radius() * handleRange); }

void VirtualJoystick::Follow(Vector2 p) {
    float rad = radius();
    if (rad <= 0) return;
    Vector2 v = (p - screenRect().center()) * (1.0f / rad);
    float m = v.magnitude();
    // With radius 80, a finger 120 pixels to the right gives 1.5, cut to 1 with its direction
    // kept.
    if (m > 1.0f) v = v * (1.0f / m), m = 1.0f;
    // The dead zone cuts without rescaling: at 0.2, an offset of 0.1 reads 0 and one of 0.25 stays
    // 0.25.
    input_ = m < deadZone ? Vector2{0, 0} : v;
}

void VirtualJoystick::PointerDown(const PointerEvent& e) {
    if (pointer_ >= 0) return;  // one finger steers at a time
    pointer_ = e.pointerId;
    keyed_ = false;
    // The axes are set by the press itself, before any drag.
    Follow(e.position);
}

void VirtualJoystick::PointerDrag(const PointerEvent& e) {
    if (e.pointerId == pointer_) Follow(e.position);
}

void VirtualJoystick::PointerUp(const PointerEvent& e, bool) {
    if (e.pointerId == pointer_) ResetToCentre();
}
