#pragma once
// One launch of the game in the simulator against a game server: the store in a directory (so a
// later run is a later launch of the same device), the network through libcurl, frames stepped
// with a millisecond of real time each so the server's answers come in while the game plays.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "../platform/TempDir.hpp"
#include "platform/KeyValueStore.hpp"
#include "platform/curl/CurlHttp.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

namespace zest::testing {

class OnlineRun {
public:
    using json = nlohmann::json;

    OnlineRun(const TempDir& dir, const std::string& serverUrl, const std::string& settings = "",
              const std::string& storeName = "store.json", const std::function<void(SimOptions&)>& tune = {}) {
        SimOptions o;
        o.seed = 7;
        o.storePath = dir.file(storeName);
        o.serverUrl = serverUrl;
        if (tune) tune(o);
        json s = settings.empty() ? json::object() : json::parse(settings);
        if (!s.contains("serverTimeoutSeconds")) s["serverTimeoutSeconds"] = "2";
        dir.write("online-settings.json", s.dump());
        o.settingsPath = dir.file("online-settings.json");
        std::string error;
        sim = Simulator::create(o, error, &network);
        EXPECT_TRUE(sim) << error;
    }
    ~OnlineRun() {
        if (sim) sim->finish();
    }

    json send(const std::string& line) {
        json reply = json::parse(sim->handle(line));
        EXPECT_TRUE(reply["ok"].get<bool>()) << line << " " << reply.dump();
        for (auto& e : reply["events"]) events.push_back(e);
        return reply;
    }
    /// Steps frames (about a millisecond of real time each) until `done` holds or `seconds` of real
    /// time have passed; says whether it held.
    bool until(const std::function<bool()>& done, double seconds = 15) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            send(R"({"cmd":"step","frames":1})");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool untilLogged(const std::string& text, double seconds = 15) {
        return until([&] { return lines(text) > 0; }, seconds);
    }
    /// Log lines holding `text`.
    int lines(const std::string& text) const {
        int n = 0;
        for (auto& e : events)
            if (e["type"] == "log" && e["text"].get<std::string>().find(text) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e["type"] == "log") out.push_back(e["text"]);
        return out;
    }
    std::vector<std::string> analytics() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e["type"] == "analytics") out.push_back(e["name"]);
        return out;
    }
    int cloudCalls(const std::string& action) const {
        int n = 0;
        for (auto& e : events) n += e["type"] == "cloud" && e["action"] == action;
        return n;
    }
    json state() { return send(R"({"cmd":"state"})"); }

    CurlHttp network;
    std::unique_ptr<Simulator> sim;
    std::vector<json> events;
};

/// `lines` holds `expected` in this order (other lines may come between).
inline ::testing::AssertionResult inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& l : lines)
        if (at < expected.size() && l.rfind(expected[at], 0) == 0) ++at;
    if (at == expected.size()) return ::testing::AssertionSuccess();
    std::string all;
    for (auto& l : lines) all += "\n  " + l;
    return ::testing::AssertionFailure() << "missing in order: \"" << expected[at] << "\" in" << all;
}

}  // namespace zest::testing
