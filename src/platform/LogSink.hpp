#pragma once
#include <string_view>

namespace zest {

/// Where log lines go: stderr on desktop, the console in a browser, a buffer in tests.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(std::string_view line, bool error) = 0;
};

}  // namespace zest
