#pragma once
// The scripted player's fingers: taps on buttons, a thumb on the virtual joystick and a drag on
// the right half of the screen that turns the camera. Each is a touch in the world's input for
// the coming frame, so the UI dispatch and the camera read them as they read a person's.
#include "platform/Math.h"
#include "platform/Services.h"

class Graphic;
class VirtualJoystick;
class World;

class ScriptedFingers final {
public:
    explicit ScriptedFingers(World& world) : world_(world) {}

    // Called once a frame before the UI reads the touches: finishes taps under way.
    void BeginFrame();

    // Starts a tap on the centre of `g` (down this frame, up the next). False while a tap is
    // still under way.
    bool Tap(const Graphic& g);
    [[nodiscard]] bool tapping() const { return tapPhase_ != 0; }

    // Holds the joystick with the thumb pushed to `direction` (x right, y forward, length <= 1).
    void Stick(const VirtualJoystick& stick, Vector2 direction);
    // Lifts the thumb off the joystick.
    void ReleaseStick();

    // Drags the looking finger by `pixels` this frame (lifted and put down again at the start
    // point when it would leave the area a look drag may use).
    void Look(Vector2 pixels);
    void ReleaseLook();

    // Lifts every finger (scene changes, screens that cover the HUD).
    void ReleaseAll();

    // Drags a finger from `from` to `to` over `frames` frames, then lifts it.
    void Drag(Vector2 from, Vector2 to, int frames);
    [[nodiscard]] bool dragging() const { return dragFrame_ >= 0; }

private:
    static constexpr int kStickFinger = 100;
    static constexpr int kLookFinger = 101;
    static constexpr int kTapFinger = 102;
    static constexpr int kDragFinger = 103;

    void Set(int id, TouchPhase phase, Vector2 position, Vector2 delta = {});

    World& world_;
    bool stickDown_ = false;
    Vector2 stickAt_;
    bool lookDown_ = false;
    Vector2 lookAt_;
    int tapPhase_ = 0;  // 1: down was sent, the up goes next frame
    Vector2 tapAt_;
    int dragFrame_ = -1;
    int dragFrames_ = 0;
    Vector2 dragFrom_, dragTo_, dragAt_;
};
