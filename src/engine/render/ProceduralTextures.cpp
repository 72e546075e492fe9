#include "engine/render/ProceduralTextures.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Hash of a lattice point, wrapped at `period` so the texture tiles.
float Lattice(int x, int y, int period, uint32_t seed) {
    // C++ keeps the sign of the dividend in %, hence the second step: with period 8, -1 gives -1,
    // then 7, so x = -1 and x = 7 hash alike.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    // Unsigned arithmetic wraps on overflow, which this hash relies on; signed ints would make it
    // undefined.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the result runs from 0 to 1 with both ends possible.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

// Value noise at (u, v) in [0, 1), `cells` lattice cells across.
float Noise(float u, float v, int cells, uint32_t seed) {
    float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    // floor rather than a plain cast, so a negative coordinate falls in the cell below it and the
    // fraction stays in 0..1.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = Smooth(x - static_cast<float>(xi)), fy = Smooth(y - static_cast<float>(yi));
    // In the last column xi + 1 equals `cells`, which Lattice wraps to 0, so the right edge blends
    // into the left one.
    float a = Lattice(xi, yi, cells, seed), b = Lattice(xi + 1, yi, cells, seed);
    float c = Lattice(xi, yi + 1, cells, seed), d = Lattice(xi + 1, yi + 1, cells, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// Sums noise of doubling frequency and halving weight, then divides by the weights used, so the
// result stays in 0..1 whatever the octave count: four octaves weigh 0.9375 together. It needs at
// least one octave, or the division is 0 by 0.
float Fractal(float u, float v, int cells, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling keeps the cell count whole, so each octave still wraps over 0..1. The shifted
        // seed gives each octave its own lattice.
        sum += Noise(u, v, cells << o, seed + static_cast<uint32_t>(o)) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

// Channels are meant for 0..1 but may run over; Generate clamps them at the end.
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
        float streak =
            0.5f + 0.5f * std::sin((u * 6.2831853f * 6.0f + grain * 6.0f) + static_cast<float>(board) * 2.1f);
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
    if (name == "clouds") {
        // Broad soft billows for the night sky: few cells and a wide range, so a threshold in the
        // sky's shader leaves clear gaps between the clouds.
        float n = Fractal(u, v, 4, 5, 121);
        return grey(std::clamp((n - 0.5f) * 1.8f + 0.5f, 0.0f, 1.0f));
    }
    // "noise"
    return grey(0.5f + 0.5f * Fractal(u, v, 8, 5, 1));
}

constexpr std::array<const char*, 13> kNames{"mud",   "grass", "planks", "stone", "noise", "bark",  "roof",
                                             "water", "metal", "cloth",  "skin",  "hay",   "clouds"};

// ---- item icons: full-colour pictures on a clear background, drawn as distance fields.

struct P2 {
    float x, y;
};

float Len(float x, float y) { return std::sqrt(x * x + y * y); }

// Rounded box centred at (cx, cy) with half sizes (hx, hy) and corner radius r.
float Box(P2 p, float cx, float cy, float hx, float hy, float r = 0.0f) {
    // The half sizes shrink by r here and r is taken off the result, which rounds the corners and
    // keeps the outer size.
    float qx = std::fabs(p.x - cx) - hx + r, qy = std::fabs(p.y - cy) - hy + r;
    // Outside, the first term is the distance to the edge or corner; inside, the second is the
    // negative distance to the nearest side. With half sizes 0.2 and 0.1, the centre gives -0.1
    // and a point 0.3 to the right gives 0.1.
    return Len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

float Circle(P2 p, float cx, float cy, float r) { return Len(p.x - cx, p.y - cy) - r; }

// A stroke of half width r from a to b.
float Segment(P2 p, P2 a, P2 b, float r) {
    float bx = b.x - a.x, by = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
    // The nearest point on the stroke, clamped to its ends, which makes the caps round. a and b
    // must differ, or this divides by zero.
    float t = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.0f, 1.0f);
    return Len(px - bx * t, py - by * t) - r;
}

// p in the frame of a shape centred at c and turned by `deg` anticlockwise.
P2 Local(P2 p, float cx, float cy, float deg) {
    // The point is turned the opposite way to the shape: at 90 degrees, a point straight above the
    // centre lands on the shape's own +x axis.
    float a = deg * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    float x = p.x - cx, y = p.y - cy;
    return {x * c + y * s, -x * s + y * c};
}

// A pointed leaf along its local y: half length l, half width w (two arcs meeting at the tips).
float Leaf(P2 q, float l, float w) {
    // The radius at which two circles, their centres r - w to either side, cross at height l and
    // leave half width w in the middle.
    float r = (l * l + w * w) / (2.0f * w);
    // max keeps only what lies inside both circles.
    return std::max(Len(q.x - (r - w), q.y) - r, Len(q.x + (r - w), q.y) - r);
}

// One texel being painted: where it is, and the colour and alpha laid on it so far. Colour is not
// multiplied by alpha. A painter may change p and px, since each texel starts with a fresh object.
struct Layers {
    P2 p;
    float px;  // one texel in uv, the width of the soft edge
    float r = 0, g = 0, b = 0, a = 0;

    // Lays colour `c` where the distance d < 0, with a dark rim of width `rim` around it.
    void Fill(float d, Rgb c, float rim = 0.0f) {
        // The rim is the same shape grown by `rim` and laid first, so the colour then covers all
        // but its outer band.
        if (rim > 0.0f) Over(d - rim, {c.r * 0.25f, c.g * 0.25f, c.b * 0.25f});
        Over(d, c);
    }
    void Over(float d, Rgb c) {
        // Coverage is one half on the outline, full half a texel inside and zero half a texel
        // outside.
        float cov = std::clamp(0.5f - d / px, 0.0f, 1.0f);
        // Leaving here also keeps na above zero for the divisions below.
        if (cov <= 0.0f) return;
        float na = cov + a * (1.0f - cov);
        // Both colours are weighted by their alpha and divided by the new alpha. On a clear texel
        // this gives c itself, so soft edges do not darken.
        r = (c.r * cov + r * a * (1.0f - cov)) / na;
        g = (c.g * cov + g * a * (1.0f - cov)) / na;
        b = (c.b * cov + b * a * (1.0f - cov)) / na;
        a = na;
    }
};

// Lighter towards the top, as if lit from above.
Rgb Lit(Rgb c, float v, float v0, float v1) {
    // 0.8 at v0 rising to 1.2 at v1, so bright colours can pass 1 and are clamped later. v0 and v1
    // must differ.
    float k = 0.8f + 0.4f * std::clamp((v - v0) / (v1 - v0), 0.0f, 1.0f);
    return {c.r * k, c.g * k, c.b * k};
}

// Width in uv, about 3 texels at size 256.
constexpr float kRim = 0.012f;
const Rgb kBrass{0.85f, 0.68f, 0.3f}, kCopper{0.8f, 0.45f, 0.25f}, kMetal{0.3f, 0.31f, 0.34f},
    kWood{0.52f, 0.31f, 0.15f};

// A box of handgun cartridges, their copper tips standing out of the open top.
void HandgunAmmo(Layers& L) {
    // The cartridges go first: they reach down to y 0.46 and the box, drawn next with its top at
    // 0.56, hides their lower ends.
    for (int i = 0; i < 5; ++i) {
        float x = 0.26f + 0.12f * static_cast<float>(i);
        L.Fill(Box(L.p, x, 0.58f, 0.04f, 0.12f), Lit(kBrass, L.p.y, 0.46f, 0.7f), kRim);
        L.Fill(Segment(L.p, {x, 0.7f}, {x, 0.76f}, 0.038f), Lit(kCopper, L.p.y, 0.68f, 0.8f), kRim);
    }
    L.Fill(Box(L.p, 0.5f, 0.35f, 0.36f, 0.21f, 0.02f), Lit({0.72f, 0.6f, 0.32f}, L.p.y, 0.14f, 0.56f), kRim);
    L.Fill(Box(L.p, 0.5f, 0.34f, 0.36f, 0.06f), {0.55f, 0.14f, 0.1f});
    L.Fill(Box(L.p, 0.5f, 0.34f, 0.08f, 0.035f, 0.01f), {0.95f, 0.85f, 0.55f});
}

// A box of shotgun shells standing in it, and one lying in front.
void ShotgunAmmo(Layers& L) {
    const Rgb red{0.78f, 0.13f, 0.1f};
    // As with the cartridges, the shells come first so the front of the box hides their feet.
    for (int i = 0; i < 4; ++i) {
        float x = 0.27f + 0.153f * static_cast<float>(i);
        L.Fill(Box(L.p, x, 0.64f, 0.062f, 0.19f, 0.025f), Lit(red, L.p.y, 0.45f, 0.83f), kRim);
    }
    L.Fill(Box(L.p, 0.5f, 0.36f, 0.38f, 0.18f, 0.02f), Lit({0.26f, 0.32f, 0.26f}, L.p.y, 0.18f, 0.54f), kRim);
    L.Fill(Box(L.p, 0.5f, 0.4f, 0.38f, 0.035f), {0.75f, 0.7f, 0.55f});
    // The loose shell: a red hull with its brass head to the right.
    L.Fill(Box(L.p, 0.56f, 0.13f, 0.2f, 0.062f, 0.025f), Lit(red, L.p.y, 0.07f, 0.19f), kRim);
    // Laid over the right end of the hull; the slightly taller strip after it forms the lip.
    L.Fill(Box(L.p, 0.8f, 0.13f, 0.06f, 0.066f, 0.01f), Lit(kBrass, L.p.y, 0.07f, 0.19f), kRim);
    L.Fill(Box(L.p, 0.845f, 0.13f, 0.012f, 0.074f), Lit(kBrass, L.p.y, 0.06f, 0.2f));
}

// The pump shotgun side on, muzzle to the right. `turned`: muzzle up and a little enlarged to fill
// the square; otherwise level, as it lies in the case.
void Shotgun(Layers& L, bool turned) {
    if (turned) {
        const P2 q = Local(L.p, 0.5f, 0.5f, 20.0f);
        L.p = {0.5f + q.x / 1.04f, 0.5f + q.y / 1.04f};
        L.px /= 1.04f;
    }
    P2 stock = Local(L.p, 0.2f, 0.475f, -7.0f);
    L.Fill(Box(stock, 0, 0, 0.15f, 0.06f, 0.02f), Lit(kWood, L.p.y, 0.38f, 0.53f), kRim);
    L.Fill(Box(stock, -0.14f, 0, 0.015f, 0.062f), {0.12f, 0.1f, 0.09f});
    L.Fill(Box(L.p, 0.345f, 0.5f, 0.06f, 0.045f, 0.015f), Lit(kWood, L.p.y, 0.45f, 0.55f), kRim);
    // Trigger guard under the receiver.
    L.Fill(std::fabs(Circle(L.p, 0.44f, 0.47f, 0.035f)) - 0.008f, kMetal);
    L.Fill(Box(L.p, 0.46f, 0.54f, 0.07f, 0.06f, 0.01f), Lit(kMetal, L.p.y, 0.48f, 0.6f), kRim);
    L.Fill(Segment(L.p, {0.52f, 0.528f}, {0.88f, 0.528f}, 0.018f), Lit(kMetal, L.p.y, 0.51f, 0.546f), kRim);
    L.Fill(Segment(L.p, {0.52f, 0.582f}, {0.95f, 0.582f}, 0.022f), Lit({0.36f, 0.37f, 0.41f}, L.p.y, 0.56f, 0.6f),
           kRim);
    L.Fill(Box(L.p, 0.94f, 0.612f, 0.008f, 0.012f), kMetal);
    // The pump, ribbed.
    L.Fill(Box(L.p, 0.69f, 0.525f, 0.1f, 0.036f, 0.012f), Lit(kWood, L.p.y, 0.49f, 0.56f), kRim);
    for (int i = 0; i < 5; ++i)
        L.Fill(Box(L.p, 0.63f + 0.03f * static_cast<float>(i), 0.525f, 0.004f, 0.03f), {0.3f, 0.17f, 0.08f});
}

// The handgun side on, muzzle to the right: the grip, the frame with its trigger guard, the slide
// with its grip grooves, sights and ejection port.
void Handgun(Layers& L) {
    const Rgb polymer{0.2f, 0.19f, 0.18f}, steel{0.36f, 0.37f, 0.4f};
    P2 grip = Local(L.p, 0.3f, 0.37f, -14.0f);
    L.Fill(Box(grip, 0, 0, 0.085f, 0.17f, 0.03f), Lit(polymer, L.p.y, 0.2f, 0.52f), kRim);
    for (int i = 0; i < 6; ++i)
        L.Fill(Box(grip, 0, -0.12f + 0.045f * static_cast<float>(i), 0.06f, 0.006f), {0.12f, 0.11f, 0.1f});
    L.Fill(Box(grip, 0, -0.17f, 0.075f, 0.015f, 0.005f), Lit(kMetal, L.p.y, 0.18f, 0.24f));
    // Trigger guard and trigger under the frame.
    L.Fill(std::max(std::fabs(Circle(L.p, 0.49f, 0.47f, 0.06f)) - 0.011f, L.p.y - 0.5f), polymer, kRim * 0.6f);
    L.Fill(Segment(L.p, {0.47f, 0.5f}, {0.455f, 0.445f}, 0.011f), Lit(kMetal, L.p.y, 0.44f, 0.5f));
    L.Fill(Box(L.p, 0.55f, 0.52f, 0.27f, 0.04f, 0.012f), Lit(polymer, L.p.y, 0.48f, 0.56f), kRim);
    // The slide over it all, its muzzle standing out in front.
    L.Fill(Box(L.p, 0.87f, 0.6f, 0.03f, 0.035f, 0.006f), Lit({0.16f, 0.16f, 0.18f}, L.p.y, 0.56f, 0.64f), kRim);
    L.Fill(Box(L.p, 0.56f, 0.61f, 0.3f, 0.065f, 0.015f), Lit(steel, L.p.y, 0.55f, 0.675f), kRim);
    for (int i = 0; i < 5; ++i)
        L.Fill(Box(L.p, 0.3f + 0.022f * static_cast<float>(i), 0.61f, 0.005f, 0.045f), {0.18f, 0.18f, 0.2f});
    L.Fill(Box(L.p, 0.6f, 0.625f, 0.06f, 0.022f, 0.005f), {0.08f, 0.08f, 0.09f});
    L.Fill(Box(L.p, 0.83f, 0.683f, 0.012f, 0.012f), kMetal);
    L.Fill(Box(L.p, 0.3f, 0.683f, 0.02f, 0.012f), kMetal);
}

// A green herb in its clay pot.
void Herb(Layers& L) {
    const Rgb stem{0.16f, 0.4f, 0.12f}, leaf{0.28f, 0.68f, 0.22f}, rib{0.17f, 0.42f, 0.12f};
    // Stems come first; the leaves and the pot hide their ends.
    L.Fill(Segment(L.p, {0.5f, 0.38f}, {0.5f, 0.62f}, 0.014f), stem);
    L.Fill(Segment(L.p, {0.5f, 0.45f}, {0.35f, 0.6f}, 0.012f), stem);
    L.Fill(Segment(L.p, {0.5f, 0.45f}, {0.65f, 0.6f}, 0.012f), stem);
    struct {
        float x, y, turn, l, w;
    } const leaves[] = {{0.31f, 0.64f, 55.0f, 0.17f, 0.075f},
                        {0.69f, 0.64f, -55.0f, 0.17f, 0.075f},
                        {0.5f, 0.75f, 0.0f, 0.19f, 0.085f}};
    for (const auto& f : leaves) {
        P2 q = Local(L.p, f.x, f.y, f.turn);
        // Shaded across the leaf by its local x, so one half is lighter than the other.
        L.Fill(Leaf(q, f.l, f.w), Lit(leaf, q.x, -f.w, f.w), kRim);
        // The midrib, a thin strip along the leaf's axis that stops at 0.8 of its half length.
        L.Fill(std::max(std::fabs(q.x) - 0.006f, std::fabs(q.y) - f.l * 0.8f), rib);
    }
    // The pot narrows to its foot.
    float hw = 0.12f + (L.p.y - 0.12f) * 0.3f;
    // Inside both the slanted sides and the band from y 0.12 to 0.36; the half width grows from
    // 0.12 at the foot to 0.192 at the top.
    L.Fill(std::max(std::fabs(L.p.x - 0.5f) - hw, std::fabs(L.p.y - 0.24f) - 0.12f),
           Lit({0.68f, 0.36f, 0.2f}, L.p.y, 0.12f, 0.36f), kRim);
    L.Fill(Box(L.p, 0.5f, 0.38f, 0.21f, 0.035f, 0.01f), Lit({0.74f, 0.42f, 0.24f}, L.p.y, 0.345f, 0.415f), kRim);
}

// A hand grenade of kind 1 (explosive), 2 (incendiary) or 3 (flash): body, fuse, lever and pin.
void Grenade(Layers& L, int kind) {
    const float cy = 0.42f;
    float body = 0;
    if (kind == 1) {
        body = Len((L.p.x - 0.5f) / 0.2f, (L.p.y - cy) / 0.25f) * 0.2f - 0.2f;
        L.Fill(body, Lit({0.32f, 0.42f, 0.22f}, L.p.y, 0.17f, 0.67f), kRim);
        // The grooved segments.
        float gy = std::fabs(std::fmod(L.p.y - cy + 0.045f + 1.0f, 0.09f) - 0.045f) - 0.006f;
        float gx = std::fabs(std::fmod(L.p.x - 0.5f + 0.045f + 1.0f, 0.09f) - 0.045f) - 0.006f;
        L.Fill(std::max(std::min(gx, gy), body + 0.02f), {0.16f, 0.22f, 0.11f});
    } else if (kind == 2) {
        body = Box(L.p, 0.5f, cy, 0.17f, 0.25f, 0.05f);
        L.Fill(body, Lit({0.75f, 0.28f, 0.1f}, L.p.y, 0.17f, 0.67f), kRim);
        L.Fill(std::max(body, std::fabs(L.p.y - 0.6f) - 0.025f), {0.4f, 0.12f, 0.05f});
        // A flame on the side.
        float flame = std::min(
            Circle(L.p, 0.5f, 0.34f, 0.07f),
            std::max(Segment(L.p, {0.5f, 0.34f}, {0.5f, 0.5f}, 0.0f) - 0.07f * (0.5f - L.p.y) / 0.16f, L.p.y - 0.5f));
        L.Fill(flame, {1.0f, 0.78f, 0.2f});
        L.Fill(Circle(L.p, 0.5f, 0.33f, 0.035f), {1.0f, 0.95f, 0.6f});
    } else {
        body = Box(L.p, 0.5f, cy, 0.17f, 0.25f, 0.05f);
        L.Fill(body, Lit({0.84f, 0.84f, 0.88f}, L.p.y, 0.17f, 0.67f), kRim);
        for (float y : {0.28f, 0.56f}) L.Fill(std::max(body, std::fabs(L.p.y - y) - 0.025f), {0.95f, 0.8f, 0.15f});
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 4; ++col)
                L.Fill(Circle(L.p, 0.4f + 0.066f * static_cast<float>(col), 0.38f + 0.08f * static_cast<float>(row),
                              0.016f),
                       {0.2f, 0.2f, 0.22f});
    }
    L.Fill(Box(L.p, 0.5f, 0.7f, 0.07f, 0.05f, 0.01f), Lit(kMetal, L.p.y, 0.65f, 0.75f), kRim);
    L.Fill(Segment(L.p, {0.57f, 0.73f}, {0.69f, 0.45f}, 0.02f), Lit({0.45f, 0.46f, 0.5f}, L.p.x, 0.55f, 0.7f), kRim);
    L.Fill(std::fabs(Circle(L.p, 0.37f, 0.77f, 0.055f)) - 0.012f, {0.75f, 0.75f, 0.7f}, kRim * 0.6f);
}

constexpr std::array<const char*, 9> kIcons{"icone_balas_pistola", "icone_balas_doze", "icone_espingarda",
                                            "icone_erva",          "icone_granada1",   "icone_granada2",
                                            "icone_granada3",      "icone_pistola",    "icone_espingarda_deitada"};

// Icons made for the case lie over their item's cells, their square texture stretched to the
// item's footprint there (the handgun three cells by two, the level shotgun six by one): they are
// painted through a frame of the same proportions, so they keep theirs once stretched.
struct Frame {
    const char* name;
    float cx, cy, w, h;  // the part of the picture the texture shows
};
constexpr std::array<Frame, 2> kFrames{
    {{"icone_pistola", 0.53f, 0.45f, 1.0f, 0.667f}, {"icone_espingarda_deitada", 0.5f, 0.51f, 1.0f, 0.27f}}};

bool IsIcon(const std::string& name) { return std::find(kIcons.begin(), kIcons.end(), name) != kIcons.end(); }

void PaintIcon(const std::string& name, Layers& L) {
    if (name == "icone_balas_pistola") return HandgunAmmo(L);
    if (name == "icone_balas_doze") return ShotgunAmmo(L);
    if (name == "icone_espingarda") return Shotgun(L, true);
    if (name == "icone_espingarda_deitada") return Shotgun(L, false);
    if (name == "icone_pistola") return Handgun(L);
    if (name == "icone_erva") return Herb(L);
    Grenade(L, name.back() - '0');
}
}  // namespace

bool ProceduralTextures::Known(const std::string& name) {
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end() || IsIcon(name);
}

TexturePixels ProceduralTextures::Generate(const std::string& name, int size) {
    TexturePixels out;
    if (!Known(name) || size <= 0) return out;
    const bool icon = IsIcon(name);
    out.width = out.height = size;
    out.rgba.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            Rgb c{};
            float alpha = 1.0f;
            if (icon) {
                Layers layers{{u, v}, 1.0f / static_cast<float>(size)};
                for (const Frame& f : kFrames)
                    if (name == f.name) {
                        layers.p = {f.cx + (u - 0.5f) * f.w, f.cy + (v - 0.5f) * f.h};
                        layers.px *= std::min(f.w, f.h);
                    }
                PaintIcon(name, layers);
                c = {layers.r, layers.g, layers.b};
                alpha = layers.a;
            } else {
                c = Shade(name, u, v);
            }
            uint8_t* p = &out.rgba[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[3] = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    return out;
}
