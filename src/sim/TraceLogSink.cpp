/*
 * Turns log lines into "log" trace events, queueing them until attach supplies the trace.
 */
#include "sim/TraceLogSink.hpp"

#include "engine/core/Trace.hpp"

namespace zest {

void TraceLogSink::attach(Trace& trace) {
    trace_ = &trace;
    // trace_ is already set, so write emits these lines rather than growing early_ during the
    // loop.
    for (auto& [text, error] : early_) write(text, error);
    early_.clear();
}

void TraceLogSink::write(std::string_view line, bool error) {
    if (!trace_) {
        early_.emplace_back(std::string(line), error);
        return;
    }
    if (trace_->enabled()) trace_->emit("log", {{"text", line}, {"error", error}});  // no copy of the line when off
}

}  // namespace zest
