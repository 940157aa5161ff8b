/*
 * Steps a single 32-bit state per draw, whichever method asks, so a value depends only on the seed
 * and the number of draws before it.
 */
#pragma once
#include <cstdint>

namespace zest::synth {

/// xorshift32 white noise in [-1, 1).
class Noise {
public:
    // Shifts and xors keep a zero state at zero forever, so seed 0 is replaced.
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

}  // namespace zest::synth
