#pragma once
// The small browser services: console log, navigator.vibrate, Date.now.
#include "platform/Clock.hpp"
#include "platform/LogSink.hpp"
#include "platform/Vibration.hpp"

namespace zest {

class WebLogSink : public LogSink {
public:
    void write(std::string_view line, bool error) override;
};

class WebVibration : public Vibration {
public:
    void vibrate(int milliseconds) override;
};

class WebClock : public Clock {
public:
    int64_t utcMicros() const override;
};

}  // namespace zest
