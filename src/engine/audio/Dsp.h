#pragma once
// The mixer's signal pieces: band-limited oscillator tables for the synthesiser, the master
// limiter and the room reverb. The limiter and the reverb hold fixed buffers sized once for a
// sample rate, so the mixing itself allocates nothing.
#include <cstdint>
#include <vector>

namespace dsp {

// Highest partial the oscillators make: nothing above it, so nothing folds back below it.
inline constexpr double kOscillatorCeilingHz = 15000.0;

// One period of a saw (rising -1..1) or triangle holding only the partials below the ceiling
// for a tone of `freq` Hz; `phase` in [0, 1).
[[nodiscard]] double BandLimitedSaw(double phase, double freq);
[[nodiscard]] double BandLimitedTriangle(double phase, double freq);
// A pulse of `duty` (0..1) as the difference of two saws; its mean is removed.
[[nodiscard]] double BandLimitedPulse(double phase, double freq, double duty);

// Look-ahead peak limiter: no output sample goes past `ceiling`. It delays the signal by
// LookAhead frames, lowers the gain smoothly over that time before a peak arrives and lets it
// back up slowly, so loud moments are held without clicks or pumping.
class Limiter {
public:
    static constexpr double kLookAheadSeconds = 0.0015;
    static constexpr double kReleaseSeconds = 0.25;
    static int LookAheadFrames(int sampleRate);

    void Prepare(int sampleRate, float ceiling = 0.98f);
    // In place on interleaved stereo frames.
    void Process(float* interleaved, int frames);
    [[nodiscard]] float gain() const { return static_cast<float>(release_); }
    [[nodiscard]] int rate() const { return rate_; }

private:
    int rate_ = 0;
    int n_ = 1;  // look-ahead frames
    float ceiling_ = 0.98f;
    double releaseStep_ = 0;
    std::vector<float> delay_;  // 2 * n_ frames
    std::vector<double> need_;  // window of needed gains, n_ entries
    std::vector<int> minq_;     // indices into need_ of a monotone queue (window minimum)
    int qHead_ = 0, qSize_ = 0;
    std::vector<double> box_;  // last n_ gains for the smoothing average
    double boxSum_ = 0;
    int64_t at_ = 0;  // frames processed
    double release_ = 1;
};

// A small stereo room: four damped combs and two all-passes a side (Schroeder's plan).
class Reverb {
public:
    void Prepare(int sampleRate);
    // Adds the room's answer to the mono `send` into the stereo output.
    void Process(const float* send, float* interleaved, int frames);
    [[nodiscard]] int rate() const { return rate_; }

private:
    struct Line {
        std::vector<float> buf;
        int at = 0;
        float store = 0;
    };
    int rate_ = 0;
    Line comb_[2][4];
    Line pass_[2][2];
    float feedback_ = 0.78f, damp_ = 0.3f;
};

}  // namespace dsp
