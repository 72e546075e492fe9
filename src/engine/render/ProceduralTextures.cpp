#include "engine/render/ProceduralTextures.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Hash of a lattice point, wrapped at `period` so the texture tiles.
float Lattice(int x, int y, int period, uint32_t seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

// Value noise at (u, v) in [0, 1), `cells` lattice cells across.
float Noise(float u, float v, int cells, uint32_t seed) {
    float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = Smooth(x - static_cast<float>(xi)), fy = Smooth(y - static_cast<float>(yi));
    float a = Lattice(xi, yi, cells, seed), b = Lattice(xi + 1, yi, cells, seed);
    float c = Lattice(xi, yi + 1, cells, seed), d = Lattice(xi + 1, yi + 1, cells, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

float Fractal(float u, float v, int cells, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += Noise(u, v, cells << o, seed + static_cast<uint32_t>(o)) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

struct Rgb {
    float r, g, b;
};

Rgb Shade(const std::string& name, float u, float v) {
    auto grey = [](float l) { return Rgb{l, l, l}; };
    if (name == "grass") {
        float n = Fractal(u, v, 8, 4, 11);
        float blades = Noise(u * 3, v * 0.5f, 64, 12);
        float l = 0.55f + 0.35f * n + 0.15f * (blades - 0.5f);
        return {l * 0.85f, l, l * 0.8f};
    }
    if (name == "mud") {
        float n = Fractal(u, v, 6, 5, 21);
        float l = 0.45f + 0.5f * n;
        return {l, l * 0.93f, l * 0.85f};
    }
    if (name == "planks") {
        const int boards = 4;
        float fv = v * boards;
        int board = static_cast<int>(fv);
        float within = fv - static_cast<float>(board);
        float grain = Noise(u * 0.25f + static_cast<float>(board) * 0.37f, within, 32, 31);
        float streak = 0.5f + 0.5f * std::sin((u * 6.2831853f * 6.0f + grain * 6.0f) + static_cast<float>(board) * 2.1f);
        float gap = (within < 0.04f || within > 0.96f) ? 0.35f : 1.0f;
        float tone = 0.8f + 0.2f * Lattice(board, 0, boards, 33);
        float l = (0.6f + 0.25f * streak * grain + 0.15f * grain) * gap * tone;
        return {l, l * 0.9f, l * 0.78f};
    }
    if (name == "stone") {
        // Rows of blocks with mortar lines and a rough face.
        const int rows = 4, cols = 4;
        float fy = v * rows;
        int row = static_cast<int>(fy);
        float fx = u * cols + (row % 2 ? 0.5f : 0.0f);
        float inX = fx - std::floor(fx), inY = fy - static_cast<float>(row);
        float mortar = (inX < 0.04f || inX > 0.96f || inY < 0.06f || inY > 0.94f) ? 0.45f : 1.0f;
        float block = 0.75f + 0.25f * Lattice(static_cast<int>(std::floor(fx)), row, cols * 2, 41);
        float rough = Fractal(u, v, 16, 3, 42);
        return grey((0.5f + 0.4f * rough) * block * mortar);
    }
    if (name == "bark") {
        float n = Fractal(u * 0.25f, v, 16, 4, 51);
        float ridges = 0.5f + 0.5f * std::sin(u * 6.2831853f * 10.0f + n * 8.0f);
        float l = 0.35f + 0.45f * ridges * n + 0.2f * n;
        return {l, l * 0.85f, l * 0.7f};
    }
    if (name == "roof") {
        const int rows = 8;
        float fy = v * rows;
        int row = static_cast<int>(fy);
        float inY = fy - static_cast<float>(row);
        float fx = u * 8 + (row % 2 ? 0.5f : 0.0f);
        float inX = fx - std::floor(fx);
        float edge = inY < 0.12f ? 0.5f : 1.0f;
        float side = (inX < 0.05f || inX > 0.95f) ? 0.6f : 1.0f;
        float n = Fractal(u, v, 16, 3, 61);
        float l = (0.55f + 0.35f * n + 0.1f * inY) * edge * side;
        return {l, l * 0.85f, l * 0.8f};
    }
    if (name == "water") {
        float n = Fractal(u, v, 4, 4, 71);
        float ripple = 0.5f + 0.5f * std::sin((u + v) * 6.2831853f * 5.0f + n * 6.0f);
        float l = 0.55f + 0.2f * n + 0.25f * ripple;
        return {l * 0.8f, l * 0.9f, l};
    }
    if (name == "metal") {
        float brushed = Noise(u * 0.05f, v, 128, 81);
        float n = Fractal(u, v, 8, 3, 82);
        return grey(0.65f + 0.2f * brushed + 0.15f * n);
    }
    if (name == "cloth") {
        float weaveU = 0.5f + 0.5f * std::sin(u * 2 * 3.14159f * 64);
        float weaveV = 0.5f + 0.5f * std::sin(v * 2 * 3.14159f * 64);
        float n = Fractal(u, v, 8, 3, 91);
        return grey(0.7f + 0.12f * (weaveU * weaveV) + 0.18f * n);
    }
    if (name == "skin") {
        float n = Fractal(u, v, 8, 4, 101);
        float l = 0.85f + 0.15f * n;
        return {l, l * 0.96f, l * 0.94f};
    }
    if (name == "hay") {
        float n = Fractal(u, v, 8, 3, 111);
        float straws = Noise(u * 0.1f, v, 96, 112);
        float l = 0.55f + 0.3f * straws + 0.15f * n;
        return {l, l * 0.92f, l * 0.7f};
    }
    // "noise"
    return grey(0.5f + 0.5f * Fractal(u, v, 8, 5, 1));
}

constexpr std::array<const char*, 12> kNames{"mud",   "grass", "planks", "stone", "noise", "bark",
                                             "roof",  "water", "metal",  "cloth", "skin",  "hay"};
}  // namespace

bool ProceduralTextures::Known(const std::string& name) {
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

TexturePixels ProceduralTextures::Generate(const std::string& name, int size) {
    TexturePixels out;
    if (!Known(name) || size <= 0) return out;
    out.width = out.height = size;
    out.rgba.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            Rgb c = Shade(name, u, v);
            uint8_t* p = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[3] = 255;
        }
    return out;
}
