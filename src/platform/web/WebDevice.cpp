/*
 * Thin calls from the platform interfaces into the browser: the C++ side passes numbers or C
 * strings to small script functions and turns the answers back into C++ types. Nothing is kept
 * between calls, so they need no particular order.
 */
#include "platform/web/WebDevice.hpp"

#include <emscripten.h>

#include <cstdlib>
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
EM_JS(int, zest_reduced_motion, (), {
    try { return window.matchMedia && matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0; } catch (e) { return 0; }
});
// Returns a malloc'd, zero-terminated copy that the caller must free. The + 1 makes room for the
// zero: "de-DE" takes 6 bytes.
EM_JS(char*, zest_language, (), {
    var l = '';
    try { l = (navigator.languages && navigator.languages[0]) || navigator.language || ''; } catch (e) {}
    var s = String(l).slice(0, 32), n = lengthBytesUTF8(s) + 1, p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});
EM_JS(int, zest_can_fullscreen, (), {
    return Module.zestFullscreen && Module.zestFullscreen.available() ? 1 : 0;
});
EM_JS(void, zest_toggle_fullscreen, (), {
    if (Module.zestFullscreen) Module.zestFullscreen.toggle();
});
// clang-format on
}  // namespace

namespace zest {

// A string_view need not end in a zero, which UTF8ToString looks for, hence the std::string copy.
void WebLogSink::write(std::string_view line, bool error) { zest_console(std::string(line).c_str(), error ? 1 : 0); }

void WebVibration::vibrate(int milliseconds) { zest_vibrate(milliseconds); }

// Date.now counts whole milliseconds, so the result moves in steps of 1000: 1500 ms gives 1500000.
int64_t WebClock::utcMicros() const { return static_cast<int64_t>(zest_now_ms()) * 1000; }

bool webPrefersReducedMotion() { return zest_reduced_motion() != 0; }

std::string webLanguage() {
    char* l = zest_language();
    std::string out = l ? l : "";
    std::free(l);
    return out;
}

bool WebWindow::canToggleFullscreen() const { return zest_can_fullscreen() != 0; }

void WebWindow::toggleFullscreen() { zest_toggle_fullscreen(); }

}  // namespace zest
