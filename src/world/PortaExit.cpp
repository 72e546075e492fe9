/*
 * Keeps one flag for each of two marker tags: leaving the zone sets it, being inside clears it.
 */
#include "world/PortaExit.h"

#include "platform/Physics.h"

void PortaExit::Reflect(Reflector& r) {
    r.Field("saiuDaPorta", saiuDaPorta);
    r.Field("saiuDaPortaZombie", saiuDaPortaZombie);
}

void PortaExit::OnTriggerExit(Collider& other) {
    if (other.gameObject().CompareTag("player_point_janela")) saiuDaPorta = true;
    if (other.gameObject().CompareTag("inimigos_portas")) saiuDaPortaZombie = true;
}

// Repeats while a marker is inside, so when one of two enemies leaves, the other's next call
// clears saiuDaPortaZombie again.
void PortaExit::OnTriggerStay(Collider& other) {
    if (other.gameObject().CompareTag("player_point_janela")) saiuDaPorta = false;
    if (other.gameObject().CompareTag("inimigos_portas")) saiuDaPortaZombie = false;
}

REGISTER_COMPONENT(PortaExit);
