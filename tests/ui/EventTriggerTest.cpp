#include <gtest/gtest.h>

#include "platform/UI.h"
#include "support/TestWorld.h"

namespace {

// Notes every bound call it gets, as a hold-to-act behaviour would see them.
class HoldProbe final : public Behaviour {
public:
    std::vector<std::string> calls;
    void Hold(bool held) { calls.push_back(held ? "down" : "up"); }
    void Tag(std::string s) { calls.push_back(s); }
    void Reflect(Reflector& r) override {
        r.Method("Hold", &HoldProbe::Hold);
        r.Method("Tag", &HoldProbe::Tag);
    }
};
REGISTER_COMPONENT(HoldProbe);

using Calls = std::vector<std::string>;

// "Subir": a button 200x100 at the screen's centre whose down and up call Hold(true) and
// Hold(false), with a label over it that lets touches through. "Placa": a plain image at the
// left whose trigger sends constant strings. "Tampa": a cover over the button's right half,
// inactive at first.
constexpr const char* kHud = R"({"objects": [
  {"name": "Probe", "components": [{"type": "HoldProbe"}]},
  {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
    {"name": "Subir", "components": [
      {"type": "UIRect", "sizeDelta": [200, 100]},
      {"type": "Button"},
      {"type": "EventTrigger",
       "pointerDown": [{"target": {"ref": "Probe"}, "component": "HoldProbe", "method": "Hold", "arg": true}],
       "pointerUp": [{"target": {"ref": "Probe"}, "component": "HoldProbe", "method": "Hold", "arg": false}]}],
     "children": [{"name": "Rotulo", "components": [{"type": "Text", "text": "Subir"}]}]},
    {"name": "Placa", "components": [
      {"type": "UIRect", "anchoredPosition": [-400, 0], "sizeDelta": [100, 100]},
      {"type": "Image"},
      {"type": "EventTrigger",
       "pointerDown": [{"target": {"ref": "Probe"}, "method": "Tag", "arg": "placa baixo"}],
       "pointerUp": [{"target": {"ref": "Probe"}, "method": "Tag", "arg": "placa cima"}]}]},
    {"name": "Tampa", "active": false, "components": [
      {"type": "UIRect", "anchoredPosition": [50, 0], "sizeDelta": [100, 100]}, {"type": "Image"}]}]}]})";

class EventTriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.AddObjects(kHud);
        w.Step();
    }
    Calls& calls() { return w.Find("Probe")->GetComponent<HoldProbe>()->calls; }
    void Finger(int id, TouchPhase phase, Vector2 at) {
        w.Touch(id, phase, at);
        w.Step();
    }

    TestWorld w;
    const Vector2 button{640, 360};
};

TEST_F(EventTriggerTest, DownAndUpCallTheirListsWhereverTheFingerLifts) {
    Finger(0, TouchPhase::Began, button);
    EXPECT_EQ(calls(), (Calls{"down"}));
    // Holding still sends nothing more.
    w.StepFrames(5);
    EXPECT_EQ(calls(), (Calls{"down"}));
    Finger(0, TouchPhase::Ended, button);
    EXPECT_EQ(calls(), (Calls{"down", "up"}));

    // Slid off the button, over the other trigger, and lifted there: the button hears the lift,
    // the element it ended over hears nothing.
    Finger(1, TouchPhase::Began, button);
    Finger(1, TouchPhase::Moved, {240, 360});
    Finger(1, TouchPhase::Ended, {240, 360});
    EXPECT_EQ(calls(), (Calls{"down", "up", "down", "up"}));

    // Two fingers on two controls: each up goes with its own down. An element with no widget
    // takes presses too.
    calls().clear();
    Finger(2, TouchPhase::Began, button);
    Finger(3, TouchPhase::Began, {240, 360});
    Finger(2, TouchPhase::Ended, {10, 10});
    Finger(3, TouchPhase::Ended, {240, 360});
    EXPECT_EQ(calls(), (Calls{"down", "placa baixo", "up", "placa cima"}));

    // A finger the system takes away (a gesture, the window losing focus) lets go too.
    calls().clear();
    Finger(4, TouchPhase::Began, button);
    Finger(4, TouchPhase::Canceled, button);
    EXPECT_EQ(calls(), (Calls{"down", "up"}));
}

TEST_F(EventTriggerTest, HidingAHeldControlLetsGoAtOnceAndOnlyOnce) {
    SceneObject& subir = *w.Find("HUD/Subir");
    Finger(0, TouchPhase::Began, button);
    subir.SetActive(false);
    EXPECT_EQ(calls(), (Calls{"down", "up"}));
    // Shown again under the same finger: no second down, and the lift sends no second up.
    subir.SetActive(true);
    w.StepFrames(2);
    Finger(0, TouchPhase::Ended, button);
    EXPECT_EQ(calls(), (Calls{"down", "up"}));

    // Destroyed while held: the up goes out with it.
    Finger(1, TouchPhase::Began, button);
    w->Destroy(subir);
    w.Step();
    EXPECT_EQ(calls(), (Calls{"down", "up", "down", "up"}));
    Finger(1, TouchPhase::Ended, button);
    EXPECT_EQ(calls().size(), 4u);
}

TEST_F(EventTriggerTest, SwitchedOffHiddenOrCoveredControlsSendNothing) {
    auto& b = *w.Find("HUD/Subir")->GetComponent<Button>();
    b.interactable = false;
    Finger(0, TouchPhase::Began, button);
    Finger(0, TouchPhase::Ended, button);
    EXPECT_TRUE(calls().empty());

    b.interactable = true;
    w.Find("HUD")->transform().Find("Tampa")->gameObject().SetActive(true);
    // The cover lies over the right half only.
    Finger(1, TouchPhase::Began, {690, 360});
    Finger(1, TouchPhase::Ended, {690, 360});
    EXPECT_TRUE(calls().empty());
    Finger(2, TouchPhase::Began, {570, 360});
    Finger(2, TouchPhase::Ended, {570, 360});
    EXPECT_EQ(calls(), (Calls{"down", "up"}));

    w.Find("HUD/Subir")->SetActive(false);
    Finger(3, TouchPhase::Began, {570, 360});
    Finger(3, TouchPhase::Ended, {570, 360});
    EXPECT_EQ(calls(), (Calls{"down", "up"}));
}

}  // namespace
