/*
 * Feeds hand-built SDL events through SdlInput and checks the touches and keys that come out in
 * InputState. Small builders make finger, mouse and key events, and Frames plays them one frame at
 * a time, so a test reads the state as game code would see it during that frame. Ids, held buttons
 * and parked fingers carry over from one Next call to the next, so the order of the calls within a
 * test matters.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/sdl/SdlInput.h"

namespace {
// Coordinates are fractions of the window, 0 to 1, with y counted from the top. The default device
// only has to differ from SDL_MOUSE_TOUCHID, which marks touches SDL makes out of the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Motion and button events use different members of the SDL_Event union, so the type picks which
// one to fill. `held` matters for motion only; `which` stays 0, so the event counts as a real
// mouse.
SDL_Event Mouse(Uint32 type, int x, int y, bool held = true) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y, e.motion.state = held ? SDL_BUTTON_LMASK : 0;
    } else {
        e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
    }
    return e;
}

// Only the scancode is set, not the keycode, so keys are matched by their physical place.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode sc, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// The host's frame: lifts held back, this frame's events, (the world's frame), end of frame.
class Frames {
public:
    // Window and pixel sizes are equal here, so one mouse unit is one pixel unless a test sets
    // other sizes.
    Frames() { input.SetSizes(1000, 500, 1000, 500); }
    template <class... E>
    void Next(E... events) {
        // Closing the previous frame first, not this one last, leaves the new phases and deltas
        // readable once Next returns. BeginFrame must run before the events, as it delivers a lift
        // held back from the frame before.
        state.EndFrame();
        input.BeginFrame(state);
        (input.Handle(events, state), ...);
    }
    // Null when no touch has this id, so a finger that may be gone needs a check before use.
    const Touch* Get(int id) const {
        for (const Touch& t : state.touches())
            if (t.fingerId == id) return &t;
        return nullptr;
    }
    SdlInput input;
    InputState state;
};
}  // namespace

TEST(SdlInput, FingersGetSmallIdsPhasesAndPixelPositionsFromTheBottomLeft) {
    Frames f;
    f.Next(Finger(SDL_FINGERDOWN, 9001, 0.1f, 0.8f));
    ASSERT_EQ(f.state.touchCount(), 1);
    EXPECT_EQ(f.Get(0)->phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(f.Get(0)->position.x, 100);
    // The flip to a bottom-left origin: (1 - 0.8) * 500 = 100.
    EXPECT_FLOAT_EQ(f.Get(0)->position.y, 100);

    // A second finger (the look drag) while the first holds the joystick.
    f.Next(Finger(SDL_FINGERDOWN, 42, 0.7f, 0.5f));
    ASSERT_EQ(f.state.touchCount(), 2);
    EXPECT_EQ(f.Get(0)->phase, TouchPhase::Stationary);
    EXPECT_EQ(f.Get(1)->phase, TouchPhase::Began);

    // Two motions in one frame add up; the other finger stays.
    f.Next(Finger(SDL_FINGERMOTION, 42, 0.72f, 0.5f), Finger(SDL_FINGERMOTION, 42, 0.75f, 0.4f));
    EXPECT_EQ(f.Get(1)->phase, TouchPhase::Moved);
    // From 0.70 to 0.75 of 1000 is 50 to the right; from 0.5 down to 0.4 of 500 is 50 upwards
    // after the flip.
    EXPECT_NEAR(f.Get(1)->deltaPosition.x, 50, 1e-3);
    EXPECT_NEAR(f.Get(1)->deltaPosition.y, 50, 1e-3);
    EXPECT_EQ(f.Get(0)->phase, TouchPhase::Stationary);
    f.Next();
    EXPECT_EQ(f.Get(1)->phase, TouchPhase::Stationary);
    EXPECT_EQ(f.Get(1)->deltaPosition, Vector2(0, 0));

    // The first lifts; its id is free again only after its Ended frame.
    f.Next(Finger(SDL_FINGERUP, 9001, 0.1f, 0.8f));
    EXPECT_EQ(f.Get(0)->phase, TouchPhase::Ended);
    // The new finger takes id 0, the lowest one free, while finger 42 keeps id 1.
    f.Next(Finger(SDL_FINGERDOWN, 5, 0.3f, 0.3f));
    EXPECT_EQ(f.state.touchCount(), 2);
    ASSERT_NE(f.Get(0), nullptr);
    EXPECT_EQ(f.Get(0)->phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(f.Get(0)->position.x, 300);
}

TEST(SdlInput, ATapWithinOneFrameShowsItsPressThenItsLift) {
    Frames f;
    f.Next(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), Finger(SDL_FINGERMOTION, 1, 0.52f, 0.5f),
           Finger(SDL_FINGERUP, 1, 0.52f, 0.5f));
    ASSERT_EQ(f.state.touchCount(), 1);
    EXPECT_EQ(f.Get(0)->phase, TouchPhase::Began);
    f.Next();
    ASSERT_EQ(f.state.touchCount(), 1);
    EXPECT_EQ(f.Get(0)->phase, TouchPhase::Ended);
    // The motion came in the same frame as the press, yet the lift still reports where it led:
    // 0.52 * 1000.
    EXPECT_FLOAT_EQ(f.Get(0)->position.x, 520);
    f.Next();
    EXPECT_EQ(f.state.touchCount(), 0);
}

TEST(SdlInput, TheMouseIsOneFingerAndEventsMadeFromTheOtherDeviceAreIgnored) {
    Frames f;
    f.input.SetSizes(2000, 1000, 1000, 500);  // a high-DPI screen: two pixels per mouse unit
    f.Next(Mouse(SDL_MOUSEBUTTONDOWN, 100, 400));
    ASSERT_EQ(f.state.touchCount(), 1);
    // A mouse position stands for the middle of its unit: (100 + 0.5) * 2 = 201 across, and (500 -
    // 400.5) * 2 = 199 up.
    EXPECT_NEAR(f.Get(0)->position.x, 201, 1e-3);
    EXPECT_NEAR(f.Get(0)->position.y, 199, 1e-3);
    f.Next(Mouse(SDL_MOUSEMOTION, 110, 400));
    EXPECT_EQ(f.Get(0)->phase, TouchPhase::Moved);
    EXPECT_NEAR(f.Get(0)->deltaPosition.x, 20, 1e-3);
    // Moving without the button held is no drag; a mouse made from a touch is not the mouse.
    SDL_Event fromTouch = Mouse(SDL_MOUSEBUTTONDOWN, 500, 100);
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    f.Next(Mouse(SDL_MOUSEMOTION, 300, 300, false), fromTouch,
           Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    EXPECT_EQ(f.state.touchCount(), 1);
    EXPECT_EQ(f.Get(0)->phase, TouchPhase::Stationary);
    f.Next(Mouse(SDL_MOUSEBUTTONUP, 110, 400));
    EXPECT_EQ(f.Get(0)->phase, TouchPhase::Ended);
}

TEST(SdlInput, ShiftLeavesTheMouseFingerDownSoASecondOneCanDrag) {
    Frames f;
    f.Next(Mouse(SDL_MOUSEBUTTONDOWN, 100, 400));  // on the joystick
    f.Next(Mouse(SDL_MOUSEMOTION, 130, 380));
    // Shift has to come before the button's lift, since it is the lift that finds it held and
    // parks the finger.
    f.Next(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT), Mouse(SDL_MOUSEBUTTONUP, 130, 380));
    ASSERT_EQ(f.state.touchCount(), 1);
    EXPECT_EQ(f.Get(0)->phase, TouchPhase::Stationary);  // still held where it was
    f.Next(Mouse(SDL_MOUSEBUTTONDOWN, 800, 200));        // the look drag
    ASSERT_EQ(f.state.touchCount(), 2);
    EXPECT_EQ(f.Get(1)->phase, TouchPhase::Began);
    f.Next(Mouse(SDL_MOUSEMOTION, 850, 200));
    EXPECT_EQ(f.Get(1)->phase, TouchPhase::Moved);
    EXPECT_EQ(f.Get(0)->phase, TouchPhase::Stationary);
    f.Next(KeyEvent(SDL_KEYUP, SDL_SCANCODE_LSHIFT));
    EXPECT_EQ(f.Get(0)->phase, TouchPhase::Ended);
    // The parked finger ends where it was left, 130 plus the half unit, not at the mouse's present
    // 850.
    EXPECT_NEAR(f.Get(0)->position.x, 130.5f, 1e-3);
    EXPECT_EQ(f.Get(1)->phase, TouchPhase::Stationary);
    f.Next(Mouse(SDL_MOUSEBUTTONUP, 850, 200));
    EXPECT_EQ(f.Get(1)->phase, TouchPhase::Ended);
    f.Next();
    EXPECT_EQ(f.state.touchCount(), 0);
}

TEST(SdlInput, KeysGoDownOnceAndComeUpWhenTheWindowLosesFocus) {
    Frames f;
    f.Next(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_R));
    EXPECT_TRUE(f.state.GetKeyDown(Key::R));
    f.Next(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_R, true));
    EXPECT_FALSE(f.state.GetKeyDown(Key::R));
    EXPECT_TRUE(f.state.GetKey(Key::R));
    // A key's own release may never reach a window without focus, so losing focus has to release
    // the held keys.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    f.Next(focus);
    EXPECT_FALSE(f.state.GetKey(Key::R));
    EXPECT_TRUE(f.state.GetKeyUp(Key::R));

    // SDL places the 0 scancode after 9, so both ends of the digit row are tried. Android's back
    // button arrives as AC_BACK and shares Escape, while a keypad digit maps to no key.
    struct Case {
        SDL_Scancode sc;
        Key key;
    } cases[] = {{SDL_SCANCODE_A, Key::A},
                 {SDL_SCANCODE_Z, Key::Z},
                 {SDL_SCANCODE_1, Key::Num1},
                 {SDL_SCANCODE_9, Key::Num9},
                 {SDL_SCANCODE_0, Key::Num0},
                 {SDL_SCANCODE_ESCAPE, Key::Escape},
                 {SDL_SCANCODE_AC_BACK, Key::Escape},
                 {SDL_SCANCODE_LSHIFT, Key::LeftShift},
                 {SDL_SCANCODE_F12, Key::F12},
                 {SDL_SCANCODE_KP_9, Key::None}};
    for (const Case& c : cases) EXPECT_EQ(SdlInput::KeyOf(c.sc), c.key) << c.sc;
}
