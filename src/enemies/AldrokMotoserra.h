#pragma once
// The chainsaw enemy: a heavy chaser who can behead the player.
#include "platform/Behaviour.h"

class AldrokMotoserra final : public Behaviour {
public:
    int vidaAldrok = 3000;
    float inimigoDistancia = 0.0f;  // to the player, as of the last chase step
    bool perseguirPlayer = false;
    bool ativaDano = false;
    bool ativaChute = false;
    bool ativaDanoCaido = false;
    bool caido = false;

    void Reflect(Reflector& r) override;

    // The shotgun's damage, by the same distances as the village enemy; once per call.
    void DanoDoze();
};
