#include "combat/TrocaArmas.h"

#include "player/VidaJogador.h"

// Declared so the player's readers of the selection link; the switching itself (buttons,
// models, animation layers) is filled in with the rest of the weapons.
void TrocaArmas::Reflect(Reflector& r) {
    r.Field("granada", granada);
    r.Field("granada1", granada1);
    r.Field("granada2", granada2);
    r.Field("granada3", granada3);
    r.Field("arma1", arma1);
    r.Field("arma2", arma2);
}

void TrocaArmas::Start() {}

void TrocaArmas::Update() {}

REGISTER_COMPONENT(TrocaArmas);
