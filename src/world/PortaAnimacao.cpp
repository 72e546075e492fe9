/*
 * Runs a timer at 5 units per second and destroys the linked door once it reaches 9.
 */
#include "world/PortaAnimacao.h"

#include "platform/Services.h"

void PortaAnimacao::Reflect(Reflector& r) { r.Field("PortaInteira", PortaInteira); }

void PortaAnimacao::Update() {
    Contador += 5.0f * Time::deltaTime();
    // The limit stays exceeded on later frames, when the door may already be gone.
    if (Contador >= 9.0f && PortaInteira) Destroy(*PortaInteira);
}

REGISTER_COMPONENT(PortaAnimacao);
