// Floats as their shortest decimals: the quick arithmetic must give exactly what printf's rounding
// and strtof's reading give, for any float.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

#include "engine/core/Decimal.hpp"

using zest::shortestDecimal;

namespace {

/// The plain search: each count of digits printed with "%.*g" and read back with strtof.
double byPrintf(float v) {
    char buf[32];
    for (int digits = 1; digits <= 8; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v) return std::strtod(buf, nullptr);
    }
    return double(v);
}

float fromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

/// Same double, bit for bit (so -0 and 0 differ).
void expectSame(float v) {
    const double got = shortestDecimal(v), want = byPrintf(v);
    uint64_t a, b;
    std::memcpy(&a, &got, sizeof a);
    std::memcpy(&b, &want, sizeof b);
    if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got)) << v;
    else
        EXPECT_EQ(a, b) << std::hexfloat << v << ": " << got << " instead of " << want;
}

}  // namespace

TEST(Decimal, EveryKindOfFloatReadsAsPrintfAndStrtofRead) {
    const float cases[] = {0.0f,
                           -0.0f,
                           1.0f,
                           -1.0f,
                           0.1f,
                           0.5f,
                           2.5f,
                           9.96f,
                           99.5f,
                           1e-3f,
                           1e7f,
                           16777216.0f,
                           123456792.0f,
                           3.4e38f,
                           std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(),
                           1.0f / 60.0f,
                           0.02f,
                           639.5f,
                           1919.75f};
    for (float v : cases) expectSame(v);
}

TEST(Decimal, PixelsAndAStrideThroughAllFloatsReadAsPrintfAndStrtofRead) {
    // Pixels as the game records them (quarter pixels over a large screen), then every 32771st bit
    // pattern (all exponents, subnormals, both signs).
    for (int q = -4000; q <= 4 * 4096; ++q) expectSame(float(q) / 4.0f + float(q % 7) * 1e-3f);
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 32771) expectSame(fromBits(uint32_t(bits)));
}
