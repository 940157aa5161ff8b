/*
 * Pins down which ends float and integer ranges include, and that equal seeds give equal
 * sequences. Fixed seeds make each run draw the same numbers.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.hpp"

using zest::Random;

TEST(Random, FloatRangeIncludesBothEndsInEitherOrder) {
    struct Case { float a, b; } cases[] = {{0.4f, 1.0f}, {1.0f, 0.4f}, {-3.0f, 3.0f}, {2.0f, 2.0f}};
    for (auto c : cases) {
        Random r(7);
        float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        for (int i = 0; i < 20000; ++i) {
            float v = r.Range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
    // The unit draw reaches both ends exactly.
    Random r(1);
    // The loop stops once both ends were drawn; the large limit merely bounds a failing run.
    bool zero = false, one = false;
    for (int i = 0; i < 60000000 && !(zero && one); ++i) {
        float v = r.value();
        zero |= v == 0.0f;
        one |= v == 1.0f;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
}

TEST(Random, IntRangeExcludesTheUpperEndAndEqualBoundsGiveTheBound) {
    // The first bound is included and the second excluded, whichever is larger: Range(3, 0) gives
    // 1, 2 and 3.
    struct Case { int a, b; std::set<int> expected; } cases[] = {
        {0, 3, {0, 1, 2}}, {5, 6, {5}}, {4, 4, {4}}, {-2, 1, {-2, -1, 0}}, {3, 0, {1, 2, 3}}};
    for (auto& c : cases) {
        Random r(3);
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) seen.insert(r.Range(c.a, c.b));
        EXPECT_EQ(seen, c.expected) << "Range(" << c.a << ", " << c.b << ")";
    }
}

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint32_t x = a.nextU32();
        EXPECT_EQ(x, b.nextU32());
        // One differing draw is enough, as single values may coincide.
        differs |= x != c.nextU32();
    }
    EXPECT_TRUE(differs);
}
