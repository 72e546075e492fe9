#pragma once
// The counter of one grenade kind.
#include "platform/Behaviour.h"

class MunicaoGN final : public Behaviour {
public:
    int granadas = 0;

    void Reflect(Reflector& r) override;

    void ColetarGranada(int quantidade);
    // Spends one grenade when there is one.
    void DispararGranada();
    [[nodiscard]] bool PodeDispararGranada() const;
};
