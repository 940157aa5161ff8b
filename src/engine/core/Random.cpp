/*
 * Draws numbers from two 64-bit state words: setSeed spreads one seed over them, nextU32 advances
 * them, and value and both Range overloads build on its output. One extra or missing draw
 * therefore shifts the results that follow.
 */
#include "engine/core/Random.hpp"

namespace zest {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::setSeed(uint64_t seed) {
    s_[0] = splitmix(seed);
    s_[1] = splitmix(seed);
    // The step only xors, shifts and rotates the words, so an all-zero state would stay zero
    // forever.
    if (s_[0] == 0 && s_[1] == 0) s_[1] = 1;
}

uint32_t Random::nextU32() {  // xoroshiro128+
    uint64_t s0 = s_[0], s1 = s_[1];
    uint64_t result = s0 + s1;
    s1 ^= s0;
    s_[0] = rotl(s0, 24) ^ s1 ^ (s1 << 16);
    s_[1] = rotl(s1, 37);
    return static_cast<uint32_t>(result >> 32);
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps: both 0 and 1 can come out.
    return static_cast<float>(nextU32() >> 8) / 16777215.0f;
}

float Random::Range(float a, float b) { return a + (b - a) * value(); }

int Random::Range(int a, int b) {
    // Equal bounds return without a draw, leaving the state as it was.
    if (a == b) return a;
    if (a < b) {
        // Subtracting in 64 bits keeps bounds that are far apart from overflowing int.
        uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
        return static_cast<int>(a + static_cast<int64_t>(nextU32() % span));
    }
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(a) - b);
    // Range(5, 2) has span 3 and gives 3, 4 or 5.
    return static_cast<int>(b + 1 + static_cast<int64_t>(nextU32() % span));
}

}  // namespace zest
