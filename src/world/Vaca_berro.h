#pragma once
// A cow that moos on a 12-second cycle.
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Behaviour.h"

class Vaca_berro final : public Behaviour {
public:
    Ref<AudioSource> Son_berro;  // kept for the scene; the cow uses the source on its own object

    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

private:
    friend struct WorldTestAccess;
    float contador = 0.0f;  // phase of the cycle in [0, 1)
    Ref<Animator> animator__;
};
