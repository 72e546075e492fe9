#include <gtest/gtest.h>

#include "engine/video/VideoSystem.h"
#include "platform/Video.h"
#include "support/TestWorld.h"

namespace {

// The list the renderer and the cut-scene camera read follows every player in and out of
// playing, however the starts, pauses, stops and disables of several interleave.
TEST(VideoPlayingList, FollowsEachPlayerThroughStartsPausesStopsAndDisables) {
    TestWorld w;
    auto* videos = w->GetSystem<VideoSystem>();
    ASSERT_NE(videos, nullptr);
    videos->DefineClip("longo", VideoSystem::ParseClip(R"({"slides": [{"start": 0, "duration": 60}]})", "longo.json"));
    auto make = [&](const char* name) {
        auto& p = w.Add<VideoPlayer>(w.Create(name));
        p.clip = "longo";
        return &p;
    };
    VideoPlayer* a = make("A");
    VideoPlayer* b = make("B");
    using List = std::vector<VideoPlayer*>;
    EXPECT_TRUE(videos->Playing().empty());

    a->Play();
    b->Play();
    EXPECT_EQ(videos->Playing(), (List{a, b}));
    a->Play();  // again while playing: still one start
    a->Stop();
    EXPECT_EQ(videos->Playing(), List{b});
    b->Pause();
    EXPECT_TRUE(videos->Playing().empty());
    b->Play();
    EXPECT_EQ(videos->Playing(), List{b});
    b->Stop();
    b->Stop();  // a second stop takes nothing more away
    EXPECT_TRUE(videos->Playing().empty());

    // Started while disabled: listed once enabled, gone when disabled again.
    a->SetEnabled(false);
    a->Play();
    EXPECT_TRUE(videos->Playing().empty());
    a->SetEnabled(true);
    EXPECT_EQ(videos->Playing(), List{a});
    a->SetEnabled(false);
    EXPECT_TRUE(videos->Playing().empty());

    // One destroyed while playing leaves the others listed.
    a->SetEnabled(true);
    a->Play();
    b->Play();
    w->Destroy(b->gameObject());
    w.StepFrames(1);
    EXPECT_EQ(videos->Playing(), List{a});
}

}  // namespace
