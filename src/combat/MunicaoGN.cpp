/*
 * Keeps one grenade count that ColetarGranada adds to and DispararGranada lowers by one, with a
 * guard that stops the spending at zero.
 */
#include "combat/MunicaoGN.h"

void MunicaoGN::Reflect(Reflector& r) {
    r.Field("granadas", granadas);
    r.Method("ColetarGranada", &MunicaoGN::ColetarGranada);
    r.Method("DispararGranada", &MunicaoGN::DispararGranada);
}

void MunicaoGN::ColetarGranada(int quantidade) { granadas += quantidade; }

void MunicaoGN::DispararGranada() {
    if (granadas > 0) granadas -= 1;
}

bool MunicaoGN::PodeDispararGranada() const { return granadas > 0; }

REGISTER_COMPONENT(MunicaoGN);
