#pragma once
// The renderer as a part of the frame: at step 9 it draws the scene, then the UI and any
// playing cut-scene over it, into the GL context the host made current. Registered only for
// worlds with a window, so headless runs and tests never touch GL unless they add it.
#include <memory>

#include "engine/WorldSystem.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/UiPainter.h"

class RenderSystem final : public WorldSystem {
public:
    explicit RenderSystem(World& w);
    ~RenderSystem() override;

    void Render() override;

    // Draws now, into the bound framebuffer at the screen size of the world's input state.
    void DrawFrame();
    // Figures of the last frame: the scene's draws plus the UI's.
    [[nodiscard]] RenderStats stats() const;
    [[nodiscard]] SceneRenderer* scene() { return scene_.get(); }
    [[nodiscard]] UiPainter* ui() { return ui_.get(); }

private:
    World& world_;
    std::unique_ptr<SceneRenderer> scene_;  // made at the first frame, once a context exists
    std::unique_ptr<UiPainter> ui_;
};
