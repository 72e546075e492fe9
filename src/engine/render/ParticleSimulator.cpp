/*
 * Works out an effect's live particles afresh on each call, from the effect's clock and a hash,
 * keeping no state between calls. Collect first finds the range of birth indexes that can be
 * alive, then gives each index its age, path, size and colour by kind. The randomness comes from
 * Hash, so the same index and seed give the same particle in the next frame, and its motion stays
 * continuous.
 */
#include "engine/render/ParticleSimulator.h"

#include <algorithm>
#include <cmath>

namespace {
// `salt` separates the random values of one particle: each use needs its own number, or two traits
// would move together. The low 24 bits fit a float exactly, so the result covers 0 to 1, both
// included.
float Hash(uint32_t i, uint32_t seed, uint32_t salt) {
    uint32_t h = i * 2654435761u ^ (seed * 2246822519u) ^ (salt * 3266489917u);
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    h *= 3266489917u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// A uniform height and a uniform angle spread directions evenly over the sphere. The max guards
// the root against rounding below zero.
Vector3 RandomDirection(uint32_t i, uint32_t seed) {
    float z = Hash(i, seed, 1) * 2 - 1;
    float a = Hash(i, seed, 2) * 2 * Mathf::PI;
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), z, r * std::sin(a)};
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

bool ParticleSimulator::Additive(ParticleKind kind) {
    return kind == ParticleKind::Fire || kind == ParticleKind::Explosion || kind == ParticleKind::Flash;
}

void ParticleSimulator::Collect(const ParticleEffect& e, Vector3 o, uint32_t seed, std::vector<Particle>& out) {
    if (!e.isPlaying()) return;
    const float rate = e.emissionRate(), life = e.particleLifetime(), age = e.age(), emitted = e.emittedFor();
    if (rate <= 0 || life <= 0) return;
    const float s = std::max(0.01f, e.size);
    // Births between (age - life) and the end of emission are alive now.
    auto first = static_cast<long long>(std::max(0.0f, std::ceil((age - life) * rate)));
    // The small offset leaves out a particle due exactly at the end. With rate 20, life 2 and age
    // = emitted = 5, the range is 60 to 99; with nothing emitted yet, last is -1 and the range is
    // empty.
    auto last = static_cast<long long>(std::floor(emitted * rate - 1e-4f));
    // A burst kind puts out its whole first second at once.
    const bool burst = e.kind == ParticleKind::Explosion || e.kind == ParticleKind::Flash;
    if (burst) {
        first = 0;
        last = static_cast<long long>(std::min(emitted, 1.0f) * rate);
        if (age > life + 0.05f) return;
    }
    if (last < first) return;
    // Over the cap the highest indexes stay: last = 999 gives first = 600.
    if (last - first + 1 > kMaxPerEffect) first = last - kMaxPerEffect + 1;
    for (long long n = first; n <= last; ++n) {
        auto i = static_cast<uint32_t>(n);
        // Burst births are scattered over the first 0.05 seconds, which is why the early return
        // above allows that much beyond the lifetime.
        float born = burst ? Hash(i, seed, 9) * 0.05f : static_cast<float>(n) / rate;
        float t = age - born;  // this particle's age
        // The index range is only an estimate for bursts, so unborn and dead particles are dropped
        // here.
        if (t < 0 || t > life) continue;
        float k = t / life;    // 0 at birth, 1 at death
        Particle p;
        Vector3 dir = RandomDirection(i, seed);
        switch (e.kind) {
            case ParticleKind::Fire: {
                Vector3 jitter{dir.x * 0.25f, 0, dir.z * 0.25f};
                float rise = 1.4f * t + 0.3f * t * t;
                p.position = o + (jitter * (1 - k * 0.6f) + Vector3{0, rise, 0}) * s;
                p.size = (0.35f + 0.25f * Hash(i, seed, 3)) * (1 - k * 0.7f) * s;
                Color hot{1.0f, 0.85f, 0.4f, 0.9f}, cool{0.9f, 0.25f, 0.05f, 0.0f};
                p.color = Color::Lerp(hot, cool, k);
                break;
            }
            case ParticleKind::Explosion: {
                float speed = 5.0f + 4.0f * Hash(i, seed, 4);
                // This is the integral of a speed decaying as exp(-3t), so the travel nears speed
                // / 3: at speed 9, 3 units before scaling.
                float travel = speed * (1 - std::exp(-3.0f * t)) / 3.0f;  // drags to a stop
                p.position = o + (dir * travel + Vector3{0, 0.6f * t, 0}) * s;
                p.size = (0.6f + 1.2f * k) * s;
                Color hot{1.0f, 0.8f, 0.35f, 1.0f}, smoke{0.25f, 0.12f, 0.05f, 0.0f};
                // The root brings the change forward: a quarter through its life the colour is
                // already halfway to smoke.
                p.color = Color::Lerp(hot, smoke, std::sqrt(k));
                break;
            }
            case ParticleKind::Flash: {
                p.position = o + dir * (0.3f * s * Hash(i, seed, 5));
                p.size = (1.5f + 3.0f * k) * s;
                p.color = {1.0f, 1.0f, 0.95f, (1 - k) * 0.8f};
                break;
            }
            case ParticleKind::Blood: {
                // The absolute value sends every drop upwards at first, at 1 to 2.5 units per
                // second; the -4.9 t² term then pulls it down as gravity.
                Vector3 v = Vector3{dir.x * 1.5f, 1.0f + std::fabs(dir.y) * 1.5f, dir.z * 1.5f};
                p.position = o + (v * t + Vector3{0, -4.9f * t * t, 0}) * s;
                p.size = (0.06f + 0.06f * Hash(i, seed, 6)) * s;
                p.color = {0.55f, 0.02f, 0.02f, 1 - k * k};
                break;
            }
            case ParticleKind::Smoke: {
                Vector3 drift{dir.x * 0.3f, 0.6f + 0.2f * Hash(i, seed, 7), dir.z * 0.3f};
                p.position = o + drift * t * s;
                p.size = (0.3f + 0.9f * k) * s;
                // Opacity rises over the first quarter second, so puffs do not pop in, and falls
                // to 0 at death.
                p.color = {0.35f, 0.35f, 0.37f, 0.5f * (1 - k) * std::min(1.0f, t * 4)};
                break;
            }
        }
        p.color = Mul(p.color, e.tint);
        out.push_back(p);
    }
}
