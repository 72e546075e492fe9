#pragma once
#include <vector>

#include "engine/WorldSystem.h"
#include "platform/Rendering.h"

// What is drawn this frame, kept by the world as renderers, lights and effects are enabled
// and disabled, so the renderer never walks the whole scene.
class RenderRegistry final : public WorldSystem {
public:
    explicit RenderRegistry(World& w) : world_(w) {}

    struct Quality {
        int masterTextureLimit = 0;
        AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Disable;
        int antiAliasing = 0;
    };
    Quality quality;

    // The screen-wide feedback (ScreenEffects), in scaled seconds of this world's clock.
    struct Screen {
        float health = 1;
        double hurtAt = -1e9;
        float white = 0, whiteSeconds = 1;
        double whiteAt = -1e9;
        float kick = 0;
        double kickAt = -1e9;
        float shake = 0, shakeSeconds = 1;
        double shakeAt = -1e9;
    };
    Screen screen;

    [[nodiscard]] const std::vector<Renderer*>& renderers() const { return renderers_; }
    [[nodiscard]] const std::vector<Light*>& lights() const { return lights_; }
    [[nodiscard]] const std::vector<ParticleEffect*>& particles() const { return particles_; }
    // The scene's settings (null: defaults).
    [[nodiscard]] RenderSettings* settings() const;

    void Add(Renderer& r);
    void Remove(Renderer& r);
    void Add(Light& l);
    void Remove(Light& l);
    void Add(ParticleEffect& p);
    void Remove(ParticleEffect& p);
    void Add(RenderSettings& s);
    void Remove(RenderSettings& s);

    [[nodiscard]] World& world() const { return world_; }

private:
    World& world_;
    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<ParticleEffect*> particles_;
    std::vector<RenderSettings*> settings_;
};
