#pragma once
// What a grenade leaves on the ground where it goes off: a scorch under the blast and, for the
// incendiary, flames on the ground for as long as its effect volume burns. Effects only, no
// colliders (the enemies react to the grenade's own volume).
#include "platform/Math.h"

namespace GranadasEfeitos {
// `kind` 1 explosive, 2 incendiary, 3 flash, gone off at `posicao`.
void NoChao(int kind, Vector3 posicao);
// Seconds the incendiary's ground fire burns.
inline constexpr float kFogoNoChao = 2.4f;
}  // namespace GranadasEfeitos
