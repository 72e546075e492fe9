#pragma once
// A projectile that flies straight ahead on its own rigid body.
#include "platform/Behaviour.h"
#include "platform/Physics.h"

class Projetil final : public Behaviour {
public:
    Ref<Rigidbody> rigidbody;  // taken from its own object on creation
    float velocidade = 10.0f;  // units per second

    void Reflect(Reflector& r) override;
    void Awake() override;
    // Launches the body along the object's forward axis; the physics carries it from there.
    void Start() override;
};
