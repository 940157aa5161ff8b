#pragma once
// The game scene in the simulator with simulated online services from a scenario, for tests of
// the online flows: every reply's events are kept in order, with helpers to pick log lines,
// analytics names and service calls out of them.
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../common/SimDriver.hpp"
#include "../platform/TempDir.hpp"

namespace zest::testing {

class OnlineSim : public SimRun {
public:
    /// Starts a run with `scenario` as the services file ("" = offline), `settings` as the settings
    /// file ("" = the built-in ones) and the store kept in `dir` (so a later run is a later launch).
    OnlineSim(const TempDir& dir, const std::string& scenario, const std::string& settings = "")
        : SimRun(optionsFor(dir, scenario, settings)) {}
    ~OnlineSim() {
        if (sim) sim->finish();
    }
    /// Collects what direct calls into the game recorded, running no frame.
    void collect() { send({{"cmd", "step"}, {"frames", 0}}); }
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
    /// Frames run until `done` holds, at most `limitSeconds` of them.
    template <class F>
    bool runUntil(F done, float limitSeconds) {
        for (int i = 0; i < int(limitSeconds * 10); ++i) {
            if (done()) return true;
            seconds(0.1f);
        }
        return done();
    }

private:
    static SimOptions optionsFor(const TempDir& dir, const std::string& scenario, const std::string& settings) {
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
        return o;
    }
};

}  // namespace zest::testing
