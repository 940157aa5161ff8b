#pragma once
// Plain log lines, ordinary or error, to the platform's sink and to an optional tap (the simulator).
#include <functional>
#include <string>
#include <string_view>

namespace zest {

class LogSink;

class Log {
public:
    using Tap = std::function<void(std::string_view text, bool error)>;
    void setSink(LogSink* sink) { sink_ = sink; }
    void setTap(Tap tap) { tap_ = std::move(tap); }
    void line(std::string_view text);
    void error(std::string_view text);

private:
    void write(std::string_view text, bool error);
    LogSink* sink_ = nullptr;
    Tap tap_;
};

}  // namespace zest
