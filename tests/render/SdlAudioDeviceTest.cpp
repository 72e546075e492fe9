#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioSystem.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "platform/Audio.h"
#include "support/TestWorld.h"

namespace {
ClipRecipe Loud(float seconds) {
    ClipRecipe r;
    r.sampleRate = 22050;
    SynthLayer l;
    l.wave = SynthLayer::Wave::Square;
    l.duration = seconds;
    l.attack = 0;
    l.release = 0;
    l.gain = 0.4f;  // one alone stays well inside full scale
    r.layers.push_back(l);
    return r;
}
}  // namespace

// The device's queue is topped up to the latency from the world's mix and never past it, and a
// pile of overlapping shots is clamped instead of wrapping around.
TEST(SdlAudioDevice, KeepsTheQueueAtTheLatencyWithTheWorldsMix) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlAudioDevice device(44100);
    ASSERT_TRUE(device.open()) << device.why();
    device.Pause(true);  // hold the device still so the queue only grows by our feeds

    TestWorld w;
    auto* audio = w->GetSystem<AudioSystem>();
    ASSERT_NE(audio, nullptr);
    audio->DefineClip("tiro", Loud(1.0f));
    auto& src = w.Add<AudioSource>(w.Create("Arma"));
    src.playOnAwake = false;
    w.Step();
    for (int i = 0; i < 6; ++i) src.PlayOneShot(AudioClip("tiro"));

    const int tenth = device.sampleRate() / 10;
    EXPECT_NEAR(device.Feed(*audio, 0.1), tenth, 1);
    EXPECT_NEAR(device.queuedFrames(), tenth, 1);
    float peak = 0;
    for (float v : device.lastMix()) peak = std::max(peak, std::fabs(v));
    // Six shots at once sum past full scale; the master limiter holds them just under it.
    EXPECT_LT(peak, 1.0f);
    EXPECT_GT(peak, 0.9f);

    EXPECT_EQ(device.Feed(*audio, 0.1), 0);  // full: nothing more until the device plays some
    EXPECT_GT(device.Feed(*audio, 0.3), tenth);
}
