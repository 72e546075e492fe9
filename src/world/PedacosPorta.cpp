/*
 * Counts hits on a door piece, breaks it on the second and reports the break to a shared
 * Pedacos_quebrados counter. The main part also gives way when that counter reaches 4, and it
 * alone reveals the crash animation.
 */
#include "world/PedacosPorta.h"

#include "world/Pedacos_quebrados.h"

void PedacosPorta::Reflect(Reflector& r) {
    r.Field("portaAtingida", portaAtingida);
    r.Field("PartePrincipal", PartePrincipal);
    r.Field("AnimacaoPortaCrash", AnimacaoPortaCrash);
    r.Field("AudioDano", AudioDano);
}

void PedacosPorta::Start() { AnimacaoPortaCrash->SetActive(false); }

void PedacosPorta::Update() {
    if (portaAtingida) {
        // The hit is a flag, not a count, so several hits between two updates register as one.
        quatidadeTiro += 1;
        portaAtingida = false;
    }
    // destruirPorta guards the count: the piece goes at the end of this frame, so it counts once.
    if (quatidadeTiro >= 2 && !destruirPorta) {
        if (!PartePrincipal) AudioDano->Play();
        destruirPorta = true;
        if (auto* counter = GetComponentInParent<Pedacos_quebrados>()) counter->pedacosQuebrad += 1;
    }
    if (!PartePrincipal) {
        if (destruirPorta) Destroy(gameObject());
        return;
    }
    auto* own = GetComponent<Pedacos_quebrados>();
    if (destruirPorta || (own && own->pedacosQuebrad >= 4)) {
        AnimacaoPortaCrash->SetActive(true);
        Destroy(gameObject());
    }
}

REGISTER_COMPONENT(PedacosPorta);
