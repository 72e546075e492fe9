#pragma once
// A village enemy's hand weapon: a trigger that hurts the player it touches while the attack
// animation has armed it, and starts the pack's group pause.
#include "platform/Behaviour.h"

class Aldroks;

class Machado final : public Behaviour {
public:
    Ref<Aldroks> aldroks;    // the enemy that holds it
    bool colidindo = false;  // has hit the player
    float dano = 0.0f;       // damage of the last hit

    void Reflect(Reflector& r) override;
    void OnTriggerEnter(Collider& other) override;
};
