// The game's own scenes and templates load and run without a logged error.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Services.h"
#include "support/TestWorld.h"

namespace {

std::string ErrorLines(TestWorld& w) {
    std::string out;
    for (const auto& l : w.Log().Lines(LogLevel::Error)) out += l + "\n";
    return out;
}

TEST(SceneContentTest, EverySceneOfTheBuildListLoadsAndRunsCleanly) {
    TestWorld w;
    const auto scenes = w->buildList();
    ASSERT_GE(scenes.size(), 4u);
    // Last to first: leaving the opening starts the way to the village, so it comes last.
    for (size_t i = scenes.size(); i-- > 0;) {
        SCOPED_TRACE(scenes[i].name);
        const int errorsBefore = w.Log().CountLevel(LogLevel::Error);
        w->LoadScene(static_cast<int>(i));
        w.StepFrames(2);
        EXPECT_EQ(w->activeScene().buildIndex, static_cast<int>(i));
        w.StepFor(3.0f);
        // The loading screen reached with no target says so; every other scene logs no error.
        if (scenes[i].name != "Tela Load") {
            EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), errorsBefore) << ErrorLines(w);
        }
    }
}

TEST(SceneContentTest, EveryTemplateClonesIntoTheVillage) {
    TestWorld w;
    w->LoadScene(w->BuildIndexOf("Aldeia"));
    w.StepFrames(2);
    ASSERT_EQ(w->activeScene().name, "Aldeia");
    const auto dir = TestWorld::SourceDir() / "content" / "templates";
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        SceneObject& o = w->Instantiate(w->LoadTemplate(name), {0, 0, -30}, Quaternion::identity());
        EXPECT_FALSE(o.isDestroyed());
        ++n;
    }
    w.StepFor(1.0f);
    EXPECT_GT(n, 10);
    EXPECT_EQ(w.Log().CountLevel(LogLevel::Error), 0) << ErrorLines(w);
}

}  // namespace
