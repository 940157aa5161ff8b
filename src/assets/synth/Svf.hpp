#pragma once
#include <algorithm>

#include "assets/synth/Dsp.hpp"

namespace zest::synth {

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

}  // namespace zest::synth
