// Inputs the fuzzers found: each is refused with a message naming the file, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "support/TestWorld.h"

namespace {

TEST(LoaderFaults, ANumberTooBigForADoubleIsRefusedAsMalformed) {
    // Found by the scene fuzzer: nlohmann reports the overflow as out_of_range, not parse_error,
    // and it went past the loader's catch and ended the game.
    const std::string texts[] = {
        R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
        R"({"objects": [{"name": "A", "components": [{"type": "MunicaoGN", "granadas": 7777777777777777777e77777777777}]}]})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        TestWorld w;
        try {
            w->AddObjectsFromText(text, "numeros.scene.json");
            ADD_FAILURE() << "accepted";
        } catch (const SceneDataError& e) {
            EXPECT_NE(std::string(e.what()).find("numeros.scene.json: malformed JSON"), std::string::npos) << e.what();
        }
        EXPECT_EQ(w->RootObjects().size(), 0u);
    }
}

}  // namespace
