#pragma once
// Ladder: a hold-to-climb button shown while the character is in a ladder zone.
#include "platform/Behaviour.h"

class CharacterController;

class Escada final : public Behaviour {
public:
    Escada();
    ~Escada() override;

    Ref<CharacterController> chc;
    float velocidade = 10.0f;  // units per second on each moved axis
    bool button = false;       // the climb button is held
    Ref<SceneObject> btnObj;

    void Reflect(Reflector& r) override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Climb button pressed (true) or released (false).
    void Button(bool btn);

private:
    friend struct PlayerTestAccess;
    bool estáNaEscada = false;
    bool chegouNoTopo = false;
};
