#pragma once
// Turns its object to look at a target when asked (the death camera).
#include "platform/Behaviour.h"

class CameraRotation final : public Behaviour {
public:
    Ref<SceneObject> target;
    float rotationSpeed = 2.0f;  // per second
    Quaternion initialRotation{};
    Quaternion targetRotation{};

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // Turns toward the target until within 1 degree of it.
    void StartRotation();
    [[nodiscard]] bool rotating() const { return isRotating; }

private:
    bool isRotating = false;
};
