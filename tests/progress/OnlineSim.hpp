#pragma once
// The game scene in the simulator with simulated online services from a scenario, for tests of
// the online flows: every reply's events are kept in order, with helpers to pick log lines,
// analytics names and service calls out of them.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../platform/TempDir.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

namespace zest::testing {

class OnlineSim {
public:
    using json = nlohmann::json;

    /// Starts a run with `scenario` as the services file ("" = offline), `settings` as the settings
    /// file ("" = the built-in ones) and the store kept in `dir` (so a later run is a later launch).
    OnlineSim(const TempDir& dir, const std::string& scenario, const std::string& settings = "") {
        SimOptions o;
        o.clock = "2024-01-01T00:00:00Z";
        o.seed = 11;
        o.storePath = dir.file("store.json");
        if (!scenario.empty()) {
            dir.write("services.json", scenario);
            o.servicesPath = dir.file("services.json");
        }
        if (!settings.empty()) {
            dir.write("settings.json", settings);
            o.settingsPath = dir.file("settings.json");
        }
        std::string error;
        sim = Simulator::create(o, error);
        EXPECT_TRUE(sim) << error;
    }
    ~OnlineSim() {
        if (sim) sim->finish();
    }

    json send(const json& cmd) {
        json reply = json::parse(sim->handle(cmd.dump()));
        EXPECT_TRUE(reply["ok"].get<bool>()) << cmd.dump() << " " << reply.dump();
        for (auto& e : reply["events"]) events.push_back(e);
        return reply;
    }
    void seconds(float s) { send({{"cmd", "step"}, {"seconds", s}}); }
    /// Collects what direct calls into the game recorded, running no frame.
    void collect() { send({{"cmd", "step"}, {"frames", 0}}); }
    json state() { return send({{"cmd", "state"}}); }
    json controller(const char* name) { return state()["controllers"][name]; }
    void ad(const char* event) { send({{"cmd", "ad"}, {"event", event}}); }

    std::vector<json> ofType(const std::string& type) const {
        std::vector<json> out;
        for (auto& e : events)
            if (e["type"] == type) out.push_back(e);
        return out;
    }
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (auto& e : ofType("log")) out.push_back(e["text"]);
        return out;
    }
    /// Log lines from the first one equal to `from` on.
    std::vector<std::string> logsFrom(const std::string& from) const {
        std::vector<std::string> all = logs(), out;
        bool on = false;
        for (auto& l : all) {
            on = on || l == from;
            if (on) out.push_back(l);
        }
        return out;
    }
    std::vector<std::string> analytics() const {
        std::vector<std::string> out;
        for (auto& e : ofType("analytics")) out.push_back(e["name"]);
        return out;
    }
    bool logged(const std::string& line) const {
        for (auto& l : logs())
            if (l == line) return true;
        return false;
    }
    bool loggedAsError(const std::string& line) const {
        for (auto& e : ofType("log"))
            if (e["text"] == line) return e["error"].get<bool>();
        return false;
    }
    int count(const std::string& type, const std::string& key, const std::string& value) const {
        int n = 0;
        for (auto& e : ofType(type)) n += e.value(key, "") == value;
        return n;
    }
    /// Frames run until `done` holds, at most `limitSeconds` of them.
    template <class F>
    bool runUntil(F done, float limitSeconds) {
        for (int i = 0; i < int(limitSeconds * 10); ++i) {
            if (done()) return true;
            seconds(0.1f);
        }
        return done();
    }

    std::unique_ptr<Simulator> sim;
    std::vector<json> events;
};

}  // namespace zest::testing
