#pragma once
// Spins a pick-up's glow (or its 3D model) and can flatten the glow.
#include "platform/Behaviour.h"

class LuzEfeito final : public Behaviour {
public:
    Ref<Transform> itenTransform;  // the item's model, spun when iten3D is set
    Ref<SceneObject> efeito;       // the glow
    float contador = 0.0f;         // at 0.85 or more the glow flattens; set by the scene only
    bool iten3D = false;

    void Reflect(Reflector& r) override;
    void Update() override;
};
