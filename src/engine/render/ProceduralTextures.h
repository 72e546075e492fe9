#pragma once
// The game's textures, painted in code from tileable noise: "mud", "grass", "planks", "stone",
// "noise", "bark", "roof", "water", "metal", "cloth", "skin", "hay", "clouds" (the night sky's). They are light and
// near-grey so the material's colour sets the hue. The item icons of the pick-up dialog
// ("icone_balas_pistola", "icone_balas_doze", "icone_espingarda", "icone_erva", "icone_granada1",
// "icone_granada2", "icone_granada3") and of the case ("icone_pistola", the handgun, painted to
// be stretched three wide to two deep over its cells, and "icone_espingarda_deitada", the shotgun
// lying level, six wide to one deep) are full-colour pictures on a clear background instead.
#include <cstdint>
#include <string>
#include <vector>

struct TexturePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows bottom to top
};

class ProceduralTextures final {
public:
    // `size` texels square (a power of two). An unknown name gives an empty result.
    [[nodiscard]] static TexturePixels Generate(const std::string& name, int size = 256);
    [[nodiscard]] static bool Known(const std::string& name);
};
