/*
 * Turns a UTC time such as 2024-02-29T12:30:00.5Z into microseconds since 1970, or nullopt when
 * the form differs or the date does not exist. Small readers move one shared position through the
 * text, and the ranges are checked before the date arithmetic.
 */
#include "platform/headless/FixedClock.hpp"

namespace zest {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (valid for every year).
int64_t daysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969
    // with era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 gives 0.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : kDays[m - 1];
}

// Reads exactly `n` digits at `pos`.
bool digits(std::string_view s, size_t& pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    out = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    pos += n;
    return true;
}

bool expect(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<int64_t> FixedClock::parseIso(std::string_view s) {
    size_t p = 0;
    int y, mo, d, h, mi, sec;
    if (!digits(s, p, 4, y) || !expect(s, p, '-') || !digits(s, p, 2, mo) || !expect(s, p, '-') ||
        !digits(s, p, 2, d) || !expect(s, p, 'T') || !digits(s, p, 2, h) || !expect(s, p, ':') ||
        !digits(s, p, 2, mi) || !expect(s, p, ':') || !digits(s, p, 2, sec))
        return std::nullopt;
    int64_t micros = 0;
    if (p < s.size() && s[p] == '.') {
        ++p;
        int64_t scale = 100000;
        size_t start = p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
            // A fraction of .5 adds 500000. From the seventh digit on scale is 0, so further
            // digits are accepted but add nothing.
            micros += (s[p] - '0') * scale;
            scale /= 10;
            ++p;
        }
        if (p == start) return std::nullopt;
    }
    if (!expect(s, p, 'Z') || p != s.size()) return std::nullopt;
    // The month is tested first because daysInMonth uses it as an index. A leap second, 60, is
    // refused.
    if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    int64_t seconds = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + sec;
    return seconds * 1000000 + micros;
}

}  // namespace zest
