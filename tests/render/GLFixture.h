#pragma once
// A hidden window with a GL context (SDL's offscreen driver when no display is named), and
// a headless test world that draws into it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/sdl/SdlWindow.h"
#include "support/TestWorld.h"

class GLFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions o;
        o.hidden = true;
        window_ = std::make_unique<SdlWindow>(o);
    }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        window_->MakeCurrent();
        world_ = std::make_unique<TestWorld>();
        world_->world().input().SetScreenSize(kW, kH);
        render_ = static_cast<RenderSystem*>(
            &world_->world().AddSystem(std::make_unique<RenderSystem>(world_->world()), 900));
    }
    void TearDown() override { world_.reset(); }

    // One frame, then what it drew.
    TexturePixels Frame() {
        world_->Step();
        return Screenshot::Capture(kW, kH);
    }
    // The pixel at (x, y), origin bottom left.
    static Color At(const TexturePixels& px, int x, int y) {
        const uint8_t* p =
            &px.rgba[(static_cast<size_t>(y) * static_cast<size_t>(px.width) + static_cast<size_t>(x)) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }

    static constexpr int kW = 640, kH = 360;
    static inline std::unique_ptr<SdlWindow> window_;
    std::unique_ptr<TestWorld> world_;
    RenderSystem* render_ = nullptr;
};
