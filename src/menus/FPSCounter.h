#pragma once
// Shows the frame rate, measured in real time over intervals of updateInterval seconds.
#include "platform/Behaviour.h"
#include "platform/UI.h"

class FPSCounter final : public Behaviour {
public:
    Ref<Text> texto;
    float updateInterval = 0.5f;  // seconds
    float lastInterval = 0.0f;    // real time of the last figure
    int frames = 0;               // frames since then

    void Reflect(Reflector& r) override;
    void Update() override;
};
