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
    std::vector<Canvas*> canvases_;
    std::unordered_map<int, Pointer> pointers_;
    bool padsBefore_ = false;  // a game controller was connected in the last frame
};
