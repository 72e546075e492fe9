// The item icons are pictures on a clear background, each its own; the surface textures stay opaque.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/ProceduralTextures.h"

namespace {

constexpr int kSize = 64;
const char* const kIcons[] = {"icone_balas_pistola", "icone_balas_doze", "icone_espingarda",
                              "icone_erva",          "icone_granada1",   "icone_granada2",
                              "icone_granada3",      "icone_pistola",    "icone_espingarda_deitada"};

// Four bytes per pixel, alpha last: in a 64-wide texture, pixel (2, 1) has its alpha at (64 + 2) *
// 4 + 3 = 267.
int Alpha(const TexturePixels& t, int x, int y) { return t.rgba[(static_cast<size_t>(y) * t.width + x) * 4 + 3]; }

TEST(ProceduralTexturesTest, EachIconIsItsOwnPictureOnAClearBackground) {
    std::vector<TexturePixels> icons;
    for (const char* name : kIcons) {
        SCOPED_TRACE(name);
        // Generate returns no pixels for an unknown name, and the reads below would then run past
        // an empty buffer.
        ASSERT_TRUE(ProceduralTextures::Known(name));
        TexturePixels t = ProceduralTextures::Generate(name, kSize);
        ASSERT_EQ(t.width, kSize);
        // Clear at the edges (no bleeding when the texture repeats), solid in good part.
        for (int i = 0; i < kSize; ++i) {
            EXPECT_EQ(Alpha(t, i, 0), 0);
            EXPECT_EQ(Alpha(t, 0, i), 0);
            EXPECT_EQ(Alpha(t, i, kSize - 1), 0);
            EXPECT_EQ(Alpha(t, kSize - 1, i), 0);
        }
        int solid = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) solid += Alpha(t, x, y) > 200;
        // At least an eighth of the picture, more than 512 of 4096 pixels, must be nearly opaque.
        EXPECT_GT(solid, kSize * kSize / 8);
        icons.push_back(std::move(t));
    }
    // No two icons alike.
    for (size_t a = 0; a < icons.size(); ++a)
        for (size_t b = a + 1; b < icons.size(); ++b) {
            // Sums the differences of all four channels, so shape counts through alpha as well as
            // colour. The division by 4096 pixels truncates, so passing takes an average of at
            // least 21 per pixel.
            long diff = 0;
            for (size_t i = 0; i < icons[a].rgba.size(); ++i) diff += std::abs(icons[a].rgba[i] - icons[b].rgba[i]);
            EXPECT_GT(diff / static_cast<long>(kSize * kSize), 20) << kIcons[a] << " and " << kIcons[b];
        }
}

TEST(ProceduralTexturesTest, SurfacesAreOpaqueAndUnknownNamesEmpty) {
    for (const char* name : {"planks", "grass", "noise"}) {
        TexturePixels t = ProceduralTextures::Generate(name, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) ASSERT_EQ(Alpha(t, x, y), 255) << name;
    }
    // An unknown name gives an empty buffer rather than some fallback picture.
    EXPECT_TRUE(ProceduralTextures::Generate("icone_nada", kSize).rgba.empty());
}

}  // namespace
