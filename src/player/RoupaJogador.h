#pragma once
// Dresses the player's figure (the Rig on this object) in the outfit picked in the menu, kept
// by the carried-data holder, and again whenever the pause screen picks another.
#include "platform/Behaviour.h"

class Rig;

class RoupaJogador final : public Behaviour {
public:
    void Reflect(Reflector& r) override;
    void Start() override;
    void Update() override;

private:
    void Vestir();
    int vestida_ = -1;  // the outfit worn now
};
