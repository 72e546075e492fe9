#pragma once
// SDL's events into the engine's input state: fingers become touches with small ids (the
// lowest free one, as a phone numbers them) and phases, the mouse's left button is one more
// finger on a desktop, and the keyboard's keys are the desktop test keys.
//
// A finger that goes down and up between two frames still shows as Began in the first frame
// and Ended in the next, so a quick tap is never lost.
//
// A second finger with a mouse: let go of the button while holding Shift and that finger stays
// down where it was (the joystick stays pushed); the next press is another finger (the look
// drag). Releasing Shift lifts the fingers left down. The mouse's finger is marked as the
// mouse's, so a drag off the HUD can look wherever it starts.
//
// Game controllers (SDL's game-controller API): each one plugged in, also mid-game, is opened
// and reported to the input state under its instance id; unplugged, it lets go of what it held.
// Stick axes come as -1..1 with up positive, triggers as 0..1.
#include <cstdint>
#include <vector>

#include "platform/Services.h"

union SDL_Event;

class SdlInput final {
public:
    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // The screen in pixels (drawable) and the window in mouse units; touches are placed with it.
    void SetSizes(int drawableW, int drawableH, int windowW, int windowH);
    // Before the events of a new frame: lifts that were held back from the last frame happen.
    void BeginFrame(InputState& in);
    void Handle(const SDL_Event& e, InputState& in);
    [[nodiscard]] bool quitRequested() const { return quit_; }
    // The app is in the background (a phone's home button): sound holds, frames may stop.
    [[nodiscard]] bool inBackground() const { return background_; }
    // Times the game went to the background or lost focus (the moments to keep a save).
    [[nodiscard]] int leaveCount() const { return leaves_; }
    // Times the game came back to the foreground or SDL said its GL device was reset: the
    // moments the GL context may have been lost.
    [[nodiscard]] int returnCount() const { return returns_; }
    // Sound holds while the game is in the background or, on a desktop, its window is not the
    // one in front.
    [[nodiscard]] bool soundHeld() const { return background_ || !focused_; }

    // The key for an SDL scancode (Key::None for keys the game does not use).
    [[nodiscard]] static Key KeyOf(int scancode);

    // The pad button for an SDL game-controller button (PadButton::Count for others).
    [[nodiscard]] static PadButton PadButtonOf(int sdlButton);
    // The open controllers.
    [[nodiscard]] int controllerCount() const { return static_cast<int>(controllers_.size()); }

    // The device finger the mouse stands for.
    static constexpr int64_t kMouseDevice = -100;

private:
    struct Finger {
        int64_t device;
        int64_t finger;
        int id;
        Vector2 position;
        bool liftPending = false;  // went up in the frame it went down
    };
    [[nodiscard]] Finger* FindFinger(int64_t device, int64_t finger);
    [[nodiscard]] int FreeId() const;
    void Down(int64_t device, int64_t finger, Vector2 p, InputState& in);
    void Move(int64_t device, int64_t finger, Vector2 p, InputState& in);
    void Up(int64_t device, int64_t finger, Vector2 p, InputState& in, bool cancelled);
    [[nodiscard]] Vector2 FromNormalized(float x, float y) const;
    [[nodiscard]] Vector2 FromWindow(int x, int y) const;
    void LiftPinned(InputState& in);
    // The game left the foreground: what is held lets go (no release will come) and the game
    // is told, so it pauses.
    void Leave(InputState& in);
    void ControllerAdded(int deviceIndex, InputState& in);
    void ControllerRemoved(int instanceId, InputState& in);
    void ControllerAxis(int instanceId, int axis, int value, InputState& in);

    std::vector<Finger> fingers_;
    std::vector<Key> held_;
    int64_t mouseFinger_ = 0;      // which finger the mouse is now
    std::vector<int64_t> pinned_;  // mouse fingers left down with Shift
    bool shift_ = false;
    struct Controller {
        int instanceId;
        void* handle;  // SDL_GameController
    };
    std::vector<Controller> controllers_;
    int drawW_ = 1280, drawH_ = 720, winW_ = 1280, winH_ = 720;
    bool quit_ = false;
    bool background_ = false;
    bool focused_ = true;
    int leaves_ = 0;
    int returns_ = 0;
};
