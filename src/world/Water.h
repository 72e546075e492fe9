#pragma once
// Scrolls the main texture of water surfaces.
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Rendering.h"

class Water final : public Behaviour {
public:
    std::vector<Ref<Renderer>> _renderer;
    float offsetX = 0.1f;  // texture units per second
    float offsetY = 0.2f;

    void Reflect(Reflector& r) override;
    void Update() override;
};
