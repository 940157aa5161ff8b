#pragma once
// The day of the daily challenge and its seed. Every player plays the same classic game on one UTC
// day: the game derives the day's seed from the date with this function, and the game server names
// the same seed, since it builds this very file in. Days change at 00:00 UTC.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zest {

class DailyChallengeDay {
public:
    /// The UTC day of `utcMicros` (microseconds since 1970-01-01 00:00:00 UTC) as "YYYY-MM-DD".
    static std::string of(int64_t utcMicros);
    /// Whether `day` is a real calendar day written "YYYY-MM-DD" (years 1970 to 9999).
    static bool valid(std::string_view day);
    /// The seed of the day's game: the same on every device and on the server, below 2^53 so a JSON
    /// number carries it exactly everywhere. Nothing for a text that is no valid day.
    static std::optional<uint64_t> seed(std::string_view day);
    /// Microseconds since 1970 at 00:00:00 UTC of the day after `day` (nothing for an invalid day).
    static std::optional<int64_t> nextStartMicros(std::string_view day);
};

}  // namespace zest
