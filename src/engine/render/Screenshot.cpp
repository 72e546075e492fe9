#include "engine/render/Screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

TexturePixels Screenshot::Capture(int width, int height) {
    TexturePixels px;
    if (width <= 0 || height <= 0) return px;
    px.width = width;
    px.height = height;
    px.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.rgba.data());
    // The window has no use for alpha; a PNG with it would look holed in viewers.
    for (size_t i = 3; i < px.rgba.size(); i += 4) px.rgba[i] = 255;
    return px;
}

bool Screenshot::WritePng(const std::string& path, const TexturePixels& px) {
    if (px.rgba.empty()) return false;
    // GL rows start at the bottom; PNG rows at the top.
    stbi_flip_vertically_on_write(1);
    int ok = stbi_write_png(path.c_str(), px.width, px.height, 4, px.rgba.data(), px.width * 4);
    stbi_flip_vertically_on_write(0);
    return ok != 0;
}
