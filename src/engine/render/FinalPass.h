#pragma once
// The frame's last 3D step: the scene is drawn into an off-screen RGBA8 target (a multisampled
// frame is resolved into it), then one full-screen triangle puts it on the caller's framebuffer
// with a filmic tone curve, a cold grade (blue shadows), a vignette, film grain and the hurt
// player's red edges. The UI is drawn after it, untouched.
//
// Grain is keyed to the game's clock, never the wall clock: a paused game shows the very same
// picture frame after frame.
//
// GL objects are made on first use and remade after Release() or a lost context.
#include <epoxy/gl.h>

#include <memory>

#include "engine/render/GpuResources.h"
#include "engine/render/ShaderProgram.h"

class FinalPass final : public GpuHolder {
public:
    struct Look {
        float time = 0;      // game seconds: picks the grain's pattern
        float hurt = 0;      // 0..1 red edges of a hurt player
        float whiteout = 0;  // 0..1 a flash's white-out
    };

    FinalPass() = default;
    ~FinalPass() { Release(); }
    FinalPass(const FinalPass&) = delete;
    FinalPass& operator=(const FinalPass&) = delete;

    // The off-screen framebuffer of `width` x `height` (made or resized as needed), or 0 when the
    // driver cannot make one (the caller then draws straight to its own target).
    GLuint Target(int width, int height);
    // Draws the target's picture over the framebuffer `into`, all of its `width` x `height`.
    void Draw(GLuint into, int width, int height, const Look& look);
    void Release();
    // A lost context took the names with it: forget them, delete none (the program forgets its own).
    void ForgetGpuNames() override {
        fbo_ = color_ = depth_ = vao_ = 0;
        width_ = height_ = 0;
    }

    // Grain's amplitude, in 8-bit levels either side.
    static constexpr float kGrainLevels = 3.0f;

private:
    GLuint fbo_ = 0, color_ = 0, depth_ = 0, vao_ = 0;
    int width_ = 0, height_ = 0;
    bool failed_ = false;  // the target could not be made at this size
    std::unique_ptr<ShaderProgram> program_;
};
