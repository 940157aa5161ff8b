#pragma once
// Shared basics of the synthesizers: the sample rate, sample buffers, time and pitch conversions,
// exponential decays and a sine table.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.hpp"

namespace zest::synth {

constexpr int kRate = AudioClip::kSampleRate;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;

using Buffer = std::vector<float>;

inline int frames(float seconds) { return int(std::lround(seconds * kRate)); }
inline float noteHz(float midiNote) { return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f); }
inline float dbToGain(float db) { return std::pow(10.0f, db / 20.0f); }
/// The per-sample factor of an exponential decay that falls to 1/e in `seconds`.
inline float decayFactor(float seconds) { return std::exp(-1.0f / (seconds * kRate)); }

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

}  // namespace zest::synth
