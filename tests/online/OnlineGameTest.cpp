// The game against a real zest-server: first launch (the device's account made, the cloud entry
// written once), a later launch (read, never written again), a configuration change reaching the ad
// network choice, analytics arriving in order, and the server stopped in the middle of play.
#ifdef ZEST_SERVER_PATH
#include <gtest/gtest.h>

#include "OnlineRun.hpp"
#include "../common/StartedServer.hpp"

using namespace zest;
using namespace zest::testing;
using nlohmann::json;

namespace {

/// The online flow's lines of a first launch, in order, as the simulated services give them.
const std::vector<std::string> kFirstLaunch = {
    "Success", "Internet Available!", "AUTHENTICATION STATUS = False", "Google play sign in success",
    "DEPENDENCY STATUS = Available", "Getting into dependeciess......", "Dependencies are available, got auth code as = [redacted]",
    "The db ref is = http://127.0.0.1:", "Loading the data for android", "Trying to sign in to firebase Credentials are = [redacted]",
    "dbRef.Child(\"users\").Child(newUser.DisplayName)http://127.0.0.1:", "CURRENT DATA SNAPSHOT VALUE = True",
    "DID NOT FIND THE USER, ADDING NEW USER TO DB", "did not find the user, adding the user to db",
};

/// Autoplays classic games until one has ended (at most ten minutes of play); the games played.
int64_t playAGame(OnlineRun& run, double skill) {
    int64_t games = 0;
    for (int i = 0; i < 20 && games == 0; ++i)
        games += run.send(R"({"cmd":"autoplay","seconds":30,"mode":"classic","skill":)" + std::to_string(skill) + "}")
                     ["autoplay"]["games"].get<int64_t>();
    return games;
}

using OnlineGame = StartedServer;

}  // namespace

TEST_F(OnlineGame, AFirstLaunchMakesTheAccountAndWritesTheEntryOnceALaterLaunchOnlyReadsIt) {
    std::string secret;
    {
        OnlineRun first(dir, server.url());
        ASSERT_TRUE(first.untilLogged(" was written")) << "the cloud write's outcome";
        ASSERT_TRUE(first.untilLogged("User signed in successfully: "));
        EXPECT_TRUE(inOrder(first.logs(), kFirstLaunch));
        std::vector<std::string> names = server.displayNames();
        ASSERT_EQ(names.size(), 1u) << "one account for the device";
        EXPECT_EQ(server.cloudVersions(), std::vector<std::string>{"users/" + names[0] + "=1"});
        EXPECT_EQ(first.lines("The cloud entry users/" + names[0] + " was written"), 1);
        EXPECT_EQ(first.cloudCalls("write"), 1);
        ASSERT_TRUE(first.untilLogged("Remote data loaded and ready"));

        // The device's credential is in the store, and nowhere a test or a player can read it.
        json st = first.state();
        EXPECT_EQ(st["store"]["online.deviceSecret"], "[redacted]");
        secret = first.sim->store().get("online.deviceSecret").value_or("");
        ASSERT_GE(secret.size(), 32u);
        for (auto& e : first.events) EXPECT_EQ(e.dump().find(secret), std::string::npos) << e.dump();
        first.send(R"({"cmd":"quit"})");
    }
    {
        OnlineRun later(dir, server.url());
        ASSERT_TRUE(later.untilLogged("THE SNAP THAT WE GOT IS "));
        EXPECT_TRUE(inOrder(later.logs(), {"Success", "Google play sign in success", "CURRENT DATA SNAPSHOT VALUE = False",
                                           "USER ALREADY EXISTS, LOADING USER DATA", "THE SNAP THAT WE GOT IS {"}));
        later.until([] { return false; }, 0.5);  // anything still on its way arrives
        EXPECT_EQ(later.cloudCalls("write"), 0) << "an existing entry is never written again";
        EXPECT_EQ(server.displayNames().size(), 1u) << "the same account";
        std::vector<std::string> versions = server.cloudVersions();
        ASSERT_EQ(versions.size(), 1u);
        EXPECT_EQ(versions[0].substr(versions[0].size() - 2), "=1");
        EXPECT_EQ(later.sim->store().get("online.deviceSecret").value_or(""), secret);
    }
}

TEST_F(OnlineGame, AConfigurationChangeOnTheServerChoosesTheAdNetworkAtTheNextLaunch) {
    auto useAdMob = [](OnlineRun& run) { return run.state()["controllers"]["AdManager"]["USE_ADMOB"].get<bool>(); };
    {
        OnlineRun run(dir, server.url());
        ASSERT_TRUE(run.untilLogged("Remote data loaded and ready"));
        EXPECT_FALSE(useAdMob(run)) << "a new server's configuration: the second network";
        EXPECT_EQ(run.lines("GETTING ADMOB AD IDSSSS"), 0);
    }
    ASSERT_TRUE(server.configSet("useAdMob", "true"));
    ASSERT_TRUE(server.configSet("ADMOB_BANNER", "unit-from-server"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the server reads its values once a second
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch == 0 ? "changed values" : "the same values again (answered 304)");
        OnlineRun run(dir, server.url());
        ASSERT_TRUE(run.untilLogged("Got ADmob Reward id as = ")) << ::testing::PrintToString(run.logs());
        EXPECT_TRUE(run.lines("Fetch completed successfully!"));
        EXPECT_TRUE(useAdMob(run));
        EXPECT_EQ(run.lines("Got ADmob Banner id as = unit-from-server"), 1);
    }
}

TEST_F(OnlineGame, AnalyticsEventsReachTheServerInTheOrderTheyHappened) {
    OnlineRun run(dir, server.url());
    ASSERT_TRUE(run.untilLogged(" was written"));
    ASSERT_GE(playAGame(run, 0.5), 1);
    run.send(R"({"cmd":"focus","value":false})");  // focus loss sends what waits
    ASSERT_GT(run.analytics().size(), 10u);
    // Frames stepped meanwhile may send more: the server must come to hold exactly what was sent.
    run.until([&] { return server.events().size() >= run.analytics().size(); }, 10);
    EXPECT_EQ(server.events(), run.analytics());
    auto waiting = [&] { return run.sim->store().get("online.events").value_or(""); };
    run.until([&] { return waiting() == "[]"; }, 5);  // the server's answer to the last batch comes in
    EXPECT_EQ(waiting(), "[]") << "nothing waits once the server has it";
}

TEST_F(OnlineGame, EventsWhoseAnswersWereLostArriveOnce) {
    // The server takes the first two batches sent, but their answers never reach the game, which
    // sends them again after its time limit.
    std::atomic<int> lost{0};
    FaultyProxy proxy(server.port(), [&](const std::string& method, const std::string& path) {
        return method == "POST" && path == "/v1/events" && lost++ < 2 ? std::string("lost") : std::string();
    });
    OnlineRun run(dir, proxy.url(), R"({"serverTimeoutSeconds": "1"})");
    ASSERT_TRUE(run.untilLogged(" was written"));
    EXPECT_GE(playAGame(run, 0.3), 1);
    run.send(R"({"cmd":"focus","value":false})");
    run.until([&] { return lost >= 3 && server.events().size() >= run.analytics().size(); }, 20);
    EXPECT_GE(lost.load(), 3) << "the lost batches were sent again";
    EXPECT_EQ(server.events(), run.analytics()) << "every event, once, in order";
}

TEST_F(OnlineGame, WithTheServerStoppedTheGamePlaysOnAndItsEventsArriveWhenItReturns) {
    OnlineRun run(dir, server.url());
    ASSERT_TRUE(run.untilLogged(" was written"));
    json before = run.state()["user"];
    server.stop();

    EXPECT_GE(playAGame(run, 0.3), 1) << "a game was played to its end";
    run.send(R"({"cmd":"focus","value":false})");
    ASSERT_TRUE(run.untilLogged("events wait on this device (the server did not answer"));
    EXPECT_EQ(run.lines("events wait on this device"), 1) << "said once while the server is away";
    json after = run.state()["user"];
    ASSERT_TRUE(after.is_object());
    for (auto& [key, value] : before.items()) EXPECT_EQ(after[key].type(), value.type()) << key;
    EXPECT_GE(after["coins"].get<int64_t>(), before["coins"].get<int64_t>());

    ASSERT_TRUE(server.start(why)) << why;
    run.until([&] { return server.events().size() >= run.analytics().size(); }, 20);
    EXPECT_EQ(server.events(), run.analytics()) << "every event, once, in order";
}
#endif
