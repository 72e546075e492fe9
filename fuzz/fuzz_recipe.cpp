// Fuzzes the sound recipe reader and the synthesiser: any recipe gives a bounded clip or a
// clear refusal, never a crash, undefined behaviour or an allocation past the clip limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/audio/AudioSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ClipRecipe r;
    try {
        r = AudioSystem::ParseRecipe(text, "fuzz.json");
    } catch (const SceneDataError&) {
        return 0;  // refused with a message: fine
    }
    // A minute at the highest rate is the most a recipe may ask for.
    const std::vector<float> samples = AudioSystem::Synthesize(r, 7);
    if (samples.size() > static_cast<size_t>(AudioSystem::kMaxClipSeconds * 96000) + 1) std::abort();
    for (float s : samples)
        if (!(s >= -1.0f && s <= 1.0f)) std::abort();
    return 0;
}
