#pragma once
// GL textures of the procedural textures by name, made on first use at the size the texture
// quality allows, with mipmaps; anisotropic filtering off samples one mip level, on blends two
// levels and looks along the slope (4 taps, or 16 when forced).
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "engine/render/GpuResources.h"
#include "platform/Rendering.h"

class TextureCache final : public GpuHolder {
public:
    TextureCache();
    ~TextureCache() override;

    // The context is gone: every texture is forgotten; the next Get makes it again from its
    // generator, and the plain white one is remade at once on the next use.
    void ForgetGpuNames() override;

    // Applies the quality settings; textures are remade when the size limit changes.
    void SetQuality(int masterTextureLimit, AnisotropicFiltering aniso);
    // The texture of that name, or the plain white one for an empty or unknown name.
    [[nodiscard]] GLuint Get(const std::string& name);
    [[nodiscard]] GLuint white() {
        if (!white_) MakeWhite();
        return white_;
    }
    // Texels across of a named texture at the current limit.
    [[nodiscard]] int currentSize() const;
    [[nodiscard]] float currentAnisotropy() const { return aniso_; }

    static constexpr int kFullSize = 256;

private:
    void Clear();
    void MakeWhite();
    void ApplyFiltering(GLuint tex) const;
    std::unordered_map<std::string, GLuint> textures_;
    GLuint white_ = 0;
    int limit_ = 0;
    float aniso_ = 1.0f;
    float maxAniso_ = 1.0f;
};
