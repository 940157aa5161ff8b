/*
 * Turns the command-line arguments into a SimOptions value, or into a one-line reason why they
 * cannot be used. A single pass handles the flags first, then the options that take the next
 * argument as their value, and checks numbers, sizes and times on the spot. Which options exclude
 * each other is checked after the pass, so their order does not matter. When an option is
 * repeated, the last value wins.
 */
#include "sim/SimOptions.hpp"

#include <charconv>
#include <cstdlib>

#include "app/Scenes.hpp"
#include "platform/headless/FixedClock.hpp"

namespace zest {

namespace {

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12x" fails on the end test, and an empty or overflowing text fails on the error code. For an
// unsigned type a minus sign is refused too.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

const char* SimOptions::usage() {
    return "usage: zest-sim [--seed N] [--store FILE] [--services FILE] [--settings FILE] [--server URL]\n"
           "                [--clock 2024-01-01T00:00:00Z] [--width W --height H] [--script FILE]\n"
           "                [--scene NAME] [--record FILE | --replay FILE] [--trace FILE]\n"
           "                [--autoplay[=SKILL]] [--seconds S]\n"
           "Reads one JSON command per line (standard input unless --script) and answers each with one\n"
           "JSON line on standard output. The protocol is described in docs/sim.md. With --server URL the\n"
           "online services are those of that game server (docs/server.md).\n";
}

bool SimOptions::parse(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
    o.toolScenes = registerToolScenes;  // the command line can start every scene (--scene)
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            // The pass goes on after --help, so a bad argument later in the line is still reported
            // as an error.
            o.help = true;
            continue;
        }
        if (a == "--autoplay" || a.rfind("--autoplay=", 0) == 0) {
            o.autoplay = true;
            // "--autoplay" is 10 characters long, so anything longer has the "=" and the skill
            // starts at index 11. "--autoplay=" leaves an empty text, which is refused below.
            if (a.size() > 10) {
                std::string v = a.substr(11);
                double skill = -1;
                char* end = nullptr;
                skill = std::strtod(v.c_str(), &end);
                if (v.empty() || *end != '\0' || !(skill >= 0 && skill <= 1))
                    return error = "--autoplay=SKILL needs a skill from 0 to 1, not \"" + v + "\"", false;
                o.skill = skill;
            }
            continue;
        }
        static const char* const kWithValue[] = {"--seed",  "--store",  "--services", "--settings", "--clock",
                                                 "--width", "--height", "--script",   "--scene",    "--record",
                                                 "--replay", "--seconds", "--trace", "--server"};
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
        // Moves the index past the value, so the loop does not read it as an option.
        const std::string& v = args[++i];
        if (a == "--seed") {
            if (!parseNumber(v, o.seed)) return error = "--seed needs a whole number from 0 up, not \"" + v + "\"", false;
        } else if (a == "--width" || a == "--height") {
            int n = 0;
            if (!parseNumber(v, n) || n < 1 || n > 16384)
                return error = a + " needs a size in pixels from 1 to 16384, not \"" + v + "\"", false;
            (a == "--width" ? o.width : o.height) = n;
        } else if (a == "--clock") {
            // Only checked here and kept as text; Simulator::create parses it again and uses the
            // result without a test.
            if (!FixedClock::parseIso(v))
                return error = "--clock needs a UTC time like 2024-01-01T00:00:00Z, not \"" + v + "\"", false;
            o.clock = v;
        } else if (a == "--seconds") {
            char* end = nullptr;
            double secs = std::strtod(v.c_str(), &end);
            // The limit is 10,000,000 frames at 60 a second, the same as the "autoplay" command
            // accepts. The negated test also refuses NaN, which strtod can return.
            if (v.empty() || *end != '\0' || !(secs >= 0 && secs <= 10'000'000 / 60.0))
                return error = "--seconds needs a number of seconds from 0 to 166666, not \"" + v + "\"", false;
            o.autoplaySeconds = secs;
        } else if (v.empty()) {
            // An empty string in these fields means the option was not given, so an empty value
            // would otherwise be ignored without a word.
            return error = "option " + a + " needs a value", false;
        } else if (a == "--store") {
            o.storePath = v;
        } else if (a == "--services") {
            o.servicesPath = v;
        } else if (a == "--settings") {
            o.settingsPath = v;
        } else if (a == "--server") {
            o.serverUrl = v;
        } else if (a == "--script") {
            o.scriptPath = v;
        } else if (a == "--scene") {
            o.scene = v;
        } else if (a == "--record") {
            o.recordPath = v;
        } else if (a == "--replay") {
            o.replayPath = v;
        } else if (a == "--trace") {
            o.tracePath = v;
        }
    }
    if (!o.serverUrl.empty() && (!o.recordPath.empty() || !o.replayPath.empty()))
        return error = "--server goes with neither --record nor --replay: a recording plays back without a server", false;
    if (!o.replayPath.empty() && (!o.recordPath.empty() || !o.scriptPath.empty()))
        return error = "--replay reads its commands from the recording: it goes with neither --record nor --script", false;
    return true;
}

}  // namespace zest
