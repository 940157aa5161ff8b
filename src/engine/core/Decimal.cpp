#include "engine/core/Decimal.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zest {

namespace {

constexpr int kMaxDigits = 8;

/// 10^k for 0 <= k <= 22, each exact in a double.
double exactPowerOfTen(int k) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return kPowers[k];
}

enum class Verdict { ReadsBack, DoesNot, Unsure };

/// Rounds `v` to `digits` significant digits in double arithmetic where that is provably the exact
/// decimal rounding, and tells whether the result reads back as `v` (`value` is then the double
/// nearest that decimal). Unsure near a rounding tie, an exponent boundary or past exact powers.
Verdict roundTo(float v, int digits, int exponent, double& value) {
    const int k = digits - 1 - exponent;  // the decimal is round(v * 10^k) / 10^k
    if (k > 22 || k < -22) return Verdict::Unsure;
    const double x = double(v);
    // One correctly rounded operation each: q is within half an ulp of the exact scaled value.
    const double q = k >= 0 ? x * exactPowerOfTen(k) : x / exactPowerOfTen(-k);
    const double mag = std::fabs(q);
    const double slack = std::ldexp(mag, -50);
    const double low = exactPowerOfTen(digits - 1), high = exactPowerOfTen(digits);
    if (mag < low - slack || mag >= high + slack) return Verdict::Unsure;  // exponent off by one
    if (std::fabs(mag - low) <= slack || std::fabs(mag - high) <= slack) return Verdict::Unsure;
    const double frac = mag - std::floor(mag);
    if (std::fabs(frac - 0.5) <= slack) return Verdict::Unsure;         // too near a tie to tell
    const double r = std::copysign(std::nearbyint(mag), q);             // an integer below 2^30: exact
    value = k >= 0 ? r / exactPowerOfTen(k) : r * exactPowerOfTen(-k);  // the double nearest the decimal
    // The float that decimal reads as is the float nearest `value`, unless `value` is itself a
    // midpoint between two floats (then the decimal's own side decides): a double holds midpoints.
    const float f = float(value);
    const double below = double(std::nextafter(f, -INFINITY)), above = double(std::nextafter(f, INFINITY));
    if (value == (double(f) + below) / 2 || value == (double(f) + above) / 2) return Verdict::Unsure;
    return f == v ? Verdict::ReadsBack : Verdict::DoesNot;
}

}  // namespace

double shortestDecimal(float v) {
    if (v == 0 || !std::isfinite(v)) return double(v);
    const int exponent = int(std::floor(std::log10(std::fabs(double(v)))));
    char buf[32];
    for (int digits = 1; digits <= kMaxDigits; ++digits) {
        double value = 0;
        const Verdict verdict = roundTo(v, digits, exponent, value);
        if (verdict == Verdict::ReadsBack) return value;
        if (verdict == Verdict::DoesNot) continue;
        // printf's own rounding and strtof's reading, where the quick arithmetic cannot tell.
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v) return std::strtod(buf, nullptr);
    }
    return double(v);
}

}  // namespace zest
