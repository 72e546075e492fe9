#pragma once
// The count of broken pieces, on the main part of a breakable door.
#include "platform/Behaviour.h"

class Pedacos_quebrados final : public Behaviour {
public:
    int pedacosQuebrad = 0;
    void Reflect(Reflector& r) override;
};
