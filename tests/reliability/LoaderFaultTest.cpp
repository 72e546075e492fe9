// Inputs the fuzzers found: each is refused with a message naming the file, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/SceneBuilder.h"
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

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every input of the scene and template fuzzers' corpora (the seeds and the crashes they found),
// played as the fuzzers play them: loaded, cloned, stepped and removed, or refused with a message.
TEST(LoaderFaults, TheFuzzCorporaLoadOrAreRefusedWithoutACrash) {
    namespace fs = std::filesystem;
    const fs::path corpus = TestWorld::SourceDir() / "fuzz/corpus";
    int played = 0;
    // Each scene input in a world of its own, as the fuzzer runs it: a frame that threw in
    // Update never reached its destroys, and the next frame would throw again.
    for (auto& f : fs::directory_iterator(corpus / "scene")) {
        SCOPED_TRACE(f.path().filename().string());
        TestWorld w(TestWorld::SourceDir() / "tests/fixtures/content");
        try {
            w->AddObjectsFromText(ReadAll(f.path()), "fuzz");
            w.Step();
            w.Step();
        } catch (const SceneDataError&) {
        }
        ++played;
    }
    const fs::path content = fs::temp_directory_path() / ("aldeia-fuzz-replay-" + std::to_string(::getpid()));
    fs::create_directories(content / "templates");
    {
        TestWorld w(content);
        w.AddObjects(R"({"objects": [{"name": "Spawner"}, {"name": "HUD", "children": [{"name": "Todas"}]}]})");
        for (auto& f : fs::directory_iterator(corpus / "template")) {
            SCOPED_TRACE(f.path().filename().string());
            fs::copy_file(f.path(), content / "templates/fz.json", fs::copy_options::overwrite_existing);
            SceneBuilder::ForgetTemplates(w.world());
            try {
                SceneObject& clone = w->Instantiate(w->LoadTemplate("fz"), {1, 0, 2}, Quaternion::identity());
                w.Step();
                w->Destroy(clone);
            } catch (const SceneDataError&) {
            }
            w.Step();
            ++played;
        }
    }
    fs::remove_all(content);
    EXPECT_GT(played, 10);  // the corpora were found
}

}  // namespace
