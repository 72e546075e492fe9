// The village played for a long while: every game minute the peak of the scheduler's live timed
// sequences, delayed calls, objects and delayed destroys and of the input hub's subscribers is taken. They
// stay bounded; under the sanitizers (scripts/soak.sh) nothing leaks and nothing is called after
// it was destroyed. A few minutes here; ALDEIA_SOAK_MINUTES sets the length.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "menus/TempDataManager.h"
#include "player/PlayerController.h"
#include "reliability/VillagePlay.h"

namespace {

long ResidentKb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

struct Row {
    int minute;
    World::Counts c;
    size_t subscribers;
    long kb;
};

TEST(Soak, CountsStayBoundedMinuteAfterMinute) {
    const char* env = std::getenv("ALDEIA_SOAK_MINUTES");
    const int minutes = env ? std::max(1, std::atoi(env)) : 3;
    TempDataManager::instance = nullptr;
    PlayerController::paraMovimento = false;
    VillagePlay play(20);
    if (!play.haveVillagerTemplates()) std::printf("soak: no villager template yet, the village without them\n");

    constexpr float dt = 1.0f / 30.0f;
    std::vector<Row> rows;
    std::printf(
        "minute objects behaviours routines invokes destroys subscribers kills pickups grenades restarts rss_kb\n");
    for (int m = 1; m <= minutes; ++m) {
        // The peak within the minute, sampled each game second.
        World::Counts peak{};
        size_t subscribers = 0;
        for (int s = 0; s < 60; ++s) {
            play.Play(1.0, dt);
            const World::Counts c = play.w->counts();
            peak = {std::max(peak.objects, c.objects), std::max(peak.behaviours, c.behaviours),
                    std::max(peak.routines, c.routines), std::max(peak.invokes, c.invokes),
                    std::max(peak.delayedDestroys, c.delayedDestroys)};
            subscribers = std::max(subscribers, VillagePlay::Subscribers());
        }
        Row r{m, peak, subscribers, ResidentKb()};
        rows.push_back(r);
        const auto& t = play.tally();
        std::printf("%6d %7zu %10zu %8zu %7zu %8zu %11zu %5d %7d %8d %8d %6ld\n", m, r.c.objects, r.c.behaviours,
                    r.c.routines, r.c.invokes, r.c.delayedDestroys, r.subscribers, t.kills, t.pickUps, t.grenades,
                    t.restarts, r.kb);
        std::fflush(stdout);
    }
    EXPECT_EQ(play.w.Log().CountLevel(LogLevel::Error), 0);
    const auto& t = play.tally();
    EXPECT_GT(t.pickUps, 0);
    EXPECT_GT(t.grenades, 0);

    // Bounded: nothing grows past what the first minute held by more than the churn of play.
    const Row& first = rows.front();
    for (const Row& r : rows) {
        SCOPED_TRACE("minute " + std::to_string(r.minute));
        EXPECT_LE(r.c.objects, first.c.objects * 3 / 2 + 100);
        EXPECT_LE(r.c.behaviours, first.c.behaviours * 3 / 2 + 100);
        EXPECT_LE(r.c.routines, 2 * first.c.routines + 1000);
        EXPECT_LE(r.c.invokes, 2 * first.c.invokes + 1000);
        EXPECT_LE(r.c.delayedDestroys, 2 * first.c.delayedDestroys + 100);
        EXPECT_LE(r.subscribers, 2 * first.subscribers + 100);
    }
    // Over a long run the last stretch holds no more than the first stretch did: no slow growth.
    if (rows.size() >= 20) {
        auto peak = [&](size_t from, size_t to, auto field) {
            size_t p = 0;
            for (size_t i = from; i < to; ++i) p = std::max(p, field(rows[i]));
            return p;
        };
        const size_t n = rows.size(), tenth = n / 10;
        auto objects = [](const Row& r) { return r.c.objects; };
        auto routines = [](const Row& r) { return r.c.routines; };
        auto invokes = [](const Row& r) { return r.c.invokes; };
        auto subs = [](const Row& r) { return r.subscribers; };
        EXPECT_LE(peak(n - tenth, n, objects), peak(0, n / 3, objects) + 20);
        EXPECT_LE(peak(n - tenth, n, routines), peak(0, n / 3, routines) + 50);
        EXPECT_LE(peak(n - tenth, n, invokes), peak(0, n / 3, invokes) + 50);
        EXPECT_LE(peak(n - tenth, n, subs), peak(0, n / 3, subs) + 10);
    }
}

}  // namespace
