/*
 * Computes the shared sine table in double precision and rounds to float only when storing.
 */
#include "assets/synth/Dsp.hpp"

#include <array>

namespace zest::synth {

namespace {

// The extra entry closes the cycle: interpolating from index 4095 reads entry 4096.
const std::array<float, kSineSize + 1> kSineValues = [] {
    std::array<float, kSineSize + 1> t{};
    for (int i = 0; i <= kSineSize; ++i) t[size_t(i)] = float(std::sin(2.0 * 3.14159265358979323846 * i / kSineSize));
    return t;
}();

}  // namespace

const float* const kSineTable = kSineValues.data();

}  // namespace zest::synth
