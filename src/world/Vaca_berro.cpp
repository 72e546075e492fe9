#include "world/Vaca_berro.h"

#include "platform/Services.h"

void Vaca_berro::Reflect(Reflector& r) { r.Field("Son_berro", Son_berro); }

void Vaca_berro::Start() {
    animator__ = GetComponent<Animator>();
    if (auto* audio = GetComponent<AudioSource>()) audio->SetEnabled(false);
}

void Vaca_berro::Update() {
    contador += Time::deltaTime() / 12.0f;
    // The remainder is dropped on wrapping, so a slow frame makes the cycle slightly longer.
    if (contador >= 1.0f) contador = 0.0f;
    auto* audio = GetComponent<AudioSource>();
    if (contador >= 0.9f) {
        if (audio) audio->SetEnabled(true);
        animator__->SetBool("Berro", true);
    } else {
        animator__->SetBool("Berro", false);
    }
    if (contador >= 0.5f && contador <= 0.8f && audio) audio->SetEnabled(false);
}

REGISTER_COMPONENT(Vaca_berro);
