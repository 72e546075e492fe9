// The rules run in scaled time, so the same scripted minute at 30 and at 60 frames a second ends
// with the same pick-ups, grenade throws and restarts, for several seeds of the random source, with
// its first kills counted at the same times (a frame or two apart), and with as many kills in all
// give or take what the frame-stepped rules below allow, neither rate ahead.
//
// Kills cannot match run for run. A shot is taken on the first frame after the press (1/30 s or
// 1/60 s later) and takes every hit zone within 0.1 past the distance the laser measured late in
// the frame before, 35 health each; with the villager's pose a frame apart the zone behind the
// first one (the spine behind the chest) falls inside or outside that reach, and he goes down a
// shot sooner or later. A swinging arm in the beam at close range, the knife's box marking a zone
// at most once a frame, and a weapon's contact (which starts the pack's 5.17 s pause) go the same
// way, and the differences grow as the pack closes in. Of 30 seeds, 22 minutes ended with equal
// kills, none differed by more than 3, and the totals were 220 at 30 fps and 218 at 60; in all 30
// the first two kills came a frame or two earlier at 60 fps (0.07 s at most), and in 29 so did
// every kill of the first 20 s.
//
// Three things differed for reasons of their own and were mended: the movement stick's sideways
// axis turns the camera by a x sensitivity x 0.5 / 0.02 degrees every frame, twice as fast at
// 60 fps, as the camera's rule says, so the script turns by the camera (as a drag does) and pushes
// the stick straight ahead; the class-wide values the first run left (a group pause whose end died
// with its scene) sent every villager after the player 5.17 s into the second; and footsteps and
// voice lines drew from the villagers' random source on whichever frame their animation or timer
// reached, so every later dodge and drop got another number (each villager and each sound now has
// a source of its own, seeded on its first frame).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "reliability/VillagePlay.h"
#include "support/ClassWide.h"

namespace {

struct Minute {
    VillageTally tally;
    std::vector<double> firstKills;  // game times of the kills of the first 20 s
};

Minute PlayedMinute(float dt, uint64_t seed) {
    // Both runs share the program: the class-wide values the first left (a group pause whose end
    // died with its scene, say, which sends every villager after the player 5.17 s into the next
    // run) are set back to a first start's.
    ClassWide::Neutral();
    TempDataManager::instance = nullptr;
    VillagePlay play(8, {}, seed);
    play.keepPlayerAlive = true;
    play.Play(60.0, dt);
    Minute m{play.tally(), {}};
    for (double t : play.killTimes())
        if (t < 20.0) m.firstKills.push_back(t);
    return m;
}

TEST(FrameRate, AScriptedMinuteEndsAlikeAt30And60Fps) {
    int kills30 = 0, kills60 = 0;
    for (uint64_t seed : {11u, 23u, 37u, 59u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Minute m30 = PlayedMinute(1.0f / 30.0f, seed);
        const Minute m60 = PlayedMinute(1.0f / 60.0f, seed);
        const VillageTally &at30 = m30.tally, &at60 = m60.tally;
        std::printf("seed %2llu  30 fps: %d kills, %d pick-ups, %d grenades, %d restarts  60 fps: %d, %d, %d, %d\n",
                    static_cast<unsigned long long>(seed), at30.kills, at30.pickUps, at30.grenades, at30.restarts,
                    at60.kills, at60.pickUps, at60.grenades, at60.restarts);
        EXPECT_GT(at30.pickUps, 0);
        EXPECT_EQ(at30.pickUps, at60.pickUps);
        EXPECT_EQ(at30.grenades, at60.grenades);
        EXPECT_EQ(at30.restarts, at60.restarts);
        EXPECT_GT(at30.kills, 0);
        EXPECT_GT(at60.kills, 0);
        EXPECT_LE(std::abs(at30.kills - at60.kills), 3);
        kills30 += at30.kills;
        kills60 += at60.kills;
        // Before the differences have grown, the first villagers fall and are removed at the same
        // times, a frame or two apart (a shot, 0.6 s, at most once a zone behind the first is taken
        // or not): a death, sinking or stagger timed per frame would move them by seconds.
        ASSERT_GE(m30.firstKills.size(), 2u);
        ASSERT_GE(m60.firstKills.size(), 2u);
        for (size_t i = 0; i < 2; ++i) EXPECT_NEAR(m30.firstKills[i], m60.firstKills[i], 0.7) << "kill " << i;
    }
    // A rate or a timer left per frame would put one frame rate ahead in most minutes.
    EXPECT_LE(std::abs(kills30 - kills60), 4) << kills30 << " kills at 30 fps, " << kills60 << " at 60";
}

}  // namespace
