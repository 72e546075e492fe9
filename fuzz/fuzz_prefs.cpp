// Fuzzes the preferences store's reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Created on the first input and kept until the process ends, so later inputs do not pay for a
    // new World.
    static World* world = [] {
        auto* w = new World(WorldConfig{});
        w->log().keep = false;
        return w;
    }();
    world->MakeCurrent();
    Preferences p;
    std::string error;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (Preferences::Parse(text, p, error)) {
        (void)p.GetInt("TextureQuality", 0);
        (void)p.GetFloat("Scrollbar", 0.2f);
        (void)p.GetString("x");
        // Accepted input makes a round trip: it is written out and parsed into a second store. The
        // two stores are not compared; a refusal alone traps.
        std::string again = p.Serialize();
        Preferences q;
        if (!Preferences::Parse(again, q, error)) __builtin_trap();  // what we write we must read
    }
    return 0;
}
