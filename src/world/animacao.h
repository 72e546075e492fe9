#pragma once
// Removes a short-lived effect object after 0.6 s of scaled time.
#include "platform/Behaviour.h"

class animacao final : public Behaviour {
public:
    void Reflect(Reflector& r) override;
    void Update() override;

private:
    friend struct WorldTestAccess;
    float contador = 0.0f;
};
