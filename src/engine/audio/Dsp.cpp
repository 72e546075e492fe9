#include "engine/audio/Dsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dsp {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTableSize = 2048;  // one period; the top partial it can hold is 1023
// Partial counts of the tables: a tone uses the richest one that stays under the ceiling.
constexpr std::array<int, 22> kPartials = {1,  2,  3,  4,  5,  6,  8,   10,  12,  16,  20,
                                           24, 32, 40, 48, 64, 96, 128, 192, 256, 512, 1023};

struct Tables {
    std::array<std::vector<float>, kPartials.size()> saw, tri;
    Tables() {
        std::vector<double> sine(kTableSize);
        for (int k = 0; k < kTableSize; ++k) sine[k] = std::sin(2 * kPi * k / kTableSize);
        for (size_t t = 0; t < kPartials.size(); ++t) {
            saw[t].assign(kTableSize + 1, 0.0f);
            tri[t].assign(kTableSize + 1, 0.0f);
            std::vector<double> s(kTableSize, 0.0), c(kTableSize, 0.0);
            for (int n = 1; n <= kPartials[t]; ++n)
                for (int k = 0; k < kTableSize; ++k) {
                    const int idx = (n * k) & (kTableSize - 1);
                    s[k] += sine[idx] / n;
                    // cos(x) = sin(x + quarter period)
                    if (n % 2) c[k] += sine[(idx + kTableSize / 4) & (kTableSize - 1)] / (double(n) * n);
                }
            for (int k = 0; k < kTableSize; ++k) {
                saw[t][k] = static_cast<float>(-2.0 / kPi * s[k]);
                tri[t][k] = static_cast<float>(-8.0 / (kPi * kPi) * c[k]);
            }
            saw[t][kTableSize] = saw[t][0];  // the guard sample for interpolation
            tri[t][kTableSize] = tri[t][0];
        }
    }
};

const Tables& TheTables() {
    static const Tables t;
    return t;
}

// The table of the richest tone under the ceiling at `freq`, or null when even the
// fundamental is above it.
const std::vector<float>* Pick(const std::array<std::vector<float>, kPartials.size()>& set, double freq) {
    const double f = std::fabs(freq);
    const double most = f > 0 ? kOscillatorCeilingHz / f : 1e9;
    if (most < 1) return nullptr;
    size_t t = 0;
    while (t + 1 < kPartials.size() && kPartials[t + 1] <= most) ++t;
    return &set[t];
}

double Read(const std::vector<float>& table, double phase) {
    double x = (phase - std::floor(phase)) * kTableSize;
    int i = static_cast<int>(x);
    if (i >= kTableSize) i = kTableSize - 1;
    const double f = x - i;
    return table[i] + (table[i + 1] - table[i]) * f;
}

}  // namespace

double BandLimitedSaw(double phase, double freq) {
    const std::vector<float>* t = Pick(TheTables().saw, freq);
    return t ? Read(*t, phase) : 0.0;
}

double BandLimitedTriangle(double phase, double freq) {
    const std::vector<float>* t = Pick(TheTables().tri, freq);
    return t ? Read(*t, phase) : 0.0;
}

double BandLimitedPulse(double phase, double freq, double duty) {
    const std::vector<float>* t = Pick(TheTables().saw, freq);
    if (!t) return 0.0;
    return Read(*t, phase) - Read(*t, phase - std::clamp(duty, 0.0, 1.0));
}

// ---- limiter

int Limiter::LookAheadFrames(int sampleRate) {
    return std::max(1, static_cast<int>(std::lround(kLookAheadSeconds * sampleRate)));
}

void Limiter::Prepare(int sampleRate, float ceiling) {
    rate_ = sampleRate;
    ceiling_ = ceiling;
    n_ = LookAheadFrames(sampleRate);
    const int w = n_ + 1;  // the window holds the frame leaving the delay and the n_ after it
    delay_.assign(static_cast<size_t>(2 * n_), 0.0f);
    need_.assign(static_cast<size_t>(w), 1.0);
    minq_.assign(static_cast<size_t>(w), 0);
    box_.assign(static_cast<size_t>(w), 1.0);
    boxSum_ = w;
    qHead_ = qSize_ = 0;
    at_ = 0;
    release_ = 1;
    releaseStep_ = 1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRate));
}

void Limiter::Process(float* io, int frames) {
    const int w = n_ + 1;
    for (int k = 0; k < frames; ++k) {
        const float l = io[2 * k], r = io[2 * k + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        const double need = peak > ceiling_ ? ceiling_ / peak : 1.0;
        const int slot = static_cast<int>(at_ % w);
        // Window minimum over the last w frames: a queue of rising needs. The front leaves once
        // it is w frames old, which is when its slot comes round again.
        if (qSize_ > 0 && minq_[qHead_] == slot) {
            qHead_ = (qHead_ + 1) % w;
            --qSize_;
        }
        while (qSize_ > 0 && need_[minq_[(qHead_ + qSize_ - 1) % w]] >= need) --qSize_;
        need_[slot] = need;
        minq_[(qHead_ + qSize_) % w] = slot;
        ++qSize_;
        const double lowest = need_[minq_[qHead_]];
        // Down at once to what the window needs, back up slowly.
        release_ = std::min(lowest, release_ + (1.0 - release_) * releaseStep_);
        // The average over the window ramps the gain down across the look-ahead; it is never
        // above what the frame leaving the delay needs, since every gain averaged saw that frame.
        boxSum_ += release_ - box_[slot];
        box_[slot] = release_;
        const double g = std::min(1.0, boxSum_ / w);
        const int d = static_cast<int>(at_ % n_);
        const float outL = delay_[2 * d], outR = delay_[2 * d + 1];
        delay_[2 * d] = l;
        delay_[2 * d + 1] = r;
        io[2 * k] = std::clamp(static_cast<float>(outL * g), -1.0f, 1.0f);
        io[2 * k + 1] = std::clamp(static_cast<float>(outR * g), -1.0f, 1.0f);
        ++at_;
    }
}

// ---- reverb

void Reverb::Prepare(int sampleRate) {
    rate_ = sampleRate;
    // Delays in frames at 44.1 kHz, a small room's share of them; the right side is spread.
    static const int combs[4] = {1116, 1188, 1277, 1356};
    static const int passes[2] = {556, 441};
    const double scale = 0.75 * sampleRate / 44100.0;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 4; ++i) {
            comb_[side][i].buf.assign(static_cast<size_t>(std::max(1.0, (combs[i] + 23 * side) * scale)), 0.0f);
            comb_[side][i].at = 0;
            comb_[side][i].store = 0;
        }
        for (int i = 0; i < 2; ++i) {
            pass_[side][i].buf.assign(static_cast<size_t>(std::max(1.0, (passes[i] + 23 * side) * scale)), 0.0f);
            pass_[side][i].at = 0;
        }
    }
}

void Reverb::Process(const float* send, float* io, int frames) {
    for (int k = 0; k < frames; ++k) {
        const float in = send[k];
        for (int side = 0; side < 2; ++side) {
            float acc = 0;
            for (Line& c : comb_[side]) {
                float y = c.buf[static_cast<size_t>(c.at)];
                c.store = y * (1 - damp_) + c.store * damp_;
                c.buf[static_cast<size_t>(c.at)] = in + c.store * feedback_;
                if (++c.at >= static_cast<int>(c.buf.size())) c.at = 0;
                acc += y;
            }
            acc *= 0.25f;
            for (Line& p : pass_[side]) {
                float b = p.buf[static_cast<size_t>(p.at)];
                p.buf[static_cast<size_t>(p.at)] = acc + b * 0.5f;
                if (++p.at >= static_cast<int>(p.buf.size())) p.at = 0;
                acc = b - acc;
            }
            io[2 * k + side] += acc;
        }
    }
}

}  // namespace dsp
