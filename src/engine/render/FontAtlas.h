#pragma once
// Text of the game's own font (DejaVu Sans, regular and bold) for the Latin-1 range, so
// Portuguese accents ("munição", "Pegar", "Você") draw. Glyphs are packed once at a 48-pixel
// size into one coverage bitmap; text is laid out in pixels at any size from it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

// One glyph placed on screen: its rectangle (pixels, y up) and its corner in the atlas (0..1).
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

class FontAtlas final {
public:
    // Loads the fonts from `regularPath` and `boldPath`; throws std::runtime_error when a font
    // cannot be read or its glyphs do not fit.
    FontAtlas(const std::string& regularPath, const std::string& boldPath);
    // The installed DejaVu fonts.
    [[nodiscard]] static std::string DefaultRegular();
    [[nodiscard]] static std::string DefaultBold();

    // Decodes UTF-8; a malformed byte reads as U+FFFD.
    [[nodiscard]] static std::vector<uint32_t> DecodeUtf8(std::string_view text);
    // Whether the atlas holds a glyph for this code point (else '?' is drawn).
    [[nodiscard]] bool HasGlyph(uint32_t codepoint) const;

    // Width in pixels of one line of text at `pixelSize`.
    [[nodiscard]] float LineWidth(std::string_view text, float pixelSize, bool bold) const;
    [[nodiscard]] float LineHeight(float pixelSize) const;
    // Breaks text into lines no wider than `maxWidth` (at spaces; '\n' always breaks).
    [[nodiscard]] std::vector<std::string> Wrap(std::string_view text, float pixelSize, bool bold,
                                                float maxWidth) const;
    // The same lines as parts of `text`, into a list the caller keeps: a label laid out every
    // frame allocates nothing once the list has grown.
    void Wrap(std::string_view text, float pixelSize, bool bold, float maxWidth,
              std::vector<std::string_view>& lines) const;
    // Quads for one line whose baseline starts at (x, baselineY), y up.
    void LayoutLine(std::string_view text, float x, float baselineY, float pixelSize, bool bold,
                    std::vector<GlyphQuad>& out) const;
    [[nodiscard]] float ascent(float pixelSize) const { return ascent_ * pixelSize / kBakeSize; }

    // The coverage bitmap, `width` x `height`, rows top to bottom.
    [[nodiscard]] int width() const { return kWidth; }
    [[nodiscard]] int height() const { return kHeight; }
    [[nodiscard]] const std::vector<uint8_t>& coverage() const { return coverage_; }

    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 2048;  // regular in the top half, bold below
    static constexpr float kBakeSize = 48.0f;
    static constexpr uint32_t kFirst = 32, kLast = 255;

private:
    // Calls `f` with each code point of UTF-8 text; a malformed byte reads as U+FFFD.
    template <class F>
    static void ForEachCodepoint(std::string_view text, F f);
    struct Glyph {
        float x0, y0, x1, y1;  // offsets at the bake size, y down
        float u0, v0, u1, v1;
        float advance;
    };
    [[nodiscard]] const Glyph& GlyphOf(uint32_t cp, bool bold) const;
    std::vector<uint8_t> coverage_;
    std::vector<Glyph> glyphs_[2];
    float ascent_ = 0, lineHeight_ = 0;
};
