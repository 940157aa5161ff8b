/*
 * Traces the requested duration, then forwards it unchanged; with no trace set it only forwards.
 */
#include "sim/TracingVibration.hpp"

#include "engine/core/Trace.hpp"

namespace zest {

void TracingVibration::vibrate(int milliseconds) {
    if (trace_) trace_->emit("vibrate", {{"ms", milliseconds}});
    inner_.vibrate(milliseconds);
}

}  // namespace zest
