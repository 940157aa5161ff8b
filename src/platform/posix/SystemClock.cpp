/*
 * Reads the system clock as whole microseconds since its epoch, dropping finer digits.
 */
#include "platform/posix/SystemClock.hpp"

#include <chrono>

namespace zest {

int64_t SystemClock::utcMicros() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace zest
