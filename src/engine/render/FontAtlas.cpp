/*
 * Bakes two fonts into one coverage bitmap at construction, then measures, wraps and places UTF-8
 * text from the stored glyph metrics. Text goes through one decoder, ForEachCodepoint, and one
 * lookup, GlyphOf, so LineWidth and LayoutLine advance alike and a measured line takes up the
 * width it was given. Metrics stay at the bake size and are scaled by px / kBakeSize on use. After
 * the constructor nothing here changes the atlas.
 */
#include "engine/render/FontAtlas.h"

#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {
// Binary mode keeps the font's bytes as they are on platforms that translate line ends.
std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("font not found: " + path);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
}  // namespace

std::string FontAtlas::DefaultRegular() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
std::string FontAtlas::DefaultBold() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

// Each font is packed on its own into a half of the bitmap, so neither can take the other's room.
// A throw leaves no atlas behind.
FontAtlas::FontAtlas(const std::string& regularPath, const std::string& boldPath) {
    coverage_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    const std::string paths[2] = {regularPath, boldPath};
    const int half = kHeight / 2;
    for (int f = 0; f < 2; ++f) {
        std::vector<unsigned char> ttf = ReadFile(paths[f]);
        stbtt_pack_context pc;
        // The bold half starts 1024 * 1024 bytes in, right after the regular rows.
        unsigned char* region = coverage_.data() + static_cast<size_t>(f) * kWidth * half;
        if (!stbtt_PackBegin(&pc, region, kWidth, half, kWidth, 1, nullptr))
            throw std::runtime_error("font atlas: cannot start packing");
        // Glyphs are baked at twice their width for smoother placing between pixels;
        // stbtt_GetPackedQuad takes this out of the offsets again.
        stbtt_PackSetOversampling(&pc, 2, 1);
        std::vector<stbtt_packedchar> chars(kLast - kFirst + 1);
        int ok = stbtt_PackFontRange(&pc, ttf.data(), 0, kBakeSize, static_cast<int>(kFirst),
                                     static_cast<int>(chars.size()), chars.data());
        stbtt_PackEnd(&pc);
        // A glyph that did not fit is silently left out by stb: refuse instead.
        if (!ok) throw std::runtime_error("font atlas: glyphs of " + paths[f] + " do not fit");
        // Line metrics come from the regular font alone, so regular and bold text share one line
        // spacing.
        if (f == 0) {
            stbtt_fontinfo info;
            stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0));
            int asc = 0, desc = 0, gap = 0;
            stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
            float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
            ascent_ = static_cast<float>(asc) * scale;
            // The descent is negative in stb, so subtracting it adds its depth. The scale makes
            // ascent minus descent 48 pixels, and the font's line gap comes on top.
            lineHeight_ = static_cast<float>(asc - desc + gap) * scale;
        }
        glyphs_[f].resize(chars.size());
        for (size_t i = 0; i < chars.size(); ++i) {
            stbtt_aligned_quad q;
            // The pen starts at zero for each glyph, so the quad holds offsets from the pen and
            // not places in a running line.
            float x = 0, y = 0;
            stbtt_GetPackedQuad(chars.data(), kWidth, half, static_cast<int>(i), &x, &y, &q, 0);
            // Atlas v in the full bitmap: this font's half starts at f * half.
            float v0 = (q.t0 * static_cast<float>(half) + static_cast<float>(f * half)) / static_cast<float>(kHeight);
            // For bold, t = 0.5 becomes (512 + 1024) / 2048 = 0.75. The horizontal coordinate
            // needs no such change, as each half has the full width.
            float v1 = (q.t1 * static_cast<float>(half) + static_cast<float>(f * half)) / static_cast<float>(kHeight);
            glyphs_[f][i] = {q.x0, q.y0, q.x1, q.y1, q.s0, v0, q.s1, v1, chars[i].xadvance};
        }
    }
}

// A bad sequence yields one U+FFFD and moves on by a single byte, so a good character right after
// a broken one is still read.
template <class F>
void FontAtlas::ForEachCodepoint(std::string_view s, F f) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many bytes follow; a stray continuation byte or one
        // from 0xf8 up gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
        if (extra < 0) {
            f(0xfffdu);
            ++i;
            continue;
        }
        // The mask drops the length bits, and each following byte adds six. For "ç", 0xc3 leaves 3
        // and 0xa7 adds 0x27: 3 * 64 + 39 = 231.
        uint32_t cp = extra == 0 ? c : c & (0x3f >> extra);
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= s.size()) {
                bad = true;
                break;
            }
            auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xc0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (cc & 0x3f);
        }
        if (bad) {
            f(0xfffdu);
            ++i;
            continue;
        }
        f(cp);
        i += static_cast<size_t>(extra) + 1;
    }
}

std::vector<uint32_t> FontAtlas::DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    ForEachCodepoint(s, [&](uint32_t cp) { out.push_back(cp); });
    return out;
}

bool FontAtlas::HasGlyph(uint32_t cp) const { return cp >= kFirst && cp <= kLast; }

// '?' is itself in the range, so the index is valid for whatever code point comes in, U+FFFD
// included.
const FontAtlas::Glyph& FontAtlas::GlyphOf(uint32_t cp, bool bold) const {
    if (!HasGlyph(cp)) cp = '?';
    return glyphs_[bold ? 1 : 0][cp - kFirst];
}

float FontAtlas::LineHeight(float px) const { return lineHeight_ * px / kBakeSize; }

// Sums plain advances, spaces included, with no kerning.
float FontAtlas::LineWidth(std::string_view text, float px, bool bold) const {
    float w = 0;
    ForEachCodepoint(text, [&](uint32_t cp) { w += GlyphOf(cp, bold).advance; });
    return w * px / kBakeSize;
}

// Copies the parts into strings, so the result may outlive `text`.
std::vector<std::string> FontAtlas::Wrap(std::string_view text, float px, bool bold, float maxWidth) const {
    std::vector<std::string_view> parts;
    Wrap(text, px, bold, maxWidth, parts);
    return {parts.begin(), parts.end()};
}

// The lines point into `text`, which must outlive them. A `maxWidth` of zero or less breaks at
// '\n' only.
void FontAtlas::Wrap(std::string_view text, float px, bool bold, float maxWidth,
                     std::vector<std::string_view>& lines) const {
    lines.clear();
    size_t start = 0;
    // Equality is let in so that an empty text gives one empty line and "a\n" gives "a" and an
    // empty line.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // Greedy: add words while the line fits; a word wider than the box gets a line of its own.
        // A line is the stretch of the paragraph from its first word to its last, with the
        // spaces between them; an empty line takes the next word as its start.
        size_t from = 0, to = 0;  // the line so far: para[from, to)
        size_t pos = 0;
        while (pos <= para.size()) {
            size_t sp = para.find(' ', pos);
            const size_t end = sp == std::string_view::npos ? para.size() : sp;
            // While the line is empty its start moves along, which drops spaces at the head of a
            // paragraph.
            const bool empty = from == to;
            const size_t candidateFrom = empty ? pos : from;
            if (!empty && maxWidth > 0 &&
                LineWidth(para.substr(candidateFrom, end - candidateFrom), px, bold) > maxWidth) {
                // With room for five equal letters, "aa bb cc" gives "aa bb", and the next line
                // starts at "cc"; the space between them belongs to neither.
                lines.push_back(para.substr(from, to - from));
                from = pos;
            } else {
                from = candidateFrom;
            }
            to = end;
            if (sp == std::string_view::npos) break;
            pos = sp + 1;
        }
        // Puts out the paragraph's last line, even an empty one, so blank lines keep their height.
        lines.push_back(para.substr(from, to - from));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

// Adds to `out` without clearing it, so several lines can share one list.
void FontAtlas::LayoutLine(std::string_view text, float x, float baseline, float px, bool bold,
                           std::vector<GlyphQuad>& out) const {
    const float s = px / kBakeSize;
    ForEachCodepoint(text, [&](uint32_t cp) {
        const Glyph& g = GlyphOf(cp, bold);
        // A space moves the pen but needs no quad. Glyph offsets run down and the screen up, so y
        // is subtracted and v swapped: at 24 pixels, offsets -30 to 0 span from the baseline to 15
        // above it.
        if (cp != ' ')
            out.push_back(
                {x + g.x0 * s, baseline - g.y1 * s, x + g.x1 * s, baseline - g.y0 * s, g.u0, g.v1, g.u1, g.v0});
        x += g.advance * s;
    });
}
