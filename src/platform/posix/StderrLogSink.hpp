#pragma once
#include "platform/LogSink.hpp"

namespace zest {

/// Log lines to standard error, one per line; error lines start with "error: ".
class StderrLogSink : public LogSink {
public:
    void write(std::string_view line, bool error) override;
};

}  // namespace zest
