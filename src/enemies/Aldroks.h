#pragma once
// The village enemy: chase, attacks, dodges, reactions to hits, falls and death.
#include "platform/Behaviour.h"

class Aldroks final : public Behaviour {
public:
    int vidaAldrok = 100;
    float inimigoDistancia = 0.0f;  // to the player, as of the last chase step
    bool perseguirPlayer = false;
    bool ativaDano = false;
    bool ativaChute = false;
    bool ativaDanoCaido = false;
    bool caido = false;

    void Reflect(Reflector& r) override;

    // The shotgun's damage, falling off with distance; once per call.
    void DanoDoze();
    // Health the shotgun takes at `distancia` from the player.
    [[nodiscard]] static int DanoDozePorDistancia(float distancia);
};
