#include <gtest/gtest.h>

#include "autoplay/Autoplay.h"
#include "support/TestWorld.h"

namespace {
// The whole scripted play from the main menu, headless, at the game's own step.
AutoplayStats Play(double seconds, float dt, std::string* log) {
    TestWorld w;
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
    std::string log;
    const AutoplayStats s = Play(600, 1.0f / 60.0f, &log);
    SCOPED_TRACE(log);
    EXPECT_EQ(s.errors, 0);
    EXPECT_GE(s.pickups, 5);  // ammunition, herb, grenades, shotgun, shells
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
