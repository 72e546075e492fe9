#pragma once
// The night sky behind everything: one full-screen triangle on the far plane, drawn after the
// opaque scene where nothing else stands (the depth test keeps it off what is drawn). A gradient
// from the fog's colour at the horizon to the sky's overhead, the moon as a disc with a soft
// halo where the main light comes from, and clouds from a tiling noise texture drifting with
// the game's clock (a paused game's clouds stand still).
//
// GL objects are made on first use and remade after Release() or a lost context.
#include <epoxy/gl.h>

#include <memory>

#include "engine/render/GpuResources.h"
#include "engine/render/ShaderProgram.h"
#include "platform/Math.h"

class SkyDome final : public GpuHolder {
public:
    struct View {
        Vector3 right, up, forward;  // the camera's axes in the world
        float tanHalfX = 1, tanHalfY = 1;
    };
    struct Look {
        Color zenith, horizon, moon;
        Vector3 moonDir{0, 1, 0};  // toward the moon
        float time = 0;            // game seconds
        GLuint clouds = 0;         // tiling noise texture
    };

    SkyDome() = default;
    ~SkyDome() { Release(); }
    SkyDome(const SkyDome&) = delete;
    SkyDome& operator=(const SkyDome&) = delete;

    // Draws into the bound framebuffer's viewport; leaves depth writes and blending off.
    void Draw(const View& view, const Look& look);
    void Release();
    // A lost context took the names with it: forget them, delete none (the program forgets its own).
    void ForgetGpuNames() override { vao_ = 0; }

    // The moon's angular radius (radians) and the clouds' drift (texture units a second).
    static constexpr float kMoonRadius = 0.045f;
    static constexpr float kDriftU = 0.0035f, kDriftV = 0.0012f;

private:
    GLuint vao_ = 0;
    std::unique_ptr<ShaderProgram> program_;
};
