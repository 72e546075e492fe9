#pragma once
// Draws the widgets of every active canvas (bottom canvas first, then hierarchy order), an open
// dropdown's list over everything, and a playing cut-scene full screen on top. Shapes and text
// share one atlas, so a screen of widgets is one draw call plus one per sprite texture.
#include <epoxy/gl.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/FontAtlas.h"
#include "engine/render/GpuResources.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureCache.h"
#include "platform/UI.h"

class World;
class VideoPlayer;

class UiPainter final : public GpuHolder {
public:
    // `textures` serves sprites by name (it must outlive the painter).
    explicit UiPainter(TextureCache& textures);
    ~UiPainter() override;

    // The context is gone: this painter draws no more and deletes nothing; its owner makes a
    // new one in the next context.
    void ForgetGpuNames() override { gpuLost_ = true; }
    [[nodiscard]] bool gpuLost() const { return gpuLost_; }

    void Draw(World& world, int width, int height);
    [[nodiscard]] int drawCalls() const { return drawCalls_; }
    [[nodiscard]] const FontAtlas& font() const { return font_; }

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
    };
    struct Batch {
        GLuint texture;
        size_t first, count;  // vertices
    };
    struct UvRect {
        float u0, v0, u1, v1;
    };

    void Widget(Graphic& g);
    void DropdownList(Dropdown& d);
    void Video(const VideoPlayer& p, int width, int height);

    void Quad(Rect r, Color c, GLuint tex, UvRect uv);
    void Fill(Rect r, Color c) { Quad(r, c, atlas_, white_); }
    void Frame(Rect r, float thickness, Color c);
    void Disc(Vector2 centre, float radius, Color c, bool ring = false);
    void Triangle(Vector2 a, Vector2 b, Vector2 c, Color col);
    void Sprite(const std::string& name, Rect r, Color c);
    // Vector shapes with a one-pixel soft edge, so they stay crisp at any size.
    void Convex(const Vector2* p, size_t n, Color c, float feather = 1.0f);
    void Poly(std::initializer_list<Vector2> p, Color c) { Convex(p.begin(), p.size(), c); }
    void Round(Vector2 centre, float radius, Color c);
    void Arc(Vector2 centre, float radius, float width, float a0, float a1, Color c);
    void Line(Vector2 a, Vector2 b, float width, Color c, bool caps = true);
    void RoundRect(Rect r, float radius, Color c, float feather = 1.0f);
    void Icon(const std::string& name, Vector2 centre, float size, Color c);
    void StyledButton(const Button& b, Rect r);
    void FilledImage(const Image& img, Rect r);
    void TextIn(const std::string& text, Rect box, float pixelSize, TextAnchor anchor, Color c, bool bold);
    void Push(GLuint tex, const Vertex* v, size_t n);
    void Flush(int width, int height);

    TextureCache& textures_;
    FontAtlas font_;
    ShaderProgram program_;
    GLuint atlas_ = 0;
    GLuint vao_ = 0, vbo_ = 0;
    UvRect white_{}, disc_{}, ring_{};
    std::vector<Vertex> verts_;
    std::vector<Batch> batches_;
    std::vector<GlyphQuad> glyphs_;
    std::vector<std::string_view> lines_;  // the label being laid out, kept between labels
    std::vector<Graphic*> drawList_;       // kept from frame to frame
    std::vector<Vector2> shapePoints_;     // the shape being drawn
    float scale_ = 1;                      // screen pixels per reference pixel of the canvas being drawn
    int drawCalls_ = 0;
    bool gpuLost_ = false;
};
