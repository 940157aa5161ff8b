// Gradients and linear curves: held before the first and after the last key, linear between, keys
// added out of order.
#include <gtest/gtest.h>

#include "engine/render/Gradient.hpp"
#include "engine/core/LinearCurve.hpp"

using namespace zest;

// The keys are given as 1, 0.25 and 0.5, so correct blends require them to be ordered by time. At
// 0.375, halfway from red to green, each gives 0.5. At 0.75 the alpha is blended too, halfway from
// 1 to 0.
TEST(Gradient, EvaluatesBetweenKeysAddedInAnyOrder) {
    Gradient g{{1.0f, Color(0, 0, 1, 0)}, {0.25f, Color(1, 0, 0, 1)}, {0.5f, Color(0, 1, 0, 1)}};
    struct Case {
        float t;
        Color expected;
    };
    const Case cases[] = {
        {-1, Color(1, 0, 0, 1)},   {0, Color(1, 0, 0, 1)},          {0.25f, Color(1, 0, 0, 1)},
        {0.375f, Color(0.5f, 0.5f, 0, 1)}, {0.75f, Color(0, 0.5f, 0.5f, 0.5f)}, {2, Color(0, 0, 1, 0)},
    };
    for (const Case& c : cases) {
        Color got = g.evaluate(c.t);
        EXPECT_NEAR(got.r, c.expected.r, 1e-6) << c.t;
        EXPECT_NEAR(got.g, c.expected.g, 1e-6) << c.t;
        EXPECT_NEAR(got.b, c.expected.b, 1e-6) << c.t;
        EXPECT_NEAR(got.a, c.expected.a, 1e-6) << c.t;
    }
}

TEST(LinearCurve, EvaluatesAndKeepsAtMostItsCapacity) {
    LinearCurve c{{0.5f, 2}, {0, 0}, {1, 0}};
    EXPECT_FLOAT_EQ(c.evaluate(0.25f), 1);
    EXPECT_FLOAT_EQ(c.evaluate(0.5f), 2);
    EXPECT_FLOAT_EQ(c.evaluate(0.75f), 1);
    // A curve built from a single number has that value at every time.
    EXPECT_FLOAT_EQ(LinearCurve(3).evaluate(0.9f), 3);
    LinearCurve full;
    // Twenty keys are offered, and those beyond kMaxKeys must not raise the count.
    for (int i = 0; i < 20; ++i) full.add(i / 20.0f, float(i));
    EXPECT_EQ(full.keyCount(), LinearCurve::kMaxKeys);
}
