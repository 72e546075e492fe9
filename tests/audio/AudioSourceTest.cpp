#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "platform/Audio.h"
#include "support/TestWorld.h"

namespace {

// A clip of `seconds` of a 440 Hz tone at 8000 Hz.
ClipRecipe Tone(float seconds) {
    ClipRecipe r;
    r.sampleRate = 8000;
    SynthLayer l;
    l.duration = seconds;
    l.attack = 0;
    l.release = 0;
    r.layers.push_back(l);
    return r;
}

float Energy(const std::vector<float>& v) {
    double e = 0;
    for (float x : v) e += static_cast<double>(x) * x;
    return static_cast<float>(e);
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio = w->GetSystem<AudioSystem>();
        ASSERT_NE(audio, nullptr);
        audio->DefineClip("um", Tone(1.0f));
        audio->DefineClip("curto", Tone(0.25f));
        src = &w.Add<AudioSource>(w.Create("Fonte"));
        src->playOnAwake = false;
    }
    std::vector<float> MixBlock(int frames = 800) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        audio->Mix(out.data(), frames, 8000);
        return out;
    }
    // The master limiter holds the sound back this many frames to see peaks coming.
    const int L = AudioSystem::LatencyFrames(8000);
    // Energy once what the limiter still held from before has come out.
    float EnergyAfterLatency(const std::vector<float>& b) const {
        return Energy(std::vector<float>(b.begin() + 2 * L, b.end()));
    }

    TestWorld w;
    AudioSystem* audio = nullptr;
    AudioSource* src = nullptr;
};

TEST_F(AudioTest, ClipLengthIsItsSamplesOverTheRate) {
    EXPECT_FLOAT_EQ(AudioClip("um").length(), 1.0f);
    EXPECT_FLOAT_EQ(AudioClip("curto").length(), 0.25f);
    ClipRecipe r = Tone(0.1f);
    r.layers[0].start = 0.2f;  // the clip ends with its last layer
    audio->DefineClip("atrasado", r);
    EXPECT_FLOAT_EQ(AudioClip("atrasado").length(), 0.3f);
    r.length = 2.0f;  // or where the recipe says
    audio->DefineClip("longo", r);
    EXPECT_FLOAT_EQ(AudioClip("longo").length(), 2.0f);
    EXPECT_EQ(AudioClip().length(), 0.0f);
}

TEST_F(AudioTest, PlayingFollowsTheClipInRealTimeWhateverTheTimeScale) {
    src->clip = "um";
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    Time::SetTimeScale(0.0f);
    w.StepFrames(50, 0.01f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 1e-3f);
    w.StepFrames(51, 0.01f);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapCountAsPlayingAndLeaveTheClipAlone) {
    src->clip = "um";
    src->PlayOneShot("curto");
    src->PlayOneShot("curto");
    EXPECT_EQ(src->clip, AudioClip("um"));
    EXPECT_EQ(src->voices().size(), 2u);
    w.StepFrames(20, 0.01f);
    src->PlayOneShot("curto");  // overlaps the two still sounding
    EXPECT_EQ(src->voices().size(), 3u);
    w.StepFrames(10, 0.01f);
    EXPECT_EQ(src->voices().size(), 1u);
    EXPECT_TRUE(src->isPlaying());
    // The empty-gun click repeats only once the last one has ended.
    w.StepFrames(16, 0.01f);
    EXPECT_FALSE(src->isPlaying());
    // Play restarts the own clip and keeps one-shots; Stop ends everything.
    src->PlayOneShot("curto");
    src->Play();
    src->Play();
    EXPECT_EQ(src->voices().size(), 2u);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, EnablingAnEnabledSourceDoesNotRestartIt) {
    SceneObject& o = w.Create("Auto");
    auto& s = w.Add<AudioSource>(o);  // plays on awake, but has no clip yet
    EXPECT_FALSE(s.isPlaying());
    s.clip = "um";
    s.SetEnabled(false);
    s.SetEnabled(true);  // becoming enabled plays it
    w.StepFrames(40, 0.01f);
    s.SetEnabled(true);
    EXPECT_NEAR(s.time(), 0.4f, 1e-3f);
    // Disabled, it stops and refuses to play.
    s.SetEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    s.PlayOneShot("curto");
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, GlobalPauseHoldsSourcesExceptInterfaceSounds) {
    auto& menu = w.Add<AudioSource>(w.Create("Menu"));
    menu.playOnAwake = false;
    menu.ignoreListenerPause = true;
    src->clip = "um";
    menu.clip = "um";
    src->Play();
    menu.Play();
    w.StepFrames(20, 0.01f);
    AudioListener::SetPause(true);
    EXPECT_TRUE(AudioListener::pause());
    w.StepFrames(200, 0.01f);
    // Held where it was, still counted as playing; the menu sound ran on and ended.
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.2f, 1e-3f);
    EXPECT_FALSE(menu.isPlaying());
    EXPECT_EQ(Energy(MixBlock()), 0.0f);
    AudioListener::SetPause(false);
    w.StepFrames(30, 0.01f);
    EXPECT_NEAR(src->time(), 0.5f, 1e-3f);
    EXPECT_GT(Energy(MixBlock()), 0.0f);
}

TEST_F(AudioTest, MixerSoundsOnlyWhileSomethingPlays) {
    EXPECT_EQ(Energy(MixBlock()), 0.0f);
    src->clip = "curto";
    src->Play();
    w.Step(0.01f);                             // the mixer hears what the last frame left
    std::vector<float> block = MixBlock(800);  // 0.1 s
    EXPECT_GT(Energy(block), 10.0f);
    for (float x : block) EXPECT_LE(std::fabs(x), 1.0f);
    // Centred: both channels alike.
    EXPECT_FLOAT_EQ(block[100], block[101]);
    src->volume = 0.0f;
    w.Step(0.01f);
    EXPECT_EQ(EnergyAfterLatency(MixBlock()), 0.0f);
    src->volume = 1.0f;
    w.StepFrames(30, 0.01f);  // past the end of the clip
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(EnergyAfterLatency(MixBlock()), 0.0f);
}

TEST_F(AudioTest, MixerStartsEachVoiceAtItsFirstSampleHoweverFarAheadItWrites) {
    src->clip = "um";
    src->volume = 0.5f;  // two tones together stay under the limiter's ceiling
    src->Play();
    w.Step(0.01f);  // 80 samples of it have gone by in game time
    const auto& s = *audio->Samples(*audio->Clip("um"));
    const float g = 0.5f * std::sqrt(0.5f);  // centred
    // The device takes half a second at once, ahead of the game's clock; what comes out is
    // L frames behind what is mixed.
    std::vector<float> first = MixBlock(4000);
    for (int k : {0, L - 1}) EXPECT_EQ(first[2 * k], 0.0f) << k;
    for (int k : {L, L + 1, 2000, 3999}) EXPECT_NEAR(first[2 * k], s[80 + k - L] * g, 1e-5f) << k;
    // Then a frame's worth a frame: it goes on from where it stopped, nothing skipped or said twice.
    w.Step(0.01f);
    std::vector<float> next = MixBlock(80);
    EXPECT_NEAR(next[0], s[4080 - L] * g, 1e-5f);
    EXPECT_NEAR(next[2 * 79], s[4159 - L] * g, 1e-5f);
    // A one-shot started now is heard from its start at the mixer's position, not cut.
    src->PlayOneShot("curto");
    w.Step(0.0f);
    std::vector<float> shot = MixBlock(80);
    const auto& c = *audio->Samples(*audio->Clip("curto"));
    EXPECT_NEAR(shot[2 * L], (s[4160] + c[0]) * g, 1e-5f);
    EXPECT_NEAR(shot[2 * (L + 40)], (s[4200] + c[40]) * g, 1e-5f);
    // Paused, the voices are held where they are and go on from there.
    AudioListener::SetPause(true);
    w.Step(0.5f);
    EXPECT_EQ(EnergyAfterLatency(MixBlock(80)), 0.0f);
    AudioListener::SetPause(false);
    w.Step(0.0f);
    std::vector<float> after = MixBlock(80);
    EXPECT_NEAR(after[2 * L], (s[4240] + c[80]) * g, 1e-5f);
}

TEST_F(AudioTest, LoopingClipPlaysOnAndDistanceFadesAndPans) {
    src->clip = "curto";
    src->loop = true;
    src->Play();
    w.StepFrames(110, 0.01f);  // over four times its length
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.1f, 1e-3f);

    SceneObject& ear = w.Create("Ouvido");
    w.Add<AudioListener>(ear);  // at the origin, facing +z: +x is its right
    src->spatialBlend = 1.0f;
    src->minDistance = 1.0f;
    src->maxDistance = 21.0f;
    auto levels = [&](Vector3 at) {
        src->transform().SetPosition(at);
        w.Step(0.0f);
        (void)MixBlock(400);  // gains glide to the new place over one block
        std::vector<float> b = MixBlock(400);
        float l = 0, r = 0;
        for (size_t k = 0; k < b.size(); k += 2) l += b[k] * b[k], r += b[k + 1] * b[k + 1];
        return std::pair{l, r};
    };
    auto [nearL, nearR] = levels({0, 0, 1});
    // Half-way to the maximum: the inverse law, 1/11 of the amplitude.
    auto [farL, farR] = levels({0, 0, 11});
    EXPECT_NEAR(farL / nearL, 1.0f / 121, 0.0005f);
    auto [rightL, rightR] = levels({5, 0, 0});
    // Straight to the right: the left ear hears it about 11 dB down.
    EXPECT_NEAR(rightL / rightR, 0.075f / 0.925f, 0.005f);
    auto [goneL, goneR] = levels({0, 0, 30});
    EXPECT_EQ(goneL + goneR, 0.0f);
}

TEST_F(AudioTest, SynthesisIsRepeatableAndStaysInRange) {
    ClipRecipe r = Tone(0.2f);
    r.layers[0].wave = SynthLayer::Wave::Noise;
    r.layers[0].lowpass = 1000;
    r.layers[0].gain = 3;  // clipped, never beyond full scale
    auto a = AudioSystem::Synthesize(r, 7), b = AudioSystem::Synthesize(r, 7), c = AudioSystem::Synthesize(r, 8);
    EXPECT_EQ(a.size(), 1600u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (float x : a) EXPECT_LE(std::fabs(x), 1.0f);
    EXPECT_GT(Energy(a), 1.0f);
}

TEST_F(AudioTest, RecipesFromContentAndTheirFaults) {
    // Every recipe shipped with the game parses and sounds.
    for (const auto& f : std::filesystem::directory_iterator(TestWorld::SourceDir() / "content" / "audio")) {
        AudioClip c(f.path().stem().string());
        EXPECT_GT(c.length(), 0.0f) << f.path();
        EXPECT_GT(Energy(*audio->Samples(*audio->Clip(c.name()))), 0.0f) << f.path();
    }
    // Unknown or path-like names are refused with one warning each.
    EXPECT_EQ(AudioClip("nao_existe").length(), 0.0f);
    EXPECT_EQ(AudioClip("nao_existe").length(), 0.0f);
    EXPECT_EQ(AudioClip("../build").length(), 0.0f);
    EXPECT_EQ(w.Log().Count("clip de áudio desconhecido"), 2);
    src->clip = "nao_existe";
    src->Play();
    EXPECT_FALSE(src->isPlaying());

    const char* bad[] = {
        "[]",
        R"({"layers": []})",
        R"({"layers": [{"wave": "organ"}]})",
        R"({"layers": [{"duration": -1}]})",
        R"({"layers": [{"freq": "alto"}]})",
        R"({"sampleRate": 100, "layers": [{}]})",
        R"({"layers": [{"volume": 1}]})",
    };
    for (const char* text : bad) {
        try {
            (void)AudioSystem::ParseRecipe(text, "som.json");
            ADD_FAILURE() << text;
        } catch (const SceneDataError& e) {
            EXPECT_NE(std::string(e.what()).find("som.json"), std::string::npos);
        }
    }
}

}  // namespace
