#pragma once
// The tension layer over the village's drone: a looping source that swells as living enemies
// come near the player and ebbs slowly once they are gone or dead.
#include <vector>

#include "platform/Audio.h"
#include "platform/Behaviour.h"
#include "platform/Physics.h"

class TensaoSom final : public Behaviour {
public:
    Ref<AudioSource> fonte;     // the tension loop; its volume is set here
    Ref<Transform> jogador;     // distances are measured from him
    int mascaraInimigos = 0;    // layers of the enemy colliders
    float distanciaPerto = 4;   // at or within it: full tension
    float distanciaLonge = 20;  // beyond it: none
    float volumeMaximo = 0.5f;
    float subida = 1.5f;    // rate the volume approaches a higher target, per second
    float descida = 0.35f;  // and a lower one: tension lingers

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

    // The nearest living enemy's distance from the player (infinity with none in range).
    [[nodiscard]] float DistanciaMaisPerto();

private:
    std::vector<Collider*> perto_;  // kept: searched every frame
};
