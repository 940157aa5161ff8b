/*
 * Each call shapes a sample from the current phase, smooths the waveform's jumps and only then
 * advances.
 */
#include "assets/synth/Osc.hpp"

namespace zest::synth {

namespace {

// Nonzero only within one step `dt` of a jump at phase 0: it climbs from 0 towards 1 before the
// jump and from -1 back to 0 after it.
float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

}  // namespace

float Osc::saw(float hz) {
    float dt = hz / kRate;
    float v = 2 * phase_ - 1 - polyBlep(phase_, dt);
    advance(hz);
    return v;
}

float Osc::square(float hz) {
    float dt = hz / kRate;
    // The square rises at phase 0 and falls at 0.5; `half` is the phase counted from the fall.
    float half = phase_ + 0.5f;
    half -= std::floor(half);
    float v = (phase_ < 0.5f ? 1.0f : -1.0f) + polyBlep(phase_, dt) - polyBlep(half, dt);
    advance(hz);
    return v;
}

}  // namespace zest::synth
