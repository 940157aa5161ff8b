#pragma once
// Vibration that reports each request as a "vibrate" trace event with its "ms", then passes it on.
#include "platform/Vibration.hpp"

namespace zest {

class Trace;

class TracingVibration : public Vibration {
public:
    explicit TracingVibration(Vibration& inner) : inner_(inner) {}
    void setTrace(Trace* trace) { trace_ = trace; }
    void vibrate(int milliseconds) override;

private:
    Vibration& inner_;
    Trace* trace_ = nullptr;
};

}  // namespace zest
