/*
 * The counter gains five per second and the object goes when it reaches three.
 */
#include "world/animacao.h"

#include "platform/Services.h"

void animacao::Reflect(Reflector& r) { (void)r; }

void animacao::Update() {
    contador += Time::deltaTime() * 5.0f;
    if (contador >= 3.0f) {
        Destroy(gameObject());
        contador = 0.0f;
    }
}

REGISTER_COMPONENT(animacao);
