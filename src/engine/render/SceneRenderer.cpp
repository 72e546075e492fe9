/*
 * Draws a world's cameras into the framebuffer bound when Render is called. For each camera the
 * visible renderers become items sorted into instanced batches, a shadow map is drawn from the
 * moon, then come opaque batches, the sky, blended batches, and last lines and particles. Meshes
 * are uploaded once and cached, while poses go through one palette texture shared by a frame's
 * cameras. Order matters: DrawShadowMap sets the shadow state that UseLightsFor reads, and
 * SetupLights must have filled the light list before a batch is drawn. A GL context has to be
 * current throughout.
 */
#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/render/ParticleSimulator.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderRegistry.h"
#include "platform/Camera.h"
#include "platform/World.h"

namespace {
// Lighting is split for the software renderers phones are like: the ambient light, the moon
// and the farther point lights are summed per vertex, up to four point lights and the texture
// per pixel. Light slots are fixed and unrolled (indexing uniform arrays in a loop costs a
// software rasteriser several times more than straight-line code), and each batch draws with
// the program that has just as many pixel lights as reach it.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iUvST;
#ifdef SKINNED
// Skinned figures: each vertex blends up to four joints' matrices, read with the figure's
// region colours from its row of the palette texture (see kPaletteWidth).
layout(location = 10) in vec4 iExtra;  // x: the palette row
layout(location = 11) in vec4 aBones;
layout(location = 12) in vec4 aWeights;
layout(location = 13) in float aRegion;
uniform highp sampler2D uPalette;
out float vDetail;
mat4 Bone(int row, float b) {
    int x = int(b) * 3;
    vec4 r0 = texelFetch(uPalette, ivec2(x, row), 0);
    vec4 r1 = texelFetch(uPalette, ivec2(x + 1, row), 0);
    vec4 r2 = texelFetch(uPalette, ivec2(x + 2, row), 0);
    return mat4(r0.x, r1.x, r2.x, 0.0, r0.y, r1.y, r2.y, 0.0, r0.z, r1.z, r2.z, 0.0, r0.w, r1.w, r2.w, 1.0);
}
#endif
uniform mat4 uViewProj;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec4 uVertexPosRange[4];
uniform vec3 uVertexColor[4];
uniform vec3 uFog;  // start, end, on
uniform vec3 uCamPos;
uniform vec4 uMist;  // density at the base, height over which it thins by e, base, 0
// Rooms (corner pairs) whose ambient is scaled by uRoomAmbient; unused ones are empty boxes.
uniform vec3 uRoomMin[4];
uniform vec3 uRoomMax[4];
uniform float uRoomAmbient;
#ifdef SHADOWS
uniform mat4 uShadowMatrix;
out vec4 vShadow;
out vec3 vSun;
#endif
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
#ifdef SKINNED
out vec4 vColor;  // by region
#else
flat out vec4 vColor;  // one per instance: no need to interpolate
#endif
flat out vec4 vEmission;
out vec4 vLightFog;  // light summed here, fog amount
vec3 PointLight(vec4 pr, vec3 col, vec3 p, vec3 n) {
    vec3 d = pr.xyz - p;
    float dist2 = dot(d, d);
    float att = clamp(1.0 - dist2 / (pr.w * pr.w), 0.0, 1.0);
    return col * (att * att * clamp(dot(n, d) * inversesqrt(dist2 + 1e-4) * 0.75 + 0.25, 0.0, 1.0));
}
float Inside(vec3 lo, vec3 hi, vec3 p) {
    vec3 s = step(lo, p) * step(p, hi);
    return s.x * s.y * s.z;
}
void main() {
#ifdef SKINNED
    int row = int(iExtra.x);
    mat4 model = Bone(row, aBones.x) * aWeights.x + Bone(row, aBones.y) * aWeights.y +
                 Bone(row, aBones.z) * aWeights.z + Bone(row, aBones.w) * aWeights.w;
    vec4 region = texelFetch(uPalette, ivec2(60 + int(aRegion), row), 0);
    vColor = vec4(iColor.rgb * region.rgb, iColor.a);
    vDetail = region.a;
#else
    mat4 model = mat4(iM0, iM1, iM2, iM3);
    vColor = iColor;
#endif
    vec4 wp = model * vec4(aPos, 1.0);
    vWorldPos = wp.xyz;
    // Rotation times scale: the normal goes through the rotation with the scale divided out.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
    vec3 n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-8))));
    vNormal = n;
    vUv = aUv * iUvST.xy + iUvST.zw;
    vEmission = iEmission;
    vec3 sun = uSunColor * max(dot(n, -uSunDir), 0.0);
    // Indoors the sky's light hardly reaches: a room's walls and floor get less of the ambient.
    float room = max(max(Inside(uRoomMin[0], uRoomMax[0], wp.xyz), Inside(uRoomMin[1], uRoomMax[1], wp.xyz)),
                     max(Inside(uRoomMin[2], uRoomMax[2], wp.xyz), Inside(uRoomMin[3], uRoomMax[3], wp.xyz)));
    vec3 ambient = uAmbient * mix(1.0, uRoomAmbient, room);
#ifdef SHADOWS
    vec3 light = ambient;
    vSun = sun;  // put out per pixel, where the shadow map says
    vShadow = uShadowMatrix * wp;
#else
    vec3 light = ambient + sun;
#endif
    light += PointLight(uVertexPosRange[0], uVertexColor[0], wp.xyz, n);
    light += PointLight(uVertexPosRange[1], uVertexColor[1], wp.xyz, n);
    light += PointLight(uVertexPosRange[2], uVertexColor[2], wp.xyz, n);
    light += PointLight(uVertexPosRange[3], uVertexColor[3], wp.xyz, n);
    float dist = length(wp.xyz - uCamPos);
    float fog = uFog.z * clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    // Ground mist: thick low down, thinning upward, and only some way off (not round one's feet).
    float mist = uMist.x * exp(-max(wp.y - uMist.z, 0.0) / uMist.y) * clamp((dist - 3.0) / 20.0, 0.0, 1.0);
    vLightFog = vec4(light, 1.0 - (1.0 - fog) * (1.0 - mist));
    gl_Position = uViewProj * wp;
}
)";

// Adds up light in three parts: the per-vertex sum from vLightFog.rgb, the moon's share scaled by
// what the shadow map lets through, and PIXEL_LIGHTS point lights worked out here. PointLight is
// the vertex shader's formula again, so a lamp that moves between a vertex slot and a pixel slot
// keeps its strength: at half its range the falloff is (1 - 0.25) squared, 0.5625, and a face
// edge-on to it still gets a quarter of that. The alpha of vEmission is a flag rather than an
// opacity.
const char* kLitFragment = R"(
uniform sampler2D uTex;
uniform vec4 uPointPosRange[4];
uniform vec3 uPointColor[4];
uniform vec3 uFogColor;
#ifdef SHADOWS
uniform highp sampler2DShadow uShadow;
uniform float uShadowTexel;  // one texel of the shadow map, in its coordinates
in vec4 vShadow;
in vec3 vSun;
#endif
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
#ifdef SKINNED
in vec4 vColor;
in float vDetail;  // how much of the texture shows on this region
#else
flat in vec4 vColor;
#endif
flat in vec4 vEmission;
in vec4 vLightFog;
layout(location = 0) out vec4 fragColor;
vec3 PointLight(vec4 pr, vec3 col, vec3 n) {
    vec3 d = pr.xyz - vWorldPos;
    float dist2 = dot(d, d);
    float att = clamp(1.0 - dist2 / (pr.w * pr.w), 0.0, 1.0);
    // Half-wrapped so a torch also lights what faces a little away from it.
    return col * (att * att * clamp(dot(n, d) * inversesqrt(dist2 + 1e-4) * 0.75 + 0.25, 0.0, 1.0));
}
void main() {
#ifdef SKINNED
    vec4 base = vec4(mix(vec3(1.0), texture(uTex, vUv).rgb * 1.25, vDetail), 1.0) * vColor;
#else
    vec4 base = texture(uTex, vUv) * vColor;
#endif
    vec3 light = vLightFog.rgb;
#ifdef SHADOWS
    // Soft edges: two filtered compares a texel apart across the diagonal (each one already
    // blends 2 x 2 texels), so an edge fades over two texels instead of stepping; four taps
    // looked no better at the village's distances and cost the software rasteriser a lot more.
    float z = min(vShadow.z, 1.0);
    vec2 t = vec2(0.5, -0.5) * uShadowTexel;
    float seen = texture(uShadow, vec3(vShadow.xy + t, z)) + texture(uShadow, vec3(vShadow.xy - t, z));
    light += vSun * (seen * 0.5);
#endif
#if PIXEL_LIGHTS > 0
    vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
    light += PointLight(uPointPosRange[0], uPointColor[0], n);
#endif
#if PIXEL_LIGHTS > 1
    light += PointLight(uPointPosRange[1], uPointColor[1], n);
#endif
#if PIXEL_LIGHTS > 2
    light += PointLight(uPointPosRange[2], uPointColor[2], n);
#endif
#if PIXEL_LIGHTS > 3
    light += PointLight(uPointPosRange[3], uPointColor[3], n);
#endif
    vec3 lit = mix(base.rgb * light + vEmission.rgb, uFogColor, vLightFog.a);
    // Unlit materials (glows, the laser dot) ignore lights and fog.
    fragColor = vec4(vEmission.a > 0.5 ? base.rgb + vEmission.rgb : lit, base.a);
}
)";

// Takes corners that are already in world space, with a colour each, so there is no model matrix
// or instance data. Locations 0 to 2 match the layout the constructor gives fxVao_.
// DrawScreenEffects reuses it with an identity uViewProj to draw straight in clip space.
const char* kFxVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorldPos;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorldPos = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Fog is measured per pixel from the camera and applied by blend mode. With fog from 25 to 70, a
// sprite 47.5 away has f = 0.5: an additive one adds half its colour, a blended one is mixed
// halfway to the fog's. Mixing an additive sprite toward the fog colour would brighten the fog
// behind it.
const char* kFxFragment = R"(
uniform sampler2D uTex;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform vec3 uCamPos;
uniform float uAdditive;
in vec2 vUv;
in vec4 vColor;
in vec3 vWorldPos;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = texture(uTex, vUv) * vColor;
    float dist = length(vWorldPos - uCamPos);
    float f = uFog.z * clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
    // Added light fades out in fog; blended colour turns to the fog's.
    c.rgb = uAdditive > 0.5 ? c.rgb * (1.0 - f) : mix(c.rgb, uFogColor, f);
    fragColor = c;
}
)";

// Uses the same attribute locations as the lit vertex shader, so the shadow pass can draw the same
// vertex arrays and BindInstances setup without a second layout.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

// The skinning has to stay the same as in the lit vertex shader, Bone included, or a figure's
// shadow would be cast by a different pose from the one on screen.
const char* kDepthSkinnedVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 10) in vec4 iExtra;
layout(location = 11) in vec4 aBones;
layout(location = 12) in vec4 aWeights;
uniform highp sampler2D uPalette;
uniform mat4 uLightViewProj;
mat4 Bone(int row, float b) {
    int x = int(b) * 3;
    vec4 r0 = texelFetch(uPalette, ivec2(x, row), 0);
    vec4 r1 = texelFetch(uPalette, ivec2(x + 1, row), 0);
    vec4 r2 = texelFetch(uPalette, ivec2(x + 2, row), 0);
    return mat4(r0.x, r1.x, r2.x, 0.0, r0.y, r1.y, r2.y, 0.0, r0.z, r1.z, r2.z, 0.0, r0.w, r1.w, r2.w, 1.0);
}
void main() {
    int row = int(iExtra.x);
    mat4 skin = Bone(row, aBones.x) * aWeights.x + Bone(row, aBones.y) * aWeights.y +
                Bone(row, aBones.z) * aWeights.z + Bone(row, aBones.w) * aWeights.w;
    gl_Position = uLightViewProj * (skin * vec4(aPos, 1.0));
}
)";

// The shadow target has no colour buffer, so this output goes nowhere; the depth written by the
// rasteriser is the result.
const char* kDepthFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Points with Dot(n, p) + d >= 0 lie on the inner side. n is not unit length, so the sign of that
// sum means something but its size is not a distance.
struct Plane {
    Vector3 n;
    float d;
};

// Reads the six clip planes off a view-projection matrix. A point is inside when -w <= x <= w, and
// likewise for y and z, so each plane is the matrix's last row plus or minus one of the others;
// row() gathers a row from the column-by-column storage. The order is left, right, bottom, top,
// near, far.
std::array<Plane, 6> FrustumPlanes(const Matrix4& m) {
    auto row = [&](int i) { return std::array<float, 4>{m.m[i], m.m[4 + i], m.m[8 + i], m.m[12 + i]}; };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<Plane, 6> p;
    auto make = [](std::array<float, 4> a, std::array<float, 4> b, float sign) {
        return Plane{{a[0] + sign * b[0], a[1] + sign * b[1], a[2] + sign * b[2]}, a[3] + sign * b[3]};
    };
    p[0] = make(r3, r0, 1);
    p[1] = make(r3, r0, -1);
    p[2] = make(r3, r1, 1);
    p[3] = make(r3, r1, -1);
    p[4] = make(r3, r2, 1);
    p[5] = make(r3, r2, -1);
    return p;
}

// Tests one corner per plane, the one farthest along the plane's normal: if even that lies behind,
// the whole box does. The test errs on the side of drawing, since a box near a frustum edge can be
// outside without any single plane having all of it behind.
bool Visible(const std::array<Plane, 6>& planes, const Bounds& b) {
    for (const Plane& p : planes) {
        Vector3 v{p.n.x >= 0 ? b.max.x : b.min.x, p.n.y >= 0 ? b.max.y : b.min.y, p.n.z >= 0 ? b.max.z : b.min.z};
        if (Vector3::Dot(p.n, v) + p.d < 0) return false;
    }
    return true;
}

// Gives the axis-aligned box round a transformed box without visiting its eight corners: the
// centre goes through the matrix and the half-size through the absolute values of its 3 x 3 part.
// A unit cube turned 45 degrees about y gets a half-width of 0.5 * 0.707 + 0.5 * 0.707 = 0.707 in
// x and z.
Bounds Transformed(const Bounds& local, const Matrix4& m) {
    Vector3 c = m.MultiplyPoint(local.center());
    Vector3 e = local.size() * 0.5f;
    Vector3 ext{std::fabs(m.m[0]) * e.x + std::fabs(m.m[4]) * e.y + std::fabs(m.m[8]) * e.z,
                std::fabs(m.m[1]) * e.x + std::fabs(m.m[5]) * e.y + std::fabs(m.m[9]) * e.z,
                std::fabs(m.m[2]) * e.x + std::fabs(m.m[6]) * e.y + std::fabs(m.m[10]) * e.z};
    return {c - ext, c + ext};
}

// Zero when p is inside the box, since clamping then leaves it where it is.
float DistanceToBox(Vector3 p, const Bounds& b) {
    Vector3 q{std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y), std::clamp(p.z, b.min.z, b.max.z)};
    return Vector3::Distance(p, q);
}

// A lattice value in [0, 1) for integer step i of light `seed`.
float Lattice1(int64_t i, uint32_t seed) {
    // Both halves of the step go into the hash along with the seed, and the shifts and multiplies
    // after it spread the input bits, so neighbouring steps give values that look unrelated. The
    // arithmetic is unsigned, so overflow simply wraps.
    uint32_t h = static_cast<uint32_t>(i) * 2654435761u ^ static_cast<uint32_t>(i >> 32) * 40503u ^ seed * 2246822519u;
    h = (h ^ (h >> 15)) * 2246822519u;
    h = (h ^ (h >> 13)) * 3266489917u;
    h ^= h >> 16;
    // The low 24 bits over 2^24: a float holds such a value exactly, so the result cannot round up
    // to 1.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000);
}

// Smooth value noise of time: eased between a random value at each whole step.
float TimeNoise(double t, uint32_t seed) {
    const double f = std::floor(t);
    const auto i = static_cast<int64_t>(f);
    const auto x = static_cast<float>(t - f);
    // Smoothstep: its slope is 0 at both ends, so the curve has no kink where one step hands over
    // to the next. A quarter of the way in, e = 0.0625 * 2.5 = 0.156; halfway it is 0.5.
    const float e = x * x * (3 - 2 * x);
    const float a = Lattice1(i, seed), b = Lattice1(i + 1, seed);
    return a + (b - a) * e;
}
}  // namespace

float SceneRenderer::FlameFlicker(double time, float amount, Vector3 where) {
    // Seeded by where the flame stands (to the centimetre), so each torch keeps its own rhythm
    // whatever order the lights were made in. A slow sway, a quicker flutter and a little jitter.
    const auto q = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 100.0f))); };
    // q goes through a signed integer so that negative coordinates wrap in a defined way: 1.234
    // gives 123 and -0.5 gives -50, wrapped. The axes have different multipliers so that swapping
    // x and z does not simply give the same seed.
    const uint32_t seed = q(where.x) * 73856093u ^ q(where.y) * 19349663u ^ q(where.z) * 83492791u;
    // The weights add up to 1 and each noise lies between 0 and 1, so n does too. The layers reach
    // a new value 5, 13 and 31 times a second and take seeds one apart, which keeps them from
    // moving in step.
    const float n = 0.55f * TimeNoise(time * 5.0, seed) + 0.3f * TimeNoise(time * 13.0, seed + 1) +
                    0.15f * TimeNoise(time * 31.0, seed + 2);
    // The result runs from 1 - amount to 1, so flicker dims a light and does not raise it above
    // its set intensity. With amount 0.4 and n = 0.5 the factor is 0.8.
    return 1.0f - std::clamp(amount, 0.0f, 1.0f) * n;
}

namespace {
// The scene's look, ready for the shaders: these defaults hold for a scene without RenderSettings,
// and LookOf overwrites them when there is one.
struct Look {
    bool fog = true;
    Color fogColor{0.09f, 0.11f, 0.15f, 1};
    float fogStart = 25, fogEnd = 70;
    Color ambient{0.12f, 0.13f, 0.18f, 1};
    Color sky{0.05f, 0.06f, 0.09f, 1};
    bool nightSky = false, filmic = false;
    float mistDensity = 0, mistHeight = 1.5f, mistBase = 0;
    const std::vector<Vector3>* interiors = nullptr;
    float interiorAmbient = 1;
};

// Copies the settings and limits the values that would upset the shaders. Each pass that needs a
// look calls this afresh, so a change to the settings shows in the next frame.
Look LookOf(const RenderRegistry& reg) {
    Look l;
    if (const RenderSettings* s = reg.settings()) {
        l.fog = s->fog;
        l.fogColor = s->fogColor;
        l.fogStart = s->fogStart;
        l.fogEnd = s->fogEnd;
        l.ambient = s->ambientLight;
        l.sky = s->skyColor;
        l.nightSky = s->nightSky;
        l.filmic = s->filmic;
        // Above 1 the shader's 1 - mist could turn negative and push the fog amount past 1.
        l.mistDensity = std::clamp(s->mistDensity, 0.0f, 1.0f);
        // The vertex shader divides by this height, so it must stay above 0.
        l.mistHeight = std::max(0.05f, s->mistHeight);
        l.mistBase = s->mistBase;
        // A pointer into the settings object, not a copy, so a Look must not outlive the settings
        // it came from.
        l.interiors = &s->interiors;
        l.interiorAmbient = std::max(0.0f, s->interiorAmbient);
    }
    return l;
}

// Sets the fog inputs shared by the lit programs and the effects program. glUniform writes to the
// program in use, so the caller must call Use on p first.
void SetFogUniforms(ShaderProgram& p, const Look& look, Vector3 camPos) {
    glUniform3f(p.Uniform("uFogColor"), look.fogColor.r, look.fogColor.g, look.fogColor.b);
    glUniform3f(p.Uniform("uFog"), look.fogStart, look.fogEnd, look.fog ? 1.0f : 0.0f);
    glUniform3f(p.Uniform("uCamPos"), camPos.x, camPos.y, camPos.z);
}
}  // namespace

// Makes the GL objects that do not depend on the screen size, so a context must be current; the
// multisampled target and the shadow map wait until they are first needed. The lit programs are
// compiled for each mix of shadows on or off, 0 to kPixelLights pixel lights, and rigid or
// skinned, which lets UseLightsFor pick a program instead of having the shader branch.
SceneRenderer::SceneRenderer() {
    for (int sh = 0; sh < 2; ++sh)
        for (int i = 0; i <= kPixelLights; ++i) {
            std::string defs = sh ? "#define SHADOWS 1\n" : "";
            lit_[sh][i].Build("lit", defs + kLitVertex,
                              defs + "#define PIXEL_LIGHTS " + std::to_string(i) + "\n" + kLitFragment);
            // Added after the rigid program was built, so from here defs describes its skinned
            // twin with the same shadow setting.
            defs += "#define SKINNED 1\n";
            litSkinned_[sh][i].Build("lit skinned", defs + kLitVertex,
                                     defs + "#define PIXEL_LIGHTS " + std::to_string(i) + "\n" + kLitFragment);
        }
    depth_.Build("shadow depth", kDepthVertex, kDepthFragment);
    depthSkinned_.Build("shadow depth skinned", kDepthSkinnedVertex, kDepthFragment);
    glGenTextures(1, &paletteTex_);
    glBindTexture(GL_TEXTURE_2D, paletteTex_);
    // The default minifying filter expects mipmaps, and ES 3.0 core does not filter 32-bit float
    // textures: with other settings the palette would count as incomplete and its matrices could
    // not be read.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    fx_.Build("effects", kFxVertex, kFxFragment);
    glGenBuffers(1, &instanceVbo_);

    glGenVertexArrays(1, &fxVao_);
    glGenBuffers(1, &fxVbo_);
    glGenBuffers(1, &fxIbo_);
    // The attribute pointers and the index buffer binding made from here on are recorded in
    // fxVao_, so drawing effects later needs this one bind and a refill of the buffers.
    glBindVertexArray(fxVao_);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FxVertex), reinterpret_cast<void*>(offsetof(FxVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FxVertex),
                          reinterpret_cast<void*>(offsetof(FxVertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fxIbo_);
    glBindVertexArray(0);

    // A soft round spot for particles.
    const int n = 64;
    std::vector<uint8_t> px(static_cast<size_t>(n * n * 4));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Texel centres mapped to -1..1 across the image, so the disc is centred between the
            // four middle texels and reaches the edges.
            float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            uint8_t* p = &px[static_cast<size_t>((y * n + x) * 4)];
            // White even where the alpha is 0, so linear filtering at the rim does not mix in a
            // dark colour.
            p[0] = p[1] = p[2] = 255;
            // Squared so the spot fades gently at its rim: halfway out a is 0.5 and the alpha is
            // 0.25 * 255, cut to 63. Past the rim, as in the corners, a has been clamped to 0.
            p[3] = static_cast<uint8_t>(a * a * 255.0f);
        }
    glGenTextures(1, &softDisc_);
    glBindTexture(GL_TEXTURE_2D, softDisc_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Needs the context that made the objects to be current. Deleting by name in another context could
// hit objects that happen to have the same names there, which is why a lost context skips all of
// this.
SceneRenderer::~SceneRenderer() {
    if (gpuLost_) return;  // the names died with their context
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &fxVao_);
    glDeleteBuffers(1, &fxVbo_);
    glDeleteBuffers(1, &fxIbo_);
    glDeleteTextures(1, &softDisc_);
    glDeleteTextures(1, &paletteTex_);
    for (auto& [key, m] : meshes_)
        if (m.skinVbo) glDeleteBuffers(1, &m.skinVbo);
    // The shadow framebuffer and its texture are created together in DrawShadowMap, so one check
    // covers both; the multisampled target below works the same way.
    if (shadowFbo_) {
        glDeleteFramebuffers(1, &shadowFbo_);
        glDeleteTextures(1, &shadowTex_);
    }
    if (msaaFbo_) {
        glDeleteFramebuffers(1, &msaaFbo_);
        glDeleteRenderbuffers(1, &msaaColor_);
        glDeleteRenderbuffers(1, &msaaDepth_);
    }
}

// Finds or makes the vertex array for a mesh. The address of the mesh data is the key, so
// renderers sharing a mesh share its buffers, which is what lets them be drawn as instances of one
// batch. Once an entry exists the data is not read again, so changes made to it afterwards do not
// show.
const SceneRenderer::GpuMesh* SceneRenderer::Upload(std::shared_ptr<const MeshData> data) {
    auto it = meshes_.find(data.get());
    if (it != meshes_.end()) return &it->second;
    // A copy, because Complete changes the mesh while the source is const and shared. The loop
    // below reads a normal and a texture coordinate for each position, so it relies on those lists
    // being as long as the positions after this.
    MeshData m = *data;
    PrimitiveMeshes::Complete(m);
    std::vector<float> verts;
    verts.reserve(m.positions.size() * 8);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const Vector3 p = m.positions[i], n = m.normals[i];
        const Vector2 uv = m.uvs[i];
        verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    GpuMesh g;
    g.source = data;
    g.indexCount = static_cast<GLsizei>(m.indices.size());
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(), GL_STATIC_DRAW);
    // Position, normal and texture coordinates interleaved: 3 + 3 + 2 floats, 32 bytes a vertex,
    // with the normal at byte 12 and the coordinates at byte 24.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    // Locations 3 to 10 hold per-instance data: a divisor of 1 moves them on once per instance
    // instead of once per vertex. Their pointers are left to BindInstances, since they depend on
    // where a batch starts in the instance buffer, so a mesh must not be drawn before that call.
    for (GLuint a = 3; a <= 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    // Joint data is uploaded when weights and indices cover each vertex; otherwise locations 11 to
    // 13 stay disabled.
    if (m.boneWeights.size() == m.positions.size() && m.boneIndices.size() == m.positions.size()) {
        // Joints, weights and region: 4 bytes, 4 floats, 1 byte (padded to 24 bytes).
        struct SkinVertex {
            uint8_t bones[4];
            float weights[4];
            uint8_t region[4];
        };
        std::vector<SkinVertex> sv(m.positions.size());
        for (size_t i = 0; i < sv.size(); ++i) {
            std::copy(m.boneIndices[i].begin(), m.boneIndices[i].end(), sv[i].bones);
            std::copy(m.boneWeights[i].begin(), m.boneWeights[i].end(), sv[i].weights);
            // A mesh with no regions, or too few, puts the rest of its vertices in region 0, whose
            // colour is at texel 60 of the palette row.
            sv[i].region[0] = i < m.regions.size() ? m.regions[i] : 0;
        }
        glGenBuffers(1, &g.skinVbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sv.size() * sizeof(SkinVertex)), sv.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(11);
        // Not normalised, so joint 7 arrives in the shader as 7.0 and not as 7/255; Bone turns it
        // back into an index.
        glVertexAttribPointer(11, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(SkinVertex),
                              reinterpret_cast<void*>(offsetof(SkinVertex, bones)));
        glEnableVertexAttribArray(12);
        glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, sizeof(SkinVertex),
                              reinterpret_cast<void*>(offsetof(SkinVertex, weights)));
        glEnableVertexAttribArray(13);
        glVertexAttribPointer(13, 1, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(SkinVertex),
                              reinterpret_cast<void*>(offsetof(SkinVertex, region)));
    }
    glBindVertexArray(0);
    // Draw items keep these pointers while later uploads add entries, so meshes_ has to be a
    // container that leaves its elements in place when it grows.
    return &meshes_.emplace(data.get(), std::move(g)).first->second;
}

// Built-in shapes come from PrimitiveMeshes and custom ones from the renderer. A custom mesh that
// is missing or has no indices gives null, and the callers then skip the renderer.
const SceneRenderer::GpuMesh* SceneRenderer::MeshFor(const MeshRenderer& r) {
    PrimitiveType k = r.kind();
    if (k != PrimitiveType::Custom) return Upload(PrimitiveMeshes::Get(k));
    auto data = r.customMesh();
    if (!data || data->indices.empty()) return nullptr;
    return Upload(std::move(data));
}

// Binds the framebuffer the cameras draw into: the multisampled one, or resolveFbo_ itself when
// antialiasing is off or cannot be had. Render must set resolveFbo_ first. msaaSamples_ tells
// ResolveTarget which it was, 0 meaning there is nothing to resolve.
void SceneRenderer::PrepareTarget(int width, int height, int samples) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, static_cast<int>(maxSamples));
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    if (samples <= 1) {
        // This also forces new storage when antialiasing comes back, because the sample count will
        // then differ.
        msaaSamples_ = 0;
        return;
    }
    // On a change of size or sample count the framebuffer and renderbuffer names are kept and
    // given new storage.
    if (!msaaFbo_ || samples != msaaSamples_ || width != msaaW_ || height != msaaH_) {
        if (!msaaFbo_) {
            glGenFramebuffers(1, &msaaFbo_);
            glGenRenderbuffers(1, &msaaColor_);
            glGenRenderbuffers(1, &msaaDepth_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
        // A driver may refuse the combination. The frame then goes straight to resolveFbo_, and
        // with msaaSamples_ at 0 the next frame tries again.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
            msaaSamples_ = 0;
            return;
        }
        msaaSamples_ = samples, msaaW_ = width, msaaH_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
}

void SceneRenderer::ResolveTarget(int width, int height) {
    if (msaaSamples_ <= 1) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    // Merges the samples of each pixel into the plain framebuffer. ES requires equal rectangles
    // when the source is multisampled, so no scaling can happen here. Depth is not copied, so what
    // is drawn after this cannot be tested against the scene.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    ++stats_.drawCalls;
}

// Draws one frame and leaves the result in the framebuffer that was bound on entry. Per-frame
// state is cleared first, then the target is chosen, the cameras draw in depth order, and the
// samples are resolved before the final pass or the screen effects go on top. In a world without a
// registry the screen is just cleared to the default sky colour.
void SceneRenderer::Render(World& world, int width, int height) {
    stats_ = {};
    pixelLightsDrawn_ = 0;
    paletteRows_.clear();
    palette_.clear();
    // Poses change even when the number of figures does not, and UploadPalette compares row
    // counts, so -1 makes sure the first use in a frame uploads.
    paletteUploaded_ = -1;
    if (width <= 0 || height <= 0) return;
    RenderRegistry* reg = world.GetSystem<RenderRegistry>();
    gameTime_ = world.time().time;
    time_ = static_cast<float>(gameTime_);
    if (reg) textures_.SetQuality(reg->quality.masterTextureLimit, reg->quality.anisotropicFiltering);
    // With the filmic look the scene goes to an off-screen picture first (a multisampled one is
    // resolved into it), and the final pass puts it on the caller's framebuffer.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &targetFbo_);
    const bool filmic = reg && reg->settings() && reg->settings()->filmic;
    const GLuint picture = filmic ? final_.Target(width, height) : 0;
    finalDrawn_ = picture != 0;
    // Where the samples end up: the final pass's picture, or the caller's framebuffer if the
    // filmic look is off or Target gave 0.
    resolveFbo_ = finalDrawn_ ? picture : static_cast<GLuint>(targetFbo_);
    PrepareTarget(width, height, reg ? reg->quality.antiAliasing : 0);

    std::vector<Camera*>& cams = cameras_;
    world.FindObjectsOfType(cams);
    std::erase_if(cams, [](Camera* c) { return !c->enabled(); });
    // By depth, equal depths in scene order (a stable insertion sort of a few cameras).
    for (size_t i = 1; i < cams.size(); ++i)
        for (size_t j = i; j > 0 && cams[j]->depth < cams[j - 1]->depth; --j) std::swap(cams[j], cams[j - 1]);

    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // A first camera that clears the whole screen clears it for us (a clear costs a software
    // rasteriser as much as a textured pass).
    const bool covered = reg && !cams.empty() && !cams.front()->clearDepthOnly && cams.front()->viewport.x <= 0 &&
                         cams.front()->viewport.y <= 0 && cams.front()->viewport.width >= 1 &&
                         cams.front()->viewport.height >= 1;
    // Needed when the first camera leaves part of the screen bare, as a half-width viewport does,
    // or keeps the colours below it: the previous frame could show through there.
    if (!covered) {
        Color sky = reg && reg->settings() ? reg->settings()->skyColor : Color{0.05f, 0.06f, 0.09f, 1};
        glClearColor(sky.r, sky.g, sky.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (reg)
        for (Camera* c : cams) DrawCamera(world, *c, width, height);
    ResolveTarget(width, height);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    if (finalDrawn_) {
        // The hurt player's red edges and a flash's white-out are part of the final pass.
        final_.Draw(
            static_cast<GLuint>(targetFbo_), width, height,
            {static_cast<float>(std::fmod(gameTime_, 86400.0)), ScreenEffects::vignette(), ScreenEffects::whiteout()});
        ++stats_.drawCalls;
        ++stats_.triangles;
    } else if (reg) {
        DrawScreenEffects(width, height);
    }
}

// Grows the shared index buffer when there are more quads than before; it does not shrink. The
// pattern repeats for each quad, so one buffer serves any vertices put in fours: quad 1 has
// corners 4 to 7 and indices 4, 5, 6, 4, 6, 7. The minimum of 1024 quads spares a run of small
// regrowths.
void SceneRenderer::EnsureQuadIndices(size_t quads) {
    if (quads <= fxIndexQuads_) return;
    std::vector<uint32_t> idx;
    size_t want = std::max<size_t>(quads, 1024);
    idx.reserve(want * 6);
    for (uint32_t q = 0; q < want; ++q)
        idx.insert(idx.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
    // The index buffer binding belongs to the vertex array, so fxVao_ must be bound or the binding
    // would land in whichever one happened to be current.
    glBindVertexArray(fxVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fxIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    fxIndexQuads_ = want;
}

// Draws the red edges and the white-out as blended quads over the finished picture, for frames
// without the final pass, which takes the same two values itself. Positions are given in clip
// space, -1 to 1 across the screen.
void SceneRenderer::DrawScreenEffects(int width, int height) {
    const float vignette = ScreenEffects::vignette(), white = ScreenEffects::whiteout();
    if (vignette <= 0.001f && white <= 0.001f) return;
    fxVerts_.clear();
    auto put = [&](float x, float y, Color c) { fxVerts_.push_back({{x, y, 0}, {0.5f, 0.5f}, {c.r, c.g, c.b, c.a}}); };
    if (vignette > 0.001f) {
        // Rings of quads between ellipses in clip space: clear inside, red toward the corners.
        const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
        // Radii and opacities of three ellipses, with two rings of 24 quads between them. At
        // vignette 0.5 the alphas are 0, 0.3 and 0.475, and interpolation inside each quad gives
        // the gradient.
        const float rings[3] = {0.55f, 1.0f, 1.6f};
        const float alpha[3] = {0.0f, 0.6f * vignette, 0.95f * vignette};
        constexpr int kSegments = 24;
        for (int ring = 0; ring < 2; ++ring)
            for (int i = 0; i < kSegments; ++i) {
                const float a0 = 2 * Mathf::PI * static_cast<float>(i) / kSegments;
                const float a1 = 2 * Mathf::PI * static_cast<float>(i + 1) / kSegments;
                // Wider than tall on a wide screen, so the clear middle is round on screen.
                auto at = [&](float r, float a, float al) {
                    put(r * std::cos(a), r * std::sin(a) * std::min(aspect, 2.0f) / 1.3f, {0.45f, 0.0f, 0.0f, al});
                };
                at(rings[ring], a0, alpha[ring]), at(rings[ring + 1], a0, alpha[ring + 1]);
                at(rings[ring + 1], a1, alpha[ring + 1]), at(rings[ring], a1, alpha[ring]);
            }
    }
    if (white > 0.001f) {
        const Color c{1, 1, 0.97f, std::min(1.0f, white)};
        // Added after the rings, so the white lies over the red within the one draw call.
        put(-1, -1, c), put(-1, 1, c), put(1, 1, c), put(1, -1, c);
    }
    const size_t quads = fxVerts_.size() / 4;
    EnsureQuadIndices(quads);
    fx_.Use();
    // Relies on a default Matrix4 being the identity, as do the matrices in DrawShadowMap that set
    // just some of their entries.
    Matrix4 identity;
    glUniformMatrix4fv(fx_.Uniform("uViewProj"), 1, GL_FALSE, identity.m);
    glUniform1i(fx_.Uniform("uTex"), 0);
    glUniform3f(fx_.Uniform("uFog"), 0, 1, 0);  // no fog on the screen itself
    glUniform1f(fx_.Uniform("uAdditive"), 0.0f);
    glBindVertexArray(fxVao_);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fxVerts_.size() * sizeof(FxVertex)), fxVerts_.data(),
                 GL_STREAM_DRAW);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures_.white());
    const auto count = static_cast<GLsizei>(quads * 6);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += count / 3;
    // glClear obeys the depth mask, so leaving it off would stop depth clears from working until
    // it was turned on again.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Collects the camera's lights and sends the uniforms that stay the same for all its batches.
// lights_ ends up sorted for UseLightsFor, and moonDir_ and moonColor_ are left for the sky. The
// values go to all the lit programs because a uniform belongs to one program, and which variant a
// batch will use is not known yet.
void SceneRenderer::SetupLights(World& world, Vector3 camPos) {
    RenderRegistry& reg = *world.GetSystem<RenderRegistry>();
    Look look = LookOf(reg);
    Vector3 sunDir{0, -1, 0};
    Color sun = Color::black();
    lights_.clear();
    for (Light* l : reg.lights()) {
        if (!l->gameObject().activeInHierarchy()) continue;
        float intensity = l->intensity;
        if (l->flicker > 0) intensity *= FlameFlicker(time_, l->flicker, l->transform().position());
        Color c{l->color.r * intensity, l->color.g * intensity, l->color.b * intensity, 1};
        if (l->lightType == LightType::Directional) {
            // The first active directional light that is not black becomes the moon and the rest
            // are passed over; without one, a black sun pointing straight down adds nothing.
            if (sun == Color::black()) {
                sun = c;
                sunDir = l->transform().forward().normalized();
            }
            continue;
        }
        Vector3 p = l->transform().position();
        // Distance from the camera to the edge of the light's sphere, negative inside it. A light
        // 90 away with range 10 has reach 80 and is dropped when fog ends at 70.
        float reach = Vector3::Distance(p, camPos) - l->range;
        if (look.fog && reach > look.fogEnd) continue;  // lights nothing one can see
        // The shaders divide by the range squared, hence the floor of 0.01.
        lights_.push_back({reach, p, std::max(0.01f, l->range), c});
    }
    // Nearest sphere first, not nearest lamp: one 30 away with range 25 has key 5 and goes ahead
    // of one 10 away with range 2 and key 8. The cut to kMaxPointLights below drops those whose
    // light starts farthest off.
    std::sort(lights_.begin(), lights_.end(), [](const PointSlot& a, const PointSlot& b) { return a.key < b.key; });
    if (lights_.size() > static_cast<size_t>(kMaxPointLights)) lights_.resize(kMaxPointLights);
    moonDir_ = -sunDir;
    moonColor_ = sun;
    // The rooms nearest the camera, as corner pairs; the slots left over are empty (min > max).
    constexpr int kRooms = 4;
    float roomMin[kRooms * 3], roomMax[kRooms * 3];
    // No point is above 1e9 and below -1e9 at once, so the shader's Inside gives 0 for a slot that
    // stays unfilled.
    std::fill(std::begin(roomMin), std::end(roomMin), 1e9f);
    std::fill(std::begin(roomMax), std::end(roomMax), -1e9f);
    rooms_.clear();
    if (look.interiors)
        for (size_t i = 0; i + 1 < look.interiors->size(); i += 2) {
            // Two entries make a room, given by any two opposite corners; min and max sort them
            // out. A last corner without a partner is ignored.
            const Vector3 a = (*look.interiors)[i], b = (*look.interiors)[i + 1];
            const Bounds box{{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
                             {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
            rooms_.emplace_back(DistanceToBox(camPos, box), box);
        }
    std::sort(rooms_.begin(), rooms_.end(),
              [](const std::pair<float, Bounds>& a, const std::pair<float, Bounds>& b) { return a.first < b.first; });
    for (size_t i = 0; i < rooms_.size() && i < static_cast<size_t>(kRooms); ++i) {
        const Bounds& b = rooms_[i].second;
        roomMin[i * 3] = b.min.x, roomMin[i * 3 + 1] = b.min.y, roomMin[i * 3 + 2] = b.min.z;
        roomMax[i * 3] = b.max.x, roomMax[i * 3 + 1] = b.max.y, roomMax[i * 3 + 2] = b.max.z;
    }
    lightsInUse_ = static_cast<int>(lights_.size());
    for (auto* set : {&lit_, &litSkinned_})
        for (auto& variants : *set)
            for (ShaderProgram& p : variants) {
                p.Use();
                glUniform3f(p.Uniform("uAmbient"), look.ambient.r, look.ambient.g, look.ambient.b);
                glUniform3f(p.Uniform("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
                glUniform3f(p.Uniform("uSunColor"), sun.r, sun.g, sun.b);
                // Mist is part of the fog and goes when fog is switched off. It is not in
                // SetFogUniforms because the effects program has no mist.
                glUniform4f(p.Uniform("uMist"), look.fog ? look.mistDensity : 0.0f, look.mistHeight, look.mistBase, 0);
                glUniform3fv(p.Uniform("uRoomMin"), kRooms, roomMin);
                glUniform3fv(p.Uniform("uRoomMax"), kRooms, roomMax);
                glUniform1f(p.Uniform("uRoomAmbient"), look.interiorAmbient);
                glUniform1f(p.Uniform("uShadowTexel"), 1.0f / kShadowSize);
            }
}

// Chooses the lights and program for a batch, leaves the program in use and returns how many
// lights it works out per pixel. lights_ is already sorted, so the first kPixelLights that touch
// the box get per-pixel quality, the next kPixelLights are summed per vertex and any beyond that
// are left out. SetupLights and DrawShadowMap must have run for this camera, as they set lights_
// and shadowsOn_.
int SceneRenderer::UseLightsFor(const Bounds& box, bool skinned) {
    // The camera's lights that reach the batch: the first ones per pixel, the next per vertex;
    // the slots left over reach nothing.
    float pixel[kPixelLights * 4] = {}, pixelColor[kPixelLights * 3] = {};
    float vertex[kPixelLights * 4] = {}, vertexColor[kPixelLights * 3] = {};
    // An unused slot sits a million units down with a tiny range, so its falloff clamps to 0. The
    // vertex shader sums its four slots without checking, and a range of 0 would make it divide by
    // zero.
    for (int i = 0; i < kPixelLights; ++i)
        pixel[i * 4 + 1] = vertex[i * 4 + 1] = -1e6f, pixel[i * 4 + 3] = vertex[i * 4 + 3] = 1e-3f;
    int np = 0, nv = 0;
    for (const PointSlot& l : lights_) {
        // The falloff is 0 at the full range, so a light that just touches the box adds nothing
        // and may be skipped.
        if (DistanceToBox(l.pos, box) >= l.range) continue;
        float* pr = np < kPixelLights ? &pixel[np * 4] : nv < kPixelLights ? &vertex[nv * 4] : nullptr;
        float* pc = np < kPixelLights ? &pixelColor[np * 3] : nv < kPixelLights ? &vertexColor[nv * 3] : nullptr;
        // Both sets are full, and the lights still to come have a larger key.
        if (!pr) break;
        (np < kPixelLights ? np : nv)++;
        pr[0] = l.pos.x, pr[1] = l.pos.y, pr[2] = l.pos.z, pr[3] = l.range;
        pc[0] = l.c.r, pc[1] = l.c.g, pc[2] = l.c.b;
    }
    ShaderProgram& p = (skinned ? litSkinned_ : lit_)[shadowsOn_ ? 1 : 0][np];
    p.Use();
    glUniform4fv(p.Uniform("uPointPosRange"), kPixelLights, pixel);
    glUniform3fv(p.Uniform("uPointColor"), kPixelLights, pixelColor);
    glUniform4fv(p.Uniform("uVertexPosRange"), kPixelLights, vertex);
    glUniform3fv(p.Uniform("uVertexColor"), kPixelLights, vertexColor);
    return np;
}

// Draws one camera's view from culling to effects. Items are gathered and sorted before any
// drawing, since the shadow map is fitted to what they cover; the opaque ones then go down first
// so the sky and the blended batches can be tested against their depth.
void SceneRenderer::DrawCamera(World& world, Camera& cam, int width, int height) {
    RenderRegistry& reg = *world.GetSystem<RenderRegistry>();
    const Look look = LookOf(reg);
    ++stats_.cameras;
    const int vx = static_cast<int>(cam.viewport.x * static_cast<float>(width));
    const int vy = static_cast<int>(cam.viewport.y * static_cast<float>(height));
    // At least one pixel, so the aspect ratio below does not divide by zero. A viewport with x 0.5
    // and width 0.5 on a 1280-wide screen gives vx = 640 and vw = 640.
    const int vw = std::max(1, static_cast<int>(cam.viewport.width * static_cast<float>(width)));
    const int vh = std::max(1, static_cast<int>(cam.viewport.height * static_cast<float>(height)));
    const Transform& ct = cam.transform();
    const Vector3 camPos = ct.position();
    Matrix4 view = cam.viewMatrix();
    // The shot's kick and a blast's shake turn the main camera's picture only (ScreenEffects).
    if (&cam == Camera::main()) {
        const Vector3 off = ScreenEffects::viewOffset();
        if (off.sqrMagnitude() > 1e-10f) {
            // In view space the camera looks down -z: a positive pitch turns the picture up.
            const Quaternion q = Quaternion::Euler(-off.x, off.y, off.z);
            // Multiplied on the left, so the turn happens in view space after the camera's own
            // transform. It is done before viewProj is built, so culling and the sky follow the
            // turned view.
            view = Matrix4::TRS(Vector3::zero(), q, Vector3::one()) * view;
        }
    }
    const Matrix4 proj = Matrix4::Perspective(cam.fieldOfView, static_cast<float>(vw) / static_cast<float>(vh),
                                              cam.nearClipPlane, cam.farClipPlane);
    const Matrix4 viewProj = proj * view;
    const auto planes = FrustumPlanes(viewProj);
    // Past the fog's end everything is the fog's colour: not worth drawing.
    const float reach = look.fog ? std::min(cam.farClipPlane, look.fogEnd) : cam.farClipPlane;

    const auto buildStart = std::chrono::steady_clock::now();
    items_.clear();
    for (Renderer* r : reg.renderers()) {
        const SceneObject& o = r->gameObject();
        if (!(cam.cullingMask & (1 << o.layer())) || !o.activeInHierarchy()) continue;
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        if (!mr) continue;  // lines are drawn with the effects
        const SkinnedMeshRenderer* skin = SkinnedOf(*mr);
        Matrix4 m = r->transform().localToWorldMatrix();
        Bounds wb;
        int row = -1;
        if (skin) {
            // Fills wb as well as giving the row, and runs ahead of the culling test, which needs
            // the box. A figure that is then culled still has its row for later cameras and for
            // the shadow pass.
            row = PaletteRow(*skin, wb);
            m = Matrix4{};  // the palette places it
        } else {
            wb = Transformed(mr->localBounds(), m);
        }
        // Outside the view, or wholly beyond the reach. The distance goes to the nearest point of
        // the box, so a large building whose near wall is this side of the fog's end is kept.
        if (!Visible(planes, wb) || DistanceToBox(camPos, wb) > reach) {
            ++stats_.culledRenderers;
            continue;
        }
        // A figure past a few metres needs no more than its coarse mesh.
        const GpuMesh* mesh =
            skin && skin->farMesh && DistanceToBox(camPos, wb) > kFigureNear ? Upload(skin->farMesh) : MeshFor(*mr);
        if (!mesh) continue;
        ++stats_.visibleRenderers;
        const Material& mat = r->material();
        DrawItem d{};
        d.mesh = mesh;
        d.texture = textures_.Get(mat.texture);
        d.mode = mat.renderMode;
        d.depth = Vector3::Distance(camPos, wb.center());
        d.box = wb;
        d.skinned = skin != nullptr;
        // The palette row travels as a float attribute and the shader casts it back; -1 marks a
        // rigid item, whose program does not read it.
        d.inst.extra[0] = static_cast<float>(row);
        std::copy(std::begin(m.m), std::end(m.m), d.inst.model);
        d.inst.color[0] = mat.color.r, d.inst.color[1] = mat.color.g, d.inst.color[2] = mat.color.b;
        d.inst.color[3] = mat.color.a;
        d.inst.emission[0] = mat.emission.r, d.inst.emission[1] = mat.emission.g, d.inst.emission[2] = mat.emission.b;
        // The unlit flag rides in the emission's alpha, so lit and unlit materials can share one
        // batch.
        d.inst.emission[3] = mat.unlit ? 1.0f : 0.0f;
        d.inst.uvST[0] = mat.mainTextureScale.x, d.inst.uvST[1] = mat.mainTextureScale.y;
        d.inst.uvST[2] = mat.mainTextureOffset.x, d.inst.uvST[3] = mat.mainTextureOffset.y;
        items_.push_back(d);
    }
    // Opaque first, grouped by mesh and texture, the groups and their instances near to far so
    // the depth test spares the pixels behind (what a tiled GPU and a software rasteriser both
    // like); then blended ones far to near; additive last.
    // A sorted list kept from frame to frame rather than a hash map, whose nodes come from the
    // heap every frame.
    groupDepth_.clear();
    for (const DrawItem& d : items_)
        if (d.mode == RenderMode::Opaque) groupDepth_.emplace_back(GroupKey(d), d.depth);
    std::sort(groupDepth_.begin(), groupDepth_.end());
    size_t groups = 0;
    // Packs the list in place, keeping the first entry of each run: (A, 3), (A, 9), (B, 5) becomes
    // (A, 3), (B, 5).
    for (size_t i = 0; i < groupDepth_.size(); ++i)
        if (groups == 0 || groupDepth_[groups - 1].first != groupDepth_[i].first)
            groupDepth_[groups++] = groupDepth_[i];
    groupDepth_.resize(groups);  // the first of each key is its nearest: sorted by depth within a key
    // A binary search that trusts the key to be there, so it may be asked about opaque items
    // alone: those are the ones that put their keys in.
    auto depthOf = [this](uint64_t key) {
        auto it = std::lower_bound(groupDepth_.begin(), groupDepth_.end(), key,
                                   [](const std::pair<uint64_t, float>& g, uint64_t k) { return g.first < k; });
        return it->second;
    };
    for (DrawItem& d : items_) d.groupDepth = d.mode == RenderMode::Opaque ? depthOf(GroupKey(d)) : 0.0f;
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        // Relies on Opaque being the lowest value of RenderMode, since the draws below split the
        // list at the first item that is not opaque.
        if (a.mode != b.mode) return a.mode < b.mode;
        if (a.mode == RenderMode::Opaque) {
            // Mesh and texture follow the group's distance, so two groups at exactly the same
            // distance do not mix their items and break up into small batches.
            if (a.groupDepth != b.groupDepth) return a.groupDepth < b.groupDepth;
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            if (a.texture != b.texture) return a.texture < b.texture;
            return a.depth < b.depth;
        }
        return a.depth > b.depth;
    });
    stats_.buildMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count();

    // The moon's shadow map covers what this camera sees of the opaque scene (a close-up like
    // the case gets sharp shadows), at most kShadowDistance across.
    Bounds seen{camPos, camPos};
    bool any = false;
    // With no opaque item in view, seen stays a point at the camera, and DrawShadowMap works with
    // a seenRadius of 0.5.
    for (const DrawItem& d : items_)
        if (d.mode == RenderMode::Opaque) {
            seen = any ? Bounds{{std::min(seen.min.x, d.box.min.x), std::min(seen.min.y, d.box.min.y),
                                 std::min(seen.min.z, d.box.min.z)},
                                {std::max(seen.max.x, d.box.max.x), std::max(seen.max.y, d.box.max.y),
                                 std::max(seen.max.z, d.box.max.z)}}
                       : d.box;
            any = true;
        }
    // Done before this camera's viewport and clear, because it changes the viewport, scissor and
    // depth state; it puts back the framebuffer but not the viewport.
    DrawShadowMap(world, cam, seen);
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport and obeys the scissor box, so without this a camera in a corner
    // would wipe the whole screen.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);
    // A camera laid over another keeps the picture below and starts with fresh depth, so its scene
    // is drawn in front of what is there.
    if (cam.clearDepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        Color bg = cam.backgroundColor;
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);

    for (auto* set : {&lit_, &litSkinned_})
        for (auto& variants : *set)
            for (ShaderProgram& p : variants) {
                p.Use();
                glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
                // Fixed texture units: 0 the surface, 1 the shadow map, 2 the palette. GL does not
                // allow samplers of different types to share a unit at draw time, so the shadow
                // sampler needs one of its own.
                glUniform1i(p.Uniform("uTex"), 0);
                glUniform1i(p.Uniform("uShadow"), 1);
                glUniform1i(p.Uniform("uPalette"), 2);
                // Worked out by DrawShadowMap just above. If that returned early the matrix is
                // left over from before, and the programs without SHADOWS do not read it.
                glUniformMatrix4fv(p.Uniform("uShadowMatrix"), 1, GL_FALSE, shadowMatrix_.m);
                SetFogUniforms(p, look, camPos);
            }
    SetupLights(world, camPos);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowsOn_ ? shadowTex_ : 0);
    glActiveTexture(GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // our meshes wind clockwise as seen from the front

    const auto packStart = std::chrono::steady_clock::now();
    // Instance k belongs to items_[k]: DrawItems passes an item's index to BindInstances as its
    // place in this buffer, so sorting or removing items after this point would draw them with
    // each other's transforms. The shadow pass used the same vector and buffer for its casters and
    // has finished with them by now.
    instances_.clear();
    instances_.reserve(items_.size());
    for (const DrawItem& d : items_) instances_.push_back(d.inst);
    stats_.buildMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - packStart).count();
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);
    // After a shadow pass this finds the rows already uploaded and just binds the texture; without
    // one, the upload happens here.
    UploadPalette();
    // The list is sorted by mode, so the items before this index are the opaque ones; with nothing
    // blended it equals the size and the second DrawItems does nothing.
    const size_t firstBlended = static_cast<size_t>(
        std::find_if(items_.begin(), items_.end(), [](const DrawItem& d) { return d.mode != RenderMode::Opaque; }) -
        items_.begin());
    DrawItems(items_, 0, firstBlended);
    // The sky where the opaque scene left the far plane showing, before anything see-through.
    if (look.nightSky && !cam.clearDepthOnly) {
        SkyDome::View v;
        // The rows of the view matrix are the camera's axes in world space; forward is the third
        // one negated, as view space looks down -z. Taking them from view carries the kick and
        // shake into the sky too.
        v.right = {view.m[0], view.m[4], view.m[8]};
        v.up = {view.m[1], view.m[5], view.m[9]};
        v.forward = {-view.m[2], -view.m[6], -view.m[10]};
        v.tanHalfY = std::tan(cam.fieldOfView * Mathf::Deg2Rad * 0.5f);
        v.tanHalfX = v.tanHalfY * static_cast<float>(vw) / static_cast<float>(vh);
        SkyDome::Look sl;
        sl.zenith = look.sky;
        sl.horizon = look.fog ? look.fogColor : look.sky;
        // The moon's own light, brightened to read as the brightest thing in the sky.
        const float peak = std::max({moonColor_.r, moonColor_.g, moonColor_.b, 1e-3f});
        // Scaled so the strongest channel is 0.95: (0.2, 0.25, 0.4) becomes (0.475, 0.594, 0.95),
        // the same hue but brighter. The 1e-3 floor on peak avoids dividing by zero when there is
        // no moon.
        sl.moon = {moonColor_.r / peak * 0.95f, moonColor_.g / peak * 0.95f, moonColor_.b / peak * 0.95f, 1};
        if (moonColor_ == Color::black()) sl.moon = {0.75f, 0.8f, 0.9f, 1};
        sl.moonDir = moonDir_;
        // Wrapped at 86400 before it becomes a float: below that a float still steps by less than
        // 0.01 s, while an ever larger value would make slow motion jerky.
        sl.time = static_cast<float>(std::fmod(gameTime_, 86400.0));
        sl.clouds = textures_.Get("clouds");
        sky_.Draw(v, sl);
        ++stats_.drawCalls;
        ++stats_.triangles;
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
    }
    DrawItems(items_, firstBlended, items_.size());

    // The quads of lines and particles have no fixed winding toward the camera, so culling could
    // drop some of them.
    glDisable(GL_CULL_FACE);
    // World units one pixel spans at unit distance: lines never get thinner than that.
    const float pixel = 2.0f * std::tan(cam.fieldOfView * Mathf::Deg2Rad * 0.5f) / static_cast<float>(vh);
    DrawEffects(world, camPos, ct.right(), ct.up(), viewProj, cam.cullingMask, pixel);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Binds the mesh and points locations 3 to 10 at item `first` in the instance buffer. ES 3.0 has
// no base-instance draw, so the start of a batch goes into the attribute offsets instead: a batch
// from item 5 begins 5 * sizeof(Instance) bytes in. The pointers are stored in the mesh's vertex
// array, so they must be set anew for each batch.
void SceneRenderer::BindInstances(const GpuMesh& mesh, size_t first) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto base = static_cast<uintptr_t>(first * sizeof(Instance));
    // A mat4 attribute takes four locations, one per column, 16 bytes apart.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, model) + c * 4 * sizeof(float)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, emission)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, uvST)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, extra)));
}

// Gives the renderer as a skinned one when its mesh has a weight entry for each vertex, otherwise
// null, in which case the callers draw it rigidly with its own transform.
const SkinnedMeshRenderer* SceneRenderer::SkinnedOf(const MeshRenderer& r) {
    const auto* s = dynamic_cast<const SkinnedMeshRenderer*>(&r);
    if (!s || !s->skinned()) return nullptr;
    auto mesh = s->customMesh();
    if (!mesh || mesh->boneWeights.size() != mesh->positions.size()) return nullptr;
    return s;
}

// Returns the figure's row in this frame's palette, filling it on the first call, and sets box on
// each call. The cameras and the shadow pass of a frame thus share one row and one pose per
// figure. The bounds come from the joints' positions because a fixed mesh box would not follow an
// animated limb.
int SceneRenderer::PaletteRow(const SkinnedMeshRenderer& r, Bounds& box) {
    bool first = true;
    // Stands if there are no live joints: the figure's own position, padded like the rest.
    Bounds b{r.transform().position(), r.transform().position()};
    for (const Ref<Transform>& t : r.bones)
        if (const Transform* j = t.get()) {
            const Vector3 p = j->position();
            b = first ? Bounds{p, p}
                      : Bounds{{std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)},
                               {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)}};
            first = false;
        }
    // The flesh round the joints: a head above its joint, feet and hands past theirs.
    const Vector3 pad{0.35f, 0.35f, 0.35f};
    box = {b.min - pad, b.max + pad};
    for (const auto& [who, row] : paletteRows_)
        if (who == &r) return row;
    const int row = static_cast<int>(paletteRows_.size());
    paletteRows_.emplace_back(&r, row);
    // A row is kPaletteWidth texels of four floats. Growing may move the array, so out is taken
    // after it and must not be kept past this call.
    palette_.resize(static_cast<size_t>(row + 1) * kPaletteWidth * 4, 0.0f);
    float* out = &palette_[static_cast<size_t>(row) * kPaletteWidth * 4];
    // Stops at the shortest of the three, so a joint without a bind pose is left out. A row has
    // room for 20 joints of three texels before the region colours at texel 60, so kPaletteBones
    // must not go above that.
    const size_t n = std::min<size_t>({r.bones.size(), r.bindPoses.size(), static_cast<size_t>(kPaletteBones)});
    const Matrix4 still = r.transform().localToWorldMatrix();
    for (size_t i = 0; i < n; ++i) {
        // A joint gone (destroyed) leaves its part where the figure stands.
        const Transform* j = r.bones[i].get();
        // The bind pose takes a vertex from the mesh to the joint's own space, and the joint's
        // matrix takes it from there to the world. That is why skinned items carry an identity
        // model matrix.
        const Matrix4 m = (j ? j->localToWorldMatrix() : still) * r.bindPoses[i];
        // Stores the top three rows and leaves out the last, which Bone fills in as 0, 0, 0, 1.
        // Joint 5 uses texels 15, 16 and 17.
        for (int rr = 0; rr < 3; ++rr) {
            float* t = out + (i * 3 + static_cast<size_t>(rr)) * 4;
            t[0] = m.m[rr], t[1] = m.m[4 + rr], t[2] = m.m[8 + rr], t[3] = m.m[12 + rr];
        }
    }
    // The alpha is not opacity: the shader takes it as vDetail, how far the texture shows. Colours
    // past the row's end are dropped, and unset ones stay 0 from the resize.
    for (size_t k = 0; k < r.regionColors.size() && 60 + k < static_cast<size_t>(kPaletteWidth); ++k) {
        const Color c = r.regionColors[k];
        float* t = out + (60 + k) * 4;
        t[0] = c.r, t[1] = c.g, t[2] = c.b, t[3] = c.a;
    }
    return row;
}

// Uploads the whole palette when rows were added since the last upload, and leaves it bound on
// unit 2. A row is filled when it is added and does not change within the frame, so comparing
// counts is enough. Unit 0 is made active again because the draw code binds surface textures
// without choosing a unit.
void SceneRenderer::UploadPalette() {
    const int rows = static_cast<int>(paletteRows_.size());
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, paletteTex_);
    if (rows > 0 && rows != paletteUploaded_)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kPaletteWidth, rows, 0, GL_RGBA, GL_FLOAT, palette_.data());
    paletteUploaded_ = rows;
    glActiveTexture(GL_TEXTURE0);
}

// Renders depth from the moon into a square map and sets shadowMatrix_, which takes a world
// position to the map's coordinates. shadowsOn_ starts false and turns true at the end, so after
// an early return the camera draws with the programs without shadows, where the moon's light is
// not blocked.
void SceneRenderer::DrawShadowMap(World& world, const Camera& cam, const Bounds& seen) {
    shadowsOn_ = false;
    RenderRegistry& reg = *world.GetSystem<RenderRegistry>();
    const Light* sun = nullptr;
    for (const Light* l : reg.lights())
        if (l->lightType == LightType::Directional && l->gameObject().activeInHierarchy()) {
            sun = l;
            break;
        }
    if (!sun || !sun->shadows || sun->intensity <= 0) return;
    const Look look = LookOf(reg);

    // An ortho box along the moon over the part of the scene in front of the camera, moved in
    // whole texels so the shadows' edges do not crawl as the camera moves.
    const Transform& ct = cam.transform();
    const float reach = look.fog ? std::min(cam.farClipPlane, look.fogEnd) : cam.farClipPlane;
    // Half the diagonal of the seen box, so the square covers it whichever way the moon looks at
    // it.
    const float seenRadius = std::max(0.5f, seen.size().magnitude() * 0.5f);
    // If what is seen fits in less than the full-size box, the map is fitted round it and gets
    // finer texels; otherwise the full-size box is put ahead of the camera, its centre one radius
    // along the view.
    const bool close = seenRadius < std::min(reach, kShadowDistance) * 0.5f;
    const float radius = close ? seenRadius : std::min(reach, kShadowDistance) * 0.5f;
    const Vector3 dir = sun->transform().forward().normalized();
    // The up direction must not be parallel to dir, so a moon almost straight overhead takes the
    // forward axis instead.
    const Quaternion q = Quaternion::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up());
    const Vector3 r = q * Vector3::right(), u = q * Vector3::up();
    Vector3 centre = close ? seen.center() : ct.position() + ct.forward() * radius;
    // The world size of one shadow texel. Along r and u the centre is rounded to a multiple of it:
    // with a texel of 0.04 and cr = 1.05, round(26.25) * 0.04 = 1.04, so the centre moves by
    // -0.01.
    const float texel = 2.0f * radius / kShadowSize;
    const float cr = Vector3::Dot(centre, r), cu = Vector3::Dot(centre, u);
    centre += r * (std::round(cr / texel) * texel - cr) + u * (std::round(cu / texel) * texel - cu);
    const float depthRange = 200.0f;
    // Half the depth range back from the centre, so casters up to 100 units toward the moon are
    // still in the box.
    const Vector3 eye = centre - dir * (depthRange * 0.5f);
    Matrix4 view;
    view.m[0] = r.x, view.m[4] = r.y, view.m[8] = r.z, view.m[12] = -Vector3::Dot(r, eye);
    view.m[1] = u.x, view.m[5] = u.y, view.m[9] = u.z, view.m[13] = -Vector3::Dot(u, eye);
    view.m[2] = -dir.x, view.m[6] = -dir.y, view.m[10] = -dir.z, view.m[14] = Vector3::Dot(dir, eye);
    Matrix4 ortho;
    // Scales -radius..radius to -1..1. In depth, a point d in front of the eye gives 0.01 * d - 1:
    // -1 at the eye, 0 at the centre and 1 at 200.
    ortho.m[0] = 1.0f / radius, ortho.m[5] = 1.0f / radius;
    ortho.m[10] = -2.0f / depthRange, ortho.m[14] = -1.0f;
    const Matrix4 lightViewProj = ortho * view;
    Matrix4 bias;
    // Clip space runs from -1 to 1, but texture coordinates and stored depth from 0 to 1: halve,
    // then add a half.
    bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
    bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
    shadowMatrix_ = bias * lightViewProj;

    // Casters: opaque meshes near the box, grouped by mesh.
    casters_.clear();
    // Goes over the renderers again instead of using items_, because something outside the
    // camera's view can still throw its shadow into it.
    for (Renderer* rr : reg.renderers()) {
        auto* mr = dynamic_cast<MeshRenderer*>(rr);
        if (!mr || !mr->castShadows || mr->material().renderMode != RenderMode::Opaque) continue;
        // Ground planes shadow nothing above them, and would fill the whole map.
        if (mr->kind() == PrimitiveType::Plane || mr->kind() == PrimitiveType::Quad) continue;
        const SceneObject& o = rr->gameObject();
        if (!(cam.cullingMask & (1 << o.layer())) || !o.activeInHierarchy()) continue;
        const SkinnedMeshRenderer* skin = SkinnedOf(*mr);
        Matrix4 m = rr->transform().localToWorldMatrix();
        Bounds wb;
        int row = -1;
        if (skin) {
            row = PaletteRow(*skin, wb);
            m = Matrix4{};
        } else {
            wb = Transformed(mr->localBounds(), m);
        }
        // The square's corners lie 1.41 radii from its centre, so 1.5 reaches a little past them.
        if (DistanceToBox(centre, wb) > radius * 1.5f) continue;
        const GpuMesh* mesh = skin && skin->farMesh ? Upload(skin->farMesh) : MeshFor(*mr);
        if (!mesh) continue;
        DrawItem d{};
        d.mesh = mesh;
        d.skinned = skin != nullptr;
        d.inst.extra[0] = static_cast<float>(row);
        std::copy(std::begin(m.m), std::end(m.m), d.inst.model);
        casters_.push_back(d);
    }
    // The order of drawing does not change a depth map, so the list is sorted by mesh alone, for
    // the largest batches.
    std::sort(casters_.begin(), casters_.end(), [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });

    // The frame's own target, to go back to (read before making the shadow target).
    GLint drawFbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    if (!shadowFbo_) {
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Linear with the compare on: each lookup is a 2 x 2 filtered compare (ES 3.0 core).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Needed by sampler2DShadow: a lookup compares instead of returning depth, giving 1 where
        // the pixel is no farther from the moon than the stored surface.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // The framebuffer has depth alone, so colour output and reading are switched off.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Both sides cast, so an open or one-sided mesh still throws a shadow when the moon is behind
    // it.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Keeps lit faces from shadowing themselves, also where the soft edge's taps look a texel
    // aside on a face slanted to the moon.
    glPolygonOffset(2.5f, 6.0f);
    depthSkinned_.Use();
    glUniformMatrix4fv(depthSkinned_.Uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    glUniform1i(depthSkinned_.Uniform("uPalette"), 2);
    // Has to come after the caster loop, which may have added rows, and before the first skinned
    // draw.
    UploadPalette();
    depth_.Use();
    glUniformMatrix4fv(depth_.Uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    instances_.clear();
    for (const DrawItem& d : casters_) instances_.push_back(d.inst);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);
    for (size_t i = 0; i < casters_.size();) {
        // Casters sharing a mesh are neighbours after the sort, so the run from i to j is one
        // instanced draw, and i is also the run's first place in the buffer.
        size_t j = i + 1;
        while (j < casters_.size() && casters_[j].mesh == casters_[i].mesh) ++j;
        BindInstances(*casters_[i].mesh, i);
        (casters_[i].skinned ? depthSkinned_ : depth_).Use();
        glDrawElementsInstanced(GL_TRIANGLES, casters_[i].mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(j - i));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<long long>(casters_[i].mesh->indexCount / 3) * static_cast<long long>(j - i);
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(drawFbo));
    // An empty caster list still ends here: the cleared map holds the far depth, so the compares
    // pass and the moon lights everything.
    shadowsOn_ = true;
}

// Draws items[begin, end) in list order, joining neighbours with the same mesh, texture and mode
// into one instanced draw. Items that are not neighbours stay apart, so the far-to-near order of
// blended ones holds. The range must index the same list the instance buffer was packed from.
void SceneRenderer::DrawItems(std::vector<DrawItem>& items, size_t begin, size_t end) {
    size_t i = begin;
    while (i < end) {
        size_t j = i + 1;
        while (j < end && items[j].mesh == items[i].mesh && items[j].texture == items[i].texture &&
               items[j].mode == items[i].mode)
            ++j;
        const DrawItem& d = items[i];
        // Lights are chosen once per draw, for the box round all its instances. A widely spread
        // batch can therefore take in lights that miss some of its items; the shader's falloff
        // keeps those from showing where they do not reach.
        Bounds box = d.box;
        for (size_t k = i + 1; k < j; ++k) {
            const Bounds& b = items[k].box;
            box.min = {std::min(box.min.x, b.min.x), std::min(box.min.y, b.min.y), std::min(box.min.z, b.min.z)};
            box.max = {std::max(box.max.x, b.max.x), std::max(box.max.y, b.max.y), std::max(box.max.z, b.max.z)};
        }
        // Puts the right program in use as well as counting, so it must come before the draw. The
        // count is pixel lights times instances.
        pixelLightsDrawn_ += UseLightsFor(box, d.skinned) * static_cast<int>(j - i);
        switch (d.mode) {
            case RenderMode::Opaque:
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
                break;
            case RenderMode::Transparent:
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                // Blended surfaces are tested against the depth but do not write it, so one
                // see-through surface does not cut away another that crosses it.
                glDepthMask(GL_FALSE);
                break;
            case RenderMode::Additive:
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                glDepthMask(GL_FALSE);
                break;
        }
        glBindTexture(GL_TEXTURE_2D, d.texture);
        BindInstances(*d.mesh, i);
        const auto count = static_cast<GLsizei>(j - i);
        glDrawElementsInstanced(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr, count);
        ++stats_.drawCalls;
        stats_.triangles += static_cast<long long>(d.mesh->indexCount / 3) * count;
        i = j;
    }
}

// Builds line strips and particle sprites on the CPU as world-space quads in one vertex buffer, in
// three stretches: lines, blended particles, additive particles. Each stretch is at most one draw.
// It relies on the depth test DrawCamera turned on, so walls hide what is behind them.
void SceneRenderer::DrawEffects(World& world, Vector3 camPos, Vector3 camRight, Vector3 camUp, const Matrix4& viewProj,
                                int mask, float pixel) {
    RenderRegistry& reg = *world.GetSystem<RenderRegistry>();
    const Look look = LookOf(reg);
    fxVerts_.clear();
    // Puts down four vertices per quad, going round its corners. The index pattern and the vertex
    // ranges below count in fours, so nothing else may be added to fxVerts_ in between.
    auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color ca, Color cb) {
        // a b at one end (colour ca), c d at the other (cb).
        auto put = [&](Vector3 p, float u, float v, Color col) {
            fxVerts_.push_back({{p.x, p.y, p.z}, {u, v}, {col.r, col.g, col.b, col.a}});
        };
        put(a, 0, 0, ca), put(b, 0, 1, ca), put(c, 1, 1, cb), put(d, 1, 0, cb);
    };
    auto mul = [](Color a, Color b) { return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; };

    // Lines: a strip facing the camera through each pair of points.
    for (Renderer* r : reg.renderers()) {
        auto* line = dynamic_cast<LineRenderer*>(r);
        if (!line || !(mask & (1 << r->gameObject().layer())) || !r->gameObject().activeInHierarchy()) continue;
        const int n = line->positionCount();
        for (int i = 0; i + 1 < n; ++i) {
            Vector3 p0 = line->GetPosition(i), p1 = line->GetPosition(i + 1);
            // The share of the way by point count, not by length. The loop body needs at least two
            // points, so n - 1 is not 0 here.
            float t0 = static_cast<float>(i) / static_cast<float>(n - 1),
                  t1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
            Vector3 along = p1 - p0;
            // Square to both the line and the direction to the camera, so the strip shows its full
            // width. If the line points straight at the camera the cross product vanishes, and the
            // test below takes camRight.
            Vector3 side = Vector3::Cross(along, camPos - p0).normalized();
            if (side.sqrMagnitude() < 0.5f) side = camRight;
            // A laser far away stays a line of a pixel and a half rather than breaking up.
            float w0 = std::max(Mathf::Lerp(line->startWidth, line->endWidth, t0) * 0.5f,
                                0.75f * pixel * Vector3::Distance(p0, camPos));
            // Half widths: 0.75 of a pixel on each side of the line makes one and a half. With
            // pixel 0.0016 at distance 50 that is 0.06 a side.
            float w1 = std::max(Mathf::Lerp(line->startWidth, line->endWidth, t1) * 0.5f,
                                0.75f * pixel * Vector3::Distance(p1, camPos));
            Color c0 = mul(Color::Lerp(line->startColor, line->endColor, t0), line->material().color);
            Color c1 = mul(Color::Lerp(line->startColor, line->endColor, t1), line->material().color);
            quad(p0 - side * w0, p0 + side * w0, p1 + side * w1, p1 - side * w1, c0, c1);
        }
    }
    const size_t lineVerts = fxVerts_.size();

    // Particles: alpha-blended ones far to near, then the added ones.
    struct Sprite {
        Particle p;
        float depth;
        bool additive;
        uint32_t order;  // ties keep the order they were made in
    };
    std::vector<Particle>& parts = particles_;
    thread_local std::vector<Sprite> sprites;  // kept from frame to frame
    sprites.clear();
    for (ParticleEffect* e : reg.particles()) {
        if (!e->gameObject().activeInHierarchy() || !(mask & (1 << e->gameObject().layer()))) continue;
        parts.clear();
        Vector3 origin = e->transform().position();
        // Judged by the effect's origin, with 5 units to spare for particles that have drifted
        // toward the camera.
        if (look.fog && Vector3::Distance(origin, camPos) > look.fogEnd + 5) continue;
        ParticleSimulator::Collect(*e, origin, e->transform().up(),
                                   static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e) >> 4), parts);
        bool add = ParticleSimulator::Additive(e->kind);
        for (const Particle& p : parts)
            sprites.push_back({p, Vector3::Distance(p.position, camPos), add, static_cast<uint32_t>(sprites.size())});
    }
    // std::sort with the order as the last key sorts as a stable sort would, without its buffer.
    std::sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) {
        if (a.additive != b.additive) return !a.additive;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.order < b.order;
    });
    // The size stands for none found yet. Additive sprites are sorted to the end, so the first one
    // met splits the list in two.
    size_t firstAdditive = sprites.size();
    for (size_t i = 0; i < sprites.size(); ++i) {
        if (sprites[i].additive && firstAdditive == sprites.size()) firstAdditive = i;
        const Particle& p = sprites[i].p;
        // Half-size steps along the camera's axes, which turn the sprite to face it.
        Vector3 r = camRight * (p.size * 0.5f), u = camUp * (p.size * 0.5f);
        if (p.flat) {
            // A mark on the surface: a square across its normal, turned by its spin.
            const Vector3 side = std::fabs(p.normal.y) < 0.95f ? Vector3::up() : Vector3::right();
            // a and b span the surface. The helper axis switches when the normal is nearly
            // vertical, since crossing that with up would leave almost nothing to normalise. The
            // spin turns both axes by the same angle, so the square keeps its shape.
            const Vector3 a = Vector3::Cross(side, p.normal).normalized(), b = Vector3::Cross(p.normal, a);
            const float c = std::cos(p.spin) * p.size * 0.5f, sn = std::sin(p.spin) * p.size * 0.5f;
            r = a * c + b * sn;
            u = b * c - a * sn;
        }
        quad(p.position - r - u, p.position - r + u, p.position + r + u, p.position + r - u, p.color, p.color);
    }
    if (fxVerts_.empty()) return;

    // Indices for every quad, made once for the most quads seen.
    EnsureQuadIndices(fxVerts_.size() / 4);
    fx_.Use();
    glUniformMatrix4fv(fx_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniform1i(fx_.Uniform("uTex"), 0);
    SetFogUniforms(fx_, look, camPos);
    glBindVertexArray(fxVao_);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fxVerts_.size() * sizeof(FxVertex)), fxVerts_.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    // Depth is tested but not written, so overlapping sprites do not cut square holes in each
    // other.
    glDepthMask(GL_FALSE);
    auto draw = [&](size_t firstVert, size_t endVert, GLuint tex, bool additive) {
        if (endVert <= firstVert) return;
        glBindTexture(GL_TEXTURE_2D, tex);
        glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glUniform1f(fx_.Uniform("uAdditive"), additive ? 1.0f : 0.0f);
        // Four vertices become six indices. A stretch that starts at vertex 8 skips two quads: 12
        // indices, 48 bytes into the index buffer.
        auto count = static_cast<GLsizei>((endVert - firstVert) / 4 * 6);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(firstVert / 4 * 6 * sizeof(uint32_t)));
        ++stats_.drawCalls;
        stats_.triangles += count / 3;
    };
    // The additive stretch comes last, or its glow would be covered by blended sprites drawn over
    // it.
    draw(0, lineVerts, textures_.white(), false);
    draw(lineVerts, lineVerts + firstAdditive * 4, softDisc_, false);
    draw(lineVerts + firstAdditive * 4, fxVerts_.size(), softDisc_, true);
}
