#include <gtest/gtest.h>

#include "engine/ui/UISystem.h"
#include "platform/UI.h"
#include "player/TouchField.h"
#include "support/TestWorld.h"

namespace {

// Counts the calls a button binding makes, and what they carried.
class ClickProbe final : public Behaviour {
public:
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void HitWith(int v) { calls.push_back("HitWith " + std::to_string(v)); }
    void Reflect(Reflector& r) override {
        r.Method("Hit", &ClickProbe::Hit);
        r.Method("HitWith", &ClickProbe::HitWith);
    }
};
REGISTER_COMPONENT(ClickProbe);

// A 1280x720 canvas with two overlapping buttons ("Baixo" drawn first, "Cima" over its right
// half), a joystick bottom left and a touch field bottom right.
constexpr const char* kHud = R"({"objects": [
  {"name": "Probe", "components": [{"type": "ClickProbe"}]},
  {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
    {"name": "Baixo", "components": [
      {"type": "UIRect", "anchoredPosition": [0, 0], "sizeDelta": [200, 100]},
      {"type": "Button", "onClick": [{"target": {"ref": "Probe"}, "method": "HitWith", "arg": 1}]}]},
    {"name": "Cima", "components": [
      {"type": "UIRect", "anchoredPosition": [100, 0], "sizeDelta": [200, 100]},
      {"type": "Button", "onClick": [{"target": {"ref": "Probe"}, "method": "HitWith", "arg": 2}]}],
     "children": [{"name": "Rotulo", "components": [{"type": "Text", "text": "ok"}]}]},
    {"name": "Stick", "components": [
      {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 200],
       "sizeDelta": [200, 200]},
      {"type": "VirtualJoystick"}]},
    {"name": "Olhar", "components": [
      {"type": "UIRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-200, 200],
       "sizeDelta": [200, 200]},
      {"type": "Image", "color": [1, 1, 1, 0]}, {"type": "TouchField"}]}]}]})";

class PointerDispatch : public ::testing::Test {
protected:
    void SetUp() override { w.AddObjects(kHud); }

    template <class T>
    T& Get(const char* path) {
        SceneObject* o = w.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->GetComponent<T>();
    }
    ClickProbe& probe() { return Get<ClickProbe>("Probe"); }
    void Tap(int id, Vector2 at) {
        w.Touch(id, TouchPhase::Began, at);
        w.Step();
        w.Touch(id, TouchPhase::Ended, at);
        w.Step();
    }

    TestWorld w;
};

TEST_F(PointerDispatch, ReleaseOverTheButtonClicksTheTopMostOneOnly) {
    // Left part: only the lower button is there.
    Tap(0, {560, 360});
    // Overlap: the upper button covers the lower one, and its label lets the touch through.
    Tap(1, {700, 360});
    EXPECT_EQ(probe().calls, (std::vector<std::string>{"HitWith 1", "HitWith 2"}));

    // A press that slides off the button before the release does not click.
    w.Touch(2, TouchPhase::Began, {560, 360});
    w.Step();
    w.Touch(2, TouchPhase::Moved, {100, 700}, {-460, 340});
    w.Step();
    w.Touch(2, TouchPhase::Ended, {100, 700});
    w.Step();
    EXPECT_EQ(probe().calls.size(), 2u);
}

TEST_F(PointerDispatch, NonInteractableButtonTakesNoClickAndStillCoversWhatIsBehind) {
    Get<Button>("HUD/Cima").interactable = false;
    Tap(0, {700, 360});
    EXPECT_TRUE(probe().calls.empty());
    Get<Button>("HUD/Cima").Click();  // a shortcut is refused too
    EXPECT_TRUE(probe().calls.empty());

    // Hidden, it no longer covers the lower button.
    w.Find("HUD/Cima")->SetActive(false);
    Tap(0, {700, 360});
    EXPECT_EQ(probe().calls, (std::vector<std::string>{"HitWith 1"}));
}

TEST_F(PointerDispatch, CodeListenersRunInOrderFromASnapshotAndSkipDestroyedOwners) {
    auto& button = Get<Button>("HUD/Baixo");
    SceneObject& ownerObj = w.Create("Dono");
    auto& owner = w.Add<ClickProbe>(ownerObj);
    std::vector<std::string> order;
    UIEvent<>::Id self = 0;
    self = button.onClick.AddListener(&owner, [&] {
        order.push_back("first");
        button.onClick.RemoveListener(self);  // removing itself mid-click
        button.onClick.AddListener(nullptr, [&] { order.push_back("late"); });
    });
    button.onClick.AddListener(&owner, [&] { order.push_back("second"); });
    button.onClick.AddListener(&owner, &ClickProbe::Hit);

    button.Click();
    // Scene-bound calls first, then code listeners in the order added; the one added during
    // the click waits for the next click.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(probe().calls, (std::vector<std::string>{"HitWith 1"}));
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"Hit"}));

    button.onClick.RemoveListener(&owner, &ClickProbe::Hit);
    w->Destroy(ownerObj);
    w.Step();
    order.clear();
    button.Click();
    EXPECT_EQ(order, (std::vector<std::string>{"late"}));
}

TEST_F(PointerDispatch, JoystickFollowsItsFingerAndReturnsToCentre) {
    auto& stick = Get<VirtualJoystick>("HUD/Stick");
    // The stick is centred at (200, 200) with a radius of 100.
    w.Touch(3, TouchPhase::Began, {250, 200});
    w.Step();
    EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-4f);
    EXPECT_NEAR(stick.Vertical(), 0.0f, 1e-4f);
    // Dragged far outside, the axes stay on the unit circle.
    w.Touch(3, TouchPhase::Moved, {200, 600}, {-50, 400});
    w.Step();
    EXPECT_NEAR(stick.Horizontal(), 0.0f, 1e-4f);
    EXPECT_NEAR(stick.Vertical(), 1.0f, 1e-4f);
    // A second finger elsewhere does not steer it.
    w.Touch(4, TouchPhase::Began, {1200, 700});
    w.Step();
    EXPECT_NEAR(stick.Vertical(), 1.0f, 1e-4f);
    w.Touch(3, TouchPhase::Ended, {200, 600});
    w.Step();
    EXPECT_EQ(stick.Direction(), (Vector2{0, 0}));
    EXPECT_FALSE(stick.held());

    w.Touch(5, TouchPhase::Began, {150, 150});
    w.Step();
    EXPECT_LT(stick.Horizontal(), 0.0f);
    stick.ResetToCentre();
    EXPECT_EQ(stick.Direction(), (Vector2{0, 0}));
    // The finger was let go: moving it no longer steers.
    w.Touch(5, TouchPhase::Moved, {120, 120}, {-30, -30});
    w.Step();
    EXPECT_EQ(stick.Direction(), (Vector2{0, 0}));
}

TEST_F(PointerDispatch, DesktopKeysPushTheJoystickUnlessAFingerHoldsIt) {
    auto& stick = Get<VirtualJoystick>("HUD/Stick");
    w.KeyDown(Key::W);
    w.Step();
    EXPECT_EQ(stick.Direction(), (Vector2{0, 0}));  // only the desktop build turns the keys on
    w->GetSystem<UISystem>()->keyboardJoystick = true;
    w.KeyDown(Key::D);
    w.Step();
    EXPECT_NEAR(stick.Horizontal(), 0.7071f, 1e-3f);
    EXPECT_NEAR(stick.Vertical(), 0.7071f, 1e-3f);
    w.Touch(3, TouchPhase::Began, {150, 200});  // a finger takes over
    w.Step();
    EXPECT_NEAR(stick.Horizontal(), -0.5f, 1e-4f);
    w.Touch(3, TouchPhase::Ended, {150, 200});
    w.Step();
    EXPECT_NEAR(stick.Horizontal(), 0.7071f, 1e-3f);  // the keys are still down
    w.KeyUp(Key::W);
    w.KeyUp(Key::D);
    w.Step();
    EXPECT_EQ(stick.Direction(), (Vector2{0, 0}));
}

TEST_F(PointerDispatch, TouchFieldIsPressedBetweenDownAndUp) {
    auto& field = Get<TouchField>("HUD/Olhar");
    w.Touch(7, TouchPhase::Began, {1080, 200});
    w.Step();
    EXPECT_TRUE(field.Pressed);
    EXPECT_EQ(field.pointerId(), 7);
    // The release counts wherever the finger ends.
    w.Touch(7, TouchPhase::Ended, {10, 10});
    w.Step();
    EXPECT_FALSE(field.Pressed);
    // A touch elsewhere does not reach it.
    w.Touch(8, TouchPhase::Began, {640, 700});
    w.Step();
    EXPECT_FALSE(field.Pressed);
}

TEST_F(PointerDispatch, TopCanvasBySortingOrderTakesTheTouch) {
    w.AddObjects(R"({"objects": [{"name": "Pausa", "components": [{"type": "Canvas", "sortingOrder": 5}],
      "children": [{"name": "Fundo", "components": [{"type": "UIRect", "sizeDelta": [400, 400]},
                                                   {"type": "Image"}]}]}]})");
    Tap(0, {560, 360});
    EXPECT_TRUE(probe().calls.empty());
    auto* ui = w->GetSystem<UISystem>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(&ui->Raycast({560, 360})->gameObject(), w.Find("Pausa/Fundo"));
    w.Find("Pausa")->SetActive(false);
    Tap(0, {560, 360});
    EXPECT_EQ(probe().calls.size(), 1u);
}

}  // namespace
