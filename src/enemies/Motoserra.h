#pragma once
// The chainsaw's blade: a trigger on the chainsaw enemy's weapon that kills the player it
// reaches while the attack animation has armed it.
#include "platform/Behaviour.h"

class AldrokMotoserra;

class Motoserra final : public Behaviour {
public:
    Ref<AldrokMotoserra> aldrokMotoserra;  // the enemy that holds it
    // The blade has reached the player in this life: the player's next life (a scene with the
    // player loading, the restart too) clears it, see PlayerController::ComecarVida.
    static inline bool colidindo = false;

    void Reflect(Reflector& r) override;
    void OnTriggerEnter(Collider& other) override;
};
