// Fuzz target: the simulator's line parser answers any line with one JSON reply that says whether
// it ran, and a refused line runs nothing (the state's hash stays). An input is either a line as it
// is or, when its first byte is even, the makings of a command: the rest of the bytes choose a
// command, which of its fields to give and a value of some type for each, so most such lines get past
// the parser and run (or are refused for one field). At exit the target says how many lines ran.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <iterator>
#include <string>
#include <vector>

#include "app/Scenes.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

namespace {

long lines = 0;
long ran = 0;

// Reads the bytes of an input one at a time; 0 once they are used up.
struct Bytes {
    const uint8_t* p;
    size_t n;
    uint8_t next() { return n ? (--n, *p++) : 0; }
};

const char* const kWords[] = {"began", "moved", "stationary", "ended", "canceled", "world", "screen", "back",
                              "Ball", "Canvas/Panel/ThrowButton", "Canvas/Panel", "loaded", "failed", "shown",
                              "watched", "closed", "classic", "arcade", "zen", "", "x"};

nlohmann::json valueOf(Bytes& b) {
    uint8_t kind = b.next();
    int8_t small = int8_t(b.next());
    switch (kind % 9) {
        case 0: return small % 2;                                  // a whole number, frames included
        case 1: return small / 16.0;                               // a number
        case 2: return kWords[uint8_t(small) % std::size(kWords)];  // a word of the protocol
        case 3: return bool(small & 1);
        case 4: return nlohmann::json::array({small / 4.0, int8_t(b.next()) / 4.0});  // a point
        case 5: return nullptr;
        case 6: return nlohmann::json::object();
        case 7: return int64_t(small) << 40;                       // out of any range
        default: return std::string(1, char(small));
    }
}

struct Command {
    const char* name;
    std::vector<const char*> fields;
};
const Command kCommands[] = {
    {"step", {"frames", "seconds"}},
    {"touch", {"phase", "x", "y", "finger", "space"}},
    {"swipe", {"from", "to", "frames", "finger", "space"}},
    {"slice", {"name", "id", "frames", "span", "angle", "finger"}},
    {"key", {"key"}},
    {"focus", {"value"}},
    {"press", {"path"}},
    {"ad", {"event"}},
    {"state", {}},
    {"hash", {}},
    {"autoplay", {"frames", "seconds", "skill", "mode"}},
};

// A command of the protocol with some of its fields (and now and then one it does not have).
std::string commandOf(Bytes b) {
    const Command& c = kCommands[b.next() % std::size(kCommands)];
    nlohmann::json line = {{"cmd", c.name}};
    uint8_t given = b.next();
    for (size_t i = 0; i < c.fields.size(); ++i)
        if (given & (1u << i)) line[c.fields[i]] = valueOf(b);
    if (given & 0x80) line["unknown"] = valueOf(b);
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string hashOf(zest::Simulator& sim) { return nlohmann::json::parse(sim.handle(R"({"cmd":"hash"})"))["hash"]; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The demo scene: its frames are cheap, and the parser is the same for every scene.
    static std::unique_ptr<zest::Simulator> sim = [] {
        zest::SimOptions o;
        o.scene = "Demo";
        o.toolScenes = zest::registerToolScenes;
        o.clock = "2024-01-01T00:00:00Z";
        std::string error;
        auto s = zest::Simulator::create(o, error);
        if (!s) std::abort();
        std::atexit([] { std::fprintf(stderr, "simline: %ld of %ld lines ran a command\n", ran, lines); });
        return s;
    }();
    // The hash of the state as the last line left it; a line that ran makes it stale.
    static std::string known;
    static bool stale = true;

    if (size == 0) return -1;
    std::string line = data[0] % 2 == 0 ? commandOf(Bytes{data + 1, size - 1})
                                        : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    if (line.find('\n') != std::string::npos) return -1;
    // Lines that would run more than a frame are left out: they test the game (and its audio mixing,
    // which is most of a frame), not the parser. A swipe or a slice runs several frames unless told.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object()) {
        for (const char* key : {"frames", "seconds"})
            if (j.contains(key) && j[key].is_number() && j[key].get<double>() > 1) return -1;
        if (j.contains("cmd") && (j["cmd"] == "swipe" || j["cmd"] == "slice") && !j.contains("frames")) return -1;
        if (j.contains("cmd") && j["cmd"] == "quit") return -1;
    }
    if (stale) known = hashOf(*sim), stale = false;
    ++lines;
    nlohmann::json reply = nlohmann::json::parse(sim->handle(line), nullptr, false);
    if (!reply.is_object() || !reply.contains("ok") || !reply["ok"].is_boolean() || !reply.contains("frame") ||
        !reply["events"].is_array())
        std::abort();
    if (reply["ok"].get<bool>()) {
        ++ran;
        stale = true;
        return 0;
    }
    if (!reply.contains("error") || !reply["error"].is_string() || reply["error"].get<std::string>().empty()) std::abort();
    if (hashOf(*sim) != known) std::abort();  // a refused command ran nothing
    return 0;
}
