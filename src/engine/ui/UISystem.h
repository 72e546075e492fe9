#pragma once
// Sends touches to widgets and pointer receivers, and tells the renderer what to draw.
//
// A finger that goes down lands on the top-most raycast target under it: canvases by
// sortingOrder (the highest on top), inside a canvas the later element in hierarchy order on
// top, an open dropdown list above everything. The element that takes the press is the first of
// that object and its ancestors that holds an interactive widget or an enabled behaviour; it
// gets the drags and the release of that finger, and a button clicks when the release is over
// it again. A touch that lands on no widget goes on to the colliders seen through cameras with
// a PhysicsRaycaster. Fingers are followed one by one, so several can press at once. The
// receivers of a press always hear its finger lift, also when it slid off or vanished.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/WorldSystem.h"
#include "platform/UI.h"
#include "platform/World.h"

class UISystem final : public WorldSystem {
public:
    // The desktop build (a window) steers the sticks with the keys too.
    explicit UISystem(World& w) : keyboardJoystick(w.config().withWindowSystems), world_(w) {}

    void InputStep() override;
    void OnSceneUnloading() override { pointers_.clear(); }

    // Graphics of active canvases in drawing order, bottom first.
    [[nodiscard]] std::vector<Graphic*> DrawList() const;
    // The same into a list the caller keeps (the painter asks every frame).
    void DrawList(std::vector<Graphic*>& out) const;
    // The top-most raycast target at a screen point, or null.
    [[nodiscard]] Graphic* Raycast(Vector2 screenPoint) const;
    // Whether a finger went down on a control (a widget that takes presses, or an event trigger)
    // and is still held: such a drag works that control and does not look around.
    [[nodiscard]] bool OnControl(int fingerId) const;
    // Fingers currently held on an element.
    [[nodiscard]] size_t pressedCount() const { return pointers_.size(); }

    // Canvases while enabled on active objects (the canvas itself reports in and out).
    void AddCanvas(Canvas& c) { canvases_.push_back(&c); }
    void RemoveCanvas(Canvas& c) { std::erase(canvases_, &c); }

    // W, A, S, D push every joystick on screen as a thumb would (on with a window).
    bool keyboardJoystick = false;

    // The margin, in millimetres on the glass, that every screen-space canvas keeps from the
    // screen's left and right edges, clear of a camera's cut-out and the rounded corners. The game
    // is held in landscape only, where a cut-out sits on a short edge and the corners' curve is
    // passed by keeping off those edges; the long edges stay whole, so the HUD keeps its height
    // and its controls their 9 mm. SDL2 tells no safe area (that call came with SDL3), so it is a
    // preference; a phone's cut-out is some 3 to 5 mm deep, and a desktop window has none.
    static constexpr const char* SafeMarginKey = "MargemSegura";
#ifdef __ANDROID__
    static constexpr float kDefaultSafeMarginMm = 4.0f;
#else
    static constexpr float kDefaultSafeMarginMm = 0.0f;
#endif
    static constexpr float kMaxSafeMarginMm = 12.0f;
    // Where the screen's density is unknown, a millimetre is taken at Android's baseline density.
    static constexpr float kFallbackDpi = 160.0f;
    // The part of the screen the canvases are laid out in (origin bottom left, in pixels): the
    // whole screen less the margin at its sides, which never takes more than a quarter of the
    // screen's shorter side.
    [[nodiscard]] Rect SafeRect() const;
    // The margin in pixels for a screen of that size and density (0 dpi: unknown).
    [[nodiscard]] static float SafeMarginPixels(float marginMm, int width, int height, float dpi);

private:
    struct Target {
        Ref<SceneObject> object;  // where behaviours get the events
        Ref<Graphic> widget;      // the interactive widget there, if any
    };
    struct Pointer {
        Target target;
        Vector2 press;
        Vector2 last;
    };
    [[nodiscard]] Target TargetOf(Graphic* hit) const;
    // What a touch at `p` reaches through the pointer cameras (nothing when no collider is hit).
    [[nodiscard]] Target TargetInWorld(Vector2 p) const;
    void RootCanvases(std::vector<Canvas*>& out) const;
    mutable std::vector<Canvas*> roots_;  // kept for DrawList
    void SteerWithKeys();
    void Begin(const Touch& t);
    void Drag(const Touch& t, Pointer& p);
    void End(const Touch& t, Pointer& p, bool cancelled);

    World& world_;
    // The margin as last read from the preferences (each frame: a change shows on the next).
    mutable float marginMm_ = 0;
    mutable bool marginRead_ = false;
    void ReadMargin() const;
    std::vector<Canvas*> canvases_;
    std::unordered_map<int, Pointer> pointers_;
    bool padsBefore_ = false;  // a game controller was connected in the last frame
};
