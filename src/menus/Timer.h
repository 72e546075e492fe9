#pragma once
// Removes its own scene object `delay` seconds (scaled time) after its first frame.
#include "platform/Behaviour.h"

class Timer final : public Behaviour {
public:
    float delay = 5.0f;

    void Reflect(Reflector& r) override;
    void Start() override;
};
