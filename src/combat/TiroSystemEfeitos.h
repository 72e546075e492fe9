#pragma once
// What a shot shows, apart from what it does: the muzzle's flash and light, the camera's kick,
// where it lands (sparks on metal and stone, dust elsewhere, a mark that fades), blood where it
// meets a villager with drops on the ground under it, and the shotgun's spread of pellets. Only
// queries and effect objects without colliders: what the shot hits is decided elsewhere and is
// never changed by any of this.
#include <vector>

#include "platform/Physics.h"
#include "platform/Rendering.h"

namespace TiroEfeitos {
// The burst a shot raises where it meets this collider: Blood on villagers, Sparks on metal and
// stone, Dust on everything else (earth, wood, plaster, hay).
[[nodiscard]] ParticleKind ImpactoDe(const Collider& alvo);

// Everything a shot from `origem` along `direcao` shows; `hits` are the shot's own cast's hits
// (any order) and `alcance` its reach.
void Disparo(Vector3 origem, Vector3 direcao, bool handgun, const std::vector<RaycastHit>& hits, float alcance);

// The shotgun's pellets: directions spread in a fixed pattern around `direcao`.
[[nodiscard]] std::vector<Vector3> Chumbos(Vector3 direcao);

// How far the view kicks up on each shot, degrees.
inline constexpr float kCoiceHandgun = 1.2f;
inline constexpr float kCoiceShotgun = 2.6f;
}  // namespace TiroEfeitos
