#include "engine/render/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/ui/UISystem.h"
#include "engine/video/VideoSystem.h"
#include "platform/Texts.h"
#include "platform/Video.h"
#include "platform/World.h"

namespace {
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

const char* kFragment = R"(
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// Rows below the two fonts hold the plain shapes.
constexpr int kShapeRows = 256;
constexpr int kDiscSize = 128;

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
bool Horizontal(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft; }
}  // namespace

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
            p[0] = p[1] = p[2] = 255;
            p[3] = cov[static_cast<size_t>(y) * w + static_cast<size_t>(x)];
        }
    // A white block, a disc and a ring, with soft edges.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) std::fill_n(at(x, fh + y), 4, uint8_t{255});
    for (int y = 0; y < kDiscSize; ++y)
        for (int x = 0; x < kDiscSize; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / kDiscSize * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / kDiscSize * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy) * kDiscSize * 0.5f;  // pixels from the centre
            float edge = kDiscSize * 0.5f - 1.0f;
            float disc = std::clamp(edge - d + 0.5f, 0.0f, 1.0f);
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
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
}

UiPainter::~UiPainter() {
    glDeleteTextures(1, &atlas_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

// ------------------------------------------------------------------ primitives

void UiPainter::Push(GLuint tex, const Vertex* v, size_t n) {
    if (batches_.empty() || batches_.back().texture != tex) batches_.push_back({tex, verts_.size(), 0});
    verts_.insert(verts_.end(), v, v + n);
    batches_.back().count += n;
}

void UiPainter::Quad(Rect r, Color c, GLuint tex, UvRect uv) {
    if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const Vertex v[6] = {{x0, y0, uv.u0, uv.v0, c.r, c.g, c.b, c.a}, {x0, y1, uv.u0, uv.v1, c.r, c.g, c.b, c.a},
                         {x1, y1, uv.u1, uv.v1, c.r, c.g, c.b, c.a}, {x0, y0, uv.u0, uv.v0, c.r, c.g, c.b, c.a},
                         {x1, y1, uv.u1, uv.v1, c.r, c.g, c.b, c.a}, {x1, y0, uv.u1, uv.v0, c.r, c.g, c.b, c.a}};
    Push(tex, v, 6);
}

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
    float u = (white_.u0 + white_.u1) * 0.5f, v = (white_.v0 + white_.v1) * 0.5f;
    const Vertex t[3] = {{a.x, a.y, u, v, k.r, k.g, k.b, k.a}, {b.x, b.y, u, v, k.r, k.g, k.b, k.a},
                         {c.x, c.y, u, v, k.r, k.g, k.b, k.a}};
    Push(atlas_, t, 3);
}

void UiPainter::Sprite(const std::string& name, Rect r, Color c) {
    if (name.empty()) Fill(r, c);
    else if (name == "circle" || name == "disc") Quad(r, c, atlas_, disc_);
    else if (name == "ring") Quad(r, c, atlas_, ring_);
    else Quad(r, c, textures_.Get(name), {0, 0, 1, 1});
}

void UiPainter::FilledImage(const Image& img, Rect r) {
    const float f = Mathf::Clamp01(img.fillAmount);
    if (f <= 0) return;
    const Color c = img.color;
    if (img.fillMethod == FillMethod::Radial360) {
        // A fan from the centre, from the bottom going clockwise, mapped onto the sprite so a
        // round sprite stays round.
        GLuint tex = atlas_;
        UvRect uv = white_;
        if (img.sprite == "circle" || img.sprite == "disc") uv = disc_;
        else if (img.sprite == "ring") uv = ring_;
        else if (!img.sprite.empty()) tex = textures_.Get(img.sprite), uv = {0, 0, 1, 1};
        const Vector2 centre = r.center();
        auto point = [&](float t) {
            float a = -Mathf::PI * 0.5f - t * 2 * Mathf::PI;  // bottom, then clockwise on screen
            Vector2 d{std::cos(a), std::sin(a)};
            // Out to the rectangle's edge.
            float k = std::min(std::fabs(d.x) > 1e-4f ? r.width * 0.5f / std::fabs(d.x) : 1e9f,
                               std::fabs(d.y) > 1e-4f ? r.height * 0.5f / std::fabs(d.y) : 1e9f);
            return centre + d * k;
        };
        auto vertex = [&](Vector2 p) {
            float u = uv.u0 + (uv.u1 - uv.u0) * (p.x - r.x) / r.width;
            float v = uv.v0 + (uv.v1 - uv.v0) * (p.y - r.y) / r.height;
            return Vertex{p.x, p.y, u, v, c.r, c.g, c.b, c.a};
        };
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
        if (img.fillOrigin == 1) part.x = r.x + r.width - part.width, uv.u0 = 1 - f;
        else uv.u1 = f;
    } else {
        part.height = r.height * f;
        if (img.fillOrigin == 1) part.y = r.y + r.height - part.height, uv.v0 = 1 - f;
        else uv.v1 = f;
    }
    if (img.sprite.empty()) Fill(part, c);
    else if (img.sprite == "circle" || img.sprite == "disc" || img.sprite == "ring") Sprite(img.sprite, part, c);
    else Quad(part, c, textures_.Get(img.sprite), uv);
}

void UiPainter::TextIn(const std::string& written, Rect box, float px, TextAnchor anchor, Color c, bool bold) {
    if (written.empty() || px <= 0 || c.a <= 0) return;
    // Labels hold the rules' own text; the chosen language is applied only as it is drawn.
    const std::string text = Texts::Shown(written);
    std::vector<std::string_view>& lines = lines_;
    font_.Wrap(text, px, bold, box.width, lines);
    const float lh = font_.LineHeight(px);
    const float total = lh * static_cast<float>(lines.size());
    const int a = static_cast<int>(anchor);
    const int row = a / 3, col = a % 3;  // row 0 upper, 1 middle, 2 lower
    float top = row == 0 ? box.y + box.height : row == 1 ? box.y + (box.height + total) * 0.5f : box.y + total;
    glyphs_.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        float w = font_.LineWidth(lines[i], px, bold);
        float x = col == 0 ? box.x : col == 1 ? box.x + (box.width - w) * 0.5f : box.x + box.width - w;
        float baseline = top - lh * static_cast<float>(i) - font_.ascent(px);
        font_.LayoutLine(lines[i], std::round(x), std::round(baseline), px, bold, glyphs_);
    }
    // Font rows are the top part of the atlas.
    const float vk = static_cast<float>(FontAtlas::kHeight) / static_cast<float>(FontAtlas::kHeight + kShapeRows);
    for (const GlyphQuad& g : glyphs_) {
        const Vertex v[6] = {{g.x0, g.y0, g.u0, g.v0 * vk, c.r, c.g, c.b, c.a}, {g.x0, g.y1, g.u0, g.v1 * vk, c.r, c.g, c.b, c.a},
                             {g.x1, g.y1, g.u1, g.v1 * vk, c.r, c.g, c.b, c.a}, {g.x0, g.y0, g.u0, g.v0 * vk, c.r, c.g, c.b, c.a},
                             {g.x1, g.y1, g.u1, g.v1 * vk, c.r, c.g, c.b, c.a}, {g.x1, g.y0, g.u1, g.v0 * vk, c.r, c.g, c.b, c.a}};
        Push(atlas_, v, 6);
    }
}

// ------------------------------------------------------------------ widgets

void UiPainter::Widget(Graphic& g) {
    const Rect r = g.screenRect();
    if (auto* b = dynamic_cast<Button*>(&g)) {
        Color t = b->tint();
        Sprite(b->sprite, r, t);
        // A darker rim gives the button an edge; a pressed one shows it thicker.
        float rim = std::max(1.0f, (b->pressed() ? 4.0f : 2.0f) * scale_);
        if (b->sprite.empty()) Frame(r, rim, {t.r * 0.4f, t.g * 0.4f, t.b * 0.4f, std::min(1.0f, t.a + 0.2f)});
        return;
    }
    if (auto* img = dynamic_cast<Image*>(&g)) {
        if (img->imageType == ImageType::Filled) FilledImage(*img, r);
        else Sprite(img->sprite, r, img->color);
        return;
    }
    if (auto* t = dynamic_cast<Text*>(&g)) {
        TextIn(t->text, r, static_cast<float>(t->fontSize) * scale_, t->alignment, t->color, t->bold);
        return;
    }
    if (auto* s = dynamic_cast<Slider*>(&g)) {
        Color bg = s->interactable ? s->color : Mul(s->color, {0.6f, 0.6f, 0.6f, 0.7f});
        Fill(r, bg);
        const float v = Mathf::Clamp01(s->normalizedValue());
        Rect fill = r;
        Vector2 handle;
        switch (s->direction) {
            case SliderDirection::LeftToRight: fill.width = r.width * v; handle = {r.x + fill.width, r.y + r.height * 0.5f}; break;
            case SliderDirection::RightToLeft: fill.width = r.width * v; fill.x = r.x + r.width - fill.width; handle = {fill.x, r.y + r.height * 0.5f}; break;
            case SliderDirection::BottomToTop: fill.height = r.height * v; handle = {r.x + r.width * 0.5f, r.y + fill.height}; break;
            case SliderDirection::TopToBottom: fill.height = r.height * v; fill.y = r.y + r.height - fill.height; handle = {r.x + r.width * 0.5f, fill.y}; break;
        }
        Fill(fill, s->fillColor);
        if (s->showHandle) {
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
        Rect textBox{r.x + pad, r.y, r.width - pad * 2 - r.height * 0.6f, r.height};
        TextIn(d->captionText(), textBox, static_cast<float>(d->fontSize) * scale_, TextAnchor::MiddleLeft, d->textColor, false);
        // The arrow: a small triangle pointing down at the right end.
        float cx = r.x + r.width - r.height * 0.45f, cy = r.y + r.height * 0.5f, s = r.height * 0.18f;
        Triangle({cx - s, cy + s * 0.6f}, {cx + s, cy + s * 0.6f}, {cx, cy - s * 0.6f}, d->textColor);
        return;
    }
    if (auto* j = dynamic_cast<VirtualJoystick*>(&g)) {
        const float rad = j->radius();
        const Vector2 c = r.center(), h = j->handlePosition();
        if (j->backgroundSprite.empty()) {
            Disc(c, rad, j->color);
            Disc(c, rad, Shade(j->color, 1.4f), true);
        } else {
            Sprite(j->backgroundSprite, {c.x - rad, c.y - rad, rad * 2, rad * 2}, j->color);
        }
        const float hr = rad * 0.45f;
        if (j->handleSprite.empty()) Disc(h, hr, j->handleColor);
        else Sprite(j->handleSprite, {h.x - hr, h.y - hr, hr * 2, hr * 2}, j->handleColor);
        return;
    }
    // Any other graphic: its rectangle in its colour.
    Fill(r, g.color);
}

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
    Fill(screen, Color::black());
    const VideoSlide* s = p.currentSlide();
    if (!s) return;
    const float a = Mathf::Clamp01(p.slideAlpha());
    Color bg = s->background;
    bg.a *= a;
    Fill(screen, bg);
    Color tc = s->textColor;
    tc.a *= a;
    const float k = static_cast<float>(height) / 720.0f;
    const float margin = 80.0f * k;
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
    glUniform2f(program_.Uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(program_.Uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)), verts_.data(), GL_STREAM_DRAW);
    for (const Batch& b : batches_) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        ++drawCalls_;
    }
    glBindVertexArray(0);
    verts_.clear();
    batches_.clear();
}

void UiPainter::Draw(World& world, int width, int height) {
    drawCalls_ = 0;
    verts_.clear();
    batches_.clear();
    if (width <= 0 || height <= 0) return;
    glViewport(0, 0, width, height);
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
        if (!c) return false;
        for (const VideoPlayer* p : playing)
            if (c->transform().IsChildOf(p->transform())) return true;
        return false;
    };
    std::vector<Dropdown*> open;
    auto widgets = [&](bool videoCanvases) {
        auto* ui = world.GetSystem<UISystem>();
        if (!ui) return;
        open.clear();
        ui->DrawList(drawList_);
        for (Graphic* g : drawList_) {
            if (onVideo(*g) != videoCanvases) continue;
            Canvas* c = g->canvas();
            scale_ = c ? c->scaleFactor() : 1.0f;
            Widget(*g);
            if (auto* d = dynamic_cast<Dropdown*>(g); d && d->expanded()) open.push_back(d);
        }
        for (Dropdown* d : open) {
            Canvas* c = d->canvas();
            scale_ = c ? c->scaleFactor() : 1.0f;
            DropdownList(*d);
        }
    };
    widgets(false);
    for (VideoPlayer* p : playing) Video(*p, width, height);
    widgets(true);
    Flush(width, height);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}
