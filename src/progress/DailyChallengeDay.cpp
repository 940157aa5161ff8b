/*
 * Converts between UTC time, the text of a day and the seed of its game. Formatting goes from
 * microseconds through a day number to a date; the other direction first parses the text strictly,
 * so seeds and start times exist only for real dates. It keeps no state, and equal input gives
 * equal output.
 */
#include "progress/DailyChallengeDay.hpp"

#include <cstdio>

namespace zest {

namespace {

constexpr int64_t kMicrosPerDay = int64_t(86400) * 1000000;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
int64_t daysFromCivil(int y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // March becomes month 0. For 1 April the month term is (153 * 1 + 2) / 5 = 31, the length of
    // March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 counts as year 1969 with day 306: era 4 gives 584388 and the rest 135080,
    // together 719468, so the result is 0.
    return int64_t(era) * 146097 + int64_t(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(yoe) + int(era) * 400 + (m <= 2);
}

bool parse(std::string_view s, int& y, unsigned& m, unsigned& d) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    auto digits = [&](size_t at, size_t n, int& out) {
        out = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int mm = 0, dd = 0;
    if (!digits(0, 4, y) || !digits(5, 2, mm) || !digits(8, 2, dd)) return false;
    if (y < 1970 || mm < 1 || mm > 12 || dd < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The comparison adds 1 for February in a leap year: 2024-02-29 passes, 2100-02-29 does not.
    if (dd > kDays[mm - 1] + (mm == 2 && leap)) return false;
    m = unsigned(mm);
    d = unsigned(dd);
    return true;
}

}  // namespace

std::string DailyChallengeDay::of(int64_t utcMicros) {
    // Division rounds toward zero, so times before 1970 need one day less: -1 microsecond gives
    // day -1, which is 1969-12-31.
    int64_t days = utcMicros / kMicrosPerDay - (utcMicros % kMicrosPerDay < 0 ? 1 : 0);
    int y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, m, d);
    return buf;
}

bool DailyChallengeDay::valid(std::string_view day) {
    int y;
    unsigned m, d;
    return parse(day, y, m, d);
}

std::optional<uint64_t> DailyChallengeDay::seed(std::string_view day) {
    if (!valid(day)) return std::nullopt;
    // FNV-1a over a fixed prefix and the day's text, then one splitmix round to spread the bits.
    uint64_t h = 1469598103934665603ull;
    // Unsigned products wrap at 2^64 by definition, so every platform gets the same bits. Changing
    // the prefix or a constant changes the seed of every day.
    for (char c : std::string_view("zest daily ")) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    for (char c : day) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    h += 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    return h & ((uint64_t(1) << 53) - 1);
}

std::optional<int64_t> DailyChallengeDay::nextStartMicros(std::string_view day) {
    int y;
    unsigned m, d;
    if (!parse(day, y, m, d)) return std::nullopt;
    return (daysFromCivil(y, m, d) + 1) * kMicrosPerDay;
}

}  // namespace zest
