#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "autoplay/Autoplay.h"
#include "support/ClassWide.h"
#include "support/TestWorld.h"

namespace {
// Class-wide values as a fresh start of the game has them (a run leaves them changed).
void FreshStart() { ClassWide::Neutral(); }

// The whole scripted play from the main menu, headless, at the game's own step.
AutoplayStats Play(double seconds, float dt, std::string* log, uint64_t seed = 0) {
    FreshStart();
    TestWorld w;
    if (seed) w->random().Seed(seed);
    w->log().keep = true;
    auto& ap = static_cast<Autoplay&>(w->AddSystem(std::make_unique<Autoplay>(w.world(), seconds), Autoplay::kOrder));
    w->LoadScene(0);
    const long long maxFrames = static_cast<long long>(seconds / dt) + 600;
    for (long long f = 0; f < maxFrames && !ap.finished(); ++f) w.Step(dt);
    EXPECT_TRUE(ap.finished()) << "the scripted player never finished";
    for (const LogLine& l : w.Log().lines())
        if (l.level != LogLevel::Info || l.text.rfind("autoplay:", 0) == 0)
            *log += (l.level == LogLevel::Error     ? "[error] "
                     : l.level == LogLevel::Warning ? "[warning] "
                                                    : "") +
                    l.text + "\n";
    return ap.stats();
}
}  // namespace

// Menu, opening, the village's errands, a death at the chainsaw, the restart, and on to the
// closing scene that the fifteenth kill of the second life opens.
TEST(Autoplay, PlaysFromTheMenuThroughTheVillage) {
    for (const float fps : {60.0f, 45.0f, 30.0f}) {
        SCOPED_TRACE(fps);
        std::string log;
        const AutoplayStats s = Play(600, 1.0f / fps, &log);
        SCOPED_TRACE(log);
        EXPECT_EQ(s.errors, 0);
        // Ammunition by the road and by House A's window, herb, grenades, shotgun, shells.
        EXPECT_GE(s.pickups, 6);
        EXPECT_EQ(s.jumps, 1);
        EXPECT_GE(s.crates, 1);
        EXPECT_GE(s.doors, 2);
        EXPECT_EQ(s.herbs, 1);
        EXPECT_EQ(s.pauses, 1);
        EXPECT_EQ(s.caseMoves, 1);
        EXPECT_GE(s.shotgunShots, 1);
        EXPECT_GE(s.grenades, 1);
        EXPECT_GE(s.kills, 5);
        EXPECT_EQ(s.deaths, 1);
        EXPECT_EQ(s.restarts, 1);
        EXPECT_GE(s.shots, 1);
        EXPECT_EQ(s.scene, "Fim");
    }
}

// Not a check: the whole game at several frame rates and seeds, one line each, for measuring
// the scripted player's margin. AUTOPLAY_FPS and AUTOPLAY_SEEDS take space-separated lists.
// Run with --gtest_also_run_disabled_tests --gtest_filter=*Sweep*.
TEST(Autoplay, DISABLED_Sweep) {
    auto list = [](const char* var, const char* fallback) {
        const char* v = std::getenv(var);
        std::istringstream in(v ? v : fallback);
        std::vector<double> out;
        for (double x; in >> x;) out.push_back(x);
        return out;
    };
    for (const double fps : list("AUTOPLAY_FPS", "30 45 60"))
        for (const double seed : list("AUTOPLAY_SEEDS", "0 1 2 3 4 5")) {
            std::string log;
            const AutoplayStats s = Play(600, static_cast<float>(1.0 / fps), &log, static_cast<uint64_t>(seed));
            std::printf(
                "fps=%g seed=%g scene=%s kills=%d shots=%d deaths=%d restarts=%d errors=%d seconds=%.1f lowest=%.0f "
                "handgun=%d shotgun=%d\n",
                fps, seed, s.scene.c_str(), s.kills, s.shots, s.deaths, s.restarts, s.errors, s.seconds, s.lowestHealth,
                s.handgunLeft, s.shotgunLeft);
            if (std::getenv("AUTOPLAY_LOG")) std::printf("%s", log.c_str());
        }
}
