#pragma once
// The desktop game's command line.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zest {

struct DesktopOptions {
    bool fullscreen = false;
    uint64_t seed = 0;         ///< 0: from the clock
    bool seedGiven = false;
    std::string servicesPath;  ///< empty: offline services
    std::string settingsPath;  ///< empty: the built-in settings
    std::string serverUrl;     ///< non-empty: the online services of this game server
    std::string screenshotPath;
    float screenshotAfter = 1;  ///< seconds of play before the screenshot
    /// Moments of the game played at a time of play (app/Moments: "arcade", "bomb", ...), in order.
    std::vector<std::pair<std::string, float>> moments;
    float quitAfter = 0;        ///< above 0: seconds of real time to play, then quit (the record saved)
    std::string scene;  ///< empty: the game
    std::string watchPath;  ///< a game recording to watch at the start (its JSON text)
    int width = 1280, height = 720;
    bool help = false;
    bool version = false;

    /// Reads the arguments after the program name; false with the reason in `error`.
    static bool parse(const std::vector<std::string>& args, DesktopOptions& out, std::string& error);
    static const char* usage();
};

}  // namespace zest
