#pragma once
// Finds the enemy nearest the player and shows the kick button while that enemy is kickable
// and within reach.
#include <limits>

#include "platform/Behaviour.h"
#include "platform/Physics.h"
#include "platform/UI.h"

class DistanciaInimigos final : public Behaviour {
public:
    Ref<Transform> jogador;                                          // distance reference
    float distanciaMaxima = std::numeric_limits<float>::infinity();  // search radius
    int mascaraInimigos = 0;                                         // layers of the enemy colliders
    Ref<Button> chuteButton;

    void Reflect(Reflector& r) override;
    void Update() override;

    // Updates the nearest enemy collider; with none found the last one stays (unset once removed).
    void CalcularDistanciaMaisProxima();
    [[nodiscard]] Transform* maisProximo() const { return inimigoMaisProximo.get(); }

private:
    Ref<Transform> inimigoMaisProximo;
    std::vector<Collider*> perto_;  // kept: the search runs every frame
};
