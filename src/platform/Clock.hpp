#pragma once
#include <cstdint>

namespace zest {

/// Wall-clock time for date stamps (not for game timing).
class Clock {
public:
    virtual ~Clock() = default;
    /// Microseconds since 1970-01-01 00:00:00 UTC.
    virtual int64_t utcMicros() const = 0;
};

}  // namespace zest
