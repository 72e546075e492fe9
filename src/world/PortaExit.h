#pragma once
// The exit zone around a hinged door: tells the door whether the player and an enemy have left.
#include "platform/Behaviour.h"

class PortaExit final : public Behaviour {
public:
    bool saiuDaPorta = false;        // the player's marker left and has not been back inside
    bool saiuDaPortaZombie = false;  // the same for an enemy's marker

    void Reflect(Reflector& r) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};
