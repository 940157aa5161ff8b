/*
 * Checks that FixedClock::parseIso turns UTC ISO text into microseconds since 1970 and gives no
 * value for anything else, and that a clock built from such a value does not advance between
 * readings.
 */
#include "platform/headless/FixedClock.hpp"

#include <gtest/gtest.h>

using namespace zest;

TEST(FixedClock, ParsesUtcIsoTimes) {
    struct Case {
        const char* text;
        int64_t micros;
    };
    // Covers a leap day, a fraction (".5" is 500000 microseconds), a time before 1970, which is
    // negative, and 2^31 seconds, one more than a signed 32-bit count holds.
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2024-01-01T00:00:00Z", 1704067200LL * 1000000},
        {"2000-02-29T12:34:56.5Z", 951827696LL * 1000000 + 500000},
        {"1969-12-31T23:59:59Z", -1000000},
        {"2038-01-19T03:14:08.000001Z", 2147483648LL * 1000000 + 1},
    };
    for (const Case& c : cases) {
        auto got = FixedClock::parseIso(c.text);
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(*got, c.micros) << c.text;
    }
}

TEST(FixedClock, RejectsWhatIsNotAUtcTime) {
    // Dates that do not exist, such as 29 February 2023, are refused, not rolled into the next
    // month.
    const char* bad[] = {
        "",
        "2024-01-01",
        "2024-01-01T00:00:00",        // no zone
        "2024-01-01T00:00:00+01:00",  // not UTC
        "2024-01-01 00:00:00Z",
        "2023-02-29T00:00:00Z",
        "2024-13-01T00:00:00Z",
        "2024-04-31T00:00:00Z",
        "2024-01-01T24:00:00Z",
        "2024-01-01T00:60:00Z",
        "2024-01-01T00:00:00.Z",
        "2024-01-01T00:00:00Zjunk",
        "24-01-01T00:00:00Z",
    };
    for (const char* text : bad) EXPECT_FALSE(FixedClock::parseIso(text).has_value()) << text;
}

TEST(FixedClock, StandsStill) {
    FixedClock clock(*FixedClock::parseIso("2024-01-01T00:00:00Z"));
    EXPECT_EQ(clock.utcMicros(), 1704067200LL * 1000000);
    EXPECT_EQ(clock.utcMicros(), 1704067200LL * 1000000);
}
