#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/synth/Dsp.hpp"

namespace zest::synth {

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

}  // namespace zest::synth
