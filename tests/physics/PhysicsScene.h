#pragma once
// Small scenes for the physics tests: boxes, zones and a behaviour that writes down every
// contact call-back it gets.
#include <string>
#include <vector>

#include "platform/Physics.h"
#include "support/TestWorld.h"

// Writes "<label>.<event>:<other object>" for trigger, collision and mover-hit call-backs.
class ContactLog final : public Behaviour {
public:
    static std::vector<std::string>& Events();
    std::string label = "log";
    std::vector<Collision> collisions;
    std::vector<std::string> hitTags;

    void Reflect(Reflector& r) override { r.Field("label", label); }
    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }
    void OnCollisionEnter(Collision& c) override {
        collisions.push_back(c);
        Note("collide", *c.collider);
    }
    void OnControllerColliderHit(ControllerColliderHit& hit) override {
        hitTags.push_back(hit.gameObject->tag());
        Note("hit", *hit.collider);
    }
    void Note(const char* what, Collider& other) { Events().push_back(label + "." + what + ":" + other.name()); }
};

// Events matching a prefix ("player.enter"), in order.
std::vector<std::string> EventsLike(const std::string& prefix);
int CountEvents(const std::string& prefix);

SceneObject& MakeBox(TestWorld& w, const std::string& name, Vector3 position, Vector3 size, bool trigger = false,
                     const std::string& tag = "Untagged");
SceneObject& MakeSphere(TestWorld& w, const std::string& name, Vector3 position, float radius, bool trigger = false);
// A player-sized mover (height 2, radius 0.5, bottom at the object's position).
CharacterController& MakeMover(TestWorld& w, const std::string& name, Vector3 feet);
// A floor whose top is at y = 0.
SceneObject& MakeFloor(TestWorld& w, const std::string& tag = "Floor", Vector3 at = {}, Vector3 size = {40, 1, 40});
