/*
 * Holds the state a scene is drawn from and computes what follows from it: bounds, particle timing
 * and the strength of screen feedback. Renderers, lights, particle effects and render settings add
 * themselves to their world's RenderRegistry when enabled and take themselves out when disabled.
 * The static quality and screen classes reach the registry through World::Current() instead, and
 * without one they do nothing or return a neutral value. Timed effects store a start time and a
 * strength, and each query works out the present value from the world's clock, so nothing here
 * needs a per-frame update. Named meshes live apart from any world, in one table behind a mutex.
 */
#include "platform/Rendering.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "engine/render/RenderRegistry.h"
#include "platform/Camera.h"
#include "platform/Reflect.h"
#include "platform/World.h"

// ---------------------------------------------------------------- material

void Material::SetColor(const std::string& name, Color c) {
    // Both names lead to the same field, so a colour set as "_BaseColor" reads back as "_Color".
    if (name == "_Color" || name == "_BaseColor") {
        color = c;
    } else if (name == "_EmissionColor") {
        emission = c;
    } else {
        // Overwriting in place keeps one entry per name, so GetColor may stop at its first match.
        for (auto& [n, v] : otherColors_)
            if (n == name) {
                v = c;
                return;
            }
        otherColors_.emplace_back(name, c);
    }
}

Color Material::GetColor(const std::string& name) const {
    if (name == "_Color" || name == "_BaseColor") return color;
    if (name == "_EmissionColor") return emission;
    for (auto& [n, v] : otherColors_)
        if (n == name) return v;
    // A name that was never set reads as the clear colour; a caller can't tell that from a stored
    // clear colour.
    return Color::clear();
}

void Material::SetTextureOffset(const std::string& name, Vector2 offset) {
    if (name == "_MainTex" || name == "_BaseMap") mainTextureOffset = offset;
}

Vector2 Material::GetTextureOffset(const std::string& name) const {
    if (name == "_MainTex" || name == "_BaseMap") return mainTextureOffset;
    return {0, 0};
}

void Material::SetTextureScale(const std::string& name, Vector2 scale) {
    if (name == "_MainTex" || name == "_BaseMap") mainTextureScale = scale;
}

Vector2 Material::GetTextureScale(const std::string& name) const {
    if (name == "_MainTex" || name == "_BaseMap") return mainTextureScale;
    // The neutral scale is one repeat, not zero, so multiplying by the result for an unknown name
    // changes nothing.
    return {1, 1};
}

// Renderer::Reflect calls this with its own reflector, which puts these keys beside the renderer's
// own in scene data. Some keys differ from the member names ("textureOffset" for
// mainTextureOffset), so renaming a key breaks existing scenes while renaming a member doesn't.
// Colours kept under other names are not reflected.
void Material::ReflectFields(Reflector& r) {
    r.Field("color", color);
    r.Field("texture", texture);
    r.Field("textureOffset", mainTextureOffset);
    r.Field("textureScale", mainTextureScale);
    r.Field("emission", emission);
    r.Field("renderMode", renderMode);
    r.Field("unlit", unlit);
}

// ---------------------------------------------------------------- meshes

namespace {
// Every access to byName goes through Register or Find, which hold the lock while they touch the
// map.
struct MeshTable {
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<const MeshData>> byName;
};
MeshTable& Table() {
    // A function-local static is built on first use, so a mesh can be registered even while other
    // static objects are still being constructed.
    static MeshTable t;
    return t;
}

Bounds BoundsOf(const MeshData& m) {
    if (m.positions.empty()) return {};
    // Starting from the first vertex, not from zero, keeps the origin out of the box of a mesh
    // that lies away from it.
    Bounds b{m.positions[0], m.positions[0]};
    for (const Vector3& p : m.positions) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    return b;
}

// The box around a local box under a transform matrix.
Bounds Transformed(const Bounds& local, const Matrix4& m) {
    Vector3 c = m.MultiplyPoint(local.center());
    Vector3 e = local.size() * 0.5f;
    // Each world half-extent is the sum of the local half-extents weighted by the absolute values
    // of one matrix row; the absolute values stop opposite signs from cancelling. A unit cube
    // turned 45 degrees about y gets 0.707 * 0.5 + 0.707 * 0.5 = 0.707 on x and z. This gives the
    // box around all eight corners without transforming them one by one.
    Vector3 ext{std::fabs(m.m[0]) * e.x + std::fabs(m.m[4]) * e.y + std::fabs(m.m[8]) * e.z,
                std::fabs(m.m[1]) * e.x + std::fabs(m.m[5]) * e.y + std::fabs(m.m[9]) * e.z,
                std::fabs(m.m[2]) * e.x + std::fabs(m.m[6]) * e.y + std::fabs(m.m[10]) * e.z};
    return {c - ext, c + ext};
}
}  // namespace

namespace Meshes {
void Register(std::shared_ptr<const MeshData> mesh) {
    if (!mesh) return;
    auto& t = Table();
    std::lock_guard g(t.lock);
    // std::move is only a cast here; the pointer is emptied inside the assignment, after
    // mesh->name has been read for the key.
    t.byName[mesh->name] = std::move(mesh);
}

std::shared_ptr<const MeshData> Find(const std::string& name) {
    auto& t = Table();
    std::lock_guard g(t.lock);
    auto it = t.byName.find(name);
    // The shared_ptr is copied while the lock is held, so a caller's mesh stays alive even if
    // another one is registered under the same name afterwards.
    return it == t.byName.end() ? nullptr : it->second;
}

// The match is exact and case-sensitive: "cube" is Custom, and is then looked up as a registered
// mesh.
PrimitiveType KindOf(const std::string& name) {
    static const std::pair<const char*, PrimitiveType> kinds[] = {
        {"Cube", PrimitiveType::Cube},         {"Sphere", PrimitiveType::Sphere}, {"Capsule", PrimitiveType::Capsule},
        {"Cylinder", PrimitiveType::Cylinder}, {"Plane", PrimitiveType::Plane},   {"Quad", PrimitiveType::Quad}};
    for (auto& [n, k] : kinds)
        if (name == n) return k;
    return PrimitiveType::Custom;
}
}  // namespace Meshes

// ---------------------------------------------------------------- renderers

void Renderer::Reflect(Reflector& r) {
    material_.ReflectFields(r);
    r.Field("castShadows", castShadows);
}

void Renderer::OnEnable() {
    // A world without a RenderRegistry is allowed; the component then just isn't listed anywhere.
    if (auto* reg = world().GetSystem<RenderRegistry>()) reg->Add(*this);
}

void Renderer::OnDisable() {
    if (auto* reg = world().GetSystem<RenderRegistry>()) reg->Remove(*this);
}

void MeshRenderer::Reflect(Reflector& r) {
    r.Field("mesh", mesh);
    Renderer::Reflect(r);
}

// A mesh set here takes precedence over the `mesh` name until it is set to null; changing the name
// meanwhile has no effect on what kind() and customMesh() return. Passing null leaves the name as
// it was, so the renderer goes back to resolving that name.
void MeshRenderer::SetMesh(std::shared_ptr<const MeshData> m) {
    own_ = std::move(m);
    if (own_) mesh = own_->name;
    boundsValid_ = false;
}

PrimitiveType MeshRenderer::kind() const {
    // Tested before the name, because SetMesh copies the mesh's own name: one made in code and
    // called "Cube" must still count as custom.
    if (own_) return PrimitiveType::Custom;
    return Meshes::KindOf(mesh);
}

std::shared_ptr<const MeshData> MeshRenderer::customMesh() const {
    if (own_) return own_;
    if (Meshes::KindOf(mesh) != PrimitiveType::Custom) return nullptr;
    // A mesh that was found is kept until the name changes, which spares the lock and the search
    // on later calls. A failed search is repeated on every call, so a mesh registered after this
    // renderer was created is still picked up. The bounds belong to the cached mesh and are
    // dropped with it.
    if (cachedName_ != mesh || !cached_) {
        cachedName_ = mesh;
        cached_ = Meshes::Find(mesh);
        boundsValid_ = false;
    }
    return cached_;
}

Bounds MeshRenderer::localBounds() const {
    switch (kind()) {
        case PrimitiveType::Cube:
        case PrimitiveType::Sphere:
            return {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
        case PrimitiveType::Capsule:
        case PrimitiveType::Cylinder:
            return {{-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}};
        case PrimitiveType::Plane:
            return {{-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}};
        case PrimitiveType::Quad:
            return {{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
        case PrimitiveType::Custom:
            break;
    }
    // Must come before the boundsValid_ test: this call clears the flag when it resolves the name
    // again, and testing first could return the box of the previous mesh.
    auto m = customMesh();
    if (!m) return {};
    if (!boundsValid_) {
        cachedBounds_ = BoundsOf(*m);
        boundsValid_ = true;
    }
    return cachedBounds_;
}

Bounds MeshRenderer::worldBounds() const { return Transformed(localBounds(), transform().localToWorldMatrix()); }

LineRenderer::LineRenderer() {
    // A new line starts with two points, enough for one segment, so SetPosition(0) and
    // SetPosition(1) work without a count being set.
    points_.resize(2);
    // Only a starting value: "unlit" is among the reflected material fields, so scene data can
    // turn lighting back on.
    material_.unlit = true;
}

void LineRenderer::Reflect(Reflector& r) {
    Renderer::Reflect(r);
    r.Field("startWidth", startWidth);
    r.Field("endWidth", endWidth);
    r.Field("startColor", startColor);
    r.Field("endColor", endColor);
    r.Field("positions", points_);
}

// A negative count empties the list. Shrinking drops points from the end, and growing keeps the
// existing ones.
void LineRenderer::SetPositionCount(int n) { points_.resize(static_cast<size_t>(std::max(0, n))); }

void LineRenderer::SetPosition(int i, Vector3 p) {
    if (i < 0) return;
    // Setting point 4 of a two-point line grows it to five; points 2 and 3 stay at their default
    // value until they are set.
    if (static_cast<size_t>(i) >= points_.size()) points_.resize(static_cast<size_t>(i) + 1);
    points_[static_cast<size_t>(i)] = p;
}

Vector3 LineRenderer::GetPosition(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= points_.size()) return {};
    return points_[static_cast<size_t>(i)];
}

// The points are already in world space, so the object's transform plays no part, unlike in
// MeshRenderer.
Bounds LineRenderer::worldBounds() const {
    if (points_.empty()) return {};
    Bounds b{points_[0], points_[0]};
    for (const Vector3& p : points_) {
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    // The strip can face any way, so the box grows by half the larger width on every axis.
    float w = std::max(startWidth, endWidth) * 0.5f;
    b.min -= Vector3{w, w, w};
    b.max += Vector3{w, w, w};
    return b;
}

// ---------------------------------------------------------------- lights

void Light::Reflect(Reflector& r) {
    r.Field("lightType", lightType);
    r.Field("color", color);
    r.Field("intensity", intensity);
    r.Field("range", range);
    r.Field("shadows", shadows);
    r.Field("flicker", flicker);
}

void Light::OnEnable() {
    if (auto* reg = world().GetSystem<RenderRegistry>()) reg->Add(*this);
}

void Light::OnDisable() {
    if (auto* reg = world().GetSystem<RenderRegistry>()) reg->Remove(*this);
}

// ---------------------------------------------------------------- particles

namespace {
// A kind's defaults: seconds one particle lives, and particles emitted per second. Their product
// is roughly how many are alive at once in a steady emission: smoke has 2.2 * 14, about 31.
struct KindLook {
    float lifetime;
    float rate;
};
KindLook LookOf(ParticleKind k) {
    switch (k) {
        case ParticleKind::Fire:
            return {0.9f, 40.0f};
        case ParticleKind::Explosion:
            return {0.8f, 160.0f};
        case ParticleKind::Flash:
            return {0.35f, 60.0f};
        case ParticleKind::Blood:
            return {0.6f, 80.0f};
        case ParticleKind::Smoke:
            return {2.2f, 14.0f};
        case ParticleKind::Sparks:
            return {0.35f, 120.0f};
        case ParticleKind::Dust:
            return {0.9f, 60.0f};
        case ParticleKind::MuzzleFlash:
            return {0.07f, 200.0f};
        case ParticleKind::Debris:
            return {1.3f, 60.0f};
        case ParticleKind::BloodStain:
            return {14.0f, 6.0f};
        case ParticleKind::BulletHole:
            return {10.0f, 1.0f};
        case ParticleKind::Scorch:
            return {10.0f, 1.0f};
    }
    // Reached when `kind` holds a number outside the enum, since the switch has no default case.
    return {1.0f, 20.0f};
}
// The time stays a double until two times have been subtracted; a float would lose fractions of a
// second in a long-running world.
double NowScaled(const Component& c) { return c.world().time().time; }
}  // namespace

void ParticleEffect::Reflect(Reflector& r) {
    r.Field("kind", kind);
    r.Field("loop", loop);
    r.Field("playOnAwake", playOnAwake);
    r.Field("duration", duration);
    r.Field("rate", rate);
    r.Field("size", size);
    r.Field("tint", tint);
    r.Method("Play", &ParticleEffect::Play);
    r.Method("Stop", &ParticleEffect::Stop);
}

void ParticleEffect::OnEnable() {
    if (auto* reg = world().GetSystem<RenderRegistry>()) reg->Add(*this);
    if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
    if (auto* reg = world().GetSystem<RenderRegistry>()) reg->Remove(*this);
    // Disabling ends the effect outright. Enabled again without playOnAwake, it stays idle until
    // Play is called.
    playing_ = false;
}

// Calling this on a playing effect restarts it: the age goes back to zero and an earlier Stop is
// forgotten.
void ParticleEffect::Play() {
    playing_ = true;
    startTime_ = NowScaled(*this);
    stopTime_ = -1;
}

void ParticleEffect::Stop() {
    // Only the first Stop counts; a later one would move the end of emission forward and add
    // particles that were never due.
    if (playing_ && stopTime_ < 0) stopTime_ = std::max(startTime_, NowScaled(*this));
}

void ParticleEffect::Clear() { playing_ = false; }

float ParticleEffect::particleLifetime() const { return LookOf(kind).lifetime; }

float ParticleEffect::emissionRate() const { return rate > 0 ? rate : LookOf(kind).rate; }

float ParticleEffect::age() const { return playing_ ? static_cast<float>(NowScaled(*this) - startTime_) : 0.0f; }

// Emission ends at the earliest of now, Stop and, unless looping, the duration. Played at 10 s
// with a duration of 1 and stopped at 10.4 s, it returns 0.4 from then on.
float ParticleEffect::emittedFor() const {
    if (!playing_) return 0.0f;
    double end = NowScaled(*this);
    if (stopTime_ >= 0) end = std::min(end, stopTime_);
    float t = static_cast<float>(end - startTime_);
    if (!loop) t = std::min(t, duration);
    return std::max(0.0f, t);
}

bool ParticleEffect::isEmitting() const {
    if (!playing_ || stopTime_ >= 0) return false;
    return loop || age() < duration;
}

bool ParticleEffect::isPlaying() const {
    if (!playing_) return false;
    if (isEmitting()) return true;
    // Once emission is over, emittedFor() stands still while age() grows, so this waits for the
    // last particle to die. A fire with a duration of 1 plays until 1 + 0.9 = 1.9 s, or until 1.3
    // s if stopped at 0.4 s.
    return age() < emittedFor() + particleLifetime();
}

// ---------------------------------------------------------------- scene look

void RenderSettings::Reflect(Reflector& r) {
    r.Field("fog", fog);
    r.Field("fogColor", fogColor);
    r.Field("fogStart", fogStart);
    r.Field("fogEnd", fogEnd);
    r.Field("ambientLight", ambientLight);
    r.Field("skyColor", skyColor);
    r.Field("nightSky", nightSky);
    r.Field("filmic", filmic);
    r.Field("mistDensity", mistDensity);
    r.Field("mistHeight", mistHeight);
    r.Field("mistBase", mistBase);
    r.Field("interiors", interiors);
    r.Field("interiorAmbient", interiorAmbient);
}

void RenderSettings::OnEnable() {
    if (auto* reg = world().GetSystem<RenderRegistry>()) reg->Add(*this);
}

void RenderSettings::OnDisable() {
    if (auto* reg = world().GetSystem<RenderRegistry>()) reg->Remove(*this);
}

// ---------------------------------------------------------------- quality

namespace {
// Null both when no world is current and when the current one has no registry; callers must check.
RenderRegistry* CurrentRegistry() {
    World* w = World::Current();
    return w ? w->GetSystem<RenderRegistry>() : nullptr;
}
}  // namespace

int QualitySettings::masterTextureLimit() {
    auto* r = CurrentRegistry();
    return r ? r->quality.masterTextureLimit : 0;
}

void QualitySettings::SetMasterTextureLimit(int limit) {
    // More than 4 halvings leaves nothing worth seeing of a 256-texel texture.
    if (auto* r = CurrentRegistry()) r->quality.masterTextureLimit = std::clamp(limit, 0, 4);
}

AnisotropicFiltering QualitySettings::anisotropicFiltering() {
    auto* r = CurrentRegistry();
    return r ? r->quality.anisotropicFiltering : AnisotropicFiltering::Disable;
}

void QualitySettings::SetAnisotropicFiltering(AnisotropicFiltering mode) {
    // The int overload casts whatever number it is given, so the range is enforced here, before
    // the value is stored.
    int m = std::clamp(static_cast<int>(mode), 0, 2);
    if (auto* r = CurrentRegistry()) r->quality.anisotropicFiltering = static_cast<AnisotropicFiltering>(m);
}

int QualitySettings::antiAliasing() {
    auto* r = CurrentRegistry();
    return r ? r->quality.antiAliasing : 0;
}

void QualitySettings::SetAntiAliasing(int samples) {
    if (auto* r = CurrentRegistry()) r->quality.antiAliasing = std::clamp(samples, 0, 8);
}

// ---------------------------------------------------------------- one-shot effects

namespace {
// How many particles a one-shot burst of the kind puts out.
float BurstCount(ParticleKind k) {
    switch (k) {
        case ParticleKind::Sparks:
            return 14;
        case ParticleKind::Dust:
            return 8;
        case ParticleKind::MuzzleFlash:
            return 6;
        case ParticleKind::Debris:
            return 24;
        case ParticleKind::BloodStain:
            return 4;
        case ParticleKind::Blood:
            return 16;
        case ParticleKind::Explosion:
            return 60;
        case ParticleKind::Flash:
            return 10;
        case ParticleKind::BulletHole:
        case ParticleKind::Scorch:
            return 1;
        case ParticleKind::Fire:
        case ParticleKind::Smoke:
            return 12;
    }
    return 8;
}

// Builds a rotation whose up axis is `normal`. A normal shorter than about 0.0001 has no usable
// direction and counts as straight up.
Quaternion UpAlong(Vector3 normal) {
    Vector3 n = normal.sqrMagnitude() > 1e-8f ? normal.normalized() : Vector3::up();
    // The cross product below shrinks to nothing when both vectors are parallel, so a normal
    // within about 18 degrees of vertical is crossed with right instead of up.
    Vector3 side = std::fabs(n.y) < 0.95f ? Vector3::up() : Vector3::right();
    Vector3 forward = Vector3::Cross(side, n).normalized();
    return Quaternion::LookRotation(forward, n);
}
}  // namespace

ParticleEffect* Effects::Spawn(ParticleKind kind, Vector3 position, Vector3 normal, float size, Color tint,
                               float seconds) {
    World* w = World::Current();
    if (!w) return nullptr;
    SceneObject& o = w->CreateObject("Fx");
    o.transform().SetPositionAndRotation(position, UpAlong(normal));
    auto& e = o.AddComponent<ParticleEffect>();
    e.kind = kind;
    e.size = size;
    e.tint = tint;
    // The whole burst at once: a very short emission at the matching rate.
    constexpr float kEmission = 0.02f;
    // A burst of sparks emits 14 / 0.02 = 700 per second for 0.02 s, which makes 14 particles.
    // With `seconds` given, a rate of 0 makes emissionRate() fall back to the kind's own.
    e.duration = seconds > 0 ? seconds : kEmission;
    e.rate = seconds > 0 ? 0.0f : BurstCount(kind) / kEmission;
    // Called after the fields are set so that the clock starts here, whether or not the component
    // already began playing when it was added.
    e.Play();
    // The object outlasts its last particle by a tenth of a second: sparks go after 0.02 + 0.35 +
    // 0.1 = 0.47 s. The returned pointer is therefore good only for a short while and shouldn't be
    // kept.
    w->Destroy(o, e.duration + e.particleLifetime() + 0.1f);
    return &e;
}

Light* Effects::Glow(Vector3 position, Color color, float intensity, float range, float seconds) {
    World* w = World::Current();
    if (!w) return nullptr;
    SceneObject& o = w->CreateObject("Fx Luz");
    o.transform().SetPosition(position);
    auto& l = o.AddComponent<Light>();
    l.lightType = LightType::Point;
    l.color = color;
    l.intensity = intensity;
    l.range = range;
    w->Destroy(o, seconds);
    return &l;
}

// ---------------------------------------------------------------- screen feedback

namespace {
// The current world's screen state paired with its time. `s` is null without a world or registry
// and must be tested before use.
struct ScreenNow {
    RenderRegistry::Screen* s;
    double t;
};
ScreenNow ScreenState() {
    World* w = World::Current();
    RenderRegistry* reg = w ? w->GetSystem<RenderRegistry>() : nullptr;
    return {reg ? &reg->screen : nullptr, w ? w->time().time : 0.0};
}
}  // namespace

void ScreenEffects::SetHealth(float ratio) {
    if (auto n = ScreenState(); n.s) n.s->health = std::clamp(ratio, 0.0f, 1.0f);
}

void ScreenEffects::Hurt() {
    if (auto n = ScreenState(); n.s) n.s->hurtAt = n.t;
}

float ScreenEffects::VignetteFor(float ratio, float sinceHurt, float t) {
    // Nothing while the bar is green; from its yellow band it deepens to its full at the
    // death line, throbbing once in the red band.
    const float low = std::clamp((0.63f - ratio) / (0.63f - 0.25f), 0.0f, 1.0f);
    // The low-health part rises from 0 at a ratio of 0.63 to 0.55 at 0.25 and below; at 0.44 it is
    // 0.275. The throb under 0.4 only scales it between 0.8 and 1, and beats faster as health
    // falls.
    float v = 0.55f * low;
    if (ratio <= 0.4f) v *= 0.8f + 0.2f * (0.5f + 0.5f * std::sin(2 * Mathf::PI * t * (1.0f + low)));
    if (sinceHurt >= 0 && sinceHurt < 0.6f) {
        // The pulse of a hit fades with the square of the time left: it adds 0.6 at once, 0.15
        // after 0.3 s and nothing from 0.6 s on.
        const float k = 1 - sinceHurt / 0.6f;
        v += 0.6f * k * k;
    }
    return std::clamp(v, 0.0f, 1.0f);
}

float ScreenEffects::vignette() {
    auto n = ScreenState();
    if (!n.s) return 0;
    return VignetteFor(n.s->health, static_cast<float>(n.t - n.s->hurtAt), static_cast<float>(n.t));
}

void ScreenEffects::WhiteOut(float strength, float seconds) {
    auto n = ScreenState();
    if (!n.s || strength <= 0) return;
    // A second flash never lessens the white already there.
    if (strength >= whiteout()) {
        n.s->white = std::min(strength, 1.0f);
        // whiteout() divides by this, so it must stay above zero.
        n.s->whiteSeconds = std::max(seconds, 0.05f);
        n.s->whiteAt = n.t;
    }
}

float ScreenEffects::whiteout() {
    auto n = ScreenState();
    if (!n.s) return 0;
    // k is the fraction of the flash that has passed. For 2.5 s, the white holds for 0.75 s and is
    // down to half at 1.625 s (k = 0.65).
    const float k = static_cast<float>(n.t - n.s->whiteAt) / n.s->whiteSeconds;
    if (k < 0 || k >= 1) return 0;
    // Holds the first third, then clears.
    return n.s->white * (k < 0.3f ? 1.0f : 1.0f - (k - 0.3f) / 0.7f);
}

void ScreenEffects::Kick(float degrees) {
    if (auto n = ScreenState(); n.s) {
        // A new kick replaces the one in progress without comparing them, unlike Shake and
        // WhiteOut, so kicks never add up.
        n.s->kick = degrees;
        n.s->kickAt = n.t;
    }
}

void ScreenEffects::Shake(float strength, float seconds) {
    auto n = ScreenState();
    if (!n.s || strength <= 0) return;
    // Despite its name, `left` is the fraction already elapsed. The running shake's present
    // strength falls with the square of what remains: a shake of 4 halfway through is at 1, so a
    // new one of 1 or more takes over and a weaker one is ignored.
    const float left = static_cast<float>(n.t - n.s->shakeAt) / n.s->shakeSeconds;
    const float now = left >= 0 && left < 1 ? n.s->shake * (1 - left) * (1 - left) : 0.0f;
    if (strength < now) return;
    n.s->shake = strength;
    n.s->shakeSeconds = std::max(seconds, 0.05f);
    n.s->shakeAt = n.t;
}

Vector3 ScreenEffects::viewOffset() {
    auto n = ScreenState();
    if (!n.s) return Vector3::zero();
    Vector3 out = Vector3::zero();
    const float tk = static_cast<float>(n.t - n.s->kickAt);
    // Up in 40 ms, back down over the next 160 ms.
    if (tk >= 0 && tk < 0.2f) out.x += n.s->kick * (tk < 0.04f ? tk / 0.04f : std::exp(-(tk - 0.04f) / 0.05f));
    // Kick and shake are timed separately and summed, so a shot during a blast shows both. The
    // three axes swing at different rates and phases to keep the motion from looking like one
    // repeated sway; roll gets half the strength.
    const float ts = static_cast<float>(n.t - n.s->shakeAt);
    const float k = ts / n.s->shakeSeconds;
    if (k >= 0 && k < 1) {
        const float a = n.s->shake * (1 - k) * (1 - k);
        out +=
            Vector3{a * std::sin(ts * 53.0f), a * std::sin(ts * 41.0f + 1.3f), 0.5f * a * std::sin(ts * 29.0f + 2.1f)};
    }
    return out;
}

void CameraShake::Reflect(Reflector& r) {
    r.Field("strength", strength);
    r.Field("inner", inner);
    r.Field("radius", radius);
    r.Field("duration", duration);
}

float CameraShake::StrengthAt(float distance) const {
    // Without this case the division below would be by zero or a negative number; the fade becomes
    // a hard edge at `inner`. With the default values, the strength at 16.5 units is 3 * 13.5 / 27
    // = 1.5.
    if (radius <= inner) return distance <= inner ? strength : 0.0f;
    return strength * std::clamp((radius - distance) / (radius - inner), 0.0f, 1.0f);
}

// Distance is measured once, at this moment; moving nearer or farther afterwards doesn't change
// the shake.
void CameraShake::OnEnable() {
    const Camera* cam = Camera::main();
    if (!cam) return;
    ScreenEffects::Shake(StrengthAt(Vector3::Distance(cam->transform().position(), transform().position())), duration);
}

void ScreenFlash::Reflect(Reflector& r) {
    r.Field("strength", strength);
    r.Field("inner", inner);
    r.Field("radius", radius);
    r.Field("duration", duration);
}

void ScreenFlash::OnEnable() {
    const Camera* cam = Camera::main();
    if (!cam) return;
    // Kept unnormalised because its length drives the falloff and its direction the test for
    // looking away. That test is skipped within 0.5 units, where the direction means little and
    // the division could be by zero; beyond that, a flash more than about 78 degrees off the
    // camera's forward is halved.
    const Vector3 to = transform().position() - cam->transform().position();
    const float d = to.magnitude();
    float s = radius <= inner ? (d <= inner ? strength : 0.0f)
                              : strength * std::clamp((radius - d) / (radius - inner), 0.0f, 1.0f);
    // Seen from behind it still dazzles, less.
    if (d > 0.5f && Vector3::Dot(cam->transform().forward(), to / d) < 0.2f) s *= 0.5f;
    ScreenEffects::WhiteOut(s, duration);
}

// Renderer has no entry: its worldBounds() is pure virtual, so no object of that type can be
// created.
REGISTER_COMPONENT(CameraShake);
REGISTER_COMPONENT(ScreenFlash);
REGISTER_COMPONENT(MeshRenderer);
REGISTER_COMPONENT(SkinnedMeshRenderer);
REGISTER_COMPONENT(LineRenderer);
REGISTER_COMPONENT(Light);
REGISTER_COMPONENT(ParticleEffect);
REGISTER_COMPONENT(RenderSettings);
