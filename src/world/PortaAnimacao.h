#pragma once
// The crash animation of a breakable door: removes the whole door 1.8 s after it appears.
#include "platform/Behaviour.h"

class PortaAnimacao final : public Behaviour {
public:
    Ref<SceneObject> PortaInteira;  // the whole door

    void Reflect(Reflector& r) override;
    void Update() override;

private:
    friend struct DoorTestAccess;
    float Contador = 0.0f;
};
