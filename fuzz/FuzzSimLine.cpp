// Fuzz target: the simulator's line parser answers any line with one JSON reply that says whether
// it ran, and a refused line runs nothing (the frame count stays).
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The demo scene: its frames are cheap, and the parser is the same for every scene.
    static std::unique_ptr<zest::Simulator> sim = [] {
        zest::SimOptions o;
        o.scene = "Demo";
        o.clock = "2024-01-01T00:00:00Z";
        std::string error;
        auto s = zest::Simulator::create(o, error);
        if (!s) std::abort();
        return s;
    }();
    std::string line(reinterpret_cast<const char*>(data), size);
    if (size > 4096 || line.find('\n') != std::string::npos) return -1;
    // Lines that would run long stretches of frames are left out: they test the game, not the parser.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object()) {
        for (const char* key : {"frames", "seconds"})
            if (j.contains(key) && j[key].is_number() && j[key].get<double>() > 100) return -1;
        if (j.contains("cmd") && j["cmd"] == "quit") return -1;
    }
    std::string before = nlohmann::json::parse(sim->handle(R"({"cmd":"hash"})"))["hash"];
    nlohmann::json reply = nlohmann::json::parse(sim->handle(line), nullptr, false);
    if (!reply.is_object() || !reply.contains("ok") || !reply["ok"].is_boolean() || !reply.contains("frame") ||
        !reply["events"].is_array())
        std::abort();
    if (!reply["ok"].get<bool>()) {
        if (!reply.contains("error") || !reply["error"].is_string() || reply["error"].get<std::string>().empty()) std::abort();
        std::string after = nlohmann::json::parse(sim->handle(R"({"cmd":"hash"})"))["hash"];
        if (after != before) std::abort();  // a refused command ran nothing
    }
    return 0;
}
