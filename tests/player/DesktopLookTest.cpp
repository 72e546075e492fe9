// The desktop build on the shipped village: the keys walk while the mouse looks, through the
// SDL translation of the window's events.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/sdl/SdlInput.h"
#include "engine/ui/UISystem.h"
#include "platform/UI.h"
#include "player/Cam.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

SDL_Event Key(Uint32 type, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    return e;
}

SDL_Event Mouse(Uint32 type, Vector2 windowPoint) {
    SDL_Event e{};
    e.type = type;
    const int x = static_cast<int>(windowPoint.x), y = static_cast<int>(windowPoint.y);
    if (type == SDL_MOUSEMOTION)
        e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
    else
        e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
    return e;
}

class DesktopLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassWide::Neutral();
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        if (SceneObject* o = w.Find("Aldroks/Grupo")) o->SetActive(false);
        w->GetSystem<UISystem>()->keyboardJoystick = true;  // as with a window
        input.SetSizes(1280, 720, 1280, 720);
    }
    void TearDown() override { ClassWide::Neutral(); }
    template <class... E>
    void Frame(E... events) {
        input.BeginFrame(w->input());
        (input.Handle(events, w->input()), ...);
        w.Step();
    }
    // A screen point (origin bottom left) in window units (origin top left).
    static Vector2 Window(Vector2 screen) { return {screen.x, 720.0f - screen.y}; }

    TestWorld w;
    SdlInput input;
};

TEST_F(DesktopLookTest, WasdWalksWhileAMouseDragOffTheHudLooks) {
    SceneObject& player = *w.Find("Tolvo");
    const Vector3 start = player.transform().position();
    const float yaw = Cam::_xInput;

    // On the left half, clear of every control: no second finger needed, no Shift.
    const Vector2 at = Window({380, 420});
    Frame(Key(SDL_KEYDOWN, SDL_SCANCODE_W), Mouse(SDL_MOUSEBUTTONDOWN, at));
    for (int i = 1; i <= 20; ++i) Frame(Mouse(SDL_MOUSEMOTION, at + Vector2(3.0f * static_cast<float>(i), 0)));
    EXPECT_GT(Cam::_xInput, yaw + 5.0f);
    EXPECT_GT((player.transform().position() - start).magnitude(), 0.4f);
    Frame(Mouse(SDL_MOUSEBUTTONUP, at + Vector2(60, 0)), Key(SDL_KEYUP, SDL_SCANCODE_W));

    // A drag that starts on the joystick works the joystick and does not look: pushed up, the
    // stick walks and the pitch stays (only a look changes the pitch).
    auto& joy = *w.Find("HUD/Todas/Joystick")->GetComponent<VirtualJoystick>();
    const Vector2 stick = Window(ScreenRectOf(joy.gameObject()).center());
    const float pitch = Cam::_yInput;
    Frame(Mouse(SDL_MOUSEBUTTONDOWN, stick));
    for (int i = 1; i <= 10; ++i) Frame(Mouse(SDL_MOUSEMOTION, stick - Vector2(0, 6.0f * static_cast<float>(i))));
    EXPECT_GT(joy.Vertical(), 0.3f);
    EXPECT_FLOAT_EQ(Cam::_yInput, pitch);
    Frame(Mouse(SDL_MOUSEBUTTONUP, stick - Vector2(0, 60)));
    EXPECT_EQ(joy.Vertical(), 0.0f);
}

}  // namespace
