// Which services a launch plays with: without a game server the offline set, which never reaches the
// network; with one the online set, whose connectivity check is the server's health. Either way a
// check that fails leaves the same "Error" line and "offlinePlay" event.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/headless/OfflineHttp.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

using namespace zest;
using nlohmann::json;

namespace {

// What one launch said: the texts of its "log" events and the names of its "analytics" events, in
// the order of the reply. Both stay empty when no simulator could be made.
struct Launch {
    std::vector<std::string> logs, analytics;
};

// Runs one launch for `frames` frames and reads the events of that single step reply, so `frames`
// must be long enough for the connectivity check to end. The caller owns `network` and can still
// ask it for its requests after the simulator is gone.
Launch play(const std::string& server, OfflineHttp& network, int frames) {
    SimOptions o;
    o.serverUrl = server;
    std::string error;
    auto sim = Simulator::create(o, error, &network);
    EXPECT_TRUE(sim) << error;
    Launch r;
    // EXPECT_TRUE records the failure but does not return, so this keeps the null pointer from
    // being used.
    if (!sim) return r;
    json reply = json::parse(sim->handle(R"({"cmd":"step","frames":)" + std::to_string(frames) + "}"));
    for (auto& e : reply["events"]) {
        if (e["type"] == "log") r.logs.push_back(e["text"]);
        if (e["type"] == "analytics") r.analytics.push_back(e["name"]);
    }
    return r;
}

// Compares whole strings, so a longer line that merely contains "Error" is not counted.
int count(const std::vector<std::string>& v, const std::string& x) { return int(std::count(v.begin(), v.end(), x)); }

}  // namespace

TEST(ServiceChoice, WithoutAServerNoRequestIsMadeAndTheCheckFailsAsOffline) {
    OfflineHttp network;  // records every request it is given
    Launch r = play("", network, 600);
    // The message after << is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(network.requested().empty()) << network.requested().front();
    EXPECT_EQ(count(r.logs, "Error"), 1);
    EXPECT_EQ(count(r.logs, "Success"), 0);
    EXPECT_EQ(count(r.analytics, "offlinePlay"), 1);
}

TEST(ServiceChoice, WithAServerTheCheckIsItsHealthAndNoAnswerIsTheSameOfflineLineAndEvent) {
    OfflineHttp network;
    Launch r = play("http://127.0.0.1:9/", network, 120);
    ASSERT_FALSE(network.requested().empty());
    // The address was given with a trailing slash, yet the path is joined with a single one.
    EXPECT_EQ(network.requested().front(), "http://127.0.0.1:9/v1/health");
    EXPECT_EQ(count(r.logs, "Error"), 1);
    EXPECT_EQ(count(r.analytics, "offlinePlay"), 1);
}

TEST(ServiceChoice, AServerAddressThatIsNotHttpOrSendsTheSecretInTheClearIsRefused) {
    struct Case {
        const char* url;
        const char* why;  ///< "" when the address is taken
    } cases[] = {
        {"ftp://example.test", "is not an http:// or https:// address"},
        {"example.test:8080", "is not an http:// or https:// address"},
        {"http://", "is not an http:// or https:// address"},
        {"http://h/with/path", "is not an http:// or https:// address"},
        {"http://h p", "is not an http:// or https:// address"},
        {"http://game.example.test:8080", "unencrypted"},
        {"http://192.168.1.20:8080", "unencrypted"},
        {"https://game.example.test", ""},
        {"http://localhost:8080/", ""},
        {"http://127.0.0.1:9", ""},
        {"http://[::1]:8080", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        SimOptions o;
        o.serverUrl = c.url;
        OfflineHttp network;
        std::string error;
        auto sim = Simulator::create(o, error, &network);
        EXPECT_EQ(bool(sim), !*c.why) << error;
        if (*c.why) EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}
