// The display going away under a running windowed game (an X server that ends): the game saves
// the preferences and says why in one line of its own before it ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "reliability/GameProcess.h"

namespace {

namespace fs = std::filesystem;

// A private X server on a display number of its own choosing.
struct XServer {
    pid_t pid = -1;
    std::string display;

    XServer() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // -noreset: a server that resets when its last client goes writes its number to the
            // closed pipe again and dies of it, under the game while it starts.
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "640x360x24",
                    "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The number, once it listens, up to its newline: Xvfb may write it in pieces, and the
        // pipe stays open while the server runs (a write to a closed pipe ends the server).
        numberFd = fds[0];
        std::string number;
        char c = 0;
        while (::read(numberFd, &c, 1) == 1 && c != '\n') number += c;
        if (!number.empty()) display = ":" + number;
    }
    void Stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
        if (numberFd >= 0) ::close(numberFd);
        numberFd = -1;
    }
    int numberFd = -1;
    ~XServer() { Stop(); }
};

TEST(DisplayLoss, TheGameSavesThePreferencesAndSaysWhy) {
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb to lose";
    const fs::path dir = fs::temp_directory_path() / ("aldeia-display-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path prefs = dir / "preferences.json";
    fs::remove(prefs);

    XServer x;
    ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
    game_process::Started game = game_process::Start({"--frames", "0", "--prefs", prefs.string()},
                                                     {{"DISPLAY", x.display}, {"SDL_VIDEODRIVER", ""}});
    std::this_thread::sleep_for(std::chrono::seconds(5));  // the window is open and frames run
    ASSERT_EQ(::waitpid(game.pid, nullptr, WNOHANG), 0) << "the game ended before the display went";
    x.Stop();
    const game_process::Ended e = game_process::Finish(game, 60);
    ASSERT_FALSE(e.timedOut) << e.output;
    EXPECT_FALSE(e.Says("no display")) << e.output;
    EXPECT_NE(e.status, 0) << e.output;
    EXPECT_EQ(e.Count("aldeia: the display was lost"), 1) << e.output;
    EXPECT_TRUE(e.Says("preferences saved")) << e.output;
    EXPECT_TRUE(fs::exists(prefs));
    fs::remove_all(dir);
}

TEST(DisplayLoss, NoSoundDeviceIsSaidOnceAndTheGamePlaysOnSilent) {
    const game_process::Ended e =
        game_process::Run({"--frames", "5", "--prefs", (fs::temp_directory_path() / "aldeia-nosound.json").string()},
                          120, {{"SDL_AUDIODRIVER", "nosuch"}, {"SDL_VIDEODRIVER", "offscreen"}});
    ASSERT_FALSE(e.timedOut) << e.output;
    EXPECT_EQ(e.status, 0) << e.output;
    EXPECT_EQ(e.Count("aldeia: no sound device"), 1) << e.output;
}

}  // namespace
