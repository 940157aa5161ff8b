/*
 * Derives the filter's coefficients and leaves its state alone, so the cutoff can move between
 * samples.
 */
#include "assets/synth/Svf.hpp"

namespace zest::synth {

void Svf::set(float cutoffHz, float q) {
    // The tangent grows without bound towards half the sample rate; the cutoff stops at 19845 Hz.
    cutoffHz = std::clamp(cutoffHz, 10.0f, 0.45f * kRate);
    float g = std::tan(kPi * cutoffHz / kRate);
    k_ = 1.0f / std::max(q, 0.05f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

}  // namespace zest::synth
