#pragma once
// The small browser services: console log, navigator.vibrate, Date.now, the page's full screen,
// and what the browser says of its user (reduced motion, language).
#include <string>

#include "platform/Clock.hpp"
#include "platform/LogSink.hpp"
#include "platform/Vibration.hpp"
#include "platform/Window.hpp"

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

/// The page's media query `prefers-reduced-motion: reduce`.
bool webPrefersReducedMotion();
/// The browser's first language (`navigator.language`, "de-DE"), or "".
std::string webLanguage();

/// The page's full screen, through the page's `Module.zestFullscreen` (web/index.html).
class WebWindow : public Window {
public:
    bool canToggleFullscreen() const override;
    void toggleFullscreen() override;
};

}  // namespace zest
