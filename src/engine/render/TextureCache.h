#pragma once
// GL textures of the procedural textures by name, made on first use at the size the texture
// quality allows, with mipmaps; anisotropic filtering off samples one mip level, on blends two
// levels and looks along the slope (4 taps, or 16 when forced).
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "platform/Rendering.h"

class TextureCache final {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Applies the quality settings; textures are remade when the size limit changes.
    void SetQuality(int masterTextureLimit, AnisotropicFiltering aniso);
    // The texture of that name, or the plain white one for an empty or unknown name.
    [[nodiscard]] GLuint Get(const std::string& name);
    [[nodiscard]] GLuint white() const { return white_; }
    // Texels across of a named texture at the current limit.
    [[nodiscard]] int currentSize() const;
    [[nodiscard]] float currentAnisotropy() const { return aniso_; }

    static constexpr int kFullSize = 256;

private:
    void Clear();
    void ApplyFiltering(GLuint tex) const;
    std::unordered_map<std::string, GLuint> textures_;
    GLuint white_ = 0;
    int limit_ = 0;
    float aniso_ = 1.0f;
    float maxAniso_ = 1.0f;
};
