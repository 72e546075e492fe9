/*
 * Takes the rigid body from its own object in Awake, then launches it once in Start.
 */
#include "combat/Projetil.h"

void Projetil::Reflect(Reflector& r) {
    r.Field("rigidbody", rigidbody);
    r.Field("velocidade", velocidade);
}

void Projetil::Awake() { rigidbody = GetComponent<Rigidbody>(); }

void Projetil::Start() { rigidbody->SetVelocity(transform().forward() * velocidade); }

REGISTER_COMPONENT(Projetil);
