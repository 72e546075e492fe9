#include "engine/render/Screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

bool Screenshot::WritePng(const std::string& path, const TexturePixels& px, std::string* why) {
    const auto fail = [why](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    if (px.rgba.empty()) return fail("nothing was drawn");
    // Encoded in memory first, so every byte that reaches the file is a checked write.
    std::string png;
    const auto collect = [](void* into, void* data, int size) {
        static_cast<std::string*>(into)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    // GL rows start at the bottom; PNG rows at the top.
    stbi_flip_vertically_on_write(1);
    const int encoded = stbi_write_png_to_func(collect, &png, px.width, px.height, 4, px.rgba.data(), px.width * 4);
    stbi_flip_vertically_on_write(0);
    if (!encoded || png.empty()) return fail("the PNG could not be encoded");

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return fail(std::strerror(errno));
    struct stat st {};
    const bool regular = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    int err = 0;
    if (std::fwrite(png.data(), 1, png.size(), f) != png.size() || std::fflush(f) != 0) err = errno;
    // A full disk may only say so when the blocks are given out.
    if (!err && regular && ::fsync(fileno(f)) != 0) err = errno;
    if (std::fclose(f) != 0 && !err) err = errno;
    if (!err) return true;
    if (regular) std::remove(path.c_str());  // no truncated picture left to be taken for a good one
    return fail(std::strerror(err ? err : EIO));
}
