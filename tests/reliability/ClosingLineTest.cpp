#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "reliability/GameProcess.h"

// The scripted player's closing line keeps its counts in their order and ends with the frame
// time figures of the play (loads left out): the longest frame and the 99.9th percentile.
TEST(ClosingLine, EndsWithTheHitchFigures) {
    const auto prefs = std::filesystem::temp_directory_path() / ("aldeia_closing_" + std::to_string(::getpid()));
    const game_process::Ended e = game_process::Run(
        {"--headless", "--autoplay", "600", "--mute", "--prefs", (prefs / "prefs.json").string()}, 300);
    std::filesystem::remove_all(prefs);
    ASSERT_FALSE(e.timedOut);
    EXPECT_EQ(e.status, 0) << e.output;
    const std::regex line(
        R"(autoplay: scene=Fim kills=\d+ shots=\d+ pickups=\d+ crates=\d+ doors=\d+ deaths=\d+ restarts=\d+ )"
        R"(errors=0 seconds=\d+\.\d frame_max_ms=(\d+\.\d) frame_p999_ms=(\d+\.\d)\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(e.output, m, line))
        << e.output.substr(e.output.size() > 2000 ? e.output.size() - 2000 : 0);
    const double max = std::stod(m[1].str()), p999 = std::stod(m[2].str());
    EXPECT_GT(max, 0.0);
    EXPECT_LE(p999, max);
}
