#include <gtest/gtest.h>

#include <set>

#include "engine/audio/AudioSystem.h"
#include "platform/Physics.h"
#include "player/PlayerAudio.h"
#include "support/TestWorld.h"

namespace {

class PlayerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* audio = w->GetSystem<AudioSystem>();
        ClipRecipe tick;
        tick.layers.push_back(SynthLayer{});
        for (const char* name : {"grama1", "grama2", "grama3", "piso1", "piso2"}) audio->DefineClip(name, tick);

        SceneObject& p = w.Create("Player", {}, "Player");
        source = &w.Add<AudioSource>(p);
        source->playOnAwake = false;
        steps = &w.Add<PlayerAudio>(p);
        steps->grassSteps = {"grama1", "grama2", "grama3"};
        steps->floorSteps = {"piso1", "piso2"};
        ambience = &w.Create("SomAmbiente");
        steps->objSomAmbiente = ambience;
        w.Step();
    }

    // The mover touching a surface object with this tag.
    void Touch(const char* tag) {
        SceneObject& ground = w.Create(std::string("chao ") + tag, {}, tag);
        ControllerColliderHit hit;
        hit.gameObject = &ground;
        steps->OnControllerColliderHit(hit);
    }

    [[nodiscard]] std::vector<std::string> Playing() const {
        std::vector<std::string> names;
        for (const auto& v : source->voices()) names.push_back(v.clip.name());
        return names;
    }

    TestWorld w;
    AudioSource* source = nullptr;
    PlayerAudio* steps = nullptr;
    SceneObject* ambience = nullptr;
};

TEST_F(PlayerAudioTest, SurfaceChoosesTheListAndTheAmbience) {
    struct Case {
        const char* tag;
        bool grass;
        bool ambienceOn;
    };
    for (const Case& c : {Case{"Floor", false, false}, Case{"Grass", true, true}, Case{"Floor", false, false},
                          Case{"Floor2", false, true}}) {
        SCOPED_TRACE(c.tag);
        Touch(c.tag);
        EXPECT_EQ(steps->currentList, c.grass ? steps->grassSteps : steps->floorSteps);
        EXPECT_EQ(ambience->activeSelf(), c.ambienceOn);
    }
    // Any other surface keeps the last choice, ambience included.
    Touch("Untagged");
    Touch("Quebraveis");
    EXPECT_EQ(steps->currentList, steps->floorSteps);
    EXPECT_TRUE(ambience->activeSelf());
}

TEST_F(PlayerAudioTest, StepsAreOneShotsFromTheCurrentList) {
    steps->PlayStep();
    EXPECT_TRUE(Playing().empty()) << "no surface touched yet: no list, no sound";

    Touch("Grass");
    RandomSource before = w->random();
    std::set<std::string> heard;
    for (int i = 0; i < 40; ++i) {
        source->Stop();
        steps->PlayStep();
        ASSERT_EQ(Playing().size(), 1u);
        heard.insert(Playing().front());
    }
    // Every clip of the list comes up, and nothing outside it.
    EXPECT_EQ(heard, (std::set<std::string>{"grama1", "grama2", "grama3"}));
    // From a source of the steps' own: how many steps a walk gives depends on the frames its
    // events land on, and must not move the rules' draws from the world's source.
    RandomSource after = w->random();
    EXPECT_EQ(before.NextU64(), after.NextU64());

    // Quick steps overlap instead of cutting each other off; the source's clip is untouched.
    source->Stop();
    steps->PlayStep();
    steps->PlayStep();
    EXPECT_EQ(Playing().size(), 2u);
    EXPECT_FALSE(source->clip);
}

TEST_F(PlayerAudioTest, EmptyListPlaysNothing) {
    steps->grassSteps.clear();
    Touch("Grass");
    steps->PlayStep();
    EXPECT_TRUE(Playing().empty());
}

}  // namespace
