#pragma once
// Reading back what was drawn and writing it as a PNG.
#include <string>

#include "engine/render/ProceduralTextures.h"

class Screenshot final {
public:
    // The pixels of the framebuffer bound for reading (call before the buffers are swapped).
    [[nodiscard]] static TexturePixels Capture(int width, int height);
    // Writes rows bottom to top as a PNG file; false (with `why`, and no partial file left) when
    // any write or the close fails.
    static bool WritePng(const std::string& path, const TexturePixels& pixels, std::string* why = nullptr);
};
