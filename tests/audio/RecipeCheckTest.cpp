/*
 * Checks recipe figures at two levels. The first test hands JSON text straight to the parser and
 * expects a SceneDataError that tells where the trouble is, then takes a recipe sitting exactly on
 * the limits. The second writes a small content folder to disk, runs the headless host over it for
 * 30 frames and inspects the error log through the host's callbacks, so it depends on the
 * fixture's files being in place before the run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Host.h"
#include "engine/audio/AudioSystem.h"
#include "platform/Audio.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

// Joins n copies of one layer into a JSON array, with a comma before each copy but the first: two
// of {} give [{},{}], and n = 0 gives [].
std::string Layers(int n, const std::string& layer = R"({"duration": 0.1})") {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + layer;
    return s + "]";
}

// Each figure that sizes the clip (or would be undefined narrowed to a float) is refused with
// the file and the field named, before any sample is made.
TEST(RecipeCheck, FiguresOutOfBoundsAreRefusedNamingFileAndField) {
    struct Case {
        // The field keeps its single quotes because the search must match them too; the bare word
        // elsewhere in the message is not enough.
        std::string text, field;
    };
    const Case cases[] = {
        {R"({"length": 100000, "layers": )" + Layers(1) + "}", "'length'"},
        {R"({"layers": [{"start": 1e9, "duration": 0.1}]})", "'start'"},
        {R"({"layers": [{"duration": 1e9}]})", "'duration'"},
        {R"({"sampleRate": 1e300, "layers": )" + Layers(1) + "}", "'sampleRate'"},
        {R"({"sampleRate": 100, "layers": )" + Layers(1) + "}", "'sampleRate'"},
        {R"({"gain": 1e300, "layers": )" + Layers(1) + "}", "'gain'"},
        {R"({"layers": [{"freq": -1e40}]})", "'freq'"},
        {R"({"layers": )" + Layers(33) + "}", "'layers'"},
        // Ends with its last layer: 50 + 20 s is past a clip's longest.
        {R"({"layers": [{"start": 50, "duration": 20}]})", "'layers'"},
        {R"({"layers": [{"wave": 5}]})", "'wave'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            (void)AudioSystem::ParseRecipe(c.text, "audio/x.json");
            // Reached only when the parser returned normally. An exception of another type slips
            // past the catch below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const SceneDataError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("audio/x.json"), std::string::npos) << m;
            EXPECT_NE(m.find(c.field), std::string::npos) << m;
        }
    }
    // At the bounds a recipe is still taken.
    const ClipRecipe longest = AudioSystem::ParseRecipe(
        R"({"sampleRate": 96000, "length": 60, "layers": )" + Layers(32, R"({"start": 59, "duration": 1})") + "}",
        "audio/x.json");
    // Every layer ends at 59 + 1 = 60 s, and 32 layers is one fewer than the count refused above.
    // At 96000 samples a second that makes 5,760,000 samples.
    EXPECT_EQ(AudioSystem::Synthesize(longest, 1).size(), size_t{60 * 96000});
}

// A content folder of its own: one scene whose source plays a broken recipe, naming a template
// whose source holds another; a good recipe beside them.
class RecipeStartTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder;
        // remove_all clears what an earlier run with the same id left behind.
        dir = fs::temp_directory_path() / ("aldeia_recipes_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "audio");
        fs::create_directories(dir / "templates");
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before the test body reads them.
        std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "Vila", "file": "scenes/vila.scene.json"}]})";
        // Nothing in the scene names "escondido": the only link to it runs through
        // caixaBalasPrefab to the template.
        std::ofstream(dir / "scenes" / "vila.scene.json") << R"({"objects": [
            {"name": "Radio", "components": [{"type": "AudioSource", "clip": "bom"},
                                             {"type": "AudioSource", "clip": "quebrado", "playOnAwake": false}]},
            {"name": "Ponto", "components": [{"type": "SpawnCaixaBalas", "caixaBalasPrefab": {"template": "caixa"}}]}]})";
        std::ofstream(dir / "templates" / "caixa.json")
            << R"({"object": {"name": "Caixa", "components": [{"type": "AudioSource", "clip": "escondido", "playOnAwake": false}]}})";
        std::ofstream(dir / "audio" / "bom.json") << R"({"layers": [{"duration": 0.5}]})";
        std::ofstream(dir / "audio" / "quebrado.json") << R"({"length": 100000, "layers": [{"duration": 0.5}]})";
        std::ofstream(dir / "audio" / "escondido.json") << R"({"layers": [{"start": 1e9}]})";
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(RecipeStartTest, TheGameNamesEveryBrokenRecipeAtStartAndPlaysThemAsSilence) {
    HostOptions opt;
    opt.contentDir = dir;
    opt.frames = 30;
    int frames = 0;
    std::vector<std::string> errorsAtStart;
    opt.onWorldReady = [](World& w) {
        w.log().keep = true;
        w.log().echo = false;
    };
    opt.afterFrame = [&](World& w) {
        // The first call sees 0 and takes the snapshot. The increment has happened by the checks
        // below, so 10 and 30 mean the tenth and thirtieth calls.
        if (frames++ == 0) errorsAtStart = w.log().Lines(LogLevel::Error);
        if (frames == 10) {
            // Played now, they sound as nothing and stop the game no more.
            for (AudioSource* s : w.FindObjectsOfType<AudioSource>()) {
                if (s->clip.name() == "quebrado") s->Play();
                if (s->clip.name() == "bom") {
                    EXPECT_FLOAT_EQ(s->clip.length(), 0.5f);
                }
            }
            EXPECT_EQ(AudioClip("quebrado").length(), 0.0f);
            EXPECT_EQ(AudioClip("escondido").length(), 0.0f);
        }
        if (frames == 30) {
            // Equal counts show that neither playing the broken clip nor the frames since the
            // first logged another error.
            EXPECT_EQ(w.log().Lines(LogLevel::Error).size(), errorsAtStart.size());
        }
        return true;
    };
    EXPECT_EQ(RunHeadless(opt), 1);  // ran to the end, with the errors counted
    EXPECT_EQ(frames, 30);
    ASSERT_EQ(errorsAtStart.size(), 2u);
    for (const char* file : {"quebrado.json", "escondido.json"}) {
        // A total of two could also be one file reported twice, so each name is counted by itself.
        const auto n = std::count_if(errorsAtStart.begin(), errorsAtStart.end(),
                                     [&](const std::string& l) { return l.find(file) != std::string::npos; });
        EXPECT_EQ(n, 1) << file;
    }
}

}  // namespace
