/*
 * Drives one VideoPlayer through a two-slide clip in frames of 0.01 s and reads back its time,
 * slide and fade. SetUp defines the clip before handing it to the player, and the frame counts
 * then add up from one check to the next. The last test turns to loading: two named clips must
 * parse, and malformed text must raise SceneDataError.
 */
#include <gtest/gtest.h>

#include "engine/video/VideoSystem.h"
#include "platform/Video.h"
#include "support/TestWorld.h"

namespace {

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        videos = w->GetSystem<VideoSystem>();
        // A failure here leaves SetUp and makes gtest skip the test body, so no test runs on a
        // null system.
        ASSERT_NE(videos, nullptr);
        videos->DefineClip("cartao", VideoSystem::ParseClip(R"({"slides": [
            {"start": 0, "duration": 1, "title": "Um", "fade": 0.5},
            {"start": 1.5, "duration": 0.5, "title": "Dois", "fade": 0}]})",
                                                            "cartao.json"));
        player = &w.Add<VideoPlayer>(w.Create("Video"));
        player->clip = "cartao";
    }
    TestWorld w;
    VideoSystem* videos = nullptr;
    VideoPlayer* player = nullptr;
};

TEST_F(VideoTest, PlaysInRealTimeFromPlayOnAndEndsByItself) {
    EXPECT_FLOAT_EQ(player->clip.length(), 2.0f);  // the end of its last slide
    EXPECT_FALSE(player->isPlaying());
    Time::SetTimeScale(0.0f);  // a cut-scene stops the game, not itself
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(videos->Playing(), std::vector<VideoPlayer*>{player});
    w.StepFrames(25, 0.01f);
    EXPECT_NEAR(player->time(), 0.25, 1e-4);
    ASSERT_NE(player->currentSlide(), nullptr);
    EXPECT_EQ(player->currentSlide()->title, "Um");
    EXPECT_NEAR(player->slideAlpha(), 0.5f, 1e-3f);  // half-way through its fade-in
    w.StepFrames(100, 0.01f);
    EXPECT_EQ(player->currentSlide(), nullptr);  // between slides
    // 25 + 100 + 35 frames make 1.60 s, inside the second slide (1.5 to 2.0). Its fade of 0 means
    // full alpha at once. The 41 frames after that reach 2.01 s, just past the end.
    w.StepFrames(35, 0.01f);
    EXPECT_EQ(player->currentSlide()->title, "Dois");
    EXPECT_FLOAT_EQ(player->slideAlpha(), 1.0f);
    w.StepFrames(41, 0.01f);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(videos->Playing().empty());
}

TEST_F(VideoTest, StopPauseLoopAndDisable) {
    player->Play();
    w.StepFrames(50, 0.01f);
    player->Pause();
    EXPECT_FALSE(player->isPlaying());
    w.StepFrames(50, 0.01f);
    player->Play();  // on from where it paused
    EXPECT_NEAR(player->time(), 0.5, 1e-4);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    player->Play();  // from the start after a stop
    EXPECT_NEAR(player->time(), 0.0, 1e-9);

    player->isLooping = true;
    // 250 frames make 2.5 s, which wraps once round the 2.0 s length and lands on 0.5.
    w.StepFrames(250, 0.01f);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(player->time(), 0.5, 1e-3);
    player->SetEnabled(false);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoTest, ShippedClipsParseAndBadOnesAreRefused) {
    for (const char* name : {"opening", "fim"}) {
        VideoClip c(name);
        EXPECT_GT(c.length(), 5.0f) << name;
        EXPECT_FALSE(c.shots().empty()) << name;
        EXPECT_FALSE(c.captions().empty()) << name;
    }
    EXPECT_EQ(VideoClip("../cenas").length(), 0.0f);
    EXPECT_TRUE(w.Log().Contains("vídeo desconhecido"));
    player->clip = "nenhum";
    player->Play();
    EXPECT_FALSE(player->isPlaying());

    // One broken rule per text, so a parser that stops checking one of them fails on that text
    // alone.
    const char* bad[] = {
        "{}",
        R"({"slides": {}})",
        R"({"slides": [{"duration": 0}]})",
        R"({"slides": [{"title": 3}]})",
        R"({"slides": [{"background": [1, 0]}]})",
        R"({"slides": [], "length": -1})",
        R"({"slides": [], "fps": 30})",
    };
    for (const char* text : bad) {
        try {
            (void)VideoSystem::ParseClip(text, "clip.json");
            // Reached only when ParseClip accepted the text; the error it should throw must also
            // name the file it was given.
            ADD_FAILURE() << text;
        } catch (const SceneDataError& e) {
            EXPECT_NE(std::string(e.what()).find("clip.json"), std::string::npos);
        }
    }
}

}  // namespace
