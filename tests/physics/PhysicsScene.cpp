/*
 * Builds small scenes for the physics tests and reads back what the contact log wrote. Call-backs
 * append strings to one list shared by the whole process, and tests pick entries out of it by
 * prefix, while each Make helper puts an object with one collider or mover into the given
 * TestWorld. The list outlives every world, so a test that counts events has to clear it first.
 */
#include "PhysicsScene.h"

REGISTER_COMPONENT(ContactLog);

std::vector<std::string>& ContactLog::Events() {
    static std::vector<std::string> events;
    return events;
}

std::vector<std::string> EventsLike(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : ContactLog::Events())
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

int CountEvents(const std::string& prefix) { return static_cast<int>(EventsLike(prefix).size()); }

SceneObject& MakeBox(TestWorld& w, const std::string& name, Vector3 position, Vector3 size, bool trigger,
                     const std::string& tag) {
    SceneObject& o = w.Create(name, position, tag);
    auto& box = w.Add<BoxCollider>(o);
    box.size = size;
    box.isTrigger = trigger;
    return o;
}

SceneObject& MakeSphere(TestWorld& w, const std::string& name, Vector3 position, float radius, bool trigger) {
    SceneObject& o = w.Create(name, position);
    auto& s = w.Add<SphereCollider>(o);
    s.radius = radius;
    s.isTrigger = trigger;
    return o;
}

CharacterController& MakeMover(TestWorld& w, const std::string& name, Vector3 feet) {
    SceneObject& o = w.Create(name, feet, "Player");
    auto& cc = w.Add<CharacterController>(o);
    cc.height = 2.0f;
    cc.radius = 0.5f;
    // Half the height above the object, so the mover spans y from 0 to 2 over its feet.
    cc.center = {0, 1, 0};
    return cc;
}

SceneObject& MakeFloor(TestWorld& w, const std::string& tag, Vector3 at, Vector3 size) {
    // Lowered by half the thickness so that the given position is the top: a size of 1 in y puts
    // the centre at -0.5.
    return MakeBox(w, "floor-" + tag, at + Vector3{0, -size.y * 0.5f, 0}, size, false, tag);
}
