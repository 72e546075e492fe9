#pragma once
// On-screen widgets: canvases, layout rectangles, images, texts, buttons, sliders, scrollbars,
// dropdowns and the virtual joystick. The UI system (engine/ui) sends touches to them and the
// renderer draws them; behaviours only read and set their fields.
//
// Scene data: a canvas object holds a Canvas; every element below it holds a UIRect (its
// rectangle in reference pixels of 1280x720) and at most one widget:
//   {"name": "BotaoMira", "components": [
//     {"type": "UIRect", "anchorMin": [1,0], "anchorMax": [1,0], "pivot": [0.5,0.5],
//      "anchoredPosition": [-120,140], "sizeDelta": [110,110]},
//     {"type": "Button", "color": [1,1,1,0.6],
//      "onClick": [{"target": {"ref": "Hub"}, "method": "M_Mira"}]}]}
// An element without a UIRect fills its parent's rectangle.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/Behaviour.h"

// A press, drag or release of one finger (or the mouse), in screen pixels, origin bottom left.
struct PointerEvent {
    int pointerId = 0;
    Vector2 position;
    Vector2 delta;          // movement since the last event of this pointer
    Vector2 pressPosition;  // where this pointer went down
};

// Listeners called when a widget fires: the ones bound in scene data (in their order) and then
// the ones added in code (in the order added). Each invocation calls a snapshot taken when it
// starts, so a listener may remove itself; a listener whose owner was destroyed is skipped.
// A scene-bound call with no constant argument gets the widget's value, when it has one.
template <class... Args>
class UIEvent final {
public:
    using Id = uint64_t;

    // Scene-bound calls ("onClick", "onValueChanged" in scene data).
    EventList persistent;

    // Adds a listener that lives as long as `owner` (null: as long as the widget).
    Id AddListener(const Object* owner, std::function<void(Args...)> fn) {
        Listener l;
        if (owner) l.life = owner->life();
        l.owned = owner != nullptr;
        l.id = ++lastId_;
        l.fn = std::move(fn);
        Id id = l.id;
        Replace([&](std::vector<Listener>& v) { v.push_back(std::move(l)); });
        return id;
    }
    // Adds `owner->fn`; remove it with RemoveListener(owner, fn).
    template <class C>
    Id AddListener(C* owner, void (C::*fn)(Args...)) {
        Id id = AddListener(static_cast<const Object*>(owner), [owner, fn](Args... a) { (owner->*fn)(a...); });
        keys_.push_back({id, owner, KeyOf(fn)});
        return id;
    }
    void RemoveListener(Id id) {
        Replace([&](std::vector<Listener>& v) {
            for (auto it = v.begin(); it != v.end(); ++it)
                if (it->id == id) {
                    v.erase(it);
                    break;
                }
        });
        std::erase_if(keys_, [&](const Key& k) { return k.id == id; });
    }
    // Removes the first listener added as `owner->fn`; nothing when absent.
    template <class C>
    void RemoveListener(C* owner, void (C::*fn)(Args...)) {
        auto key = KeyOf(fn);
        for (const Key& k : keys_)
            if (k.owner == owner && k.fn == key) {
                RemoveListener(k.id);
                return;
            }
    }
    // Removes the listeners added in code; the scene-bound ones stay.
    void RemoveAllListeners() {
        listeners_.reset();
        keys_.clear();
    }
    [[nodiscard]] size_t listenerCount() const { return listeners_ ? listeners_->size() : 0; }

    // Fires the event: scene-bound calls, then the live listeners of a snapshot.
    void Invoke(Args... args) const;

private:
    struct Listener {
        Id id = 0;
        Life life;
        bool owned = false;
        std::function<void(Args...)> fn;
    };
    struct Key {
        Id id;
        const void* owner;
        std::string fn;
    };
    template <class F>
    static std::string KeyOf(F fn) {
        std::string s(reinterpret_cast<const char*>(&fn), sizeof(F));
        return s + typeid(F).name();
    }
    template <class Edit>
    void Replace(Edit edit) {
        auto next = std::make_shared<std::vector<Listener>>(listeners_ ? *listeners_ : std::vector<Listener>{});
        edit(*next);
        listeners_ = std::move(next);
    }
    std::shared_ptr<const std::vector<Listener>> listeners_;
    std::vector<Key> keys_;
    Id lastId_ = 0;
};

namespace ui_detail {
// Calls a scene-bound list, passing `value` to entries that carry no constant argument.
void InvokePersistent(const EventList& list, const Arg& value);
inline Arg ToArg() { return {}; }
inline Arg ToArg(bool v) { return Arg(v); }
inline Arg ToArg(int v) { return Arg(v); }
inline Arg ToArg(float v) { return Arg(v); }
}  // namespace ui_detail

template <class... Args>
void UIEvent<Args...>::Invoke(Args... args) const {
    ui_detail::InvokePersistent(persistent, ui_detail::ToArg(args...));
    std::shared_ptr<const std::vector<Listener>> snapshot = listeners_;
    if (!snapshot) return;
    for (const Listener& l : *snapshot) {
        if (l.owned && !(l.life && l.life->alive)) continue;
        l.fn(args...);
    }
}

class Graphic;

// A UI root. Its elements are laid out in reference pixels and scaled to the screen; canvases
// draw (and take touches) by sortingOrder, the highest on top.
class Canvas final : public Component {
public:
    int sortingOrder = 0;
    Vector2 referenceResolution{1280, 720};
    // 0: scale by width, 1: by height, between: a blend of the two (in log space).
    float matchWidthOrHeight = 0.5f;
    // The least size of one reference pixel on the glass, in millimetres, where the screen's
    // density is known (0: none). It keeps touch controls a finger's size on a small, dense
    // screen, where fitting the reference resolution alone would shrink them.
    float minPixelMm = 0.0f;
    // The least height, in reference pixels, the screen keeps showing whatever minPixelMm asks
    // (0: no least height): a layout made for it never runs off a small screen.
    float minShownHeight = 0.0f;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

    // Screen pixels per reference pixel.
    [[nodiscard]] float scaleFactor() const;
    // Millimetres on the glass per screen pixel; 0 when the density is not known.
    [[nodiscard]] float millimetresPerPixel() const;
    // The part of the screen it is laid out in, in pixels: the whole screen less the margin kept
    // clear of the display's cut-outs (UISystem::SafeRect).
    [[nodiscard]] Rect screenRect() const;
};

// The rectangle of a UI element, relative to its parent's (as a RectTransform): anchors and
// pivot are fractions of the parent, position and size are reference pixels.
class UIRect final : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    void Reflect(Reflector& r) override;

    // The element's rectangle in screen pixels, origin bottom left.
    [[nodiscard]] Rect screenRect() const;
    // The canvas this element belongs to (nearest ancestor), or null.
    [[nodiscard]] Canvas* canvas() const;
};

// The rectangle of any element: its UIRect's, else its parent's (the screen at a canvas).
[[nodiscard]] Rect ScreenRectOf(const SceneObject& o);

// Whether the finger `pointerId` went down on a control (a widget that takes presses, or an
// event trigger) and is still held: that drag works the control, it does not look around.
[[nodiscard]] bool PointerOnControl(int pointerId);

// Anything drawn on a canvas. Touches hit the top-most enabled raycast target under them.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    void Reflect(Reflector& r) override;

    [[nodiscard]] Rect screenRect() const { return ScreenRectOf(gameObject()); }
    [[nodiscard]] Canvas* canvas() const;
    // Whether a screen point lands on this graphic (the joystick, say, is round).
    [[nodiscard]] virtual bool HitTest(Vector2 screenPoint) const { return screenRect().Contains(screenPoint); }

    // Pointer handling of interactive widgets; the UI system calls these. True: handled here.
    [[nodiscard]] virtual bool HandlesPointer() const { return false; }
    // False for a control switched off (a button, slider, scrollbar or dropdown whose
    // interactable flag is clear): presses on it reach nothing, its event triggers included.
    [[nodiscard]] virtual bool IsInteractable() const { return true; }
    virtual void PointerDown(const PointerEvent& e) { (void)e; }
    virtual void PointerDrag(const PointerEvent& e) { (void)e; }
    // `over`: the release is over this widget.
    virtual void PointerUp(const PointerEvent& e, bool over) { (void)e, (void)over; }
    // The pointer was taken away (the widget was hidden or destroyed while pressed).
    virtual void PointerCancel() {}
};

// Lets the colliders seen through the camera on its object take pointer events: a touch that
// lands on no widget is cast from this camera, and the behaviours of the first collider hit
// (or of its nearest ancestor that has enabled behaviours) get OnPointerDown, OnDrag and
// OnPointerUp for that finger. Cameras are tried deepest first.
class PhysicsRaycaster final : public Component {
public:
    int eventMask = -1;  // layers it sees
    float maxDistance = 1000.0f;

    void Reflect(Reflector& r) override;
};

// Calls scene-bound operations when a finger goes down on its element and when that finger
// lifts, wherever it lifts (a hold-to-act control, such as the ladder's climb button):
//   {"type": "EventTrigger",
//    "pointerDown": [{"target": {"ref": "Tolvo"}, "component": "Escada", "method": "Button", "arg": true}],
//    "pointerUp":   [{"target": {"ref": "Tolvo"}, "component": "Escada", "method": "Button", "arg": false}]}
// Every down it sent is matched by one up: a finger still held when the element is hidden or
// destroyed sends its up then, so nothing stays held behind a control nobody can see. A press
// on a control that is not interactable sends nothing.
class EventTrigger final : public Behaviour {
public:
    EventList pointerDown;
    EventList pointerUp;

    void Reflect(Reflector& r) override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDisable() override;

    // Fingers whose down was sent and whose up is still due.
    [[nodiscard]] size_t heldCount() const { return held_.size(); }

private:
    std::vector<int> held_;
};

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
enum class ImageType { Simple = 0, Filled = 1 };

class Image final : public Graphic {
public:
    std::string sprite;  // texture name; empty: a plain coloured rectangle
    std::string icon;    // set: the painter's picture of that name in the colour, in place of a plate
    ImageType imageType = ImageType::Simple;  // "type" names the component in scene data
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, clockwise
    float fillAmount = 1.0f;

    void Reflect(Reflector& r) override;
};

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;   // UTF-8
    int fontSize = 24;  // reference pixels
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;

    void Reflect(Reflector& r) override;
};

// A clickable rectangle. It clicks when a press that began on it is released over it, and only
// while interactable. It draws as its colour (tinted while pressed or not interactable).
class Button final : public Graphic {
public:
    bool interactable = true;
    std::string sprite;  // "disc": a round button; "rounded": a rectangle with round corners
    std::string icon;    // a picture the painter draws on it ("mira", "faca", "pausa", ...); empty: none
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    UIEvent<> onClick;

    void Reflect(Reflector& r) override;

    // Clicks as a release over it would (tests, keyboard shortcuts); nothing when not interactable.
    void Click();
    [[nodiscard]] bool pressed() const { return pressedBy_ >= 0; }
    // The colour to draw with now.
    [[nodiscard]] Color tint() const;

    [[nodiscard]] bool HandlesPointer() const override { return true; }
    [[nodiscard]] bool IsInteractable() const override { return interactable; }
    void PointerDown(const PointerEvent& e) override;
    void PointerUp(const PointerEvent& e, bool over) override;
    void PointerCancel() override { pressedBy_ = -1; }
    void OnDisable() override { pressedBy_ = -1; }

private:
    int pressedBy_ = -1;
};

enum class SliderDirection { LeftToRight = 0, RightToLeft, BottomToTop, TopToBottom };

// A value in [minValue, maxValue] set by dragging across it; the filled part shows it.
class Slider final : public Graphic {
public:
    bool interactable = true;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Color fillColor{0.85f, 0.15f, 0.1f, 1};
    Color handleColor = Color::white();
    bool showHandle = true;
    UIEvent<float> onValueChanged;

    void Reflect(Reflector& r) override;

    [[nodiscard]] float value() const { return value_; }
    // Clamps (and rounds with wholeNumbers); fires onValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // The value as a fraction of the range, 0..1.
    [[nodiscard]] float normalizedValue() const;

    [[nodiscard]] bool HandlesPointer() const override { return interactable; }
    [[nodiscard]] bool IsInteractable() const override { return interactable; }
    void PointerDown(const PointerEvent& e) override { DragTo(e.position); }
    void PointerDrag(const PointerEvent& e) override { DragTo(e.position); }

private:
    void DragTo(Vector2 p);
    float value_ = 0.0f;
};

// A handle of `size` (a fraction of the track) sliding along it; value 0..1.
class Scrollbar final : public Graphic {
public:
    bool interactable = true;
    float size = 0.2f;
    SliderDirection direction = SliderDirection::LeftToRight;
    int numberOfSteps = 0;  // 0: continuous
    Color handleColor = Color::white();
    UIEvent<float> onValueChanged;

    void Reflect(Reflector& r) override;

    [[nodiscard]] float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // The handle's rectangle in screen pixels, for drawing.
    [[nodiscard]] Rect handleRect() const;

    [[nodiscard]] bool HandlesPointer() const override { return interactable; }
    [[nodiscard]] bool IsInteractable() const override { return interactable; }
    void PointerDown(const PointerEvent& e) override;
    void PointerDrag(const PointerEvent& e) override;

private:
    [[nodiscard]] float ValueAt(Vector2 p) const;
    float value_ = 0.0f;
    float grabOffset_ = 0.0f;  // where on the handle the finger took it, in value units
};

// A caption showing the chosen option; a tap opens the list below it, a tap on an option
// chooses it (and fires onValueChanged when it differs), a tap elsewhere closes it.
class Dropdown final : public Graphic {
public:
    bool interactable = true;
    std::vector<std::string> options;
    Color itemColor{0.15f, 0.15f, 0.15f, 0.95f};
    Color textColor = Color::white();
    int fontSize = 22;
    UIEvent<int> onValueChanged;

    void Reflect(Reflector& r) override;

    [[nodiscard]] int value() const { return value_; }
    // Clamps to the options; fires onValueChanged when the index changes.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    [[nodiscard]] std::string captionText() const;
    [[nodiscard]] bool expanded() const { return expanded_; }
    void Show() { expanded_ = !options.empty(); }
    void Hide() { expanded_ = false; }
    // The rectangle of option `i` in the open list, in screen pixels (stacked below the caption).
    [[nodiscard]] Rect optionRect(int i) const;

    [[nodiscard]] bool HitTest(Vector2 p) const override;
    [[nodiscard]] bool HandlesPointer() const override { return interactable; }
    [[nodiscard]] bool IsInteractable() const override { return interactable; }
    void PointerDown(const PointerEvent& e) override;
    void PointerUp(const PointerEvent& e, bool over) override;
    void OnDisable() override { expanded_ = false; }

private:
    int value_ = 0;
    bool expanded_ = false;
    int pressedOption_ = -2;  // -1: the caption, >= 0: an option
};

// A round stick: a finger that goes down inside it and drags sets the axes (the offset from the
// centre over the radius, clamped to the unit circle); release or ResetToCentre returns them to 0.
class VirtualJoystick final : public Graphic {
public:
    float handleRange = 1.0f;  // how far the handle travels, in radii
    float deadZone = 0.0f;     // axes below this magnitude read 0
    Color handleColor{1, 1, 1, 0.8f};
    std::string backgroundSprite;
    std::string handleSprite;

    void Reflect(Reflector& r) override;

    [[nodiscard]] float Horizontal() const { return input_.x; }
    [[nodiscard]] float Vertical() const { return input_.y; }
    [[nodiscard]] Vector2 Direction() const { return input_; }
    // Axes back to 0 and the finger let go.
    void ResetToCentre();
    // Desktop keys pushing the stick as a thumb would (zero: let go). A finger on it wins.
    void PushFromKeys(Vector2 direction);
    [[nodiscard]] bool held() const { return pointer_ >= 0; }
    // Where to draw the handle's centre, in screen pixels.
    [[nodiscard]] Vector2 handlePosition() const;
    [[nodiscard]] float radius() const;

    [[nodiscard]] bool HitTest(Vector2 p) const override;
    [[nodiscard]] bool HandlesPointer() const override { return true; }
    void PointerDown(const PointerEvent& e) override;
    void PointerDrag(const PointerEvent& e) override;
    void PointerUp(const PointerEvent& e, bool over) override;
    void PointerCancel() override { ResetToCentre(); }
    void OnDisable() override { ResetToCentre(); }

private:
    void Follow(Vector2 p);
    Vector2 input_{0, 0};
    int pointer_ = -1;
    bool keyed_ = false;  // the axes come from the keys
};
