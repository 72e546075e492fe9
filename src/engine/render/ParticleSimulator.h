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
    // Decals lie flat across `normal`, turned by `spin` radians; others face the camera.
    bool flat = false;
    Vector3 normal{0, 1, 0};
    float spin = 0;
};

class ParticleSimulator final {
public:
    // Appends the live particles of `effect` emitted from `origin`; `seed` tells effects apart.
    static void Collect(const ParticleEffect& effect, Vector3 origin, uint32_t seed, std::vector<Particle>& out) {
        Collect(effect, origin, Vector3{0, 1, 0}, seed, out);
    }
    // The same with the effect's up axis: the surface's normal or the muzzle's forward, which
    // the bursts spray along and the decals lie across.
    static void Collect(const ParticleEffect& effect, Vector3 origin, Vector3 up, uint32_t seed,
                        std::vector<Particle>& out);
    // Whether the kind puts its particles out at once (blasts, sparks, decals) rather than over time.
    [[nodiscard]] static bool Burst(ParticleKind kind);
    // Whether the kind's particles are marks lying flat on a surface.
    [[nodiscard]] static bool Flat(ParticleKind kind);
    // Whether the kind is drawn added to what is behind it (fire, explosions, flashes) rather
    // than blended over it (blood, smoke).
    [[nodiscard]] static bool Additive(ParticleKind kind);
    // At most this many particles per effect (a stalled frame never floods the screen).
    static constexpr int kMaxPerEffect = 400;
};
