#include <gtest/gtest.h>

#include "engine/render/FontAtlas.h"

namespace {
const FontAtlas& Font() {
    static FontAtlas f(FontAtlas::DefaultRegular(), FontAtlas::DefaultBold());
    return f;
}

// Ink in the atlas under a glyph's corner coordinates.
int Ink(const GlyphQuad& g) {
    const FontAtlas& f = Font();
    int x0 = static_cast<int>(g.u0 * f.width()), x1 = static_cast<int>(g.u1 * f.width());
    int y0 = static_cast<int>(std::min(g.v0, g.v1) * f.height()),
        y1 = static_cast<int>(std::max(g.v0, g.v1) * f.height());
    int ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ink += f.coverage()[static_cast<size_t>(y) * f.width() + static_cast<size_t>(x)] > 64;
    return ink;
}
}  // namespace

TEST(FontAtlas, PortugueseAccentsDecodeAndHaveInkInBothWeights) {
    const std::string text = "Pegar munição de Pistola? Você, é já àquela?";
    std::vector<uint32_t> cps = FontAtlas::DecodeUtf8(text);
    EXPECT_EQ(cps[10], 0xe7u);  // ç
    EXPECT_EQ(cps[11], 0xe3u);  // ã
    for (uint32_t cp : cps) EXPECT_TRUE(Font().HasGlyph(cp)) << cp;
    for (bool bold : {false, true}) {
        std::vector<GlyphQuad> quads;
        Font().LayoutLine(text, 0, 0, 30, bold, quads);
        size_t spaces = static_cast<size_t>(std::count(text.begin(), text.end(), ' '));
        ASSERT_EQ(quads.size(), cps.size() - spaces);
        for (const GlyphQuad& q : quads) {
            EXPECT_GT(Ink(q), 10);
            EXPECT_LT(q.x0, q.x1);
            EXPECT_LT(q.y0, q.y1);  // y up
        }
        // The cedilla hangs below the baseline, where a plain "i" does not reach.
        EXPECT_LT(quads[9].y0, -3.0f);
        EXPECT_GT(quads[8].y0, -3.0f);
    }
}

TEST(FontAtlas, BadUtf8ReadsAsReplacementAndDrawsAQuestionMark) {
    const std::string bad = std::string("a") + static_cast<char>(0xc3) + "b" + static_cast<char>(0xff);
    std::vector<uint32_t> cps = FontAtlas::DecodeUtf8(bad);
    ASSERT_EQ(cps.size(), 4u);
    EXPECT_EQ(cps[1], 0xfffdu);
    EXPECT_EQ(cps[2], static_cast<uint32_t>('b'));
    EXPECT_EQ(cps[3], 0xfffdu);
    EXPECT_FALSE(Font().HasGlyph(0xfffd));
    EXPECT_FLOAT_EQ(Font().LineWidth("\xef\xbf\xbd", 20, false), Font().LineWidth("?", 20, false));
}

TEST(FontAtlas, WrapKeepsLinesInsideTheBoxAndBreaksAtNewlines) {
    const std::string text = "Erva verde: recupera um pouco da vida do jogador.\nUse com cuidado";
    std::vector<std::string> lines = Font().Wrap(text, 24, false, 200);
    ASSERT_GE(lines.size(), 4u);
    for (const std::string& l : lines) EXPECT_LE(Font().LineWidth(l, 24, false), 200.0f) << l;
    EXPECT_EQ(lines.back(), "Use com cuidado");
    // A word wider than the box keeps a line of its own rather than vanishing.
    std::vector<std::string> one = Font().Wrap("Inconstitucionalissimamente", 24, false, 50);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], "Inconstitucionalissimamente");
}

// Where the breaks fall and which spaces a line keeps, with a box that holds "aa aa" and no more;
// the list kept by the painter gets the same lines, and a shorter text after a longer one
// leaves nothing of it behind.
TEST(FontAtlas, WrapBreaksAtTheSameSpacesIntoAKeptList) {
    const float box = Font().LineWidth("aa aa", 24, false) + 0.01f;
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"aa aa aa", {"aa aa", "aa"}},
        {" aa", {"aa"}},                 // a space before the first word is dropped
        {"aa  aa", {"aa ", "aa"}},       // the second space stays at the end of the line
        {"aa\n\naa", {"aa", "", "aa"}},  // an empty paragraph is an empty line
        {"", {""}},
        {"aaaaaaa aa", {"aaaaaaa", "aa"}},
    };
    std::vector<std::string_view> kept;
    for (const auto& c : cases) {
        EXPECT_EQ(Font().Wrap(c.text, 24, false, box), c.lines) << c.text;
        Font().Wrap(c.text, 24, false, box, kept);
        EXPECT_EQ(std::vector<std::string>(kept.begin(), kept.end()), c.lines) << c.text;
    }
}
