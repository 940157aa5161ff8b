#include "sim/SimOptions.hpp"

#include <charconv>

#include "platform/headless/FixedClock.hpp"

namespace zest {

namespace {

template <class T>
bool parseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

const char* SimOptions::usage() {
    return "usage: zest-sim [--seed N] [--store FILE] [--services FILE] [--settings FILE]\n"
           "                [--clock 2024-01-01T00:00:00Z] [--width W --height H] [--script FILE]\n"
           "                [--scene NAME]\n"
           "Reads one JSON command per line (standard input unless --script) and answers each with one\n"
           "JSON line on standard output. The protocol is described in docs/sim.md.\n";
}

bool SimOptions::parse(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        static const char* const kWithValue[] = {"--seed",  "--store",  "--services", "--settings", "--clock",
                                                 "--width", "--height", "--script",   "--scene"};
        bool known = false;
        for (const char* k : kWithValue) known = known || a == k;
        if (!known) {
            error = "unknown option " + a;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "option " + a + " needs a value";
            return false;
        }
        const std::string& v = args[++i];
        if (a == "--seed") {
            if (!parseNumber(v, o.seed)) return error = "--seed needs a whole number from 0 up, not \"" + v + "\"", false;
        } else if (a == "--width" || a == "--height") {
            int n = 0;
            if (!parseNumber(v, n) || n < 1 || n > 16384)
                return error = a + " needs a size in pixels from 1 to 16384, not \"" + v + "\"", false;
            (a == "--width" ? o.width : o.height) = n;
        } else if (a == "--clock") {
            if (!FixedClock::parseIso(v))
                return error = "--clock needs a UTC time like 2024-01-01T00:00:00Z, not \"" + v + "\"", false;
            o.clock = v;
        } else if (v.empty()) {
            return error = "option " + a + " needs a value", false;
        } else if (a == "--store") {
            o.storePath = v;
        } else if (a == "--services") {
            o.servicesPath = v;
        } else if (a == "--settings") {
            o.settingsPath = v;
        } else if (a == "--script") {
            o.scriptPath = v;
        } else if (a == "--scene") {
            o.scene = v;
        }
    }
    return true;
}

}  // namespace zest
