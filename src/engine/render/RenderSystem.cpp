#include "engine/render/RenderSystem.h"

#include "platform/World.h"

RenderSystem::RenderSystem(World& w) : world_(w) {}

RenderSystem::~RenderSystem() {
    // The UI painter was built on the scene's textures, so it goes first.
    ui_.reset();
    scene_.reset();
}

void RenderSystem::Render() { DrawFrame(); }

void RenderSystem::DrawFrame() {
    // After a lost context the renderers are made again in the current one; the old ones go
    // without deleting anything.
    if (scene_ && (scene_->gpuLost() || ui_->gpuLost())) {
        ui_.reset();
        scene_.reset();
    }
    if (!scene_) {
        scene_ = std::make_unique<SceneRenderer>();
        ui_ = std::make_unique<UiPainter>(scene_->textures());
    }
    const int w = world_.input().screenWidth(), h = world_.input().screenHeight();
    scene_->Render(world_, w, h);
    ui_->Draw(world_, w, h);
}

RenderStats RenderSystem::stats() const {
    RenderStats s = scene_ ? scene_->stats() : RenderStats{};
    if (ui_) s.drawCalls += ui_->drawCalls();
    return s;
}

REGISTER_WINDOW_SYSTEM(RenderSystem, 900);
