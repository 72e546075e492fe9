#include <gtest/gtest.h>

#include "platform/Physics.h"
#include "platform/UI.h"
#include "support/TestWorld.h"

namespace {

// Notes the pointer events it gets, as a grab handle would.
class Alca final : public Behaviour {
public:
    std::vector<std::string> events;
    void OnPointerDown(const PointerEvent& e) override { events.push_back("down " + At(e)); }
    void OnDrag(const PointerEvent& e) override { events.push_back("drag " + At(e)); }
    void OnPointerUp(const PointerEvent& e) override { events.push_back("up " + At(e)); }
    static std::string At(const PointerEvent& e) {
        return std::to_string(static_cast<int>(e.position.x)) + "," + std::to_string(static_cast<int>(e.position.y));
    }
};
REGISTER_COMPONENT(Alca);

// The case camera at the origin looking along +z, an item 5 ahead of it (its handle a child
// with the collider, the behaviour on the item root), a cover button over the middle of the
// screen (inactive at first), and a plain camera that takes no pointer events.
constexpr const char* kCase = R"({"objects": [
  {"name": "camera_da_maleta", "components": [{"type": "Camera", "depth": 1}, {"type": "PhysicsRaycaster"}]},
  {"name": "Outra", "position": [0, 0, 20], "rotation": [0, 180, 0], "components": [{"type": "Camera"}]},
  {"name": "Item", "position": [0, 0, 5], "layer": 6, "components": [{"type": "Alca"}], "children": [
    {"name": "Pega", "layer": 6, "components": [{"type": "BoxCollider", "size": [2, 2, 0.2]}]}]},
  {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
    {"name": "Tampa", "active": false, "components": [{"type": "UIRect", "sizeDelta": [300, 300]},
                                                      {"type": "Button"}]}]}]})";

class WorldPointer : public ::testing::Test {
protected:
    void SetUp() override {
        w.AddObjects(kCase);
        w.Step();
    }
    Alca& item() { return *w.Find("Item")->GetComponent<Alca>(); }
    TestWorld w;
};

TEST_F(WorldPointer, ColliderSeenThroughThePointerCameraTakesPressDragAndRelease) {
    w.Touch(0, TouchPhase::Began, {640, 360});
    w.Step();
    w.Touch(0, TouchPhase::Moved, {700, 380}, {60, 20});
    w.Step();
    w.Touch(0, TouchPhase::Moved, {1200, 700}, {500, 320});  // off the item: the drag still follows
    w.Step();
    w.Touch(0, TouchPhase::Ended, {1200, 700});
    w.Step();
    EXPECT_EQ(item().events,
              (std::vector<std::string>{"down 640,360", "drag 700,380", "drag 1200,700", "up 1200,700"}));
    // A touch that misses it reaches nothing.
    w.Touch(1, TouchPhase::Began, {20, 20});
    w.Step();
    EXPECT_EQ(item().events.size(), 4u);
}

TEST_F(WorldPointer, WidgetsCoverTheWorldAndTheMaskFiltersLayers) {
    SceneObject* tampa = nullptr;
    for (Transform* c : w.Find("HUD")->transform().children()) tampa = &c->gameObject();
    tampa->SetActive(true);
    w.Touch(0, TouchPhase::Began, {640, 360});
    w.Step();
    w.Touch(0, TouchPhase::Ended, {640, 360});
    w.Step();
    EXPECT_TRUE(item().events.empty());

    tampa->SetActive(false);
    w.Find("camera_da_maleta")->GetComponent<PhysicsRaycaster>()->eventMask = LayerMask::GetMask({10});
    w.Touch(0, TouchPhase::Began, {640, 360});
    w.Step();
    EXPECT_TRUE(item().events.empty());
    w.Touch(0, TouchPhase::Ended, {640, 360});
    w.Step();
    w.Find("camera_da_maleta")->GetComponent<PhysicsRaycaster>()->eventMask = LayerMask::GetMask({6});
    w.Touch(0, TouchPhase::Began, {640, 360});
    w.Step();
    EXPECT_EQ(item().events, std::vector<std::string>{"down 640,360"});
}

}  // namespace
