#include "combat/TiroSystemEfeitos.h"

#include <algorithm>
#include <cmath>

#include "enemies/AldrokMotoserra.h"
#include "enemies/Aldroks.h"
#include "platform/SceneObject.h"

namespace {
bool Inimigo(const SceneObject& o) { return o.CompareTag("inimigo") || o.CompareTag("AldrokM"); }

// Part of a villager's body, whatever its tag (the drops must fall past the whole body).
bool DoCorpo(const Collider& c) {
    const SceneObject& o = c.gameObject();
    return Inimigo(o) || o.CompareTag("Player") || o.GetComponentInParent<Aldroks>() ||
           o.GetComponentInParent<AldrokMotoserra>();
}

// Where a bullet stops: the nearest hit that is no trigger volume (an enemy's hit zone counts).
const RaycastHit* Primeiro(std::vector<RaycastHit>& hits) {
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    for (const RaycastHit& h : hits)
        if (Inimigo(h.collider->gameObject()) || !h.collider->isTrigger) return &h;
    return nullptr;
}

// Blood where the shot meets the body, and a stain on the ground beneath it.
void Sangue(Vector3 ponto, Vector3 direcao, float tamanho) {
    Effects::Spawn(ParticleKind::Blood, ponto, -direcao, tamanho);
    std::vector<RaycastHit> abaixo = Physics::RaycastAll(ponto, Vector3::down(), 4.0f, Physics::DefaultRaycastLayers);
    std::sort(abaixo.begin(), abaixo.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    for (const RaycastHit& h : abaixo)
        if (!h.collider->isTrigger && !DoCorpo(*h.collider)) {
            Effects::Spawn(ParticleKind::BloodStain, h.point, h.normal, tamanho);
            return;
        }
}

void Impacto(const RaycastHit& h, Vector3 direcao, float tamanho) {
    const ParticleKind kind = TiroEfeitos::ImpactoDe(*h.collider);
    if (kind == ParticleKind::Blood) {
        Sangue(h.point, direcao, tamanho);
        return;
    }
    // A cast that starts inside a collider gives no normal: face the shooter.
    const Vector3 normal = h.normal.sqrMagnitude() > 0.5f ? h.normal : -direcao;
    Effects::Spawn(kind, h.point, normal, tamanho);
    Effects::Spawn(ParticleKind::BulletHole, h.point, normal, tamanho);
}
}  // namespace

ParticleKind TiroEfeitos::ImpactoDe(const Collider& alvo) {
    const SceneObject& o = alvo.gameObject();
    if (Inimigo(o)) return ParticleKind::Blood;
    const MeshRenderer* r = o.GetComponent<MeshRenderer>();
    if (!r) r = o.GetComponentInParent<MeshRenderer>();
    if (r && (r->material().texture == "metal" || r->material().texture == "stone")) return ParticleKind::Sparks;
    if (o.CompareTag("PortaFerro")) return ParticleKind::Sparks;
    return ParticleKind::Dust;
}

std::vector<Vector3> TiroEfeitos::Chumbos(Vector3 direcao) {
    // A ring of eight and one in the middle, about six degrees out: the same every shot, so the
    // game's own random numbers are left alone.
    const Vector3 f = direcao.normalized();
    const Vector3 side = std::fabs(f.y) < 0.95f ? Vector3::up() : Vector3::right();
    const Vector3 a = Vector3::Cross(side, f).normalized(), b = Vector3::Cross(f, a);
    std::vector<Vector3> out{f};
    for (int i = 0; i < 8; ++i) {
        const float ang = static_cast<float>(i) * 2.3999632f;  // golden angle: no straight lines
        const float spread = std::tan((3.0f + 3.5f * static_cast<float>(i % 3) / 2.0f) * Mathf::Deg2Rad);
        out.push_back((f + (a * std::cos(ang) + b * std::sin(ang)) * spread).normalized());
    }
    return out;
}

void TiroEfeitos::Disparo(Vector3 origem, Vector3 direcao, bool handgun, const std::vector<RaycastHit>& hits,
                          float alcance) {
    const Vector3 d = direcao.normalized();
    Effects::Spawn(ParticleKind::MuzzleFlash, origem, d, handgun ? 1.0f : 1.5f);
    Effects::Glow(origem + d * 0.15f, {1.0f, 0.75f, 0.4f, 1}, handgun ? 3.0f : 4.5f, 7.0f, 0.06f);
    ScreenEffects::Kick(handgun ? kCoiceHandgun : kCoiceShotgun);

    if (handgun) {
        std::vector<RaycastHit> ordem = hits;
        // Blood on every hit zone the ray passes, then the bullet's mark where it stops.
        std::sort(ordem.begin(), ordem.end(),
                  [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
        for (const RaycastHit& h : ordem) {
            if (Inimigo(h.collider->gameObject())) {
                Sangue(h.point, d, 0.8f);
            } else if (!h.collider->isTrigger) {
                Impacto(h, d, 1.0f);
                break;
            }
        }
        return;
    }
    // Shotgun: blood once on each villager the blast reaches, then the pellets' marks.
    std::vector<const SceneObject*> feridos;
    for (const RaycastHit& h : hits) {
        const SceneObject& o = h.collider->gameObject();
        if (!Inimigo(o)) continue;
        const Component* corpo = o.GetComponentInParent<Aldroks>();
        if (!corpo) corpo = o.GetComponentInParent<AldrokMotoserra>();
        const SceneObject* quem = corpo ? &corpo->gameObject() : &o;
        if (std::find(feridos.begin(), feridos.end(), quem) != feridos.end()) continue;
        feridos.push_back(quem);
        const Vector3 ponto = h.distance > 0 ? h.point : h.collider->transform().position();
        Sangue(ponto, d, 1.2f);
    }
    for (const Vector3& chumbo : Chumbos(d)) {
        std::vector<RaycastHit> linha = Physics::RaycastAll(origem, chumbo, alcance, Physics::DefaultRaycastLayers);
        if (const RaycastHit* h = Primeiro(linha)) {
            if (!Inimigo(h->collider->gameObject())) Impacto(*h, chumbo, 0.6f);
        }
    }
}
