/*
 * Works out which particles of an effect exist at this moment, and where, how large and what
 * colour each one is, from the effect's clock and a seed. Collect turns age, rate and lifetime
 * into a range of birth indices, gives each index its own age, and evaluates a closed-form path
 * for the kind at that age. Every random choice is a hash of index, seed and salt, so a caller
 * must keep an effect's seed unchanged from frame to frame or its particles jump. Burst decides
 * how births are timed; Collect consults neither Flat nor Additive.
 */
#include "engine/render/ParticleSimulator.h"

#include <algorithm>
#include <cmath>

namespace {
// The low 24 bits divided by 0xffffff give a value from 0 to 1, both ends included. Salt separates
// the draws of one particle: two draws with the same salt are equal, so a new random property
// needs a salt its kind does not use yet.
float Hash(uint32_t i, uint32_t seed, uint32_t salt) {
    uint32_t h = i * 2654435761u ^ (seed * 2246822519u) ^ (salt * 3266489917u);
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    h *= 3266489917u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// An even height and an even angle cover the sphere evenly, with no crowding at the poles. A
// height of 0.6 leaves a circle of radius 0.8; the max keeps rounding from handing sqrt a negative
// number.
Vector3 RandomDirection(uint32_t i, uint32_t seed) {
    float z = Hash(i, seed, 1) * 2 - 1;
    float a = Hash(i, seed, 2) * 2 * Mathf::PI;
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), z, r * std::sin(a)};
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

bool ParticleSimulator::Additive(ParticleKind kind) {
    return kind == ParticleKind::Fire || kind == ParticleKind::Explosion || kind == ParticleKind::Flash ||
           kind == ParticleKind::Sparks || kind == ParticleKind::MuzzleFlash;
}

bool ParticleSimulator::Flat(ParticleKind kind) {
    return kind == ParticleKind::BloodStain || kind == ParticleKind::BulletHole || kind == ParticleKind::Scorch;
}

// A kind not listed here counts as a burst, so a new continuous kind has to be added to the false
// cases.
bool ParticleSimulator::Burst(ParticleKind kind) {
    switch (kind) {
        case ParticleKind::Fire:
        case ParticleKind::Blood:
        case ParticleKind::Smoke:
            return false;
        default:
            return true;
    }
}

void ParticleSimulator::Collect(const ParticleEffect& e, Vector3 o, Vector3 up, uint32_t seed,
                                std::vector<Particle>& out) {
    if (!e.isPlaying()) return;
    const float rate = e.emissionRate(), life = e.particleLifetime(), age = e.age(), emitted = e.emittedFor();
    // Both are divided by further down, rate for birth times and life for the share of life spent.
    if (rate <= 0 || life <= 0) return;
    const float s = std::max(0.01f, e.size);
    // Births between (age - life) and the end of emission are alive now.
    auto first = static_cast<long long>(std::max(0.0f, std::ceil((age - life) * rate)));
    // The small subtraction keeps a particle due exactly at the end from being born: rate 10 for
    // 0.5 s gives indices 0 to 4. With nothing emitted yet it gives -1, and the range check below
    // returns.
    auto last = static_cast<long long>(std::floor(emitted * rate - 1e-4f));
    // A burst kind puts out its whole first second at once.
    const bool burst = Burst(e.kind);
    // A zero axis cannot be normalised, so it falls back to world up.
    const Vector3 nrm = up.sqrMagnitude() > 1e-8f ? up.normalized() : Vector3{0, 1, 0};
    // Two axes across the normal, for decals and for sprays around it.
    const Vector3 side = std::fabs(nrm.y) < 0.95f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    const Vector3 ta = Vector3::Cross(side, nrm).normalized(), tb = Vector3::Cross(nrm, ta);
    const Vector3 gravity{0, -9.8f, 0};
    if (burst) {
        // Index 0 is in the range even when emitted * rate is below 1, so a decal with a low rate
        // still leaves one mark. Births are spread over 0.05 s, which is why nothing can be alive
        // after life + 0.05.
        first = 0;
        last = static_cast<long long>(std::min(emitted, 1.0f) * rate);
        if (age > life + 0.05f) return;
    }
    if (last < first) return;
    // Keeps the highest indices, which for a continuous kind are the newest: last = 999 moves
    // first to 600.
    if (last - first + 1 > kMaxPerEffect) first = last - kMaxPerEffect + 1;
    for (long long n = first; n <= last; ++n) {
        auto i = static_cast<uint32_t>(n);
        float born = burst ? Hash(i, seed, 9) * 0.05f : static_cast<float>(n) / rate;
        float t = age - born;  // this particle's age
        // Burst births are hashed and so not in index order; one unborn or dead particle says
        // nothing about the next, hence continue and not break.
        if (t < 0 || t > life) continue;
        float k = t / life;  // 0 at birth, 1 at death
        Particle p;
        Vector3 dir = RandomDirection(i, seed);
        // The same direction turned to the normal's side, and narrowed into a cone along it.
        const float along = Vector3::Dot(dir, nrm);
        // Mirrors a direction that points into the surface: along = -0.3 becomes +0.3, with the
        // sideways part unchanged.
        const Vector3 out1 = along < 0 ? dir - nrm * (2 * along) : dir;
        // Scales only the part across the normal, which is at most 1 long, so the tilt stays
        // within atan(width), about 48 degrees for 1.1. The normal keeps full weight, so the sum
        // is never zero.
        auto cone = [&](float width) { return (nrm + (out1 - nrm * Vector3::Dot(out1, nrm)) * width).normalized(); };
        const float life01 = 1 - k;
        switch (e.kind) {
            case ParticleKind::Fire: {
                Vector3 jitter{dir.x * 0.25f, 0, dir.z * 0.25f};
                // Fire climbs along world y whatever the effect's up axis, while its sideways
                // jitter draws in to 40% by the end of life.
                float rise = 1.4f * t + 0.3f * t * t;
                p.position = o + (jitter * (1 - k * 0.6f) + Vector3{0, rise, 0}) * s;
                p.size = (0.35f + 0.25f * Hash(i, seed, 3)) * (1 - k * 0.7f) * s;
                Color hot{1.0f, 0.85f, 0.4f, 0.9f}, cool{0.9f, 0.25f, 0.05f, 0.0f};
                p.color = Color::Lerp(hot, cool, k);
                break;
            }
            case ParticleKind::Explosion: {
                float speed = 5.0f + 4.0f * Hash(i, seed, 4);
                // The integral of a speed decaying as exp(-3t), so the distance approaches speed /
                // 3: at most 3 units before scaling.
                float travel = speed * (1 - std::exp(-3.0f * t)) / 3.0f;  // drags to a stop
                p.position = o + (dir * travel + Vector3{0, 0.6f * t, 0}) * s;
                p.size = (0.6f + 1.2f * k) * s;
                Color hot{1.0f, 0.8f, 0.35f, 1.0f}, smoke{0.25f, 0.12f, 0.05f, 0.0f};
                // The square root hurries the change: a quarter of the way through life the colour
                // is already halfway to smoke.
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
                // Fades in over the first quarter second, so a new puff does not pop into view,
                // while 1 - k fades it out.
                p.color = {0.35f, 0.35f, 0.37f, 0.5f * (1 - k) * std::min(1.0f, t * 4)};
                break;
            }
            case ParticleKind::Sparks: {
                Vector3 v = cone(1.1f) * (4.0f + 5.0f * Hash(i, seed, 4));
                p.position = o + (v * t + gravity * (0.5f * t * t)) * s;
                p.size = (0.035f + 0.03f * Hash(i, seed, 3)) * s * (1 - 0.5f * k);
                p.color = Color::Lerp({1.0f, 0.95f, 0.6f, 1.0f}, {1.0f, 0.45f, 0.1f, 0.0f}, k);
                break;
            }
            case ParticleKind::Dust: {
                Vector3 v = cone(1.4f) * (0.6f + 0.9f * Hash(i, seed, 4));
                float travel = (1 - std::exp(-4.0f * t)) / 4.0f;
                p.position = o + (v * travel + Vector3{0, 0.15f * t, 0}) * s;
                p.size = (0.12f + 0.35f * std::sqrt(k) + 0.05f * Hash(i, seed, 3)) * s;
                p.color = {0.5f, 0.45f, 0.38f, 0.6f * life01 * std::min(1.0f, t * 20)};
                break;
            }
            case ParticleKind::MuzzleFlash: {
                // A core at the muzzle and a few blobs out along the barrel, shrinking fast.
                const float out2 = static_cast<float>(i % 6) / 5.0f;
                // Six steps repeat over the index: step 0 sits 0.08 out with size 0.38, step 5
                // sits 0.36 out with size 0.18.
                p.position = o + (nrm * (0.08f + 0.28f * out2) + (ta * dir.x + tb * dir.z) * 0.03f) * s;
                p.size = (0.38f - 0.2f * out2) * (1 - 0.5f * k) * s;
                p.color = Color::Lerp({1.0f, 0.92f, 0.55f, 1.0f}, {1.0f, 0.55f, 0.15f, 0.0f}, k);
                break;
            }
            case ParticleKind::Debris: {
                Vector3 v = (cone(1.6f) + Vector3{0, 0.6f, 0}) * (4.0f + 6.0f * Hash(i, seed, 4));
                Vector3 at = v * t + gravity * (0.5f * t * t);
                // Pieces stop on the ground they started from rather than sinking through it.
                at.y = std::max(at.y, -0.05f);
                // Only the height was held; a landed piece keeps sliding sideways until it dies.
                p.position = o + at * s;
                p.size = (0.07f + 0.1f * Hash(i, seed, 3)) * s;
                const float g = 0.12f + 0.12f * Hash(i, seed, 6);
                p.color = {g * 1.2f, g, g * 0.8f, std::min(1.0f, 4 * life01)};
                break;
            }
            case ParticleKind::BloodStain:
            case ParticleKind::BulletHole:
            case ParticleKind::Scorch: {
                p.flat = true;
                p.normal = nrm;
                p.spin = Hash(i, seed, 8) * 2 * Mathf::PI;
                const float fade = std::min(1.0f, life01 / 0.3f);                // fades over the last 30%
                // Lift is in world units and is not multiplied by s, so marks of every scale sit
                // 0.015 to 0.021 above the surface.
                const float lift = 0.015f + 0.002f * static_cast<float>(i % 4);  // stacked marks never fight
                if (e.kind == ParticleKind::BloodStain) {
                    // Blotches spread from the first; each grows a little as it soaks in.
                    const float r = i == 0 ? 0.0f : 0.18f * Hash(i, seed, 5);
                    p.position = o + (ta * (dir.x * r) + tb * (dir.z * r)) * s + nrm * lift;
                    // Starts at 60% of full size and reaches it after 0.2 s.
                    p.size = (0.22f + 0.2f * Hash(i, seed, 3)) * std::min(1.0f, 0.6f + t * 2) * s;
                    p.color = {0.32f, 0.01f, 0.01f, 0.9f * fade};
                } else if (e.kind == ParticleKind::BulletHole) {
                    p.position = o + nrm * lift;
                    p.size = 0.09f * s;
                    p.color = {0.05f, 0.04f, 0.03f, 0.95f * fade};
                } else {
                    p.position = o + nrm * lift;
                    p.size = 2.6f * s;
                    p.color = {0.03f, 0.025f, 0.02f, 0.85f * fade};
                }
                break;
            }
        }
        // Alpha is multiplied too, so a translucent tint thins the whole effect on top of each
        // kind's own fade.
        p.color = Mul(p.color, e.tint);
        out.push_back(p);
    }
}
