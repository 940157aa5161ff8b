// Every online call failing at its stage: a generated set of service scenarios (docs/services.md),
// each starting from one in which everything works and turning one call into an error, a
// cancellation or an answer so late it never comes (the simulated services' timeout); a few give a
// malformed answer. In each, the start-up leaves the failure's line in the log once, a whole
// classic game is autoplayed to its game-over screen and the local record is intact. The online
// services go through the same against a real zest-server behind a proxy that fails each call in
// turn: an error status, a body that is not JSON, an answer that never comes, and no server at all.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"
#ifdef ZEST_SERVER_PATH
#include <cctype>

#include "../online/OnlineRun.hpp"
#include "../online/ZestServer.hpp"
#endif

using namespace zest;
using nlohmann::json;

namespace {

json everythingWorks() {
    return json::parse(R"({
        "connectivity": {"result": "ok"},
        "gameService": {"signIn": {"result": "ok", "frames": 3}, "displayName": "Ann", "userId": "g-ann",
                        "authCode": "code-1", "reportScore": {"result": "ok"}},
        "dependencies": {"status": "Available"},
        "auth": {"signIn": {"result": "ok"}, "userId": "u-ann"},
        "cloud": {"read": {"result": "ok"}, "write": {"result": "ok"}},
        "remoteConfig": {"fetch": {"result": "ok"}, "values": {"useAdMob": false}},
        "secondAds": {"load": {"result": "ok"}}})");
}

struct Stage {
    const char* name;
    json::json_pointer plan;
    const char* failedLine;     ///< the line an error leaves
    const char* cancelledLine;  ///< the line a cancellation leaves
    bool inPlay;                ///< the call is made in play, not at start-up
};

const Stage kStages[] = {
    {"connectivity", json::json_pointer("/connectivity"), "Error", "Error", false},
    {"game-service sign-in", json::json_pointer("/gameService/signIn"), "Could not connect to google play sign in",
     "Could not connect to google play sign in", false},
    {"authentication sign-in", json::json_pointer("/auth/signIn"), "SignInWithCredentialAsync encountered an error",
     "SignInWithCredentialAsync was canceled.", false},
    {"cloud read", json::json_pointer("/cloud/read"), "The cloud entry could not be read", "THE TASK GOT CANCELLED", false},
    {"cloud write", json::json_pointer("/cloud/write"), "The cloud entry users/Ann could not be written",
     "The cloud write of users/Ann was cancelled", false},
    {"remote fetch", json::json_pointer("/remoteConfig/fetch"), "Fetch encountered an error.", "Fetch canceled.", false},
    {"score report", json::json_pointer("/gameService/reportScore"), "The status for posting the score is = False",
     "The status for posting the score is = False", true},
    {"ad load", json::json_pointer("/secondAds/load"), "On ad Failed to load", "On ad Failed to load", true},
};

struct Case {
    std::string name;
    json scenario;
    std::string line;  ///< the failure's line; empty: a late answer leaves none
    bool inPlay = false;
};

std::vector<Case> matrix() {
    std::vector<Case> cases;
    for (const Stage& s : kStages) {
        for (const char* kind : {"failed", "cancelled", "late"}) {
            Case c{std::string(s.name) + " " + kind, everythingWorks(), "", s.inPlay};
            if (std::string(kind) == "late") {
                c.scenario[s.plan] = {{"result", "ok"}, {"frames", 1000000}};
            } else {
                c.scenario[s.plan] = {{"result", kind}, {"error", std::string("simulated ") + kind}};
                c.line = std::string(kind) == "failed" ? s.failedLine : s.cancelledLine;
            }
            cases.push_back(std::move(c));
        }
    }
    // Malformed or unusable answers.
    Case deps{"prerequisites unavailable", everythingWorks(), "DEPENDENCY STATUS = UnavailableOther", false};
    deps.scenario["dependencies"]["status"] = "UnavailableOther";
    cases.push_back(deps);
    Case entry{"cloud entry not an object", everythingWorks(), "THE SNAP THAT WE GOT IS \"not an object\"", false};
    entry.scenario["cloud"]["nodes"] = {{"users/Ann", {{"owner", "u-ann"}, {"value", "not an object"}}}};
    cases.push_back(entry);
    Case values{"remote values of the wrong type", everythingWorks(), "", false};
    values.scenario["remoteConfig"]["values"] = {{"useAdMob", "perhaps"}};
    cases.push_back(values);
    Case first{"first-network ad load failed", everythingWorks(), "Ad mob reward failed to load", true};
    first.scenario["remoteConfig"]["values"] = {{"useAdMob", true}};
    first.scenario["firstAds"] = {{"load", {{"result", "failed"}}}};
    cases.push_back(first);
    return cases;
}

int linesWith(const json& events, const std::string& text) {
    int n = 0;
    for (const json& e : events)
        if (e["type"] == "log" && e["text"].get<std::string>().find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace

TEST(ServiceFailureMatrix, EveryFailingCallLeavesItsLineAndTheGamePlaysOnWithTheRecordIntact) {
    for (const Case& c : matrix()) {
        SCOPED_TRACE(c.name);
        SimOptions o;
        o.clock = "2024-01-01T00:00:00Z";
        o.seed = 5;
        o.servicesText = c.scenario.dump();
        std::string error;
        auto sim = Simulator::create(o, error);
        ASSERT_TRUE(sim) << error;

        // Start-up: the online side runs its course (or waits for the answer that never comes).
        json startUp = json::parse(sim->handle(R"({"cmd":"step","frames":300})"))["events"];
        json record = json::parse(sim->handle(R"({"cmd":"state"})"))["user"];
        if (!c.line.empty() && !c.inPlay) EXPECT_EQ(linesWith(startUp, c.line), 1) << "the failure's line, once";

        // A whole classic game, played to its game-over screen (a call made in play: until it was
        // made, as ads are asked for at a game's lead-in and once a score passes 20).
        json events = startUp;
        int64_t games = 0;
        auto done = [&] { return games > 0 && (!c.inPlay || c.line.empty() || linesWith(events, c.line) > 0); };
        for (int i = 0; i < 20 && !done(); ++i) {
            json reply = json::parse(sim->handle(c.inPlay ? R"({"cmd":"autoplay","seconds":20,"mode":"classic","skill":0.9})"
                                          : R"({"cmd":"autoplay","seconds":20,"mode":"classic","skill":0.2})"));
            games += reply["autoplay"]["games"].get<int64_t>();
            for (auto& e : reply["events"]) events.push_back(e);
        }
        EXPECT_GE(games, 1) << "a game over was reached";
        if (!c.line.empty() && c.inPlay) EXPECT_GE(linesWith(events, c.line), 1) << "the failure's line";

        // The record holds every field it started with, of the same kind.
        json end = json::parse(sim->handle(R"({"cmd":"state"})"));
        const json& user = end["user"];
        ASSERT_TRUE(user.is_object()) << "the saved record is readable";
        for (auto& [key, value] : record.items()) {
            ASSERT_TRUE(user.contains(key)) << key;
            EXPECT_EQ(user[key].type(), value.type()) << key;
        }
        EXPECT_TRUE(sim->finish());
    }
}

// [SECTION] the online services against a failing game server

#ifdef ZEST_SERVER_PATH
namespace {

/// One call of the online flow on the server, and the line its failure leaves.
struct ServerStage {
    const char* name;
    const char* method;
    const char* path;  ///< the start of the request's path
    const char* line;
    bool inPlay;
    bool knownDevice = false;  ///< the call is made by a device whose account exists already
};

const ServerStage kServerStages[] = {
    {"connectivity", "GET", "/v1/health", "Error", false},
    {"account", "POST", "/v1/accounts", "Could not connect to google play sign in", false},
    {"game-service sign-in", "POST", "/v1/sessions", "Could not connect to google play sign in", false},
    {"authentication sign-in", "POST", "/v1/auth", "SignInWithCredentialAsync encountered an error: the server", false},
    {"cloud read", "GET", "/v1/cloud/", "The cloud entry could not be read: the server", false, true},
    {"cloud write", "PUT", "/v1/cloud/", " could not be written (the server", false},
    {"remote fetch", "GET", "/v1/config", "Fetch encountered an error.", false},
    {"score report", "POST", "/v1/leaderboards/", "The status for posting the score is = False", true},
};

class ServerFailureMatrix : public ::testing::TestWithParam<ServerStage> {};

}  // namespace

TEST_P(ServerFailureMatrix, EachWayTheServerFailsLeavesItsLineAndTheGamePlaysOnWithTheRecordIntact) {
    const ServerStage& stage = GetParam();
    zest::testing::TempDir dir;
    zest::testing::ZestServer server(dir);
    std::string why;
    ASSERT_TRUE(server.start(why)) << why;
    // A 5xx, a 4xx, a body that is not JSON (the health's body is not read: a 200 is an answer) and
    // an answer that never comes (the client's time limit, one second here).
    std::vector<std::string> kinds = {"status 500", "status 403", "silence"};
    if (std::string(stage.path) != "/v1/health") kinds.push_back("garbage");
    if (std::string(stage.path) == "/v1/health") kinds.push_back("down");
    int device = 0;
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        zest::testing::FaultyProxy proxy(server.port(), [&](const std::string& method, const std::string& path) {
            return method == stage.method && path.rfind(stage.path, 0) == 0 ? kind : std::string();
        });
        std::string url = kind == "down" ? "http://127.0.0.1:9" : proxy.url();
        std::string storeName = "store-" + std::to_string(device++) + ".json";
        if (stage.knownDevice) {  // a first launch, straight to the server, makes the account and its entry
            zest::testing::OnlineRun first(dir, server.url(), "", storeName);
            ASSERT_TRUE(first.sim);
            ASSERT_TRUE(first.untilLogged("Remote data loaded and ready", 10)) << ::testing::PrintToString(first.logs());
            EXPECT_TRUE(first.sim->finish());
        }
        zest::testing::OnlineRun run(dir, url, R"({"serverTimeoutSeconds": "1"})", storeName);
        ASSERT_TRUE(run.sim);
        json record;
        if (!stage.inPlay) {
            ASSERT_TRUE(run.untilLogged(stage.line, 10)) << ::testing::PrintToString(run.logs());
            run.until([] { return false; }, 1.2);  // whatever else start-up does, and any second line
            EXPECT_EQ(run.lines(stage.line), 1) << "the failure's line, once";
        } else {
            ASSERT_TRUE(run.untilLogged("Remote data loaded and ready", 10));
        }
        record = run.state()["user"];
        ASSERT_TRUE(record.is_object());

        // A call made in play (the score report at a game's end) is answered while play goes on; a
        // late answer to a scene already replaced by the next game's is logged by the scene there.
        int64_t games = 0;
        const char* chunk = stage.inPlay ? R"({"cmd":"autoplay","seconds":1,"mode":"classic","skill":0.2})"
                                         : R"({"cmd":"autoplay","seconds":30,"mode":"classic","skill":0.2})";
        auto done = [&] { return games > 0 && (!stage.inPlay || run.lines(stage.line) > 0); };
        for (int i = 0; i < (stage.inPlay ? 3000 : 20) && !done(); ++i) {
            games += run.send(chunk)["autoplay"]["games"].get<int64_t>();
            if (stage.inPlay) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_GE(games, 1) << "a game over was reached";
        if (stage.inPlay) EXPECT_GE(run.lines(stage.line), 1) << "the failure's line";

        json user = run.state()["user"];
        ASSERT_TRUE(user.is_object()) << "the saved record is readable";
        for (auto& [key, value] : record.items()) {
            ASSERT_TRUE(user.contains(key)) << key;
            EXPECT_EQ(user[key].type(), value.type()) << key;
        }
        EXPECT_TRUE(run.sim->finish());
    }
}

INSTANTIATE_TEST_SUITE_P(OnlineServices, ServerFailureMatrix, ::testing::ValuesIn(kServerStages),
                         [](const ::testing::TestParamInfo<ServerStage>& info) {
                             std::string n;
                             for (const char* c = info.param.name; *c; ++c) n += std::isalnum((unsigned char)*c) ? *c : '_';
                             return n;
                         });
#endif
