#pragma once
// The simulator's log: every line becomes a "log" trace event with its "text" and "error". Lines
// written before the world's trace exists (a store file found corrupt at start) are held and
// reported as soon as it is attached, in order.
#include <string>
#include <vector>

#include "platform/LogSink.hpp"

namespace zest {

class Trace;

class TraceLogSink : public LogSink {
public:
    void attach(Trace& trace);
    void write(std::string_view line, bool error) override;

private:
    Trace* trace_ = nullptr;
    std::vector<std::pair<std::string, bool>> early_;
};

}  // namespace zest
