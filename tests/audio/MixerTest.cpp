// The mixer as a listener hears it: where a source is, what stands between, the buses, the
// master limiter, and clips that do not whine above 16 kHz.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "support/TestWorld.h"

namespace {

constexpr int kRate = 8000;

// A steady `freq` Hz tone of `seconds`, full scale.
ClipRecipe Tone(float seconds, float freq = 200, int rate = kRate) {
    ClipRecipe r;
    r.sampleRate = rate;
    SynthLayer l;
    l.duration = seconds;
    l.freq = freq;
    l.attack = 0;
    l.release = 0;
    r.layers.push_back(l);
    return r;
}

struct Levels {
    double l = 0, r = 0;  // RMS per channel
};

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio = w->GetSystem<AudioSystem>();
        ASSERT_NE(audio, nullptr);
        audio->DefineClip("tom", Tone(2.0f));
        ear = &w.Create("Ouvido");
        w.Add<AudioListener>(*ear);  // at the origin, facing +z
    }
    AudioSource& Source(const char* clip, Vector3 at, bool loop = true) {
        auto& s = w.Add<AudioSource>(w.Create("Fonte", at));
        s.playOnAwake = false;
        s.clip = clip;
        s.loop = loop;
        s.spatialBlend = 1;
        s.minDistance = 1;
        s.maxDistance = 40;
        s.Play();
        return s;
    }
    std::vector<float> Mix(int frames) {
        std::vector<float> b(static_cast<size_t>(frames) * 2);
        audio->Mix(b.data(), frames, kRate);
        return b;
    }
    // Levels of a block mixed after one more to settle (gains glide over a block).
    Levels Settled(int frames = 1600) {
        w.Step(0.0f);
        (void)Mix(frames);
        std::vector<float> b = Mix(frames);
        Levels v;
        for (size_t k = 0; k < b.size(); k += 2) v.l += double(b[k]) * b[k], v.r += double(b[k + 1]) * b[k + 1];
        v.l = std::sqrt(v.l / frames);
        v.r = std::sqrt(v.r / frames);
        return v;
    }

    TestWorld w;
    AudioSystem* audio = nullptr;
    SceneObject* ear = nullptr;
};

TEST_F(MixerTest, GainFallsInverselyWithDistanceAndPansByTheListenersFacing) {
    AudioSource& src = Source("tom", {});
    src.volume = 0.5f;                         // stays under the limiter's ceiling everywhere
    const double tone = 0.5 / std::sqrt(2.0);  // RMS of the tone at volume 0.5
    const double h = std::sqrt(0.5);           // each side of a centred source
    // Straight to one side the pan is 0.85: the far ear keeps sqrt(0.075) of it.
    const double nearEar = std::sqrt(0.925), farEar = std::sqrt(0.075);
    const double p45 = 0.85 * h;  // 45 degrees to the right
    struct Case {
        Vector3 at;
        float earYaw;              // degrees about y
        double gain, left, right;  // expected distance gain and each side's share
    };
    // min 1, max 40: 1 up to 1 m, then 1/d, fading to 0 from 30.25 m to 40 m.
    const Case cases[] = {
        {{0, 0, 0.5f}, 0, 1.0, h, h},               // inside the minimum distance
        {{0, 0, 4}, 0, 0.25, h, h},                 // ahead
        {{0, 0, -10}, 0, 0.1, h, h},                // behind: centred too
        {{3, 0, 0}, 0, 1 / 3.0, farEar, nearEar},   // to the right
        {{-3, 0, 0}, 0, 1 / 3.0, nearEar, farEar},  // to the left
        {{2, 0, 2}, 0, 1 / std::sqrt(8.0), std::sqrt(0.5 * (1 - p45)), std::sqrt(0.5 * (1 + p45))},
        {{0, 0, 3}, 90, 1 / 3.0, nearEar, farEar},                  // left of an ear turned right
        {{0, 0, 35}, 0, 1 / 35.0 * (40 - 35) / (0.25 * 39), h, h},  // in the fade
        {{0, 0, 50}, 0, 0, 0, 0},                                   // beyond the maximum
    };
    for (const Case& c : cases) {
        ear->transform().SetRotation(Quaternion::Euler(0, c.earYaw, 0));
        src.transform().SetPosition(c.at);
        Levels v = Settled();
        const double tol = 0.03 * tone + 1e-4;  // the distance low-pass takes a little of 200 Hz
        EXPECT_NEAR(v.l, tone * c.gain * c.left, tol) << c.at.x << "," << c.at.z << " yaw " << c.earYaw;
        EXPECT_NEAR(v.r, tone * c.gain * c.right, tol) << c.at.x << "," << c.at.z << " yaw " << c.earYaw;
    }
}

TEST_F(MixerTest, DistanceAndWallsMuffleAndARoomAnswers) {
    // Far sources lose their highs: a 3 kHz tone at 30 m keeps less of its level than 200 Hz.
    audio->DefineClip("agudo", Tone(2.0f, 3000));
    EXPECT_GT(AudioSystem::DistanceCutoff(30, 1), 1000.0f);
    EXPECT_LT(AudioSystem::DistanceCutoff(30, 1), AudioSystem::DistanceCutoff(5, 1));
    AudioSource& high = Source("agudo", {0, 0, 30});
    AudioSource& low = Source("tom", {0, 0, 30});
    low.mute = true;
    const double highFar = Settled().l;
    high.mute = true;
    low.mute = false;
    const double lowFar = Settled().l;
    EXPECT_LT(highFar, lowFar * 0.7) << "no low-pass with distance";

    // A wall between: quieter still, and darker.
    low.transform().SetPosition({0, 0, 8});
    const double clear = Settled().l;
    SceneObject& wall = w.Create("Parede", {0, 0, 4});
    wall.transform().SetLocalScale({6, 3, 0.3f});
    w.Add<BoxCollider>(wall);
    w.StepFrames(2, 0.25f);  // the walls are looked at a few times a second
    const double behind = Settled().l;
    EXPECT_LT(behind, clear * 0.5) << "a wall does not occlude";
    EXPECT_GT(behind, 0.0);
    EXPECT_FALSE(audio->listenerIndoors());

    // Walls on every side: the ear is in a room, and the sound rings on after it stops.
    auto tail = [&] {
        low.Stop();
        w.Step(0.0f);
        (void)Mix(400);  // what the limiter still held
        std::vector<float> b = Mix(1200);
        double e = 0;
        for (float x : b) e += double(x) * x;
        return e;
    };
    low.transform().SetPosition({0, 0, 2});
    low.Play();
    (void)Settled();
    EXPECT_EQ(tail(), 0.0) << "the open street has no reverb";
    for (Vector3 at : {Vector3{3, 0, 0}, Vector3{-3, 0, 0}, Vector3{0, 0, -3}}) {
        SceneObject& side = w.Create("Lado", at);
        side.transform().SetLocalScale(at.x != 0 ? Vector3{0.3f, 3, 8} : Vector3{8, 3, 0.3f});
        w.Add<BoxCollider>(side);
    }
    wall.transform().SetPosition({0, 0, 3});
    w.StepFrames(2, 0.25f);
    EXPECT_TRUE(audio->listenerIndoors());
    low.Play();
    (void)Settled();
    EXPECT_GT(tail(), 1e-3) << "a room gives nothing back";
}

TEST_F(MixerTest, LimiterHoldsTenFullScaleShotsUnderFullScaleAndLeavesQuietSoundAlone) {
    // Ten different shots at once, each at full scale, centred.
    ClipRecipe shot;
    shot.sampleRate = kRate;
    SynthLayer bang;
    bang.wave = SynthLayer::Wave::Noise;
    bang.duration = 0.3f;
    bang.attack = 0.0f;
    bang.decay = 4;
    bang.gain = 3;  // clipped at full scale in the clip itself
    shot.layers.push_back(bang);
    for (int i = 0; i < 10; ++i) {
        std::string name = "tiro" + std::to_string(i);
        audio->DefineClip(name, shot);
        auto& s = Source(name.c_str(), {}, false);
        s.spatialBlend = 0;
    }
    w.Step(0.0f);
    std::vector<float> b = Mix(2400);
    float peak = 0;
    int full = 0;
    for (float x : b) {
        peak = std::max(peak, std::fabs(x));
        full += std::fabs(x) >= 1.0f;
    }
    EXPECT_EQ(full, 0);
    EXPECT_LE(peak, 0.98f + 1e-6f);
    EXPECT_GT(peak, 0.9f) << "held far below what was asked";

    // Once they have gone, a quiet tone comes through as it is, at its own level again.
    for (AudioSource* s : w->FindObjectsOfType<AudioSource>()) s->Stop();
    AudioSource& quiet = Source("tom", {});
    quiet.spatialBlend = 0;
    quiet.volume = 0.2f;
    w.Step(0.0f);
    (void)Mix(2 * kRate);  // the gain comes back up over a second or two
    Levels v = Settled();
    EXPECT_NEAR(v.l, 0.2 * 0.5, 0.002);  // 0.2 * sqrt(0.5) * RMS of a sine
}

TEST_F(MixerTest, BusesSetTheirSourcesLevelsAndLimitVoicesPerClip) {
    ClipRecipe voice = Tone(2.0f, 300);
    voice.bus = AudioBus::Voices;
    audio->DefineClip("fala", voice);
    AudioSource& talk = Source("fala", {0, 0, 2});
    AudioSource& fx = Source("tom", {0, 0, 2});
    fx.mute = true;
    const double alone = Settled().l;
    ASSERT_GT(alone, 0.01);
    AudioMixer::SetBusVolume(AudioBus::Voices, 0.0f);
    EXPECT_EQ(AudioMixer::BusVolume(AudioBus::Voices), 0.0f);
    EXPECT_EQ(Settled().l, 0.0) << "a bus at 0 still sounds";
    AudioMixer::SetBusVolume(AudioBus::Voices, 0.5f);
    EXPECT_NEAR(Settled().l, alone * 0.5, alone * 0.01);
    fx.mute = false;  // the effects bus is untouched
    talk.mute = true;
    EXPECT_GT(Settled().l, 0.01);
    AudioMixer::SetBusVolume(AudioBus::Effects, 0.0f);
    EXPECT_EQ(Settled().l, 0.0);
    AudioMixer::SetBusVolume(AudioBus::Effects, 1.0f);
    fx.Stop();
    talk.Stop();

    // Three of a clip allowed two voices: the quietest (farthest) gives way, exactly.
    ClipRecipe step = Tone(2.0f, 250);
    step.maxVoices = 2;
    audio->DefineClip("passo", step);
    AudioSource& a = Source("passo", {0, 0, 2});
    AudioSource& b = Source("passo", {1, 0, 3});
    AudioSource& c = Source("passo", {0, 0, 9});
    const Levels three = Settled();
    c.mute = true;
    const Levels two = Settled();
    EXPECT_NEAR(three.l, two.l, 1e-4);
    EXPECT_NEAR(three.r, two.r, 1e-4);
    a.mute = b.mute = true;  // alone, the far one is heard
    c.mute = false;
    EXPECT_GT(Settled().l, 0.001);
}

TEST_F(MixerTest, AmbienceDucksUnderABigMomentAndComesBack) {
    ClipRecipe wind = Tone(4.0f, 150);
    wind.bus = AudioBus::Ambience;
    audio->DefineClip("vento", wind);
    // The big moment is silent here, so what is heard is the bed alone.
    ClipRecipe boom = Tone(0.5f, 60);
    boom.gain = 0;
    boom.duck = 0.6f;
    audio->DefineClip("bum", boom);
    AudioSource& bed = Source("vento", {0, 0, 1});
    bed.volume = 0.3f;
    const double before = Settled().l;
    AudioSource& bang = Source("bum", {0, 0, 1}, false);
    const double during = Settled(400).l;
    EXPECT_LT(during, before * 0.7) << "the ambience does not dip";
    EXPECT_GT(during, before * 0.3) << "the ambience is gone, not dipped";
    bang.Stop();
    w.Step(0.0f);
    (void)Mix(kRate * 6);  // it comes back over a few seconds
    EXPECT_NEAR(Settled().l, before, before * 0.02);
}

// Energy above `hz` over the whole energy, by a Hann-windowed transform of `v` from `at`.
double ShareAbove(const std::vector<float>& v, size_t at, int rate, double hz) {
    const size_t n = 4096;
    std::vector<std::complex<double>> x(n);
    for (size_t i = 0; i < n; ++i) {
        double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
        x[i] = at + i < v.size() ? v[at + i] * hann : 0.0;
    }
    // Radix-2 transform in place.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> wl = std::polar(1.0, -2 * M_PI / len);
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= wl) {
                auto u = x[i + k], t = x[i + k + len / 2] * wk;
                x[i + k] = u + t;
                x[i + k + len / 2] = u - t;
            }
        }
    }
    double all = 0, high = 0;
    for (size_t k = 1; k < n / 2; ++k) {
        double e = std::norm(x[k]);
        all += e;
        if (k * double(rate) / n > hz) high += e;
    }
    return all > 0 ? high / all : 0;
}

TEST(Synthesis, TonesStayBandLimitedNothingAbove16kHz) {
    // Edgy waves swept up to where their partials would fold back many times over.
    for (SynthLayer::Wave wave : {SynthLayer::Wave::Saw, SynthLayer::Wave::Square, SynthLayer::Wave::Triangle}) {
        ClipRecipe r = Tone(1.0f, 300, 48000);
        r.layers[0].wave = wave;
        r.layers[0].freqEnd = 7000;
        r.layers[0].duty = 0.3f;
        r.gain = 0.5f;
        std::vector<float> s = AudioSystem::Synthesize(r, 1);
        for (size_t at : {size_t(4000), size_t(24000), size_t(42000)})
            EXPECT_LT(ShareAbove(s, at, 48000, 16000), 1e-4) << "wave " << int(wave) << " at " << at;
    }
    // And the shipped chainsaw's engine, made at the device's rate (its hiss left out: noise
    // is broad by nature, so it cannot show folding).
    TestWorld w;
    const ClipData* saw = w->GetSystem<AudioSystem>()->Clip("motoserra");
    ASSERT_NE(saw, nullptr);
    EXPECT_EQ(saw->sampleRate, 48000);
    ClipRecipe engine = saw->recipe;
    std::erase_if(engine.layers, [](const SynthLayer& l) { return l.wave == SynthLayer::Wave::Noise; });
    ASSERT_FALSE(engine.layers.empty());
    EXPECT_LT(ShareAbove(AudioSystem::Synthesize(engine, 1), 9000, 48000, 16000), 1e-4);
    // Its hiss too stays out of the top octave.
    EXPECT_LT(ShareAbove(*w->GetSystem<AudioSystem>()->Samples(*saw), 9000, 48000, 16000), 2e-4);
}

TEST(Synthesis, ShippedRecipesAreMadeAtTheDevicesRateWithoutClipping) {
    TestWorld w;
    AudioSystem& audio = *w->GetSystem<AudioSystem>();
    for (const auto& f : std::filesystem::directory_iterator(TestWorld::SourceDir() / "content" / "audio")) {
        const ClipData* c = audio.Clip(f.path().stem().string());
        ASSERT_NE(c, nullptr) << f.path();
        EXPECT_EQ(c->sampleRate, 48000) << f.path();
        float peak = 0;
        for (float x : *audio.Samples(*c)) peak = std::max(peak, std::fabs(x));
        EXPECT_LT(peak, 0.99f) << f.path() << ": clipped when made";
    }
}

TEST(Synthesis, ABandPassLayerKeepsItsBand) {
    // White noise through a 1 kHz resonance: most of what is left lies within an octave of it.
    ClipRecipe r = Tone(1.0f, 0, 48000);
    r.layers[0].wave = SynthLayer::Wave::Noise;
    const std::vector<float> plain = AudioSystem::Synthesize(r, 3);
    r.layers[0].bandpass = 1000;
    const std::vector<float> band = AudioSystem::Synthesize(r, 3);
    const double outside = ShareAbove(band, 8000, 48000, 2000), plainOutside = ShareAbove(plain, 8000, 48000, 2000);
    EXPECT_LT(outside, 0.1);
    EXPECT_GT(plainOutside, 0.8);
}

TEST_F(MixerTest, AVariedClipSoundsALittleDifferentEachTimeNeverLouder) {
    ClipRecipe step = Tone(0.5f, 300);
    step.vary = 0.2f;
    audio->DefineClip("passo", step);
    audio->DefineClip("igual", Tone(0.5f, 300));
    AudioSource& src = Source("igual", {0, 0, 1}, false);
    const double plain = Settled(800).l;
    std::vector<double> levels;
    for (int i = 0; i < 4; ++i) {
        src.clip = "passo";
        src.Play();
        levels.push_back(Settled(800).l);
        EXPECT_LE(levels.back(), plain * 1.001) << i;
        EXPECT_GE(levels.back(), plain * 0.75) << i;
    }
    EXPECT_GT(*std::max_element(levels.begin(), levels.end()) - *std::min_element(levels.begin(), levels.end()),
              plain * 0.01)
        << "every play the same";
}

TEST(Synthesis, MixerFiguresInRecipesAreReadAndChecked) {
    ClipRecipe r =
        AudioSystem::ParseRecipe(R"({"bus": "voices", "maxVoices": 3, "duck": 0.5, "layers": [{}]})", "a.json");
    EXPECT_EQ(r.bus, AudioBus::Voices);
    EXPECT_EQ(r.maxVoices, 3);
    EXPECT_FLOAT_EQ(r.duck, 0.5f);
    ClipRecipe plain = AudioSystem::ParseRecipe(R"({"layers": [{}]})", "b.json");
    EXPECT_EQ(plain.bus, AudioBus::Effects);
    EXPECT_EQ(plain.maxVoices, 0);
    for (const char* bad : {R"({"bus": "radio", "layers": [{}]})", R"({"bus": 2, "layers": [{}]})",
                            R"({"maxVoices": 1.5, "layers": [{}]})", R"({"maxVoices": -1, "layers": [{}]})",
                            R"({"duck": 2, "layers": [{}]})", R"({"vary": 0.9, "layers": [{}]})",
                            R"({"layers": [{"bandpass": -5}]})", R"({"layers": [{"bandpass": 800, "q": 0}]})"}) {
        EXPECT_THROW((void)AudioSystem::ParseRecipe(bad, "c.json"), SceneDataError) << bad;
    }
}

}  // namespace
