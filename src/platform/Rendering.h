#pragma once
// What the game draws: materials, mesh and line renderers, lights, particle effects, the
// scene's fog and ambient light, and the graphics quality settings. The renderer
// (engine/render) reads these each frame; behaviours only read and set their fields.
//
// Scene data:
//   {"type": "MeshRenderer", "mesh": "Cube", "color": [0.4,0.3,0.2,1], "texture": "planks",
//    "textureScale": [2,1]}
//   {"type": "Light", "lightType": 1, "color": [1,0.6,0.3,1], "intensity": 2, "range": 8}
//   {"type": "ParticleEffect", "kind": 0, "loop": true}
//   {"type": "RenderSettings", "fogColor": [0.1,0.12,0.16,1], "fogStart": 25, "fogEnd": 60}
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Behaviour.h"

// ---------------------------------------------------------------- materials

// How a material mixes with what is behind it.
enum class RenderMode { Opaque = 0, Transparent = 1, Additive = 2 };

// A renderer's own look. Each renderer holds its own instance: changing one changes no other.
class Material final {
public:
    Color color = Color::white();
    // A procedural texture by name ("mud", "grass", "planks", "stone", "noise", "bark",
    // "roof", "water", "metal", "cloth", "skin", "hay"); empty: the plain colour.
    std::string texture;
    Vector2 mainTextureOffset{0, 0};  // texture units, grows without wrapping
    Vector2 mainTextureScale{1, 1};   // repeats across the surface
    Color emission = Color::black();  // added light (glows, the burning barrel)
    RenderMode renderMode = RenderMode::Opaque;
    bool unlit = false;  // ignores lights and fog (glows, the laser dot)

    // "_Color" (also "_BaseColor") is `color`, "_EmissionColor" is `emission`; other names
    // are kept and read back but change nothing drawn.
    void SetColor(const std::string& name, Color c);
    [[nodiscard]] Color GetColor(const std::string& name) const;
    // "_MainTex" is the main texture; other names are ignored.
    void SetTextureOffset(const std::string& name, Vector2 offset);
    [[nodiscard]] Vector2 GetTextureOffset(const std::string& name) const;
    void SetTextureScale(const std::string& name, Vector2 scale);
    [[nodiscard]] Vector2 GetTextureScale(const std::string& name) const;

    // Fields as they appear on a renderer in scene data.
    void ReflectFields(Reflector& r);

private:
    std::vector<std::pair<std::string, Color>> otherColors_;
};

// ---------------------------------------------------------------- meshes

enum class PrimitiveType { Cube = 0, Sphere, Capsule, Cylinder, Plane, Quad, Custom };

// A static triangle mesh in the object's local space. Normals and uvs may be empty
// (flat normals and box-projected uvs are made for it).
struct MeshData {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<uint32_t> indices;  // three per triangle
    // Skinned meshes only, per vertex: up to four joints (indices into the renderer's bones),
    // their weights (summing to one), and the region whose colour it takes.
    std::vector<std::array<uint8_t, 4>> boneIndices;
    std::vector<std::array<float, 4>> boneWeights;
    std::vector<uint8_t> regions;
};

// Named meshes made by the game's generators, shared by every renderer that names them.
namespace Meshes {
// Registers (or replaces) a mesh under its name.
void Register(std::shared_ptr<const MeshData> mesh);
[[nodiscard]] std::shared_ptr<const MeshData> Find(const std::string& name);
// "Cube", "Sphere", ... to the kind; anything else is Custom.
[[nodiscard]] PrimitiveType KindOf(const std::string& name);
}  // namespace Meshes

// ---------------------------------------------------------------- renderers

// Anything drawn in the 3D scene. Drawn while enabled and on an active object.
class Renderer : public Component {
public:
    bool castShadows = true;

    // This renderer's own material (never shared with another renderer).
    [[nodiscard]] Material& material() { return material_; }
    [[nodiscard]] const Material& material() const { return material_; }
    // Same instance as material(); the name other engines use for it.
    [[nodiscard]] Material& sharedMaterial() { return material_; }

    // The box the renderer occupies in world space (for culling).
    [[nodiscard]] virtual Bounds worldBounds() const = 0;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

    // Index in the registry's list while drawn (-1 when not).
    int registryIndex = -1;

protected:
    Material material_;
};

// A primitive or a registered mesh at the object's transform.
class MeshRenderer : public Renderer {
public:
    // "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad", or a registered mesh name.
    std::string mesh = "Cube";

    void Reflect(Reflector& r) override;

    // Uses a mesh made in code (not registered by name).
    void SetMesh(std::shared_ptr<const MeshData> m);
    [[nodiscard]] PrimitiveType kind() const;
    // The custom mesh (null for primitives or an unknown name).
    [[nodiscard]] std::shared_ptr<const MeshData> customMesh() const;
    // Bounds in local space: primitives span -0.5..0.5 (capsule and cylinder 2 tall, plane
    // 10 x 10 flat), custom meshes their vertices.
    [[nodiscard]] Bounds localBounds() const;
    [[nodiscard]] Bounds worldBounds() const override;

private:
    std::shared_ptr<const MeshData> own_;
    mutable std::string cachedName_;
    mutable std::shared_ptr<const MeshData> cached_;
    mutable Bounds cachedBounds_;
    mutable bool boundsValid_ = false;
};

// A character's body. Without bones it is drawn like a mesh renderer (posed by moving its
// object); with bones and a mesh that carries skin weights, each vertex follows its joints (on
// the GPU) and takes its region's colour, tinted by the material's colour.
class SkinnedMeshRenderer final : public MeshRenderer {
public:
    void Reflect(Reflector& r) override { MeshRenderer::Reflect(r); }
    std::vector<Ref<Transform>> bones;
    std::vector<Matrix4> bindPoses;   // per bone: the mesh's space to the bone's at rest
    std::vector<Color> regionColors;  // by vertex region; alpha: how much texture shows
    // A coarser mesh of the same skin, drawn far away and into shadows (none: the mesh).
    std::shared_ptr<const MeshData> farMesh;
    [[nodiscard]] bool skinned() const { return !bones.empty(); }
};

// A strip through `positionCount` points in world space, facing the camera (the laser beam).
class LineRenderer final : public Renderer {
public:
    LineRenderer();
    float startWidth = 0.02f;
    float endWidth = 0.02f;
    Color startColor{1, 0, 0, 1};
    Color endColor{1, 0, 0, 1};

    void Reflect(Reflector& r) override;

    [[nodiscard]] int positionCount() const { return static_cast<int>(points_.size()); }
    void SetPositionCount(int n);
    // Sets point i (grows the list when i is past its end).
    void SetPosition(int i, Vector3 p);
    [[nodiscard]] Vector3 GetPosition(int i) const;
    void SetWidth(float w) { startWidth = endWidth = w; }
    void SetColor(Color c) { startColor = endColor = c; }
    [[nodiscard]] Bounds worldBounds() const override;

private:
    std::vector<Vector3> points_;
};

// ---------------------------------------------------------------- lights

enum class LightType { Directional = 0, Point = 1 };

// A directional light shines along its object's forward; a point light fades to nothing
// at `range`. Lights while enabled and on an active object.
class Light final : public Component {
public:
    LightType lightType = LightType::Point;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    bool shadows = false;  // the main directional light casts shadows
    // 0: steady; above 0: flickers by this fraction (torches, fire).
    float flicker = 0.0f;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
    int registryIndex = -1;
};

// ---------------------------------------------------------------- particles

// Sparks, Dust, MuzzleFlash and Debris burst out around the object's up axis (a surface's
// normal, a muzzle's forward); BloodStain, BulletHole and Scorch are decals lying flat across
// that axis and fading near the end of their lifetime.
enum class ParticleKind {
    Fire = 0,
    Explosion = 1,
    Flash = 2,
    Blood = 3,
    Smoke = 4,
    Sparks = 5,
    Dust = 6,
    MuzzleFlash = 7,
    Debris = 8,
    BloodStain = 9,
    BulletHole = 10,
    Scorch = 11
};

// Billboard particles (decals: flat marks) of one kind around the object. Emission runs for `duration` seconds of
// scaled time (forever when looping); particles then live out their lifetime. Plays on
// enable when `playOnAwake`.
class ParticleEffect final : public Component {
public:
    ParticleKind kind = ParticleKind::Fire;
    bool loop = false;
    bool playOnAwake = true;
    float duration = 1.0f;  // seconds of emission
    float rate = 0.0f;      // particles per second; 0: the kind's own
    float size = 1.0f;      // scales the kind's particle size and spread
    Color tint = Color::white();

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;

    void Play();
    // Stops emitting; particles already out fade as they would.
    void Stop();
    // Stops and removes every particle at once.
    void Clear();
    // Emitting, or particles still alive.
    [[nodiscard]] bool isPlaying() const;
    [[nodiscard]] bool isEmitting() const;
    // Scaled seconds since Play (the renderer places the particles from it).
    [[nodiscard]] float age() const;
    // Scaled seconds of emission so far (stops growing at Stop or the end of the duration).
    [[nodiscard]] float emittedFor() const;
    // Lifetime of one particle of this kind, seconds.
    [[nodiscard]] float particleLifetime() const;
    // Particles per second of this kind (or `rate`).
    [[nodiscard]] float emissionRate() const;

    int registryIndex = -1;

private:
    bool playing_ = false;
    double startTime_ = 0;
    double stopTime_ = -1;  // scaled time at which Stop was called (-1: not stopped)
};

// One-shot feedback made in code at a point (a shot's flash, where it lands). The objects hold
// nothing but the effect, no collider, so they never change what a shot or a step meets, and
// they remove themselves once played. They use no random numbers of the game's own.
namespace Effects {
// A burst (or a decal) of `kind` at `position`, its up axis along `normal`; `size` scales it.
// With `seconds` above 0 it emits at the kind's own rate for that long instead (a fire).
ParticleEffect* Spawn(ParticleKind kind, Vector3 position, Vector3 normal = Vector3::up(), float size = 1.0f,
                      Color tint = Color::white(), float seconds = 0.0f);
// A point light that shines for `seconds` of scaled time, then goes.
Light* Glow(Vector3 position, Color color, float intensity, float range, float seconds);
}  // namespace Effects

// Screen-wide feedback of the running world, drawn over the 3D frame and under the HUD, and
// the main camera's kick and shake. These move the picture only: no transform changes, so the
// aim, the shots and the laser are where they would be without them.
class ScreenEffects final {
public:
    // The player's health as a fraction of the full bar (the vignette stays while it is low).
    static void SetHealth(float ratio);
    // A hit: the red edges pulse.
    static void Hurt();
    // Strength of the red edges now, 0..1.
    [[nodiscard]] static float vignette();
    // Strength of the red edges for a health ratio, `sinceHurt` scaled seconds after a hit, at
    // scaled time `t` (the low-health throb).
    [[nodiscard]] static float VignetteFor(float ratio, float sinceHurt, float t);
    // Whites the screen out by `strength` (0..1), fading over `seconds`.
    static void WhiteOut(float strength, float seconds = 2.5f);
    [[nodiscard]] static float whiteout();
    // A shot's kick: the view pitches up by `degrees` and settles back within a fifth of a second.
    static void Kick(float degrees);
    // A shake of `strength` degrees that dies out over `seconds`.
    static void Shake(float strength, float seconds = 0.6f);
    // The view's extra rotation now, degrees about the camera's own axes (x pitch up, y yaw, z roll).
    [[nodiscard]] static Vector3 viewOffset();
};

// Shakes the main camera when enabled: `strength` degrees within `inner` units, fading to
// nothing at `radius` (a blast felt from afar).
class CameraShake final : public Component {
public:
    float strength = 3.0f;
    float inner = 3.0f;
    float radius = 30.0f;
    float duration = 0.8f;
    void Reflect(Reflector& r) override;
    void OnEnable() override;
    // The strength felt `distance` units away.
    [[nodiscard]] float StrengthAt(float distance) const;
};

// Whites the screen out when enabled: fully within `inner` units of the main camera, fading to
// nothing at `radius`, and by half when the camera looks away from it.
class ScreenFlash final : public Component {
public:
    float strength = 1.0f;
    float inner = 6.0f;
    float radius = 25.0f;
    float duration = 2.5f;
    void Reflect(Reflector& r) override;
    void OnEnable() override;
};

// ---------------------------------------------------------------- scene look

// The scene's sky, fog and ambient light; one per scene (the first found is used).
class RenderSettings final : public Component {
public:
    bool fog = true;
    Color fogColor{0.09f, 0.11f, 0.15f, 1};
    float fogStart = 25.0f;
    float fogEnd = 70.0f;
    Color ambientLight{0.12f, 0.13f, 0.18f, 1};
    Color skyColor{0.05f, 0.06f, 0.09f, 1};  // what the camera clears to when it has no background of its own
    // The night's atmosphere, off unless a scene asks: a sky with the moon (opposite the main
    // light's direction) and drifting clouds behind everything, skyColor overhead and the fog's
    // colour at the horizon; and the filmic final pass (tone curve, cold grade, vignette, grain).
    bool nightSky = false;
    bool filmic = false;
    // Ground mist: fog this thick (0..1) at mistBase, thinning by e every mistHeight upward.
    float mistDensity = 0.0f;
    float mistHeight = 1.5f;
    float mistBase = 0.0f;
    // Rooms whose ambient light is scaled by interiorAmbient: corner pairs (min, max), at most
    // four boxes, the nearest to the camera.
    std::vector<Vector3> interiors;
    float interiorAmbient = 0.45f;

    void Reflect(Reflector& r) override;
    void OnEnable() override;
    void OnDisable() override;
};

// ---------------------------------------------------------------- quality

enum class AnisotropicFiltering { Disable = 0, Enable = 1, ForceEnable = 2 };

// Graphics quality of the running game; the renderer applies them at the next frame.
class QualitySettings final {
public:
    // 0 full resolution; each step halves the textures' size.
    [[nodiscard]] static int masterTextureLimit();
    static void SetMasterTextureLimit(int limit);
    [[nodiscard]] static AnisotropicFiltering anisotropicFiltering();
    static void SetAnisotropicFiltering(AnisotropicFiltering mode);
    static void SetAnisotropicFiltering(int mode) { SetAnisotropicFiltering(static_cast<AnisotropicFiltering>(mode)); }
    // Multisample count (0 or 1: none; 2, 4, 8).
    [[nodiscard]] static int antiAliasing();
    static void SetAntiAliasing(int samples);
};
