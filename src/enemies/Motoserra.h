#pragma once
// The chainsaw's blade: a trigger on the chainsaw enemy's weapon that kills the player it
// reaches. Its link to the enemy that holds it (`aldrokMotoserra`) and its trigger enter
// belong with the chainsaw enemy.
#include "platform/Behaviour.h"

class Motoserra final : public Behaviour {
public:
    // The blade has reached the player: set once, never cleared, kept for the whole run.
    static inline bool colidindo = false;

    void Reflect(Reflector& r) override;
};
