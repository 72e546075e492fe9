// Fuzzes the cut-scene clip reader: any clip file gives slides or a clear refusal, never a
// crash or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/video/VideoSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        VideoClipData clip = VideoSystem::ParseClip(text, "fuzz.json");
        (void)clip;
    } catch (const SceneDataError&) {
        // refused with a message: fine
    }
    return 0;
}
