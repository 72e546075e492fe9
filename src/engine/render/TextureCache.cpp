/*
 * Turns texture names into GL texture ids: the first request generates and uploads the pixels,
 * later ones are answered from a map. A 1x1 white texture stands in for empty and unknown names,
 * so entries of the map can share its id and Clear has to spare it. A new size limit empties the
 * map and lets textures come back at the new size, while a new anisotropy only refilters those
 * already there.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>

#include "engine/render/ProceduralTextures.h"

TextureCache::TextureCache() {
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso_);
    MakeWhite();
}

void TextureCache::MakeWhite() {
    const uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The default minifying filter reads mipmaps and this texture has none, so without a plain
    // filter it would be incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

TextureCache::~TextureCache() {
    Clear();
    if (white_) glDeleteTextures(1, &white_);
}

void TextureCache::ForgetGpuNames() {
    // No glDelete calls here: the ids died with their context, and a new context may give the same
    // numbers to other textures.
    textures_.clear();
    white_ = 0;
}

void TextureCache::Clear() {
    for (auto& [name, id] : textures_)
        if (id != white_) glDeleteTextures(1, &id);
    textures_.clear();
}

// Limit 1 gives 256 >> 1 = 128 texels and the highest limit, 4, gives 16.
int TextureCache::currentSize() const { return std::max(8, kFullSize >> limit_); }

void TextureCache::ApplyFiltering(GLuint tex) const {
    glBindTexture(GL_TEXTURE_2D, tex);
    // Off: one mip level a pixel (half the sampling work of blending two); on: blended levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    aniso_ > 1.0f ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    if (maxAniso_ > 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(aniso_, maxAniso_));
}

void TextureCache::SetQuality(int masterTextureLimit, AnisotropicFiltering aniso) {
    int limit = std::clamp(masterTextureLimit, 0, 4);
    if (limit != limit_) {
        Clear();
        limit_ = limit;
    }
    float a = aniso == AnisotropicFiltering::ForceEnable ? 16.0f : aniso == AnisotropicFiltering::Enable ? 4.0f : 1.0f;
    if (a != aniso_) {
        aniso_ = a;
        for (auto& [name, id] : textures_) ApplyFiltering(id);
    }
}

GLuint TextureCache::Get(const std::string& name) {
    if (!white_) MakeWhite();
    if (name.empty()) return white_;
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    TexturePixels px = ProceduralTextures::Generate(name, currentSize());
    if (px.rgba.empty()) {
        textures_.emplace(name, white_);  // unknown: drawn plain, looked up once
        return white_;
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, px.width, px.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    ApplyFiltering(id);
    textures_.emplace(name, id);
    return id;
}
