#pragma once
// Driving the simulator from tests: the library in-process (one line in, one reply out) and the real
// zest-sim binary (a script in, its reply lines and exit status out).
#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "../platform/TempDir.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

namespace zest::testing {

/// The simulator's reply to one line, which must be exactly one line of JSON.
inline nlohmann::json reply(Simulator& sim, const std::string& line) {
    std::string text = sim.handle(line);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "a reply is one line";
    return nlohmann::json::parse(text);
}

/// As `reply`, for a line that must succeed.
inline nlohmann::json ok(Simulator& sim, const std::string& line) {
    nlohmann::json r = reply(sim, line);
    EXPECT_TRUE(r["ok"].get<bool>()) << line << " -> " << r.dump();
    return r;
}

/// The events of one type in a reply, in order.
inline std::vector<nlohmann::json> eventsOfType(const nlohmann::json& r, const std::string& type) {
    std::vector<nlohmann::json> out;
    for (auto& e : r["events"])
        if (e["type"] == type) out.push_back(e);
    return out;
}

/// The simulator library in the test's process, driven one command at a time: every reply's events
/// are kept in order, and a command that must work and does not fails the test.
class SimRun {
public:
    using json = nlohmann::json;

    explicit SimRun(const SimOptions& options) {
        std::string error;
        sim = Simulator::create(options, error);
        EXPECT_TRUE(sim) << error;
    }
    json send(const json& cmd, bool mustWork = true) {
        json r = json::parse(sim->handle(cmd.dump()));
        if (mustWork) EXPECT_TRUE(r["ok"].get<bool>()) << cmd.dump() << " -> " << r.dump();
        for (auto& e : r["events"]) events.push_back(e);
        return r;
    }
    json seconds(double s) { return send({{"cmd", "step"}, {"seconds", s}}); }
    json frames(int n) { return send({{"cmd", "step"}, {"frames", n}}); }
    json state() { return send({{"cmd", "state"}}); }
    /// How many of the events kept are of `type` with `key` equal to `value`.
    int count(const std::string& type, const std::string& key, const std::string& value) const {
        int n = 0;
        for (auto& e : events) n += e["type"] == type && e.value(key, "") == value;
        return n;
    }

    std::unique_ptr<Simulator> sim;
    std::vector<json> events;
};

/// What the zest-sim binary wrote and how it ended.
struct SimProcess {
    int exitCode = -1;  ///< -1 when it did not end by itself
    std::vector<std::string> lines;
    /// Each line read as JSON (a line that is none reads as discarded).
    std::vector<nlohmann::json> replies() const {
        std::vector<nlohmann::json> out;
        for (auto& l : lines) out.push_back(nlohmann::json::parse(l, nullptr, false));
        return out;
    }
};

/// Runs zest-sim with `args` on `input` (written to a file in `dir`; its stderr goes there too);
/// `env` is put before the command (e.g. "TZ=Asia/Tokyo").
inline SimProcess runSimBinary(const std::string& args, const std::string& input, const TempDir& dir,
                               const std::string& env = "") {
    dir.write("input.jsonl", input);
    std::string cmd = (env.empty() ? "" : env + " ") + ZEST_SIM_PATH + " " + args + " < " + dir.file("input.jsonl") +
                      " 2>" + dir.file("stderr.txt");
    SimProcess run;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return run;
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int status = ::pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream ss(out);
    for (std::string line; std::getline(ss, line);) run.lines.push_back(line);
    return run;
}

}  // namespace zest::testing
