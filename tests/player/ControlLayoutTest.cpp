// The control settings on the shipped village's HUD: size, opacity and the left-handed layout,
// applied in the frame they are chosen, and the look area following the hand.
#include <gtest/gtest.h>

#include "platform/Services.h"
#include "platform/UI.h"
#include "player/Cam.h"
#include "player/ControlSettings.h"
#include "player/LayoutControles.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {

// Drives the settings through the stored preferences and never calls the layout component, so a
// test passes only if the component notices a change by itself.
class ControlLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClassWide::Neutral();
        w->LoadScene(w->BuildIndexOf("Aldeia"));
        w.StepFrames(2);
        ASSERT_EQ(w->activeScene().name, "Aldeia");
        if (SceneObject* o = w.Find("Aldroks/Grupo")) o->SetActive(false);
        layout = w.Find("HUD")->GetComponent<LayoutControles>();
        // A fatal failure in SetUp keeps the test body from running, so the tests use layout
        // without checking it again.
        ASSERT_NE(layout, nullptr);
    }
    void TearDown() override { ClassWide::Neutral(); }
    // Writes all three settings and then runs a single frame, which is all the time the layout
    // gets to apply them. No value carries over from an earlier call; the invert-look setting is
    // left alone.
    void Choose(float scale, float opacity, bool left) {
        w->prefs().SetFloat(ControlSettings::ButtonScaleKey, scale);
        w->prefs().SetFloat(ControlSettings::ButtonOpacityKey, opacity);
        w->prefs().SetInt(ControlSettings::LeftHandedKey, left ? 1 : 0);
        w.Step();
    }
    // Follows the order of controles, so the same index in two snapshots means the same control.
    std::vector<Rect> Rects() {
        std::vector<Rect> out;
        for (const Ref<SceneObject>& c : layout->controles) out.push_back(ScreenRectOf(*c));
        return out;
    }
    SceneObject& Hud(const std::string& path) { return w.Find("HUD")->transform().Find(path)->gameObject(); }

    TestWorld w;
    LayoutControles* layout = nullptr;
};

TEST_F(ControlLayoutTest, TheMirroredLayoutKeepsEveryControlOnScreenAndSwapsTheThumbs) {
    // Without a minimum count, an empty list would let the bounds checks below pass without
    // checking anything.
    ASSERT_GE(layout->controles.size(), 14u);
    // No safe area is known to the platform: the whole screen is the limit.
    struct Screen {
        int w, h;
    } screens[] = {{1280, 720}, {2400, 1080}, {1024, 768}, {800, 480}, {2732, 2048}};
    for (const Screen& s : screens) {
        w->input().SetScreenSize(s.w, s.h);
        // The 9.0 goes into the preferences with nothing here limiting it; the controls must still
        // fit on the screen.
        for (float scale : {ControlSettings::kMinScale, 1.0f, ControlSettings::kMaxScale, 9.0f}) {
            Choose(scale, 1.0f, true);
            for (size_t i = 0; i < layout->controles.size(); ++i) {
                const Rect r = ScreenRectOf(*layout->controles[i]);
                const std::string what = layout->controles[i]->name() + " at " + std::to_string(s.w) + "x" +
                                         std::to_string(s.h) + " scale " + std::to_string(scale);
                // Half a pixel of slack absorbs float rounding: at 1280 wide a right edge may
                // reach 1280.5.
                EXPECT_GE(r.x, -0.5f) << what;
                EXPECT_GE(r.y, -0.5f) << what;
                EXPECT_LE(r.x + r.width, static_cast<float>(s.w) + 0.5f) << what;
                EXPECT_LE(r.y + r.height, static_cast<float>(s.h) + 0.5f) << what;
            }
            // The joystick on the right, the aim button on the left; they do not meet.
            const Rect stick = ScreenRectOf(Hud("Todas/Joystick")), aim = ScreenRectOf(Hud("Todas/BotaoMira"));
            EXPECT_GT(stick.center().x, static_cast<float>(s.w) / 2);
            EXPECT_LT(aim.center().x, static_cast<float>(s.w) / 2);
            EXPECT_LT(aim.x + aim.width, stick.x);
        }
    }
}

TEST_F(ControlLayoutTest, DefaultsAreTheShippedLayoutAndEveryChangeShowsAtOnce) {
    // Taken before the first Choose, so it records the layout before this test writes any setting.
    const std::vector<Rect> shipped = Rects();
    Button& aim = *Hud("Todas/BotaoMira").GetComponent<Button>();
    const float alpha = aim.color.a;
    const Rect aimShipped = ScreenRectOf(aim.gameObject());

    Choose(1.3f, 0.5f, false);  // bigger about its corner, half as strong
    const Rect big = ScreenRectOf(aim.gameObject());
    EXPECT_NEAR(big.width, aimShipped.width * 1.3f, 0.5f);
    // The gap to the right edge grows with the button: 40 pixels would become 52. Scaling about
    // the button's own centre would fail here.
    EXPECT_NEAR(w->input().screenWidth() - (big.x + big.width),
                (w->input().screenWidth() - (aimShipped.x + aimShipped.width)) * 1.3f, 0.5f);
    // Opacity multiplies the shipped alpha instead of replacing it: 0.8 would become 0.4.
    EXPECT_NEAR(aim.color.a, alpha * 0.5f, 1e-4);
    // No shipped factor here: the expected 0.5 relies on the label being fully opaque in the
    // scene.
    EXPECT_NEAR(Hud("Todas/BotaoMira/Texto").GetComponent<Text>()->color.a, 0.5f, 1e-4);

    // Back to the defaults, from any layout: exactly what shipped.
    Choose(0.8f, 0.3f, true);
    // Sizes must be worked out from the shipped values each time. Applied on top of one another,
    // the three choices would give 1.3 * 0.8 * 1.0 = 1.04 times the shipped size.
    Choose(1.0f, 1.0f, false);
    const std::vector<Rect> back = Rects();
    ASSERT_EQ(back.size(), shipped.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_FLOAT_EQ(back[i].x, shipped[i].x) << layout->controles[i]->name();
        EXPECT_FLOAT_EQ(back[i].y, shipped[i].y) << layout->controles[i]->name();
        EXPECT_FLOAT_EQ(back[i].width, shipped[i].width) << layout->controles[i]->name();
    }
    EXPECT_FLOAT_EQ(aim.color.a, alpha);
}

TEST_F(ControlLayoutTest, TheLookSideFollowsTheHandAndInvertLookFlipsThePitch) {
    const float width = static_cast<float>(w->input().screenWidth()),
                height = static_cast<float>(w->input().screenHeight());
    // Gives each touch phase its own frame and carries the whole travel in the one Moved event.
    // The finger is lifted at the end, so no touch is left over for the next drag.
    auto drag = [&](float x, Vector2 delta) {
        const Vector2 at{x, height * 0.6f};
        w.Touch(4, TouchPhase::Began, at);
        w.Step();
        w.Touch(4, TouchPhase::Moved, at + delta, delta);
        w.Step();
        w.Touch(4, TouchPhase::Ended, at + delta);
        w.Step();
    };
    struct Case {
        bool leftHanded;
        float x;
        bool looks;
    } cases[] = {{false, 0.75f, true}, {false, 0.3f, false}, {true, 0.3f, true}, {true, 0.75f, false}};
    for (const Case& c : cases) {
        Choose(1.0f, 1.0f, c.leftHanded);
        // Read after Choose has run its frame, so only the drag can account for a difference.
        const float yaw = Cam::_xInput;
        drag(width * c.x, {40, 0});
        EXPECT_EQ(Cam::_xInput != yaw, c.looks) << "left-handed " << c.leftHanded << " at " << c.x;
    }

    Choose(1.0f, 1.0f, false);
    Cam::_yInput = 0;
    drag(width * 0.75f, {0, 30});  // up: looks further up (pitch goes down)
    const float up = Cam::_yInput;
    EXPECT_LT(up, 0.0f);
    // No frame is stepped here; the drag's own frames are the first to run with the new setting.
    w->prefs().SetInt(ControlSettings::InvertLookKey, 1);
    // Both drags must start from the same pitch. Without this reset the second would add to the
    // first and end near 0 instead of at -up.
    Cam::_yInput = 0;
    drag(width * 0.75f, {0, 30});
    EXPECT_FLOAT_EQ(Cam::_yInput, -up);
}

}  // namespace
