// Every controller the game ships loads: a typo in content fails here, not in play.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/animation/AnimationSystem.h"
#include "support/TestWorld.h"

namespace {

TEST(ContentControllers, EveryControllerOfTheGameLoads) {
    TestWorld w;
    auto* sys = w->GetSystem<AnimationSystem>();
    const std::filesystem::path dir = TestWorld::SourceDir() / "content" / "animators";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no controllers yet";
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().extension() != ".json") continue;
        const std::string name = e.path().stem().string();
        EXPECT_NE(sys->Controller(name), nullptr) << name;
    }
    for (const LogLine& l : w.Log().lines()) ADD_FAILURE() << l.text;
}

}  // namespace
