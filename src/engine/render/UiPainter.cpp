/*
 * Paints a world's user interface and video overlays as coloured, textured triangles in screen
 * pixels, with y running up. Draw sets the GL state and walks the widgets; each is broken down
 * into quads, fans and bands that Push gathers in verts_ and batches_, and Flush then uploads and
 * draws them all at once. Glyphs and plain shapes share one atlas, so runs of them need a single
 * draw call. The order of pushing is the order of painting. scale_ is shared by the widget code
 * and must hold the current canvas's factor before a widget is painted.
 */
#include "engine/render/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/ui/UISystem.h"
#include "engine/video/VideoSystem.h"
#include "platform/Texts.h"
#include "platform/Video.h"
#include "platform/World.h"

namespace {
// Pixels become clip coordinates: on a screen 1280 wide, x = 320 gives 320 / 1280 * 2 - 1 = -0.5.
// As y is not flipped, y = 0 is the bottom edge of the screen.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texel is multiplied by the vertex colour, so a white texel shows the plain colour. That lets
// solid shapes, text and pictures go through one program.
const char* kFragment = R"(
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// Rows below the two fonts hold the plain shapes.
constexpr int kShapeRows = 256;
// Disc and ring stand side by side below the fonts, in columns 16 to 143 and 160 to 287. A larger
// size must still fit kShapeRows in height and the font atlas in width.
constexpr int kDiscSize = 128;

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
bool Horizontal(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft; }
}  // namespace

// Builds the program, the atlas and the vertex layout, so a GL context must be current. The font's
// one-byte coverage is widened to RGBA, with the shapes painted into the extra rows underneath.
UiPainter::UiPainter(TextureCache& textures)
    : textures_(textures), font_(FontAtlas::DefaultRegular(), FontAtlas::DefaultBold()) {
    program_.Build("ui", kVertex, kFragment);
    const int w = FontAtlas::kWidth, fh = FontAtlas::kHeight, h = fh + kShapeRows;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4]; };
    const std::vector<uint8_t>& cov = font_.coverage();
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = at(x, y);
            // Colour is white even where coverage is zero, and only alpha varies. Linear filtering
            // then blends alpha alone and glyph edges get no dark fringe.
            p[0] = p[1] = p[2] = 255;
            p[3] = cov[static_cast<size_t>(y) * w + static_cast<size_t>(x)];
        }
    // A white block, a disc and a ring, with soft edges.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) std::fill_n(at(x, fh + y), 4, uint8_t{255});
    for (int y = 0; y < kDiscSize; ++y)
        for (int x = 0; x < kDiscSize; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / kDiscSize * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / kDiscSize * 2 - 1;
            // The distance is measured at texel centres. In the middle of the last column it is
            // about 63.5, and with edge at 63 the disc's alpha comes out as 0, so the shape fades
            // away before its block ends.
            float d = std::sqrt(dx * dx + dy * dy) * kDiscSize * 0.5f;  // pixels from the centre
            float edge = kDiscSize * 0.5f - 1.0f;
            float disc = std::clamp(edge - d + 0.5f, 0.0f, 1.0f);
            // The second factor is 0 up to 56.5 pixels from the centre and 1 from 57.5 on, which
            // leaves a band about 6 pixels wide just inside the disc's rim.
            float ring = disc * std::clamp(d - (edge - 6.0f) + 0.5f, 0.0f, 1.0f);
            uint8_t* p = at(16 + x, fh + y);
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(disc * 255.0f);
            uint8_t* q = at(32 + kDiscSize + x, fh + y);
            q[0] = q[1] = q[2] = 255;
            q[3] = static_cast<uint8_t>(ring * 255.0f);
        }
    auto uv = [&](int x0, int y0, int x1, int y1) {
        return UvRect{static_cast<float>(x0) / w, static_cast<float>(y0) / h, static_cast<float>(x1) / w,
                      static_cast<float>(y1) / h};
    };
    // Only the inner 4x4 texels of the 8x8 block are used, so linear filtering cannot reach the
    // transparent texels around it.
    white_ = uv(2, fh + 2, 6, fh + 6);
    disc_ = uv(16, fh, 16 + kDiscSize, fh + kDiscSize);
    ring_ = uv(32 + kDiscSize, fh, 32 + 2 * kDiscSize, fh + kDiscSize);
    // Font v runs over the fonts' rows only; rescale to the taller atlas.
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // The vertex array remembers these pointers together with the buffer bound now, so Flush only
    // has to bind it and refill the buffer. The numbers 0, 1 and 2 must match the locations in
    // kVertex.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
}

UiPainter::~UiPainter() {
    if (gpuLost_) return;  // the names died with their context
    glDeleteTextures(1, &atlas_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

// ------------------------------------------------------------------ primitives

void UiPainter::Push(GLuint tex, const Vertex* v, size_t n) {
    // Only neighbours with the same texture are merged, because joining batches further apart
    // would change what covers what. Text, a disc, a named sprite and more text make three
    // batches: atlas, sprite, atlas. The count pushed has to be a multiple of three, since Flush
    // draws plain triangles.
    if (batches_.empty() || batches_.back().texture != tex) batches_.push_back({tex, verts_.size(), 0});
    verts_.insert(verts_.end(), v, v + n);
    batches_.back().count += n;
}

void UiPainter::Quad(Rect r, Color c, GLuint tex, UvRect uv) {
    // Empty, inverted and fully transparent rectangles are dropped here, so callers may pass a
    // size that has shrunk to zero or below.
    if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const Vertex v[6] = {{x0, y0, uv.u0, uv.v0, c.r, c.g, c.b, c.a}, {x0, y1, uv.u0, uv.v1, c.r, c.g, c.b, c.a},
                         {x1, y1, uv.u1, uv.v1, c.r, c.g, c.b, c.a}, {x0, y0, uv.u0, uv.v0, c.r, c.g, c.b, c.a},
                         {x1, y1, uv.u1, uv.v1, c.r, c.g, c.b, c.a}, {x1, y0, uv.u1, uv.v0, c.r, c.g, c.b, c.a}};
    Push(tex, v, 6);
}

// The side strips stop short of the top and bottom ones, so a translucent colour is not laid twice
// on the corners. For a rectangle 40 high and t = 2 they are 36 high.
void UiPainter::Frame(Rect r, float t, Color c) {
    Fill({r.x, r.y, r.width, t}, c);
    Fill({r.x, r.y + r.height - t, r.width, t}, c);
    Fill({r.x, r.y + t, t, r.height - 2 * t}, c);
    Fill({r.x + r.width - t, r.y + t, t, r.height - 2 * t}, c);
}

void UiPainter::Disc(Vector2 p, float radius, Color c, bool ring) {
    Quad({p.x - radius, p.y - radius, radius * 2, radius * 2}, c, atlas_, ring ? ring_ : disc_);
}

void UiPainter::Triangle(Vector2 a, Vector2 b, Vector2 c, Color k) {
    // All three corners take the same point in the middle of the white block, so the triangle
    // shows its plain colour while staying in the atlas batch.
    float u = (white_.u0 + white_.u1) * 0.5f, v = (white_.v0 + white_.v1) * 0.5f;
    const Vertex t[3] = {{a.x, a.y, u, v, k.r, k.g, k.b, k.a},
                         {b.x, b.y, u, v, k.r, k.g, k.b, k.a},
                         {c.x, c.y, u, v, k.r, k.g, k.b, k.a}};
    Push(atlas_, t, 3);
}

// An empty name is a plain rectangle and the round shapes come from the atlas, which keeps them in
// the current atlas batch. Other names go to the texture cache, which answers an unknown one with
// its white texture, so that too ends up as a plain rectangle.
void UiPainter::Sprite(const std::string& name, Rect r, Color c) {
    if (name.empty())
        Fill(r, c);
    else if (name == "circle" || name == "disc")
        Quad(r, c, atlas_, disc_);
    else if (name == "ring")
        Quad(r, c, atlas_, ring_);
    else
        Quad(r, c, textures_.Get(name), {0, 0, 1, 1});
}

void UiPainter::FilledImage(const Image& img, Rect r) {
    // The fraction is clamped first, so out-of-range amounts draw nothing or the whole image. A
    // radial fill becomes a fan of triangles, while the straight fills cut the rectangle and, for
    // a named texture, the texture coordinates by the same fraction, so the picture is cropped and
    // not squeezed.
    const float f = Mathf::Clamp01(img.fillAmount);
    if (f <= 0) return;
    const Color c = img.color;
    if (img.fillMethod == FillMethod::Radial360) {
        // A fan from the centre, from the bottom going clockwise, mapped onto the sprite so a
        // round sprite stays round.
        GLuint tex = atlas_;
        UvRect uv = white_;
        if (img.sprite == "circle" || img.sprite == "disc")
            uv = disc_;
        else if (img.sprite == "ring")
            uv = ring_;
        else if (!img.sprite.empty())
            tex = textures_.Get(img.sprite), uv = {0, 0, 1, 1};
        const Vector2 centre = r.center();
        // Gives the point on the rectangle's edge for a part t of the full turn. t = 0 looks
        // straight down, 0.25 to the left, 0.5 up and 0.75 to the right.
        auto point = [&](float t) {
            float a = -Mathf::PI * 0.5f - t * 2 * Mathf::PI;  // bottom, then clockwise on screen
            Vector2 d{std::cos(a), std::sin(a)};
            // Out to the rectangle's edge.
            float k = std::min(std::fabs(d.x) > 1e-4f ? r.width * 0.5f / std::fabs(d.x) : 1e9f,
                               std::fabs(d.y) > 1e-4f ? r.height * 0.5f / std::fabs(d.y) : 1e9f);
            // k is the distance along d to the nearer of the side and the top or bottom edge:
            // looking right in a 100 by 40 rectangle it is 50. A direction almost parallel to an
            // edge would divide by nearly zero, so that axis gets a huge distance and loses the
            // min.
            return centre + d * k;
        };
        // Texture coordinates follow from the position inside r, so each triangle shows the part
        // of the sprite that lies under it and the picture does not turn with the fan.
        auto vertex = [&](Vector2 p) {
            float u = uv.u0 + (uv.u1 - uv.u0) * (p.x - r.x) / r.width;
            float v = uv.v0 + (uv.v1 - uv.v0) * (p.y - r.y) / r.height;
            return Vertex{p.x, p.y, u, v, c.r, c.g, c.b, c.a};
        };
        // A full circle takes 48 triangles of 7.5 degrees, and a half-filled one 24. At least one
        // is drawn, so a tiny fraction still shows.
        const int steps = std::max(1, static_cast<int>(std::ceil(f * 48)));
        for (int i = 0; i < steps; ++i) {
            const Vertex tri[3] = {vertex(centre), vertex(point(f * static_cast<float>(i) / steps)),
                                   vertex(point(f * static_cast<float>(i + 1) / steps))};
            Push(tex, tri, 3);
        }
        return;
    }
    Rect part = r;
    UvRect uv{0, 0, 1, 1};
    if (img.fillMethod == FillMethod::Horizontal) {
        part.width = r.width * f;
        // Origin 1 keeps the far end. With f = 0.25 on a 200 wide image the part is 50 wide,
        // starts 150 in and shows u from 0.75 to 1.
        if (img.fillOrigin == 1)
            part.x = r.x + r.width - part.width, uv.u0 = 1 - f;
        else
            uv.u1 = f;
    } else {
        part.height = r.height * f;
        if (img.fillOrigin == 1)
            part.y = r.y + r.height - part.height, uv.v0 = 1 - f;
        else
            uv.v1 = f;
    }
    if (img.sprite.empty())
        Fill(part, c);
    else if (img.sprite == "circle" || img.sprite == "disc" || img.sprite == "ring")
        Sprite(img.sprite, part, c);
    else
        Quad(part, c, textures_.Get(img.sprite), uv);
}

void UiPainter::TextIn(const std::string& written, Rect box, float px, TextAnchor anchor, Color c, bool bold) {
    if (written.empty() || px <= 0 || c.a <= 0) return;
    // Labels hold the rules' own text; the chosen language is applied only as it is drawn.
    const std::string text = Texts::Shown(written);
    // The lines are string views, which own no characters, so text has to stay alive until
    // LayoutLine has read them. The vector itself is a member only to reuse its storage from call
    // to call.
    std::vector<std::string_view>& lines = lines_;
    font_.Wrap(text, px, bold, box.width, lines);
    const float lh = font_.LineHeight(px);
    const float total = lh * static_cast<float>(lines.size());
    // The split relies on TextAnchor numbering its values row by row, three to a row: 5 gives row
    // 1 and column 2, the middle right.
    const int a = static_cast<int>(anchor);
    const int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower
    // top is the upper edge of the whole block of lines. In a box from y = 100, 60 high, with two
    // lines of 20, it is 160 for upper, 150 for middle and 140 for lower. Text taller than its box
    // runs over the edge, as nothing clips it here.
    float top = row == 0 ? box.y + box.height : row == 1 ? box.y + (box.height + total) * 0.5f : box.y + total;
    glyphs_.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        float w = font_.LineWidth(lines[i], px, bold);
        float x = col == 0 ? box.x : col == 1 ? box.x + (box.width - w) * 0.5f : box.x + box.width - w;
        float baseline = top - lh * static_cast<float>(i) - font_.ascent(px);
        // The start and the baseline are rounded to whole pixels, so centred text does not land
        // between pixels and blur.
        font_.LayoutLine(lines[i], std::round(x), std::round(baseline), px, bold, glyphs_);
    }
    // Font rows are the top part of the atlas.
    const float vk = static_cast<float>(FontAtlas::kHeight) / static_cast<float>(FontAtlas::kHeight + kShapeRows);
    // The glyphs' v was made for an atlas of font rows alone, so vk shrinks it to the share those
    // rows have in the taller one. u needs no change because the width is the same.
    for (const GlyphQuad& g : glyphs_) {
        const Vertex v[6] = {
            {g.x0, g.y0, g.u0, g.v0 * vk, c.r, c.g, c.b, c.a}, {g.x0, g.y1, g.u0, g.v1 * vk, c.r, c.g, c.b, c.a},
            {g.x1, g.y1, g.u1, g.v1 * vk, c.r, c.g, c.b, c.a}, {g.x0, g.y0, g.u0, g.v0 * vk, c.r, c.g, c.b, c.a},
            {g.x1, g.y1, g.u1, g.v1 * vk, c.r, c.g, c.b, c.a}, {g.x1, g.y0, g.u1, g.v0 * vk, c.r, c.g, c.b, c.a}};
        Push(atlas_, v, 6);
    }
}

// ------------------------------------------------------------------ vector shapes

void UiPainter::Convex(const Vector2* given, size_t count, Color c, float feather) {
    // Builds the shape as a solid fan over slightly shrunken corners plus a skirt that fades to
    // nothing outside them. The corners must go round a convex outline in order; either direction
    // will do. Fewer than three distinct corners draw nothing.
    if (count < 3 || c.a <= 0) return;
    // Corners that coincide (a rounded rectangle with no straight side) would have no edge to
    // take a normal from: keep one of each.
    std::vector<Vector2>& pts = shapePoints_;
    pts.clear();
    for (size_t i = 0; i < count; ++i) {
        const Vector2 q = given[i];
        // The first corner is compared with the last one given, so an outline that ends where it
        // began loses the repeated point as well.
        const Vector2 last = pts.empty() ? given[count - 1] : pts.back();
        if (std::fabs(q.x - last.x) > 1e-3f || std::fabs(q.y - last.y) > 1e-3f) pts.push_back(q);
    }
    const size_t n = pts.size();
    if (n < 3) return;
    const Vector2* p = pts.data();
    const float u = (white_.u0 + white_.u1) * 0.5f, v = (white_.v0 + white_.v1) * 0.5f;
    float area = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vector2 a = p[i], b = p[(i + 1) % n];
        // The sum is twice the signed area, positive when the corners run counter-clockwise.
        area += a.x * b.y - b.x * a.y;
    }
    const float side = area >= 0 ? 1.0f : -1.0f;  // outward normals for either winding
    // Each corner moves half the feather in (the solid part) and half out (where it fades), so
    // the shape keeps its size and gets an even soft edge.
    std::vector<Vector2> in(n), out(n);
    // Unit normal of the edge that starts at corner i. On a counter-clockwise outline the bottom
    // edge runs along (1, 0) and gets (0, -1), which points out; side flips this for the other
    // direction.
    auto normal = [&](size_t i) {
        const Vector2 a = p[i], b = p[(i + 1) % n];
        Vector2 d{b.x - a.x, b.y - a.y};
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len < 1e-6f) return Vector2{0, 0};
        return Vector2{d.y / len * side, -d.x / len * side};
    };
    for (size_t i = 0; i < n; ++i) {
        const Vector2 n0 = normal((i + n - 1) % n), n1 = normal(i);
        Vector2 m{n0.x + n1.x, n0.y + n1.y};
        const float ml = std::sqrt(m.x * m.x + m.y * m.y);
        Vector2 off{0, 0};
        if (ml > 1e-6f) {
            m = {m.x / ml, m.y / ml};
            // The corner moves along the mean of its two normals, and dividing by the cosine makes
            // both edges shift by exactly half the feather. At a right angle with feather 1 the
            // cosine is 0.707, so the corner moves 0.707 pixels, which is half a pixel on each
            // axis. The floor of 0.25 stops very sharp corners from shooting far out. Opposite
            // normals cancel out and leave the corner where it is.
            const float cosHalf = std::max(0.25f, m.x * n1.x + m.y * n1.y);
            off = {m.x / cosHalf * feather * 0.5f, m.y / cosHalf * feather * 0.5f};
        }
        in[i] = {p[i].x - off.x, p[i].y - off.y};
        out[i] = {p[i].x + off.x, p[i].y + off.y};
    }
    auto vert = [&](Vector2 q, float a) { return Vertex{q.x, q.y, u, v, c.r, c.g, c.b, c.a * a}; };
    // A fan from one corner covers the inside only because the outline is convex.
    for (size_t i = 1; i + 1 < n; ++i) {
        const Vertex t[3] = {vert(in[0], 1), vert(in[i], 1), vert(in[i + 1], 1)};
        Push(atlas_, t, 3);
    }
    // One quad per edge, opaque on its inner side and transparent on its outer one; the blend
    // between them is the soft edge. The modulo joins the last corner to the first.
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const Vertex q[6] = {vert(in[i], 1), vert(out[i], 0), vert(out[j], 0),
                             vert(in[i], 1), vert(out[j], 0), vert(in[j], 1)};
        Push(atlas_, q, 6);
    }
}

namespace {
// turn is the part of a full circle being drawn. Radius 100 takes 60 segments for the whole circle
// and 15 for a quarter. Growing with the square root keeps the gap between chord and curve at
// about 0.14 pixels for any radius, as long as neither limit applies.
int Segments(float radius, float turn) {
    return std::clamp(static_cast<int>(std::ceil(std::sqrt(std::max(radius, 1.0f)) * 6.0f * turn)), 6, 160);
}
}  // namespace

void UiPainter::Round(Vector2 o, float radius, Color c) {
    if (radius <= 0) return;
    const int n = Segments(radius, 1.0f);
    std::vector<Vector2> pts(static_cast<size_t>(n));
    // i stops before n, as the point at the full turn would repeat the first one. Convex closes
    // the outline itself.
    for (int i = 0; i < n; ++i) {
        const float a = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
        pts[static_cast<size_t>(i)] = {o.x + std::cos(a) * radius, o.y + std::sin(a) * radius};
    }
    Convex(pts.data(), pts.size(), c);
}

// A band along a circle from angle a0 to a1 (radians, counter-clockwise), soft on both rims.
void UiPainter::Arc(Vector2 o, float radius, float width, float a0, float a1, Color c) {
    if (width <= 0 || c.a <= 0) return;
    const float u = (white_.u0 + white_.u1) * 0.5f, v = (white_.v0 + white_.v1) * 0.5f;
    const int n = Segments(radius, std::fabs(a1 - a0) / (2 * Mathf::PI));
    // radius is the middle of the band, and the four radii mark where it starts to fade in, is
    // solid, starts to fade out and ends. Radius 50 and width 4 give 47.5, 48.5, 51.5 and 52.5.
    // Only the rims are soft; the two ends are cut straight.
    const float r[4] = {radius - width * 0.5f - 0.5f, radius - width * 0.5f + 0.5f, radius + width * 0.5f - 0.5f,
                        radius + width * 0.5f + 0.5f};
    const float alpha[4] = {0, 1, 1, 0};
    for (int i = 0; i < n; ++i) {
        const float t0 = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
        const float t1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(n);
        for (int k = 0; k < 3; ++k) {
            auto at = [&](float t, int ring) {
                // On a small circle with a wide band the inner radii can fall below zero. They are
                // held at the centre, since a negative radius would put the point on the opposite
                // side.
                const float rr = std::max(0.0f, r[ring]);
                return Vertex{o.x + std::cos(t) * rr, o.y + std::sin(t) * rr, u, v, c.r, c.g, c.b, c.a * alpha[ring]};
            };
            const Vertex q[6] = {at(t0, k), at(t0, k + 1), at(t1, k + 1), at(t0, k), at(t1, k + 1), at(t1, k)};
            Push(atlas_, q, 6);
        }
    }
}

void UiPainter::Line(Vector2 a, Vector2 b, float width, Color c, bool caps) {
    Vector2 d{b.x - a.x, b.y - a.y};
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // With no length there is no direction to take a normal from, so nothing is drawn, not even
    // the caps.
    if (len < 1e-4f) return;
    // s points across the line and is half its width long. From (0, 0) to (10, 0) with width 4 it
    // is (0, 2), so the corners lie at y = 2 and y = -2.
    const Vector2 s{-d.y / len * width * 0.5f, d.x / len * width * 0.5f};
    Poly({{a.x + s.x, a.y + s.y}, {b.x + s.x, b.y + s.y}, {b.x - s.x, b.y - s.y}, {a.x - s.x, a.y - s.y}}, c);
    // The caps reach half the width past both ends, so strokes that share an end point join
    // without a notch.
    if (caps) Round(a, width * 0.5f, c), Round(b, width * 0.5f, c);
}

void UiPainter::RoundRect(Rect r, float radius, Color c, float feather) {
    if (r.width <= 0 || r.height <= 0) return;
    // A radius of more than half the shorter side would make the corner arcs cross. A rectangle of
    // 100 by 20 asked for 30 gets 10 and ends in half circles; the points that then coincide are
    // dropped by Convex.
    radius = std::clamp(radius, 0.0f, std::min(r.width, r.height) * 0.5f);
    const int n = std::max(2, Segments(radius, 0.25f));
    std::vector<Vector2> pts;
    pts.reserve(static_cast<size_t>(4 * (n + 1)));
    // Centres of the corner arcs, counter-clockwise from the top right. The order is tied to the
    // loop below, where corner k starts at k * 90 degrees: the top left one sweeps from 90 to 180.
    // Each arc includes both its ends, so the straight sides arise between the end of one arc and
    // the start of the next.
    const Vector2 corners[4] = {{r.x + r.width - radius, r.y + r.height - radius},
                                {r.x + radius, r.y + r.height - radius},
                                {r.x + radius, r.y + radius},
                                {r.x + r.width - radius, r.y + radius}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= n; ++i) {
            const float a = Mathf::PI * 0.5f * (static_cast<float>(k) + static_cast<float>(i) / static_cast<float>(n));
            pts.push_back({corners[k].x + std::cos(a) * radius, corners[k].y + std::sin(a) * radius});
        }
    Convex(pts.data(), pts.size(), c, feather);
}

// Our own pictures, drawn in a box `size` wide round `o`: coordinates below are in [-1, 1],
// y up, so each icon is a handful of lines and shapes.
void UiPainter::Icon(const std::string& name, Vector2 o, float size, Color c) {
    const float h = size * 0.5f;
    float turn = 0;  // radians the whole picture is turned by
    // Turns a picture point about the centre and scales it to pixels. In an icon of size 40
    // without a turn, (0.5, 1) lands 10 pixels right of o and 20 above it. turn is read at each
    // call, so changing it affects just the strokes that follow.
    auto P = [&](float x, float y) {
        const float cs = std::cos(turn), sn = std::sin(turn);
        return Vector2{o.x + (x * cs - y * sn) * h, o.y + (x * sn + y * cs) * h};
    };
    auto L = [&](float x0, float y0, float x1, float y1, float w) { Line(P(x0, y0), P(x1, y1), w * h, c); };
    auto D = [&](float x, float y, float r, Color k) { Round(P(x, y), r * h, k); };
    // Angles are in degrees, counter-clockwise from the right. P moves only the centre, so the
    // turn has to be added to both angles as well.
    auto A = [&](float x, float y, float r, float w, float d0, float d1) {
        Arc(P(x, y), r * h, w * h, (d0 * Mathf::PI / 180) + turn, (d1 * Mathf::PI / 180) + turn, c);
    };
    // Placed from o directly and not through P, so turn has no effect on it. The two corners may
    // come in either order.
    auto B = [&](float x0, float y0, float x1, float y1, float rad, Color k) {  // an upright box
        RoundRect(
            {o.x + std::min(x0, x1) * h, o.y + std::min(y0, y1) * h, std::fabs(x1 - x0) * h, std::fabs(y1 - y0) * h},
            rad * h, k);
    };
    auto T = [&](float ax, float ay, float bx, float by, float cx, float cy) {
        Poly({P(ax, ay), P(bx, by), P(cx, cy)}, c);
    };
    // Takes the icon's alpha, so eyes, holes and other dark details fade together with the rest of
    // the picture.
    const Color dark{0.06f, 0.06f, 0.07f, c.a};
    auto grenade = [&](Color mark) {
        D(0, -0.2f, 0.58f, c);
        B(-0.2f, 0.3f, 0.2f, 0.58f, 0.05f, c);
        L(0.15f, 0.55f, 0.55f, 0.2f, 0.12f);
        A(-0.4f, 0.62f, 0.17f, 0.08f, 0, 360);
        if (mark.a > 0) D(0, -0.2f, 0.26f, mark);
    };
    if (name == "mira") {
        A(0, 0, 0.6f, 0.11f, 0, 360);
        L(0, 0.28f, 0, 0.95f, 0.11f), L(0, -0.28f, 0, -0.95f, 0.11f);
        L(0.28f, 0, 0.95f, 0, 0.11f), L(-0.28f, 0, -0.95f, 0, 0.11f);
        D(0, 0, 0.09f, c);
    } else if (name == "fogo") {  // a bullet with its flash
        B(-0.22f, -0.75f, 0.22f, 0.15f, 0.04f, c);
        Poly({P(-0.22f, 0.15f), P(0.22f, 0.15f), P(0.18f, 0.45f), P(0.08f, 0.68f), P(0, 0.75f), P(-0.08f, 0.68f),
              P(-0.18f, 0.45f)},
             c);
        L(-0.3f, -0.55f, 0.3f, -0.55f, 0.08f);
        L(-0.55f, 0.5f, -0.85f, 0.75f, 0.08f), L(0.55f, 0.5f, 0.85f, 0.75f, 0.08f), L(0, 0.9f, 0, 0.98f, 0.08f);
    } else if (name == "faca" || name == "golpe") {
        if (name == "golpe") A(0, 0, 0.85f, 0.08f, 100, 200);
        // Set after the arc above, whose angles are meant as written, and before the blade, guard
        // and grip, which all tilt together by about 43 degrees clockwise.
        turn = -0.75f;
        Poly({P(-0.13f, -0.05f), P(0.13f, -0.05f), P(0.13f, 0.55f), P(0, 0.95f), P(-0.13f, 0.7f)}, c);
        L(-0.3f, -0.12f, 0.3f, -0.12f, 0.12f);
        Poly({P(-0.1f, -0.2f), P(0.1f, -0.2f), P(0.1f, -0.8f), P(-0.1f, -0.8f)}, c);
    } else if (name == "correr") {
        D(0.28f, 0.72f, 0.17f, c);
        const float w = 0.15f;
        L(0.15f, 0.42f, -0.05f, -0.05f, w * 1.2f);
        L(0.12f, 0.35f, 0.42f, 0.2f, w), L(0.42f, 0.2f, 0.58f, 0.45f, w);
        L(0.12f, 0.35f, -0.2f, 0.22f, w), L(-0.2f, 0.22f, -0.38f, -0.02f, w);
        L(-0.05f, -0.05f, 0.3f, -0.32f, w), L(0.3f, -0.32f, 0.2f, -0.85f, w);
        L(-0.05f, -0.05f, -0.3f, -0.38f, w), L(-0.3f, -0.38f, -0.68f, -0.32f, w);
    } else if (name == "recarga") {
        // The two arcs leave gaps of 45 degrees, from 160 to 205 and from 340 to 25, which give
        // the arrow heads room.
        A(0, 0, 0.6f, 0.13f, 25, 160), A(0, 0, 0.6f, 0.13f, 205, 340);
        const float k = 0.6f;
        auto head = [&](float deg) {  // an arrow head at the arc's end, pointing on round the circle
            const float a = deg * Mathf::PI / 180;
            const float x = std::cos(a) * k, y = std::sin(a) * k, tx = -std::sin(a), ty = std::cos(a);
            const float rx = std::cos(a), ry = std::sin(a);
            // The tip lies 0.3 ahead along the tangent, counter-clockwise like the arcs, and the
            // base reaches 0.24 to either side of the arc's middle line.
            T(x + tx * 0.3f, y + ty * 0.3f, x + rx * 0.24f, y + ry * 0.24f, x - rx * 0.24f, y - ry * 0.24f);
        };
        head(160), head(340);
    } else if (name == "chute") {  // a boot, toe forward
        B(-0.45f, -0.25f, 0.08f, 0.85f, 0.08f, c);
        B(-0.45f, -0.75f, 0.75f, -0.15f, 0.28f, c);
        L(-0.45f, -0.82f, 0.6f, -0.82f, 0.1f);
        L(0.3f, 0.35f, 0.8f, 0.35f, 0.08f), L(0.35f, 0.1f, 0.9f, 0.1f, 0.08f);
    } else if (name == "mao" || name == "interagir") {
        B(-0.42f, -0.8f, 0.38f, 0.1f, 0.22f, c);
        const float xs[4] = {-0.3f, -0.1f, 0.1f, 0.28f}, tops[4] = {0.58f, 0.78f, 0.72f, 0.5f};
        // The fingers start at y = 0, inside the palm that reaches up to 0.1, so no gap shows
        // between them.
        for (int i = 0; i < 4; ++i) L(xs[i], 0.0f, xs[i], tops[i], 0.17f);
        L(-0.35f, -0.25f, -0.72f, 0.12f, 0.17f);
    } else if (name == "porta") {  // a door being kicked in
        L(-0.5f, -0.9f, -0.5f, 0.9f, 0.1f), L(-0.5f, 0.9f, 0.45f, 0.9f, 0.1f), L(0.45f, 0.9f, 0.45f, -0.9f, 0.1f);
        Poly({P(-0.38f, -0.9f), P(0.3f, -0.75f), P(0.3f, 0.75f), P(-0.38f, 0.8f)}, c);
        D(0.15f, -0.05f, 0.07f, dark);
    } else if (name == "virar") {  // a U-turn
        A(0, 0.15f, 0.42f, 0.13f, 0, 180);
        L(-0.42f, 0.15f, -0.42f, -0.7f, 0.13f);
        L(0.42f, 0.15f, 0.42f, -0.3f, 0.13f);
        T(0.12f, -0.3f, 0.72f, -0.3f, 0.42f, -0.75f);
    } else if (name == "subir") {  // a ladder
        L(-0.4f, -0.9f, -0.4f, 0.9f, 0.11f), L(0.4f, -0.9f, 0.4f, 0.9f, 0.11f);
        for (float y : {-0.55f, -0.1f, 0.35f, 0.8f}) L(-0.4f, y, 0.4f, y, 0.09f);
    } else if (name == "granada" || name == "granada1") {
        grenade({0, 0, 0, 0});
    } else if (name == "granada2") {  // incendiary: a flame on its body
        grenade({0, 0, 0, 0});
        const Color flame{1.0f, 0.45f, 0.1f, c.a};
        Poly({P(0, 0.12f), P(0.2f, -0.2f), P(0.18f, -0.4f), P(0, -0.52f), P(-0.18f, -0.4f), P(-0.2f, -0.2f)}, flame);
    } else if (name == "granada3") {  // flash: a burst on its body
        grenade({0, 0, 0, 0});
        const Color star{1.0f, 0.9f, 0.3f, c.a};
        for (int i = 0; i < 4; ++i) {
            // Four strokes through the body's centre at (0, -0.2), 45 degrees apart, look like
            // eight rays. Line is called directly because L paints in the icon's own colour.
            const float a = static_cast<float>(i) * Mathf::PI / 4;
            Line(P(std::cos(a) * 0.34f, -0.2f + std::sin(a) * 0.34f),
                 P(-std::cos(a) * 0.34f, -0.2f - std::sin(a) * 0.34f), 0.09f * h, star);
        }
    } else if (name == "pistola") {
        B(-0.85f, 0.1f, 0.7f, 0.45f, 0.05f, c);
        Poly({P(0.15f, 0.12f), P(0.62f, 0.12f), P(0.48f, -0.72f), P(0.05f, -0.72f)}, c);
        A(-0.02f, 0.02f, 0.16f, 0.07f, 180, 330);
    } else if (name == "escopeta") {
        L(-0.95f, 0.25f, 0.2f, 0.25f, 0.12f);
        B(-0.05f, 0.02f, 0.45f, 0.36f, 0.04f, c);
        B(-0.6f, 0.0f, -0.2f, 0.16f, 0.04f, c);
        Poly({P(0.4f, 0.32f), P(0.98f, 0.12f), P(0.98f, -0.3f), P(0.4f, 0.04f)}, c);
    } else if (name == "erva") {  // three leaves on a stem
        L(0, -0.9f, 0, 0.1f, 0.08f);
        // Draws a narrow closed curve that starts at its base (x, y), grows len long and 0.18 *
        // len to either side. It turns about that base, where P would turn it about the icon's
        // centre, so the points are worked out here. A positive angle leans the leaf to the left.
        auto leaf = [&](float x, float y, float ang, float len) {
            const float saved = turn;
            turn = ang;
            std::vector<Vector2> pts;
            for (int i = 0; i < 16; ++i) {
                const float t = static_cast<float>(i) / 16 * 2 * Mathf::PI;
                const float lx = std::sin(t) * 0.18f * len, ly = (1 - std::cos(t)) * 0.5f * len;
                const float cs = std::cos(turn), sn = std::sin(turn);
                pts.push_back({o.x + (x + lx * cs - ly * sn) * h, o.y + (y + lx * sn + ly * cs) * h});
            }
            Convex(pts.data(), pts.size(), c);
            turn = saved;
        };
        leaf(0, 0.0f, 0, 0.9f), leaf(0, -0.3f, 0.9f, 0.75f), leaf(0, -0.3f, -0.9f, 0.75f);
    } else if (name == "maleta") {
        A(0, 0.32f, 0.28f, 0.1f, 0, 180);
        B(-0.85f, -0.65f, 0.85f, 0.35f, 0.14f, c);
        B(-0.5f, 0.0f, -0.32f, 0.16f, 0.03f, dark), B(0.32f, 0.0f, 0.5f, 0.16f, 0.03f, dark);
    } else if (name == "pausa") {
        B(-0.42f, -0.6f, -0.12f, 0.6f, 0.08f, c), B(0.12f, -0.6f, 0.42f, 0.6f, 0.08f, c);
    } else if (name == "caveira") {  // the kill count's mark
        D(0, 0.15f, 0.62f, c);
        B(-0.35f, -0.7f, 0.35f, -0.15f, 0.1f, c);
        D(-0.24f, 0.1f, 0.17f, dark), D(0.24f, 0.1f, 0.17f, dark);
        L(-0.12f, -0.5f, -0.12f, -0.7f, 0.07f), L(0.12f, -0.5f, 0.12f, -0.7f, 0.07f);
    } else if (name == "coracao") {  // the health bar's mark
        D(-0.3f, 0.2f, 0.36f, c), D(0.3f, 0.2f, 0.36f, c);
        T(-0.64f, 0.08f, 0.64f, 0.08f, 0, -0.78f);
    }
}

// A styled control: a round or rounded translucent plate with a light rim, its icon above its
// label (or centred without one). Pressed: brighter plate, thicker rim.
void UiPainter::StyledButton(const Button& b, Rect r) {
    const Color t = b.tint();
    const bool round = b.sprite == "disc";
    // At scale 1 the rim is 2 pixels, or 3.5 while pressed. The lower limit of 1.5 keeps it
    // visible on small canvases.
    const float rim = std::max(1.5f, (b.pressed() ? 3.5f : 2.0f) * scale_);
    const float fade = b.interactable ? 1.0f : 0.5f;
    // A tint alpha of 0.5 gives 0.8 here, and 0.4 when the button is disabled. It is used for the
    // rim and the icon, while the plate keeps the alpha of its tint.
    const float a = std::clamp(t.a * 1.6f, 0.0f, 1.0f) * fade;  // the picture follows the control's opacity
    const Color plate = b.pressed() ? Color{std::min(1.0f, t.r * 1.6f), std::min(1.0f, t.g * 1.6f),
                                            std::min(1.0f, t.b * 1.6f), std::min(1.0f, t.a + 0.15f)}
                                    : t;
    const Color edge{1, 1, 1, 0.55f * a};
    const Vector2 c = r.center();
    const float side = std::min(r.width, r.height);
    if (round) {
        // The shorter side sets the diameter, so the plate stays a circle in an oblong rectangle.
        // The rim's middle line runs half a rim further in, which puts its outer edge on the
        // plate's edge.
        Round(c, side * 0.5f, plate);
        Arc(c, side * 0.5f - rim * 0.5f, rim, 0, 2 * Mathf::PI, edge);
    } else {
        const float rad = side * 0.22f;
        RoundRect(r, rad, plate);
        // The rim: an outer rounded plate less an inner one cannot be drawn as one convex piece,
        // so four bands and the corner arcs.
        Line({r.x + rad, r.y + rim * 0.5f}, {r.x + r.width - rad, r.y + rim * 0.5f}, rim, edge, false);
        Line({r.x + rad, r.y + r.height - rim * 0.5f}, {r.x + r.width - rad, r.y + r.height - rim * 0.5f}, rim, edge,
             false);
        Line({r.x + rim * 0.5f, r.y + rad}, {r.x + rim * 0.5f, r.y + r.height - rad}, rim, edge, false);
        Line({r.x + r.width - rim * 0.5f, r.y + rad}, {r.x + r.width - rim * 0.5f, r.y + r.height - rad}, rim, edge,
             false);
        // The arcs follow the same middle line as the bands, half a rim inside the plate, and
        // start where the bands end, so the rim looks like one piece.
        const float q = Mathf::PI * 0.5f, ar = rad - rim * 0.5f;
        Arc({r.x + r.width - rad, r.y + r.height - rad}, ar, rim, 0, q, edge);
        Arc({r.x + rad, r.y + r.height - rad}, ar, rim, q, 2 * q, edge);
        Arc({r.x + rad, r.y + rad}, ar, rim, 2 * q, 3 * q, edge);
        Arc({r.x + r.width - rad, r.y + rad}, ar, rim, 3 * q, 4 * q, edge);
    }
    if (b.icon.empty()) return;
    // Only an active child with some text counts as a label; a hidden or empty one leaves the icon
    // in the middle. The text is looked for here but not drawn.
    bool labelled = false;
    for (const Transform* child : b.transform().children())
        if (const auto* label = child->gameObject().GetComponent<Text>();
            label && !label->text.empty() && child->gameObject().activeSelf())
            labelled = true;
    // On a button with a shorter side of 100 the icon is 46 wide above a label and 60 wide alone.
    const float size = side * (labelled ? 0.46f : 0.6f);
    const Vector2 at = labelled ? Vector2{c.x, r.y + r.height * 0.6f} : c;
    Icon(b.icon, at, size, {1, 1, 1, a});
}

// ------------------------------------------------------------------ widgets

void UiPainter::Widget(Graphic& g) {
    const Rect r = g.screenRect();
    // The first type that matches paints the widget and returns. A class derived from one of those
    // tested here therefore has to be tested before its base.
    if (auto* b = dynamic_cast<Button*>(&g)) {
        if (b->sprite == "disc" || b->sprite == "rounded") {
            StyledButton(*b, r);
            return;
        }
        Color t = b->tint();
        Sprite(b->sprite, r, t);
        // A darker rim gives the button an edge; a pressed one shows it thicker.
        float rim = std::max(1.0f, (b->pressed() ? 4.0f : 2.0f) * scale_);
        // The frame is drawn for the plain rectangle only, since a sprite has its own outline that
        // a square frame would not follow.
        if (b->sprite.empty()) Frame(r, rim, {t.r * 0.4f, t.g * 0.4f, t.b * 0.4f, std::min(1.0f, t.a + 0.2f)});
        return;
    }
    if (auto* img = dynamic_cast<Image*>(&g)) {
        // An icon takes precedence: the image's sprite and fill settings are then not looked at.
        if (!img->icon.empty()) {
            Icon(img->icon, r.center(), std::min(r.width, r.height), img->color);
            return;
        }
        if (img->sprite == "rounded" || img->sprite == "glow") {
            const float side = std::min(r.width, r.height);
            Rect part = r;
            // A partly filled bar narrows the rectangle and is rounded afresh, so both ends stay
            // round at any amount. The radius comes from the full bar, and RoundRect reduces it
            // for a short piece: a 200 by 20 bar at 0.05 is 10 wide and gets radius 5, not 10.
            if (img->imageType == ImageType::Filled && img->fillMethod == FillMethod::Horizontal) {
                part.width = r.width * Mathf::Clamp01(img->fillAmount);
                if (img->fillOrigin == 1) part.x = r.x + r.width - part.width;
            } else if (img->imageType == ImageType::Filled && img->fillMethod == FillMethod::Vertical) {
                part.height = r.height * Mathf::Clamp01(img->fillAmount);
                if (img->fillOrigin == 1) part.y = r.y + r.height - part.height;
            }
            if (part.width <= 0 || part.height <= 0) return;
            // A glow is a soft plate: its edge fades over a third of its height.
            const float soft = img->sprite == "glow" ? std::max(1.0f, side * 0.35f) : 1.0f;
            // A glow 40 high gets a feather of 14, which Convex spreads 7 pixels inwards and 7
            // outwards, so it shows a little beyond its rectangle.
            RoundRect(part, side * 0.5f, img->color, soft);
        } else if (img->imageType == ImageType::Filled)
            FilledImage(*img, r);
        else
            Sprite(img->sprite, r, img->color);
        return;
    }
    if (auto* t = dynamic_cast<Text*>(&g)) {
        // Font sizes are in canvas units: 20 on a canvas with factor 1.5 is drawn at 30 pixels.
        TextIn(t->text, r, static_cast<float>(t->fontSize) * scale_, t->alignment, t->color, t->bold);
        return;
    }
    if (auto* s = dynamic_cast<Slider*>(&g)) {
        Color bg = s->interactable ? s->color : Mul(s->color, {0.6f, 0.6f, 0.6f, 0.7f});
        Fill(r, bg);
        const float v = Mathf::Clamp01(s->normalizedValue());
        Rect fill = r;
        Vector2 handle;
        // The handle sits on the moving end of the fill. Right to left at 0.25, a slider 200 wide
        // is filled from 150 to 200 and has its handle at 150. Directions that start at the right
        // or top also have to move the fill's origin.
        switch (s->direction) {
            case SliderDirection::LeftToRight:
                fill.width = r.width * v;
                handle = {r.x + fill.width, r.y + r.height * 0.5f};
                break;
            case SliderDirection::RightToLeft:
                fill.width = r.width * v;
                fill.x = r.x + r.width - fill.width;
                handle = {fill.x, r.y + r.height * 0.5f};
                break;
            case SliderDirection::BottomToTop:
                fill.height = r.height * v;
                handle = {r.x + r.width * 0.5f, r.y + fill.height};
                break;
            case SliderDirection::TopToBottom:
                fill.height = r.height * v;
                fill.y = r.y + r.height - fill.height;
                handle = {r.x + r.width * 0.5f, fill.y};
                break;
        }
        Fill(fill, s->fillColor);
        if (s->showHandle) {
            // The radius is taken from the bar's thickness, whichever way it runs: a bar 20 thick
            // gets a handle 36 across, which stands out on both sides.
            float rad = (Horizontal(s->direction) ? r.height : r.width) * 0.9f;
            Disc(handle, rad, s->handleColor);
        }
        return;
    }
    if (auto* sb = dynamic_cast<Scrollbar*>(&g)) {
        Fill(r, sb->color);
        Rect h = sb->handleRect();
        float inset = std::max(1.0f, 2.0f * scale_);
        Fill({h.x + inset, h.y + inset, h.width - 2 * inset, h.height - 2 * inset},
             sb->interactable ? sb->handleColor : Shade(sb->handleColor, 0.6f));
        return;
    }
    if (auto* d = dynamic_cast<Dropdown*>(&g)) {
        Fill(r, d->color);
        Frame(r, std::max(1.0f, 2.0f * scale_), Shade(d->color, 0.5f));
        float pad = 10.0f * scale_;
        // Keeps the caption clear of the arrow. At scale 1 a box of 300 by 40 leaves 300 - 20 - 24
        // = 256 for text, which ends 34 pixels from the right edge, while the arrow starts about
        // 25 from it.
        Rect textBox{r.x + pad, r.y, r.width - pad * 2 - r.height * 0.6f, r.height};
        TextIn(d->captionText(), textBox, static_cast<float>(d->fontSize) * scale_, TextAnchor::MiddleLeft,
               d->textColor, false);
        // The arrow: a small triangle pointing down at the right end.
        float cx = r.x + r.width - r.height * 0.45f, cy = r.y + r.height * 0.5f, s = r.height * 0.18f;
        // With y running up, the corner at cy - s * 0.6 is the lowest, so the triangle points
        // down.
        Triangle({cx - s, cy + s * 0.6f}, {cx + s, cy + s * 0.6f}, {cx, cy - s * 0.6f}, d->textColor);
        return;
    }
    if (auto* j = dynamic_cast<VirtualJoystick*>(&g)) {
        // The base is drawn from the stick's own radius round the centre of the rectangle, so it
        // stays round and matches its reach even if the rectangle is oblong. The knob has 0.45 of
        // that radius and follows the handle position.
        const float rad = j->radius();
        const Vector2 c = r.center(), h = j->handlePosition();
        if (j->backgroundSprite.empty()) {
            Disc(c, rad, j->color);
            Disc(c, rad, Shade(j->color, 1.4f), true);
        } else {
            Sprite(j->backgroundSprite, {c.x - rad, c.y - rad, rad * 2, rad * 2}, j->color);
        }
        const float hr = rad * 0.45f;
        if (j->handleSprite.empty())
            Disc(h, hr, j->handleColor);
        else
            Sprite(j->handleSprite, {h.x - hr, h.y - hr, hr * 2, hr * 2}, j->handleColor);
        return;
    }
    // Any other graphic: its rectangle in its colour.
    Fill(r, g.color);
}

// Draw calls this after the other widgets of the same pass, so the open list covers whatever lies
// below the box. The row of the chosen value is brightened by 1.8, and a thin darker line along
// the bottom of each row parts it from the next.
void UiPainter::DropdownList(Dropdown& d) {
    for (int i = 0; i < static_cast<int>(d.options.size()); ++i) {
        Rect o = d.optionRect(i);
        Color c = i == d.value() ? Shade(d.itemColor, 1.8f) : d.itemColor;
        c.a = d.itemColor.a;
        Fill(o, c);
        Fill({o.x, o.y, o.width, std::max(1.0f, scale_)}, Shade(d.itemColor, 0.5f));
        float pad = 10.0f * scale_;
        TextIn(d.options[static_cast<size_t>(i)], {o.x + pad, o.y, o.width - pad * 2, o.height},
               static_cast<float>(d.fontSize) * scale_, TextAnchor::MiddleLeft, d.textColor, false);
    }
}

void UiPainter::Video(const VideoPlayer& p, int width, int height) {
    const Rect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
    // Sizes are laid out for a screen 720 high and scaled by k: at 1080 it is 1.5 and the margin
    // becomes 120.
    const float k = static_cast<float>(height) / 720.0f;
    const float margin = 80.0f * k;
    if (!p.clip.shots().empty()) {
        // Shots are drawn by the scene's cameras under this: bars above and below, the shot's
        // fades as black over the picture (black between shots), the caption in the lower bar.
        const float bar = screen.height * 0.1f;
        Fill({0, 0, screen.width, bar}, Color::black());
        Fill({0, screen.height - bar, screen.width, bar}, Color::black());
        // The weaker the shot, the stronger the black: a shot alpha of 0.25 lays black at 0.75
        // over the scene. It comes before the caption, which has its own fade and would otherwise
        // be darkened too.
        Fill(screen, Color{0, 0, 0, 1.0f - Mathf::Clamp01(p.shotAlpha())});
        if (const VideoSlide* c = p.currentCaption()) {
            Color tc = c->textColor;
            tc.a *= Mathf::Clamp01(p.captionAlpha());
            // A caption with a title alone is set large in the middle of the screen. With a
            // subtitle, the title goes just above the lower bar and the subtitle inside it; at 720
            // high the bar is 72 and the title's box runs from 82 to 132.
            if (c->subtitle.empty()) {
                TextIn(c->title, {margin, screen.height * 0.35f, screen.width - margin * 2, screen.height * 0.3f},
                       72.0f * k, TextAnchor::MiddleCenter, tc, true);
            } else {
                TextIn(c->title, {margin, bar + 10.0f * k, screen.width - margin * 2, 50.0f * k}, 36.0f * k,
                       TextAnchor::LowerCenter, tc, true);
                TextIn(c->subtitle, {margin, 0, screen.width - margin * 2, bar}, 26.0f * k, TextAnchor::MiddleCenter,
                       tc, false);
            }
        }
        return;
    }
    // Without shots the whole screen is covered, so the scene does not show through. The slide's
    // background and texts then fade in over the black, and between slides just the black remains.
    Fill(screen, Color::black());
    const VideoSlide* s = p.currentSlide();
    if (!s) return;
    const float a = Mathf::Clamp01(p.slideAlpha());
    Color bg = s->background;
    bg.a *= a;
    Fill(screen, bg);
    Color tc = s->textColor;
    tc.a *= a;
    // The title sits at the bottom of a box that ends at half the height, and the subtitle at the
    // top of one that reaches 0.47. Both therefore grow away from the middle, and longer texts do
    // not run into each other.
    TextIn(s->title, {margin, screen.height * 0.5f, screen.width - margin * 2, screen.height * 0.3f}, 64.0f * k,
           TextAnchor::LowerCenter, tc, true);
    Color sub = tc;
    sub.a *= 0.85f;
    TextIn(s->subtitle, {margin, screen.height * 0.2f, screen.width - margin * 2, screen.height * 0.27f}, 30.0f * k,
           TextAnchor::UpperCenter, sub, false);
}

// ------------------------------------------------------------------ frame

void UiPainter::Flush(int width, int height) {
    if (verts_.empty()) return;
    program_.Use();
    // Uniforms are set on the program in use, so Use has to come first. The size must be the one
    // the vertices were laid out for, or everything would be shifted and stretched.
    glUniform2f(program_.Uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(program_.Uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The whole buffer is replaced on each flush, so its size follows the vertex count and data
    // from an earlier frame that is still being drawn is left alone.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)), verts_.data(),
                 GL_STREAM_DRAW);
    for (const Batch& b : batches_) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++drawCalls_;
    }
    glBindVertexArray(0);
    // Clearing keeps the vectors' storage, so the next frame can fill them without growing them
    // again.
    verts_.clear();
    batches_.clear();
}

void UiPainter::Draw(World& world, int width, int height) {
    // Counter and lists are reset before the size check, so a minimised window reports no draw
    // calls and keeps nothing from the frame before.
    drawCalls_ = 0;
    verts_.clear();
    batches_.clear();
    if (width <= 0 || height <= 0) return;
    glViewport(0, 0, width, height);
    // Painting order alone decides what is on top, so depth is neither tested nor written, and
    // culling is off because shapes come in both windings. Blending and depth writes are set again
    // at the end; the depth test and culling stay off, so a later pass that needs them has to
    // enable them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    std::vector<VideoPlayer*> playing;
    if (auto* video = world.GetSystem<VideoSystem>()) playing = video->Playing();
    // A canvas on a playing video's object (or below it) belongs to the cut-scene, its skip
    // button say: it is drawn over the video; every other canvas lies under it.
    auto onVideo = [&](const Graphic& g) {
        const Canvas* c = g.canvas();
        // A graphic without a canvas cannot belong to a video and goes into the first pass, under
        // it.
        if (!c) return false;
        for (const VideoPlayer* p : playing)
            if (c->transform().IsChildOf(p->transform())) return true;
        return false;
    };
    std::vector<Dropdown*> open;
    // One pass over the draw list, run once for the canvases under the videos and once for those
    // on them; the comparison with onVideo puts a graphic into just one of the two. Expanded
    // dropdowns are collected on the way and their lists painted last.
    auto widgets = [&](bool videoCanvases) {
        auto* ui = world.GetSystem<UISystem>();
        if (!ui) return;
        open.clear();
        ui->DrawList(drawList_);
        for (Graphic* g : drawList_) {
            if (onVideo(*g) != videoCanvases) continue;
            Canvas* c = g->canvas();
            // Must be set before Widget, which takes rims, paddings and font sizes from it.
            // Without a canvas, sizes count as pixels.
            scale_ = c ? c->scaleFactor() : 1.0f;
            Widget(*g);
            if (auto* d = dynamic_cast<Dropdown*>(g); d && d->expanded()) open.push_back(d);
        }
        for (Dropdown* d : open) {
            Canvas* c = d->canvas();
            // Set again for each list, because the loop above left the factor of the last widget
            // it painted.
            scale_ = c ? c->scaleFactor() : 1.0f;
            DropdownList(*d);
        }
    };
    // These three steps fix the layers: ordinary canvases, then the videos, then the canvases that
    // belong to them. A list opened in the first pass is therefore covered by a playing video.
    widgets(false);
    for (VideoPlayer* p : playing) Video(*p, width, height);
    widgets(true);
    // The calls above only gathered vertices. The drawing happens here, so blending must stay on
    // until this returns.
    Flush(width, height);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}
