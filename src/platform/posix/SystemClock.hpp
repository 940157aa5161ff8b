#pragma once
#include "platform/Clock.hpp"

namespace zest {

/// The machine's wall clock.
class SystemClock : public Clock {
public:
    int64_t utcMicros() const override;
};

}  // namespace zest
