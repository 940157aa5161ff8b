#pragma once
// Small building blocks for synthesizing the game's sounds: a seeded noise source, a sine table,
// a state-variable filter, band-limited oscillators, a plucked string, and the finishing pass that
// makes every clip clean (no DC, no clicks at its ends, peaks below -1 dBFS, similar loudness).
// Everything is deterministic: the same seeds give the same samples on every platform.
#include <cmath>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/AudioClip.hpp"

namespace zest::synth {

constexpr int kRate = AudioClip::kSampleRate;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;
constexpr float kPeakCeiling = 0.891f;  ///< -1 dBFS

using Buffer = std::vector<float>;

inline int frames(float seconds) { return int(std::lround(seconds * kRate)); }
inline float noteHz(float midiNote) { return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f); }
inline float dbToGain(float db) { return std::pow(10.0f, db / 20.0f); }
/// The per-sample factor of an exponential decay that falls to 1/e in `seconds`.
inline float decayFactor(float seconds) { return std::exp(-1.0f / (seconds * kRate)); }

/// xorshift32 white noise in [-1, 1).
class Noise {
public:
    explicit Noise(uint32_t seed) : s_(seed ? seed : 0x9e3779b9u) {}
    uint32_t bits() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    float next() { return float(int32_t(bits())) * (1.0f / 2147483648.0f); }
    /// Uniform in [a, b).
    float range(float a, float b) { return a + (b - a) * (float(bits() >> 8) * (1.0f / 16777216.0f)); }

private:
    uint32_t s_;
};

constexpr int kSineSize = 4096;
extern const float* const kSineTable;  ///< kSineSize + 1 entries, one cycle

/// sin(2π·phase) for a phase in [0, 1] cycles, from a table with linear interpolation.
inline float sine(float phase) {
    float p = phase * kSineSize;
    int i = std::min(int(p), kSineSize - 1);
    float f = p - float(i);
    return kSineTable[i] + (kSineTable[i + 1] - kSineTable[i]) * f;
}
/// The fractional part: a phase in cycles of a time × frequency.
inline float cycles(float x) { return x - std::floor(x); }
/// Advances a phase in cycles by `inc` (< 1), keeping it in [0, 1).
inline void advancePhase(float& phase, float inc) {
    phase += inc;
    if (phase >= 1) phase -= 1;
}

/// A sine of fixed frequency by rotation (cheaper than a table; fine for notes of a few seconds).
class Rotor {
public:
    explicit Rotor(float hz)
        : dc_(std::cos(kTwoPi * hz / kRate)), ds_(std::sin(kTwoPi * hz / kRate)) {}
    float next() {
        float s = s_;
        float c = c_ * dc_ - s_ * ds_;
        s_ = s_ * dc_ + c_ * ds_;
        c_ = c;
        return s;
    }

private:
    float c_ = 1, s_ = 0, dc_, ds_;
};

/// Topology-preserving state-variable filter: low-, band- and high-pass outputs of one input.
class Svf {
public:
    void set(float cutoffHz, float q);
    struct Out {
        float lp, bp, hp;
    };
    Out process(float x) {
        float v3 = x - ic2_;
        float v1 = a1_ * ic1_ + a2_ * v3;
        float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        return {v2, v1, x - k_ * v1 - v2};
    }

private:
    float ic1_ = 0, ic2_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
};

/// Band-limited (polyBLEP) sawtooth and square oscillator.
class Osc {
public:
    explicit Osc(float phase = 0) : phase_(phase) {}
    float saw(float hz);
    float square(float hz);
    float sine(float hz) {
        float s = synth::sine(phase_);
        advance(hz);
        return s;
    }

private:
    void advance(float hz) { advancePhase(phase_, hz / kRate); }
    float phase_;
};

/// A plucked string (Karplus-Strong with a fractional delay): bright attack, natural decay.
class Pluck {
public:
    /// `brightness` 0..1 shapes the excitation, `decay` the seconds to fall by 1/e (roughly).
    Pluck(float hz, float brightness, float decay, uint32_t seed);
    float next();

private:
    std::vector<float> line_;
    float frac_, loss_, last_ = 0;
    size_t pos_ = 0, r0_ = 0, r1_ = 0;  // write and the two read positions
};

/// Adds `src` into `dst` from `at` on, scaled by `gain`; past the end it wraps round when `wrap`
/// (a loop's ringing notes sound again at its start) and is cut otherwise.
void addInto(Buffer& dst, const Buffer& src, int at, float gain, bool wrap);

/// Makes a one-shot clean: removes DC, sets its loudness (the loudest 50 ms at `loudnessDb` RMS),
/// keeps its peaks below -1 dBFS with a soft knee, fades in and out to exact silence and leaves no
/// mean offset.
void finishOneShot(Buffer& b, float loudnessDb, float fadeInSeconds = 0.002f, float fadeOutSeconds = 0.02f);

/// The same for a loop: only operations that keep the join seamless (mean removal, gain, a
/// memoryless soft knee).
void finishLoop(Buffer& b, float loudnessDb);

AudioClipRef makeClip(const char* name, Buffer samples, bool loops = false);

}  // namespace zest::synth
