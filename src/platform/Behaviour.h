#pragma once
// Game behaviours: components the engine calls every frame.
#include <string>

#include "platform/Reflect.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"
#include "platform/Template.h"

class Collider;
struct Collision;
struct ControllerColliderHit;
struct PointerEvent;

class Behaviour : public Component {
public:
    Behaviour() = default;
    ~Behaviour() override;

    // Before the first Update, once the behaviour is enabled on an active object.
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // Physics call-backs; they reach disabled behaviours too, never inactive objects.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(Collision& collision) { (void)collision; }
    virtual void OnControllerColliderHit(ControllerColliderHit& hit) { (void)hit; }
    // Pointer call-backs for UI elements and pointer receivers.
    virtual void OnPointerDown(const PointerEvent& e) { (void)e; }
    virtual void OnPointerUp(const PointerEvent& e) { (void)e; }
    virtual void OnDrag(const PointerEvent& e) { (void)e; }

    // Starts a timed sequence owned by this behaviour; it runs at once up to its first wait.
    void StartRoutine(Routine r);
    void StopAllRoutines();
    // Calls an operation of this behaviour after `seconds` of scaled time.
    template <class C>
    void Invoke(void (C::*fn)(), float seconds) {
        static_assert(std::is_base_of_v<Behaviour, C>);
        InvokeRaw(static_cast<void (Behaviour::*)()>(fn), seconds);
    }
    // Calls a registered operation of this behaviour by name after `seconds`.
    void Invoke(const std::string& method, float seconds);
    void CancelInvoke();
    [[nodiscard]] bool IsInvoking() const;

    // Scene services, reached through this behaviour's world.
    SceneObject& Instantiate(const Template& t);
    SceneObject& Instantiate(const Template& t, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
    SceneObject& Instantiate(SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
    void Destroy(SceneObject& obj, float delay = 0.0f);
    void Destroy(Component& c);
    [[nodiscard]] SceneObject* Find(std::string_view nameOrPath) const;
    [[nodiscard]] SceneObject* FindWithTag(std::string_view tag) const;
    template <class T>
    [[nodiscard]] T* FindObjectOfType() const;

private:
    friend class World;
    void InvokeRaw(void (Behaviour::*fn)(), float seconds);
    bool started_ = false;
    bool inStartList_ = false;
    int updateIndex_ = -1;
};
