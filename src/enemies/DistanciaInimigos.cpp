/*
 * Every frame the colliders within distanciaMaxima of this object are gathered and the one nearest
 * jogador is remembered. The enemy behaviour above that collider then decides whether the kick
 * button shows. The search must come first, since the button is judged on its result.
 */
#include "enemies/DistanciaInimigos.h"

#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "platform/Physics.h"

namespace {
constexpr float kAlcanceChute = 1.5f;
}

void DistanciaInimigos::Reflect(Reflector& r) {
    r.Field("jogador", jogador);
    r.Field("distanciaMaxima", distanciaMaxima);
    r.Field("mascaraInimigos", mascaraInimigos);
    r.Field("chuteButton", chuteButton);
    r.Method("CalcularDistanciaMaisProxima", &DistanciaInimigos::CalcularDistanciaMaisProxima);
}

void DistanciaInimigos::Update() {
    CalcularDistanciaMaisProxima();
    bool mostrar = false;
    if (Transform* t = inimigoMaisProximo.get()) {
        const SceneObject& o = t->gameObject();
        // Reach is judged by the enemy's own inimigoDistancia, not by the collider distance
        // measured in the search.
        if (auto* a = o.GetComponentInParent<Aldroks>(); a && a->ativaChute && a->inimigoDistancia <= kAlcanceChute)
            mostrar = true;
        else if (auto* m = o.GetComponentInParent<AldrokMotoserra>();
                 m && m->ativaChute && m->inimigoDistancia <= kAlcanceChute)
            mostrar = true;
    }
    chuteButton->gameObject().SetActive(mostrar);
}

void DistanciaInimigos::CalcularDistanciaMaisProxima() {
    float melhor = std::numeric_limits<float>::infinity();
    Physics::OverlapSphere(transform().position(), distanciaMaxima, perto_, mascaraInimigos);
    // With nothing in range the previous enemy stays chosen, and its own flag and distance still
    // decide the button.
    if (perto_.empty()) return;
    // The player stands still while the colliders are measured: his place is read once, not
    // once for each of the hundreds of parts a crowd brings near.
    const Vector3 doJogador = jogador->position();
    for (Collider* c : perto_) {
        const float d = Vector3::Distance(doJogador, c->transform().position());
        // Strictly less: of distances 3.0, 1.2 and 1.2 the second collider is kept.
        if (d < melhor) {
            melhor = d;
            inimigoMaisProximo = &c->transform();
        }
    }
}

REGISTER_COMPONENT(DistanciaInimigos);
