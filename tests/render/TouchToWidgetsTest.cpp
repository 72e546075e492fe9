// SDL's finger events all the way to the widgets: the joystick held by one finger while
// another presses a button, the way a player walks and aims at once.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/sdl/SdlInput.h"
#include "platform/UI.h"
#include "support/TestWorld.h"

namespace {
const char* kHud = R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas"}], "children": [
  {"name": "Joystick", "components": [
    {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 200], "sizeDelta": [200, 200]},
    {"type": "VirtualJoystick"}]},
  {"name": "Mira", "components": [
    {"type": "UIRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-150, 150], "sizeDelta": [120, 120]},
    {"type": "Button"}]}]}]})";

SDL_Event Finger(Uint32 type, SDL_FingerID id, float px, float py) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = id;
    e.tfinger.x = px / 1280.0f;
    e.tfinger.y = 1.0f - py / 720.0f;  // SDL counts from the top
    return e;
}
}  // namespace

TEST(TouchToWidgets, OneFingerHoldsTheJoystickWhileAnotherClicksAButton) {
    TestWorld w;
    w.world().input().SetScreenSize(1280, 720);
    w.AddObjects(kHud);
    w.Step();
    auto* stick = w.Find("HUD/Joystick")->GetComponent<VirtualJoystick>();
    auto* aim = w.Find("HUD/Mira")->GetComponent<Button>();
    int clicks = 0;
    aim->onClick.AddListener(nullptr, [&] { ++clicks; });

    SdlInput input;
    input.SetSizes(1280, 720, 1280, 720);
    auto frame = [&](std::initializer_list<SDL_Event> events) {
        input.BeginFrame(w.world().input());
        for (const SDL_Event& e : events) input.Handle(e, w.world().input());
        w.Step();
    };
    frame({Finger(SDL_FINGERDOWN, 900, 200, 200)});
    frame({Finger(SDL_FINGERMOTION, 900, 200, 290)});
    EXPECT_NEAR(stick->Vertical(), 0.9f, 1e-3);
    // The second finger taps the button within one frame; the stick stays pushed.
    frame({Finger(SDL_FINGERDOWN, 77, 1130, 150), Finger(SDL_FINGERUP, 77, 1130, 150)});
    EXPECT_TRUE(aim->pressed());
    EXPECT_NEAR(stick->Vertical(), 0.9f, 1e-3);
    frame({});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(aim->pressed());
    EXPECT_TRUE(stick->held());
    // Lifting the first finger lets the stick go.
    frame({Finger(SDL_FINGERUP, 900, 200, 290)});
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(stick->Vertical(), 0.0f);
}
