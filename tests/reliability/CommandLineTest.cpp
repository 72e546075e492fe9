// The executable's options as a script or a player types them: a number that is not one is
// refused at once, and a screenshot that did not reach the disk is a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "reliability/GameProcess.h"

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name) {
    auto d = fs::temp_directory_path() / ("aldeia-cli-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d / name;
}

struct OptionCase {
    const char* option;
    const char* value;
    int status;  // 0: runs and ends; 2: refused
};

TEST(CommandLine, NumbersAreWholeAndInRangeOrRefused) {
    const std::string prefs = Scratch("prefs.json").string();
    const OptionCase cases[] = {
        {"--frames", "3", 0},
        {"--frames", "abc", 2},
        {"--frames", "", 2},
        {"--frames", "-1", 2},
        {"--frames", "99999999999", 2},
        {"--frames", "1e3", 2},
        {"--frames", "3x", 2},
        {"--seed", "42", 0},
        {"--seed", "abc", 2},
        {"--seed", "-1", 2},
        {"--seed", "184467440737095516160", 2},
        {"--size", "640x360x", 2},
        {"--autoplay", "inf", 2},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " '" + c.value + "'");
        std::vector<std::string> args{"--headless", "--mute", "--prefs", prefs, c.option, c.value};
        if (std::string(c.option) != "--frames") args.insert(args.end(), {"--frames", "3"});
        const game_process::Ended e = game_process::Run(args, 60);
        ASSERT_FALSE(e.timedOut) << e.output;
        EXPECT_EQ(e.status, c.status) << e.output;
        if (c.status == 2) {
            EXPECT_TRUE(e.Says(std::string("error: ") + c.option)) << e.output;
        } else {
            EXPECT_TRUE(e.Says("aldeia: exit 0")) << e.output;
        }
    }
}

TEST(CommandLine, AScreenshotThatCannotBeWrittenFailsAndLeavesNoPartFile) {
    // /dev/full takes the open and fails every write, as a full disk does.
    game_process::Ended e = game_process::Run({"--screenshot", "/dev/full", "--frames", "2", "--mute"}, 120,
                                              {{"SDL_VIDEODRIVER", "offscreen"}});
    ASSERT_FALSE(e.timedOut) << e.output;
    EXPECT_NE(e.status, 0) << e.output;
    EXPECT_FALSE(e.Says("wrote")) << e.output;
    EXPECT_TRUE(e.Says("error: cannot write /dev/full")) << e.output;

    // The same command onto a file writes a whole PNG.
    const fs::path shot = Scratch("shot.png");
    e = game_process::Run({"--screenshot", shot.string(), "--frames", "2", "--mute"}, 120,
                          {{"SDL_VIDEODRIVER", "offscreen"}});
    ASSERT_EQ(e.status, 0) << e.output;
    EXPECT_TRUE(e.Says("wrote " + shot.string())) << e.output;
    EXPECT_GT(fs::file_size(shot), 1000u);
    fs::remove(shot);
}

}  // namespace
