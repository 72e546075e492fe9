/*
 * Touching the player while the holder's ativaDano is on sets the class-wide colidindo and takes a
 * fixed 100 from the player's health.
 */
#include "enemies/Motoserra.h"

#include "enemies/AldrokMotoserra.h"
#include "platform/Physics.h"
#include "player/VidaJogador.h"

void Motoserra::Reflect(Reflector& r) { r.Field("aldrokMotoserra", aldrokMotoserra); }

void Motoserra::OnTriggerEnter(Collider& other) {
    if (!aldrokMotoserra->ativaDano || !other.CompareTag("Player")) return;
    colidindo = true;
    if (auto* vida = other.gameObject().GetComponent<VidaJogador>()) vida->DiminuirVida(100.0f);
}

REGISTER_COMPONENT(Motoserra);
