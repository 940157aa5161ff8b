/*
 * Fills a delay line with low-passed noise and lets it circulate: each output averages two
 * successive delayed samples, is damped and goes back into the line.
 */
#include "assets/synth/Pluck.hpp"

#include <algorithm>
#include <cmath>

#include "assets/synth/Noise.hpp"

namespace zest::synth {

Pluck::Pluck(float hz, float brightness, float decay, uint32_t seed) {
    // At 441 Hz the delay is 100 - 0.5 = 99.5 samples: whole = 99, frac_ = 0.5 and a line of 101.
    float delay = std::max(2.0f, float(kRate) / hz - 0.5f);  // the averaging adds half a sample
    auto whole = size_t(delay);
    frac_ = delay - float(whole);
    line_.assign(whole + 2, 0.0f);
    Noise n(seed);
    float lp = 0, a = std::clamp(brightness, 0.05f, 1.0f);
    for (float& s : line_) {
        lp += a * (n.next() - lp);
        s = lp;
    }
    // The loop runs about `hz` times per second, so these factors multiply to 1/e after `decay`
    // seconds.
    loss_ = std::exp(-1.0f / (decay * hz));
    r0_ = 2;  // pos - whole, modulo the line
    r1_ = 1;
}

float Pluck::next() {
    const size_t len = line_.size();
    // r1_ is one sample older than r0_, so a larger frac_ lengthens the delay.
    float delayed = line_[r0_] * (1 - frac_) + line_[r1_] * frac_;
    float y = loss_ * 0.5f * (delayed + last_);
    last_ = delayed;
    line_[pos_] = y;
    if (++pos_ == len) pos_ = 0;
    if (++r0_ == len) r0_ = 0;
    if (++r1_ == len) r1_ = 0;
    return y;
}

}  // namespace zest::synth
