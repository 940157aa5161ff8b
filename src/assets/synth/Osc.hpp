/*
 * All waveforms share one phase, so a caller can switch between them without losing its place.
 * Frequencies must stay below kRate, as the phase wraps once per step.
 */
#pragma once
#include <cmath>

#include "assets/synth/Dsp.hpp"

namespace zest::synth {

/// Band-limited (polyBLEP) sawtooth and square oscillator.
class Osc {
public:
    // `phase` must lie in [0, 1), the range the sine table covers.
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

}  // namespace zest::synth
