#include "combat/GranadasEfeitos.h"

#include <algorithm>
#include <vector>

#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/SceneObject.h"

void GranadasEfeitos::NoChao(int kind, Vector3 posicao) {
    if (kind != 1 && kind != 2) return;
    // The ground below (or the grenade's own height when it goes off in the air over nothing).
    std::vector<RaycastHit> abaixo =
        Physics::RaycastAll(posicao + Vector3{0, 0.3f, 0}, Vector3::down(), 4.0f, Physics::DefaultRaycastLayers);
    std::sort(abaixo.begin(), abaixo.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    const RaycastHit* chao = nullptr;
    for (const RaycastHit& h : abaixo)
        if (!h.collider->isTrigger && !h.collider->attachedRigidbody()) {
            chao = &h;
            break;
        }
    if (!chao) return;
    const Vector3 p = chao->point, n = chao->normal.sqrMagnitude() > 0.5f ? chao->normal : Vector3::up();
    Effects::Spawn(ParticleKind::Scorch, p, n, kind == 1 ? 1.0f : 0.8f);
    if (kind == 2) {
        // A bed of flames: one in the middle and a ring of smaller ones, and their smoke.
        Effects::Spawn(ParticleKind::Fire, p, n, 1.8f, Color::white(), kFogoNoChao);
        for (int i = 0; i < 5; ++i) {
            const float a = static_cast<float>(i) * 2 * Mathf::PI / 5;
            Effects::Spawn(ParticleKind::Fire, p + Vector3{std::cos(a), 0, std::sin(a)} * 0.9f, n, 1.0f, Color::white(),
                           kFogoNoChao - 0.2f * static_cast<float>(i % 2));
        }
        Effects::Spawn(ParticleKind::Smoke, p + Vector3{0, 0.8f, 0}, n, 1.5f, Color::white(), kFogoNoChao);
    }
}
