#include <gtest/gtest.h>

#include "platform/UI.h"
#include "support/TestWorld.h"

namespace {

class ValueProbe final : public Behaviour {
public:
    std::vector<float> values;
    int clicks = 0;
    void Valor(float v) { values.push_back(v); }
    void Clique() { ++clicks; }
    void Reflect(Reflector& r) override {
        r.Method("Valor", &ValueProbe::Valor);
        r.Method("Clique", &ValueProbe::Clique);
    }
};
REGISTER_COMPONENT(ValueProbe);

// One widget of 400x40 in the middle of a 1280x720 canvas (440..840 by 340..380), its value
// changes bound to the probe; a button below the middle for the dropdown's list to cover.
std::string Scene(const std::string& widget) {
    return R"({"objects": [{"name": "Probe", "components": [{"type": "ValueProbe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "W", "components": [{"type": "UIRect", "sizeDelta": [400, 40]}, )" +
           widget + R"(]},
        {"name": "Baixo", "components": [{"type": "UIRect", "anchoredPosition": [0, -120], "sizeDelta": [400, 40]},
          {"type": "Button", "onClick": [{"target": {"ref": "Probe"}, "method": "Clique"}]}]}]}]})";
}

class Widgets : public ::testing::Test {
protected:
    void Load(const std::string& widget) { w.AddObjects(Scene(widget)); }
    template <class T>
    T& Get() {
        return *w.Find("Canvas/W")->GetComponent<T>();
    }
    ValueProbe& probe() { return *w.Find("Probe")->GetComponent<ValueProbe>(); }
    void Down(float x, float y = 360) {
        w.Touch(0, TouchPhase::Began, {x, y});
        w.Step();
    }
    void Drag(float x, float y = 360) {
        w.Touch(0, TouchPhase::Moved, {x, y}, {1, 0});
        w.Step();
    }
    void Up(float x, float y = 360) {
        w.Touch(0, TouchPhase::Ended, {x, y});
        w.Step();
    }
    void Tap(float x, float y = 360) {
        Down(x, y);
        Up(x, y);
    }
    TestWorld w;
};

TEST_F(Widgets, SliderFollowsTheFingerWithinItsRange) {
    Load(R"({"type": "Slider", "minValue": 0, "maxValue": 10,
             "onValueChanged": [{"target": {"ref": "Probe"}, "method": "Valor"}]})");
    auto& s = Get<Slider>();
    Down(540);
    EXPECT_FLOAT_EQ(s.value(), 2.5f);
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.25f);
    Drag(2000);  // past its end: clamped
    EXPECT_FLOAT_EQ(s.value(), 10.0f);
    Drag(2100);  // no change, no call
    Up(2100);
    EXPECT_EQ(probe().values, (std::vector<float>{2.5f, 10.0f}));

    // Moved and lifted in the same frame: it ends where the finger let go.
    Down(800);
    Up(640);
    EXPECT_FLOAT_EQ(s.value(), 5.0f);

    s.wholeNumbers = true;
    s.SetValue(3.6f);
    EXPECT_FLOAT_EQ(s.value(), 4.0f);
    s.SetValueWithoutNotify(1.0f);
    EXPECT_EQ(probe().values.size(), 5u);
    s.interactable = false;
    Tap(800);
    EXPECT_FLOAT_EQ(s.value(), 1.0f);
}

TEST_F(Widgets, ScrollbarHandleKeepsWhereTheFingerTookIt) {
    Load(R"({"type": "Scrollbar", "size": 0.2})");
    auto& s = Get<Scrollbar>();
    // The handle is 80 wide on a 400 track. A press on the track brings its middle there.
    Down(640);
    EXPECT_FLOAT_EQ(s.value(), 0.5f);
    Drag(720);
    EXPECT_FLOAT_EQ(s.value(), 0.75f);
    Up(720);
    Rect h = s.handleRect();
    EXPECT_FLOAT_EQ(h.x, 680.0f);
    EXPECT_FLOAT_EQ(h.width, 80.0f);
    // Taken 20 px into the handle, it keeps that grip.
    Down(700);
    EXPECT_FLOAT_EQ(s.value(), 0.75f);
    Drag(600);
    EXPECT_FLOAT_EQ(s.value(), 0.4375f);
    Up(600);
    s.numberOfSteps = 5;
    s.SetValue(0.3f);
    EXPECT_FLOAT_EQ(s.value(), 0.25f);
}

TEST_F(Widgets, DropdownListLiesOverTheHudAndATapOutsideOnlyClosesIt) {
    Load(R"({"type": "Dropdown", "options": ["Baixa", "Média", "Alta"],
             "onValueChanged": [{"target": {"ref": "Probe"}, "method": "Valor"}]})");
    auto& d = Get<Dropdown>();
    EXPECT_EQ(d.captionText(), "Baixa");
    Tap(640);
    ASSERT_TRUE(d.expanded());
    Tap(640, 280);  // the second option
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.value(), 1);
    EXPECT_EQ(d.captionText(), "Média");
    // The third option lies over the button below; the button is not clicked.
    Tap(640);
    Tap(640, 240);
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(probe().clicks, 0);
    // Open, then a tap elsewhere: closed, nothing chosen, nothing clicked.
    Tap(640);
    Tap(640, 240 - 120);
    Tap(100, 100);
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.value(), 2);
    // Choosing the same option again fires nothing.
    Tap(640);
    Tap(640, 240);
    EXPECT_EQ(probe().values, (std::vector<float>{1.0f, 2.0f}));
    // Closed, the button takes its tap again.
    Tap(640, 240);
    EXPECT_EQ(probe().clicks, 1);
}

TEST_F(Widgets, LayoutScalesWithTheScreen) {
    Load(R"({"type": "Image"})");
    w->input().SetScreenSize(2560, 1440);
    Rect r = Get<Image>().screenRect();
    EXPECT_FLOAT_EQ(r.x, 880.0f);
    EXPECT_FLOAT_EQ(r.width, 800.0f);
    EXPECT_FLOAT_EQ(r.height, 80.0f);
    // A wide phone: scaled between its width and height, the middle stays the middle.
    w->input().SetScreenSize(2400, 1080);
    r = Get<Image>().screenRect();
    EXPECT_FLOAT_EQ(r.center().x, 1200.0f);
    EXPECT_FLOAT_EQ(r.center().y, 540.0f);
    float s = std::sqrt((2400.0f / 1280.0f) * (1080.0f / 720.0f));
    EXPECT_NEAR(r.width, 400.0f * s, 1e-2f);
    Tap(1200, 540 - 120 * s);
    EXPECT_EQ(probe().clicks, 1);
}

}  // namespace
