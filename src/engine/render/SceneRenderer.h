#pragma once
// The 3D part of a frame: every enabled camera in depth order draws the registry's renderers
// that pass its culling, batched by mesh, texture and blend mode into instanced draws, lit by
// the ambient light, the main directional light and the nearest point lights, under the
// scene's distance fog and low mist; then lines and particles. A scene whose RenderSettings ask
// for it gets a night sky behind the opaque scene (SkyDome) and goes through the filmic final
// pass (FinalPass) before the UI is drawn. Needs a current GL context.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/FinalPass.h"
#include "engine/render/GpuResources.h"
#include "engine/render/ParticleSimulator.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SkyDome.h"
#include "engine/render/TextureCache.h"
#include "platform/Rendering.h"

class World;
class Camera;

struct RenderStats {
    int drawCalls = 0;
    long long triangles = 0;
    int visibleRenderers = 0;  // passed culling
    int culledRenderers = 0;
    int cameras = 0;
    // CPU milliseconds spent collecting, culling and sorting the draw lists (no GL calls but
    // the first uploads of a mesh or texture).
    double buildMs = 0;
};

class SceneRenderer final : public GpuHolder {
public:
    SceneRenderer();
    ~SceneRenderer() override;

    // The context is gone: this renderer draws no more and deletes nothing; its owner makes
    // a new one in the next context (every name it holds is made again by its constructor or
    // on first use, from the meshes' and textures' CPU-side data).
    void ForgetGpuNames() override { gpuLost_ = true; }
    [[nodiscard]] bool gpuLost() const { return gpuLost_; }

    // Draws the scene into the framebuffer bound now, `width` x `height` pixels.
    void Render(World& world, int width, int height);
    [[nodiscard]] const RenderStats& stats() const { return stats_; }
    [[nodiscard]] TextureCache& textures() { return textures_; }
    // Multisample count in use for the last frame (0: none).
    [[nodiscard]] int samplesInUse() const { return msaaSamples_; }

    // Point lights that light a frame: the nearest kPixelLights per pixel, the rest per vertex.
    static constexpr int kMaxPointLights = 8;
    static constexpr int kPixelLights = 4;
    [[nodiscard]] int lightsInUse() const { return lightsInUse_; }
    // Whether the last frame drew the main light's shadows (its light's `shadows` is on).
    [[nodiscard]] bool shadowsDrawn() const { return shadowsOn_; }
    // Texels across the shadow map, and how far from the camera shadows reach (units).
    static constexpr int kShadowSize = 512;
    static constexpr float kShadowDistance = 40.0f;
    // Instances drawn times the pixel lights each got, over the last frame.
    [[nodiscard]] int pixelLightsDrawn() const { return pixelLightsDrawn_; }
    // Whether the last frame went through the filmic final pass (the scene's look asks for it).
    [[nodiscard]] bool finalPassDrawn() const { return finalDrawn_; }
    // A flickering light's intensity factor at game time `time`: 1 - amount * a smooth noise in
    // [0, 1), the same for the same time and place.
    [[nodiscard]] static float FlameFlicker(double time, float amount, Vector3 where);
    // Throws away the sky's and the final pass's GL objects; they are made again when next drawn.
    void ReleaseAtmosphere() {
        sky_.Release();
        final_.Release();
    }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0, skinVbo = 0;
        GLsizei indexCount = 0;
        std::shared_ptr<const MeshData> source;  // keeps the data the buffers were made from
    };
    struct Instance {
        float model[16];
        float color[4];
        float emission[4];  // rgb, then 1 for unlit
        float uvST[4];      // scale xy, offset zw
        float extra[4];     // skinned: x is the figure's row in the palette
    };
    struct DrawItem {
        const GpuMesh* mesh;
        GLuint texture;
        RenderMode mode;
        float depth;       // distance to the camera
        float groupDepth;  // the nearest of its mesh and texture group (opaque)
        Bounds box;        // world bounds
        bool skinned;      // blends joints from the palette
        Instance inst;
    };
    struct FxVertex {
        float pos[3];
        float uv[2];
        float color[4];
    };

    static uint64_t GroupKey(const DrawItem& d) {
        return (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(d.mesh)) << 20) ^ d.texture;
    }
    void DrawCamera(World& world, Camera& cam, int width, int height);
    void SetupLights(World& world, Vector3 camPos);
    // The moon's depth from above, when its light asks for shadows.
    void DrawShadowMap(World& world, const Camera& cam, const Bounds& seen);
    void BindInstances(const GpuMesh& mesh, size_t firstInstance);
    // Sets the lights reaching `box` and makes the matching program current; returns how many
    // light it per pixel.
    int UseLightsFor(const Bounds& box, bool skinned = false);
    // A skinned renderer's row in this frame's palette (its joints' matrices and region
    // colours), added on first use; its world bounds come from the joints.
    int PaletteRow(const SkinnedMeshRenderer& r, Bounds& box);
    void UploadPalette();
    // Skinned renderers drawn with joints (bones set and a mesh with weights).
    static const SkinnedMeshRenderer* SkinnedOf(const MeshRenderer& r);
    void DrawItems(std::vector<DrawItem>& items, size_t begin, size_t end);
    void DrawEffects(World& world, Vector3 camPos, Vector3 camRight, Vector3 camUp, const Matrix4& viewProj, int mask,
                     float pixel);
    // The red edges of a hurt player and a flash's white-out, over the whole frame.
    void DrawScreenEffects(int width, int height);
    // Index list for at least `quads` four-vertex quads in the effects' buffer.
    void EnsureQuadIndices(size_t quads);
    const GpuMesh* MeshFor(const MeshRenderer& r);
    const GpuMesh* Upload(std::shared_ptr<const MeshData> data);
    void PrepareTarget(int width, int height, int samples);
    void ResolveTarget(int width, int height);

    struct PointSlot {
        float key;  // how far outside its reach the camera is (nearest first)
        Vector3 pos;
        float range;
        Color c;
    };
    std::vector<PointSlot> lights_;                  // this camera's point lights, nearest first
    ShaderProgram lit_[2][kPixelLights + 1];         // without and with shadows, by the number of pixel lights
    ShaderProgram litSkinned_[2][kPixelLights + 1];  // the same for skinned figures
    ShaderProgram depth_;                            // the shadow map's pass
    ShaderProgram depthSkinned_;
    // A row per skinned figure drawn this frame: kPaletteBones joints as three texels each (the
    // rows of its matrix), then its region colours from texel 60.
    static constexpr int kPaletteBones = 20;
    static constexpr int kPaletteWidth = 72;
    static constexpr float kFigureNear = 9.0f;  // metres: farther figures draw their coarse mesh
    GLuint paletteTex_ = 0;
    std::vector<float> palette_;
    std::vector<std::pair<const SkinnedMeshRenderer*, int>> paletteRows_;
    int paletteUploaded_ = -1;  // rows on the GPU
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    Matrix4 shadowMatrix_;
    bool shadowsOn_ = false;
    std::vector<DrawItem> casters_;
    ShaderProgram fx_;
    TextureCache textures_;
    GLuint instanceVbo_ = 0;
    GLuint fxVao_ = 0, fxVbo_ = 0, fxIbo_ = 0;
    GLuint softDisc_ = 0;
    std::unordered_map<const MeshData*, GpuMesh> meshes_;
    std::vector<DrawItem> items_;
    std::vector<std::pair<uint64_t, float>> groupDepth_;  // nearest depth of each group, by key
    std::vector<Instance> instances_;
    std::vector<FxVertex> fxVerts_;
    std::vector<Particle> particles_;
    std::vector<Camera*> cameras_;  // kept from frame to frame
    size_t fxIndexQuads_ = 0;
    RenderStats stats_;

    // Multisampled target (when the quality asks for it), resolved into the caller's framebuffer.
    GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
    int msaaSamples_ = 0, msaaW_ = 0, msaaH_ = 0;
    GLint targetFbo_ = 0;
    GLuint resolveFbo_ = 0;  // where the scene's picture ends: the caller's or the final pass's
    FinalPass final_;
    SkyDome sky_;
    bool finalDrawn_ = false;
    Vector3 moonDir_{0, 1, 0};
    Color moonColor_ = Color::black();
    std::vector<std::pair<float, Bounds>> rooms_;  // interiors by distance to the camera
    double gameTime_ = 0;
    float time_ = 0;
    int lightsInUse_ = 0;
    int pixelLightsDrawn_ = 0;
    bool gpuLost_ = false;
};
