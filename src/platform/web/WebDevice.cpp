#include "platform/web/WebDevice.hpp"

#include <emscripten.h>

#include <string>

namespace {
// clang-format off
EM_JS(void, zest_console, (const char* text, int error), {
    var s = UTF8ToString(text);
    if (error) console.error(s); else console.log(s);
});
EM_JS(void, zest_vibrate, (int ms), {
    try { if (navigator.vibrate) navigator.vibrate(ms); } catch (e) {}
});
EM_JS(double, zest_now_ms, (), { return Date.now(); });
// clang-format on
}  // namespace

namespace zest {

void WebLogSink::write(std::string_view line, bool error) { zest_console(std::string(line).c_str(), error ? 1 : 0); }

void WebVibration::vibrate(int milliseconds) { zest_vibrate(milliseconds); }

int64_t WebClock::utcMicros() const { return static_cast<int64_t>(zest_now_ms()) * 1000; }

}  // namespace zest
