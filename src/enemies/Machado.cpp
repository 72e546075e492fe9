/*
 * While the holder's attack is armed, a touch on the player deals random damage drawn from that
 * enemy's own source.
 */
#include "enemies/Machado.h"

#include "enemies/Aldroks.h"
#include "platform/Physics.h"
#include "platform/Services.h"
#include "player/VidaJogador.h"

void Machado::Reflect(Reflector& r) {
    r.Field("aldroks", aldroks);
    r.Field("colidindo", colidindo);
    r.Field("dano", dano);
}

void Machado::OnTriggerEnter(Collider& other) {
    if (!aldroks->ativaDano || !other.CompareTag("Player")) return;
    colidindo = true;
    dano = static_cast<float>(aldroks->draws().Range(1, 10));
    // A Player object without VidaJogador loses nothing, yet the delay still starts.
    if (auto* vida = other.gameObject().GetComponent<VidaJogador>()) vida->DiminuirVida(dano);
    aldroks->AtivaDelayAtaque();
}

REGISTER_COMPONENT(Machado);
