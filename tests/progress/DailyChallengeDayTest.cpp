// The day of the daily challenge and its seed: the same function on every device and the server.
#include "progress/DailyChallengeDay.hpp"

#include <gtest/gtest.h>

#include <set>

using zest::DailyChallengeDay;

namespace {
// Checks how microseconds since 1970 become a UTC day text, how that text becomes a seed and where
// the next day starts. Times are built from this constant, and texts made by of are passed on to
// seed, so the functions are tested together as well as alone.
constexpr int64_t kSecond = 1000000;
constexpr int64_t k2024 = 1704067200LL * kSecond;  // 2024-01-01T00:00:00Z
}  // namespace

TEST(DailyChallengeDay, TheDayChangesAtMidnightUtc) {
    struct Case {
        int64_t micros;
        const char* day;
    } cases[] = {
        {0, "1970-01-01"},
        {k2024 - 1, "2023-12-31"},
        {k2024, "2024-01-01"},
        {k2024 + 59 * 86400 * kSecond, "2024-02-29"},  // a leap day
        {k2024 + 60 * 86400 * kSecond - 1, "2024-02-29"},
        {k2024 + 60 * 86400 * kSecond, "2024-03-01"},
        {1798761599LL * kSecond + 999999, "2026-12-31"},
        {1798761600LL * kSecond, "2027-01-01"},
        {-1, "1969-12-31"},
    };
    // The -1 row needs rounding down: division toward zero would give 1970-01-01.
    for (const Case& c : cases) EXPECT_EQ(DailyChallengeDay::of(c.micros), c.day) << c.micros;
}

TEST(DailyChallengeDay, OnlyRealDaysHaveASeed) {
    // 1900 is no leap year although 2000 is, and 1969-12-31 is refused although of can return it.
    for (const char* bad : {"", "2024-1-01", "2024-02-30", "2023-02-29", "1900-02-29", "2024-13-01", "2024-00-10",
                            "2024-01-00", "2024/01/01", "2024-01-01T", "1969-12-31", "20x4-01-01", " 2024-01-01"}) {
        EXPECT_FALSE(DailyChallengeDay::valid(bad)) << bad;
        EXPECT_FALSE(DailyChallengeDay::seed(bad)) << bad;
    }
    for (const char* good : {"2024-02-29", "2000-02-29", "1970-01-01", "9999-12-31"}) {
        EXPECT_TRUE(DailyChallengeDay::valid(good)) << good;
        EXPECT_TRUE(DailyChallengeDay::seed(good)) << good;
    }
}

TEST(DailyChallengeDay, SeedsAreFixedDistinctAndExactInJson) {
    // The seed of a day is part of every recording of that day's game: it never changes.
    EXPECT_EQ(DailyChallengeDay::seed("2026-12-25").value(), 6267584877628160u);
    std::set<uint64_t> seen;
    int64_t at = k2024;
    for (int d = 0; d < 3 * 366; ++d, at += 86400 * kSecond) {
        uint64_t s = DailyChallengeDay::seed(DailyChallengeDay::of(at)).value();
        // Below 2^53 a double holds each whole number exactly, so a JSON reader using doubles
        // keeps the seed.
        EXPECT_LT(s, uint64_t(1) << 53);
        seen.insert(s);
    }
    // 1098 days in a row must give 1098 different seeds.
    EXPECT_EQ(seen.size(), size_t(3 * 366));
}

TEST(DailyChallengeDay, TheNextDayStartsAtItsMidnight) {
    EXPECT_EQ(DailyChallengeDay::nextStartMicros("2023-12-31").value(), k2024);
    EXPECT_EQ(DailyChallengeDay::of(DailyChallengeDay::nextStartMicros("2024-02-28").value()), "2024-02-29");
    EXPECT_FALSE(DailyChallengeDay::nextStartMicros("2024-02-30"));
}
