/*
 * Turns the desktop program's arguments into a DesktopOptions and holds the help text for them.
 * parse() walks the arguments once from left to right, storing as it goes, and the first one it
 * cannot take ends the walk with a message in error. Numbers, the window size and the start of the
 * server address are checked here; paths and names are stored as given and first put to use by
 * main(). main() prints usage() to stderr after a failed parse and to stdout when help was asked
 * for.
 */
#include "desktop/DesktopOptions.hpp"

#include <charconv>
#include <cstdlib>

namespace zest {

const char* DesktopOptions::usage() {
    return "usage: zest [options]\n"
           "  --fullscreen          start full screen (F11 switches)\n"
           "  --seed N              seed of the game's random draws (default: from the clock)\n"
           "  --services FILE       simulated online services from a scenario file (default: offline)\n"
           "  --settings FILE       settings file of identifiers (JSON object of strings)\n"
           "  --server URL          play online with this game server (http://host:port)\n"
           "  --scene NAME          start another scene (Showcase: every picture and effect)\n"
           "  --size WxH            window size in points (default 1280x720)\n"
           "  --screenshot FILE     render to a PNG file after --after seconds of play, then quit\n"
           "  --after SECONDS       play time before the screenshot (default 1)\n"
           "  --moment NAME@SECONDS play a moment of the game then (modes, arcade, daily, bomb, freeze, frenzy,\n"
           "                        combo, coins, penalty, popups, end, house, best, shop, backgrounds,\n"
           "                        restore, leaderboard; repeatable), e.g. --moment arcade@1 --moment bomb@4\n"
           "  --watch FILE          watch the recorded game in FILE (a recording's JSON text, as\n"
           "                        GET /v1/recordings/{id} gives it) at the start\n"
           "  --version             print the version and quit\n"
           "  --quit-after SECONDS  play SECONDS of real time, then quit\n"
           "  --help                this text\n";
}

// Options not named keep what the struct held, and one given twice takes its last value, except
// moments, which add up. After false the struct may be partly filled.
bool DesktopOptions::parse(const std::vector<std::string>& args, DesktopOptions& o, std::string& error) {
    // Steps i onto the value, so the loop's own ++i then moves on to the next option. Whatever
    // follows is taken, even text that starts with two dashes.
    auto value = [&](size_t& i, std::string& out) {
        if (i + 1 >= args.size()) {
            error = args[i] + " needs a value";
            return false;
        }
        out = args[++i];
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--help" || a == "-h") {
            // The walk goes on, so a wrong argument after this one still fails the parse.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--seed") {
            if (!value(i, v)) return false;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), o.seed);
            // ec catches text without leading digits and numbers beyond 64 bits; p catches a tail,
            // as in 12x, where reading stops at the x.
            if (ec != std::errc() || p != v.data() + v.size()) return error = "--seed wants a whole number, not \"" + v + "\"", false;
            // Lets main() tell an explicit seed of 0 from no seed at all.
            o.seedGiven = true;
        } else if (a == "--services") {
            if (!value(i, o.servicesPath)) return false;
        } else if (a == "--settings") {
            if (!value(i, o.settingsPath)) return false;
        } else if (a == "--server") {
            if (!value(i, o.serverUrl)) return false;
            if (o.serverUrl.rfind("http://", 0) != 0 && o.serverUrl.rfind("https://", 0) != 0)
                return error = "--server wants an http:// or https:// address, not \"" + o.serverUrl + "\"", false;
        } else if (a == "--scene") {
            if (!value(i, o.scene)) return false;
        } else if (a == "--watch") {
            if (!value(i, o.watchPath)) return false;
        } else if (a == "--screenshot") {
            if (!value(i, o.screenshotPath)) return false;
        } else if (a == "--after") {
            if (!value(i, v)) return false;
            char* end = nullptr;
            o.screenshotAfter = std::strtof(v.c_str(), &end);
            // The negated test also refuses nan, which strtof accepts: comparisons with it are
            // false, so a plain < 0 would let it through.
            if (end == v.c_str() || *end || !(o.screenshotAfter >= 0) || o.screenshotAfter > 3600)
                return error = "--after wants seconds from 0 to 3600, not \"" + v + "\"", false;
        } else if (a == "--moment") {
            if (!value(i, v)) return false;
            size_t at = v.find('@');
            char* end = nullptr;
            float t = at == std::string::npos ? -1 : std::strtof(v.c_str() + at + 1, &end);
            if (at == std::string::npos || at == 0 || !end || *end || !(t >= 0) || t > 3600)
                return error = "--moment wants NAME@SECONDS, like bomb@4.5, not \"" + v + "\"", false;
            o.moments.emplace_back(v.substr(0, at), t);
        } else if (a == "--quit-after") {
            if (!value(i, v)) return false;
            char* end = nullptr;
            o.quitAfter = std::strtof(v.c_str(), &end);
            // Zero is refused because main() reads it as no limit.
            if (end == v.c_str() || *end || !(o.quitAfter > 0) || o.quitAfter > 86400)
                return error = "--quit-after wants seconds above 0, up to 86400, not \"" + v + "\"", false;
        } else if (a == "--size") {
            if (!value(i, v)) return false;
            size_t x = v.find('x');
            int w = 0, h = 0;
            bool ok = x != std::string::npos &&
                      std::from_chars(v.data(), v.data() + x, w).ptr == v.data() + x &&
                      std::from_chars(v.data() + x + 1, v.data() + v.size(), h).ptr == v.data() + v.size();
            // The error codes of from_chars need no look: an empty or overflowing half leaves its
            // 0 in place, which the lower bound of 64 refuses.
            if (!ok || w < 64 || h < 64 || w > 16384 || h > 16384) return error = "--size wants WxH, like 1280x720, not \"" + v + "\"", false;
            o.width = w, o.height = h;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

}  // namespace zest
