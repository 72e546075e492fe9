/*
 * Each frame the nearest living enemy's distance is turned into a target volume, and the source's
 * current volume moves part of the way there. That volume is the only state carried between
 * frames.
 */
#include "world/TensaoSom.h"

#include <algorithm>
#include <limits>

#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "platform/Services.h"

REGISTER_COMPONENT(TensaoSom);

void TensaoSom::Reflect(Reflector& r) {
    r.Field("fonte", fonte);
    r.Field("jogador", jogador);
    r.Field("mascaraInimigos", mascaraInimigos);
    r.Field("distanciaPerto", distanciaPerto);
    r.Field("distanciaLonge", distanciaLonge);
    r.Field("volumeMaximo", volumeMaximo);
    r.Field("subida", subida);
    r.Field("descida", descida);
}

void TensaoSom::Start() {
    // Silent until someone comes; the loop runs all along so it swells in, never starts cold.
    fonte->volume = 0;
    if (!fonte->isPlaying()) fonte->Play();
}

float TensaoSom::DistanciaMaisPerto() {
    const Vector3 de = jogador->position();
    Physics::OverlapSphere(de, distanciaLonge, perto_, mascaraInimigos);
    float melhor = std::numeric_limits<float>::infinity();
    for (Collider* c : perto_) {
        const SceneObject& o = c->gameObject();
        // The enemy script is looked for upwards from the collider, which may sit on a child
        // object.
        const Aldroks* a = o.GetComponentInParent<Aldroks>();
        const AldrokMotoserra* m = a ? nullptr : o.GetComponentInParent<AldrokMotoserra>();
        if ((a && a->vidaAldrok <= 0) || (m && m->vidaAldrok <= 0) || (!a && !m)) continue;
        melhor = std::min(melhor, Vector3::Distance(de, c->transform().position()));
    }
    return melhor;
}

void TensaoSom::Update() {
    const float d = DistanciaMaisPerto();
    const float span = std::max(0.01f, distanciaLonge - distanciaPerto);
    // With the defaults, 12 away gives (20 - 12) / 16 = 0.5 and a target of 0.25. Infinity clamps
    // to 0.
    const float alvo = volumeMaximo * Mathf::Clamp01((distanciaLonge - d) / span);
    const float taxa = alvo > fonte->volume ? subida : descida;
    // Closes a share of the gap: at 1.5 and 0.02 s, 3 percent. The clamp stops a long frame from
    // overshooting.
    fonte->volume += (alvo - fonte->volume) * Mathf::Clamp01(taxa * Time::deltaTime());
}
