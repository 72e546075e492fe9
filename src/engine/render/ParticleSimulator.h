#pragma once
// Where the particles of an effect are now. Nothing is stored per particle: particle i is born
// at i / rate seconds after Play, and its path, size and colour follow from its index and its
// age, so a paused game (time scale 0) holds every particle still.
#include <cstdint>
#include <vector>

#include "platform/Rendering.h"

struct Particle {
    Vector3 position;
    float size = 0;  // world units across
    Color color;
};

class ParticleSimulator final {
public:
    // Appends the live particles of `effect` emitted from `origin`; `seed` tells effects apart.
    static void Collect(const ParticleEffect& effect, Vector3 origin, uint32_t seed, std::vector<Particle>& out);
    // Whether the kind is drawn added to what is behind it (fire, explosions, flashes) rather
    // than blended over it (blood, smoke).
    [[nodiscard]] static bool Additive(ParticleKind kind);
    // At most this many particles per effect (a stalled frame never floods the screen).
    static constexpr int kMaxPerEffect = 400;
};
