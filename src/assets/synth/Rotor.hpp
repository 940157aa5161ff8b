#pragma once
#include <cmath>

#include "assets/synth/Dsp.hpp"

namespace zest::synth {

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

}  // namespace zest::synth
