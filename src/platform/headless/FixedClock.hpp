#pragma once
// A clock that stands still at a given UTC instant, so that date stamps are reproducible.
#include <optional>
#include <string_view>

#include "platform/Clock.hpp"

namespace zest {

class FixedClock : public Clock {
public:
    explicit FixedClock(int64_t utcMicros = 0) : micros_(utcMicros) {}
    int64_t utcMicros() const override { return micros_; }
    void set(int64_t utcMicros) { micros_ = utcMicros; }

    /// Microseconds since 1970 of an ISO 8601 UTC time "YYYY-MM-DDTHH:MM:SS[.fraction]Z", or nothing
    /// when the text is not one (including impossible dates such as February 30).
    static std::optional<int64_t> parseIso(std::string_view text);

private:
    int64_t micros_;
};

}  // namespace zest
