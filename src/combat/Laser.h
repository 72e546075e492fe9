#pragma once
// The laser sight: late in each frame it measures the distance to what it points at, draws
// the beam there and shows the dot while it points at an enemy. Its distance is the reach of
// every firearm shot.
#include "platform/Behaviour.h"
#include "platform/Rendering.h"

class VidaJogador;

class Laser final : public Behaviour {
public:
    int DistanciaDoLaser = 100;  // longest beam, world units
    // Last measured distance to what the beam hit, less 0.03. Shared by every laser sight and
    // kept for the whole run: only a hit changes it.
    static inline float distancia = 0.0f;
    Ref<LineRenderer> lineRenderer;
    Ref<SceneObject> pontoLaser;
    bool colidiuInimigo = false;

    void Reflect(Reflector& r) override;
    void Start() override;
    void LateUpdate() override;

private:
    // The health of the character carrying the sight (none for a sight on its own).
    VidaJogador* portador_ = nullptr;
};
