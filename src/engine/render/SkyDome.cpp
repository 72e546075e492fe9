/*
 * Paints the sky with one triangle whose corners come from the vertex index alone, so no vertex
 * buffer is needed. Each corner carries an unnormalised view ray, which the fragment stage turns
 * into gradient, moon and clouds. Draw creates the program and vertex array on demand; Release
 * drops both. The depth test is left to the caller: with depth cleared to 1 it must accept equal
 * values, since GL_LESS would reject the whole sky.
 */
#include "engine/render/SkyDome.h"

#include <cmath>

namespace {
// Indices 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3), a triangle that covers the whole screen
// square.
const char* kVertex = R"(
uniform vec3 uRight;    // scaled by the half-width's tangent
uniform vec3 uUp;       // scaled by the half-height's tangent
uniform vec3 uForward;
out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    // A ray is linear in the screen position: interpolated as is, normalised per pixel.
    vRay = uForward + uRight * p.x + uUp * p.y;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only where nothing was drawn
}
)";

// The halo is m^48 * 0.45 + m^6 * 0.12, a tight glow plus a wide one, 0.57 at the moon's centre.
// The 0.12 added to h keeps the cloud division finite at the horizon.
const char* kFragment = R"(
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uMoonColor;
uniform vec3 uMoonDir;
uniform vec2 uMoonSize;  // cos of the disc's radius, cos of its soft edge's
uniform vec2 uDrift;
uniform sampler2D uClouds;
in vec3 vRay;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 d = normalize(vRay);
    float h = d.y;
    vec3 sky = mix(uHorizon, uZenith, sqrt(clamp(h, 0.0, 1.0)));
    float m = dot(d, uMoonDir);
    float disc = smoothstep(uMoonSize.y, uMoonSize.x, m);
    // Powers by squaring: a software rasteriser pays dearly for pow() on every sky pixel.
    float n2 = max(m, 0.0) * max(m, 0.0), n4 = n2 * n2, n16 = (n4 * n4) * (n4 * n4);
    float halo = n16 * n16 * n16 * 0.45 + n4 * n2 * 0.12;
    sky += uMoonColor * halo;
    // Clouds on a flat layer overhead, thinning toward the horizon where the fog takes over.
    vec2 uv = d.xz / (max(h, 0.0) + 0.12) * 0.18;
    // One look-up of the finest level: the texture's own octaves make the detail, and no
    // derivatives or mip blending are needed (the clouds fade out before the horizon's squeeze).
    float c = textureLod(uClouds, uv + uDrift.xy, 0.0).r;
    float cover = smoothstep(0.42, 0.75, c) * smoothstep(0.02, 0.3, h);
    // Grey-blue where the moon lights them from above, their thick middles darker, brighter
    // round the moon behind them.
    vec3 cloud = mix(uHorizon * 1.25 + uMoonColor * 0.05, uZenith * 0.8, smoothstep(0.6, 0.95, c));
    cloud = mix(cloud, uMoonColor * 0.6, clamp(halo * 1.5, 0.0, 1.0));
    vec3 moon = mix(sky, uMoonColor * (0.9 + 0.1 * c), disc);
    fragColor = vec4(mix(moon, cloud, cover * 0.8), 1.0);
}
)";
}  // namespace

void SkyDome::Draw(const View& view, const Look& look) {
    if (!program_) {
        program_ = std::make_unique<ShaderProgram>();
        program_->Build("night sky", kVertex, kFragment);
    }
    // A core profile refuses to draw without a bound vertex array, even one with no attributes.
    if (!vao_) glGenVertexArrays(1, &vao_);
    ShaderProgram& p = *program_;
    p.Use();
    const Vector3 r = view.right * view.tanHalfX, u = view.up * view.tanHalfY, f = view.forward;
    glUniform3f(p.Uniform("uRight"), r.x, r.y, r.z);
    glUniform3f(p.Uniform("uUp"), u.x, u.y, u.z);
    glUniform3f(p.Uniform("uForward"), f.x, f.y, f.z);
    glUniform3f(p.Uniform("uZenith"), look.zenith.r, look.zenith.g, look.zenith.b);
    glUniform3f(p.Uniform("uHorizon"), look.horizon.r, look.horizon.g, look.horizon.b);
    glUniform3f(p.Uniform("uMoonColor"), look.moon.r, look.moon.g, look.moon.b);
    const Vector3 md = look.moonDir.normalized();
    glUniform3f(p.Uniform("uMoonDir"), md.x, md.y, md.z);
    // Cosine falls as the angle grows, so the disc's edge (about 0.9990) is the larger value and
    // the soft rim (about 0.9984) the smaller.
    glUniform2f(p.Uniform("uMoonSize"), std::cos(kMoonRadius), std::cos(kMoonRadius * 1.25f));
    // Wrapped to the texture's period so the offset keeps its precision over a long game.
    const double t = look.time;
    // At 300 seconds the u offset is 1.05, wrapped to 0.05; the jump is invisible only if the
    // texture repeats.
    glUniform2f(p.Uniform("uDrift"), static_cast<float>(std::fmod(t * kDriftU, 1.0)),
                static_cast<float>(std::fmod(t * kDriftV, 1.0)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, look.clouds);
    glUniform1i(p.Uniform("uClouds"), 0);
    // Culling stays off afterwards too. Until the caller restores the depth mask, clearing depth
    // has no effect.
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

// Zeroing the name makes a second call harmless.
void SkyDome::Release() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    vao_ = 0;
    program_.reset();
}
