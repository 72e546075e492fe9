/*
 * Keeps an off-screen framebuffer for the scene and copies its picture to the caller's framebuffer
 * through one grading shader. Target has to come first in a frame, since Draw returns at once
 * while no framebuffer exists; the scene is rendered in between. Target remakes storage when the
 * size changes, and Draw builds the program and vertex array on first use. Both share the GL names
 * held here until Release deletes them.
 */
#include "engine/render/FinalPass.h"

namespace {
// One triangle over the whole screen: no vertex buffer, the corners come from the vertex id.
const char* kVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
uniform sampler2D uScene;
uniform uint uFrame;     // the grain's pattern: game time in 24ths of a second
uniform float uGrain;    // amplitude, 0..1 of full scale
uniform vec2 uHurt;      // strength, aspect correction of the red edges
uniform float uWhite;
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
// Filmic curve fitted to the usual cinema one, scaled so the scene's white stays white: the
// scene is already 0..1, so what the curve gives is its shape, a toe that deepens the darks and
// a shoulder that rolls the highlights off.
vec3 Filmic(vec3 x) {
    x *= 0.6;
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14) * (1.0 / 0.6732), 0.0, 1.0);
}
uint Hash(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}
void main() {
    ivec2 px = ivec2(gl_FragCoord.xy);
    vec3 c = Filmic(texelFetch(uScene, px, 0).rgb);
    // Cold night grade: shadows lean blue, a little colour goes out of the mids; warm highlights
    // (torches, fire) keep theirs.
    float lum = dot(c, vec3(0.2126, 0.7152, 0.0722));
    float shadow = 1.0 - smoothstep(0.0, 0.45, lum);
    c = mix(c, vec3(lum), 0.15 * shadow);
    c *= mix(vec3(1.0), vec3(0.84, 0.95, 1.16), shadow * 0.7);
    // Darker corners (by the squared distance from the middle: no square root per pixel).
    vec2 q = vUv * 2.0 - 1.0;
    vec2 e = q * vec2(1.0, 0.8);
    c *= 1.0 - 0.38 * clamp((dot(e, e) - 0.15) * 0.5, 0.0, 1.0);
    if (uHurt.x > 0.0) {
        // Red edges of a hurt player: clear in the middle, red toward the corners.
        float r = length(vec2(q.x, q.y / uHurt.y));
        float red = r < 1.0 ? 0.6 * clamp((r - 0.55) / 0.45, 0.0, 1.0) : 0.6 + 0.35 * clamp((r - 1.0) / 0.6, 0.0, 1.0);
        c = mix(c, vec3(0.45, 0.0, 0.0), red * uHurt.x);
    }
    // Grain: a fresh pattern for each 24th of a second of game time, the same for the same time.
    uint h = Hash(uint(px.x) + uint(px.y) * 4099u + uFrame * 0x9e3779b9u);
    float n = float(h & 0xffffu) * (2.0 / 65535.0) - 1.0;
    c += n * uGrain * (1.0 - 0.5 * lum);
    if (uWhite > 0.0) c = mix(c, vec3(1.0, 1.0, 0.97), uWhite);
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";
}  // namespace

GLuint FinalPass::Target(int width, int height) {
    if (fbo_ && width == width_ && height == height_) return fbo_;
    // A size that failed is not tried again on each call; asking for another size tries anew.
    if (failed_ && width == width_ && height == height_) return 0;
    // The caller's framebuffer binding is put back below, so making the target does not redirect
    // its drawing.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    // A resize keeps the three names and only gives the texture and renderbuffer new storage.
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &color_);
        glGenRenderbuffers(1, &depth_);
    }
    width_ = width, height_ = height;
    glBindTexture(GL_TEXTURE_2D, color_);
    // RGBA8: every ES 3.0 device can render to it without an extension.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter wants mipmaps, and this texture has one level: without a plain
    // filter it would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        // Release clears the failure flag and the size, so both are set after it; the other way
        // round, the failure would be forgotten.
        Release();
        failed_ = true;
        width_ = width, height_ = height;
        return 0;
    }
    failed_ = false;
    return fbo_;
}

// The shader fetches texels by pixel position without scaling, so width and height must be those
// last given to Target. On return `into` stays bound with this viewport, and scissor, depth test,
// culling and blending stay off.
void FinalPass::Draw(GLuint into, int width, int height, const Look& look) {
    if (!fbo_) return;
    if (!program_) {
        program_ = std::make_unique<ShaderProgram>();
        program_->Build("final pass", kVertex, kFragment);
    }
    if (!vao_) glGenVertexArrays(1, &vao_);  // a core context draws nothing without one bound
    glBindFramebuffer(GL_FRAMEBUFFER, into);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    program_->Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_);
    glUniform1i(program_->Uniform("uScene"), 0);
    // Time 10.03 gives 240.72, cut to frame 240, the same pattern as at 10.0. Going through a
    // 64-bit integer and keeping the low 32 bits lets a large count wrap, where a direct
    // conversion to unsigned would be undefined.
    const double frame = static_cast<double>(look.time) * 24.0;
    glUniform1ui(program_->Uniform("uFrame"), static_cast<GLuint>(static_cast<long long>(frame) & 0xffffffffLL));
    glUniform1f(program_->Uniform("uGrain"), kGrainLevels / 255.0f);
    const float aspect = static_cast<float>(width) / static_cast<float>(height > 0 ? height : 1);
    // The divisor flattens the red ring on wide screens. At 16:9 it is 1.778 / 1.3 = 1.37, so the
    // middle of the top edge has r = 0.73 and red 0.24, while the middle of a side has r = 1 and
    // red 0.6. The cap at 2 stops wider screens from losing more at the top.
    glUniform2f(program_->Uniform("uHurt"), look.hurt, (aspect < 2.0f ? aspect : 2.0f) / 1.3f);
    glUniform1f(program_->Uniform("uWhite"), look.whiteout < 1.0f ? look.whiteout : 1.0f);
    glBindVertexArray(vao_);
    // Ids 0, 1 and 2 give corners (-1, -1), (3, -1) and (-1, 3): the part inside the screen covers
    // it exactly, with no diagonal seam.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The depth mask also governs glClear, so leaving it off would stop later depth clears.
    glDepthMask(GL_TRUE);
}

// Deletes only what exists and zeroes the names, so a second call does nothing and Target can
// start afresh. Names still held need their context current here.
void FinalPass::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    fbo_ = color_ = depth_ = vao_ = 0;
    width_ = height_ = 0;
    failed_ = false;
    program_.reset();
}
