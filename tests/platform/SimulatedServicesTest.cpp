// The simulated online services: scenario reading, the outcomes each call can take, the cloud's
// owner rule, and first-network ad events delivered from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Trace.hpp"
#include "platform/services/Ads.hpp"
#include "platform/services/AuthService.hpp"
#include "platform/services/CloudDatabase.hpp"
#include "platform/services/GameService.hpp"
#include "platform/services/RemoteConfig.hpp"
#include "platform/services/offline/OfflineServices.hpp"
#include "platform/services/simulated/SimulatedServices.hpp"

using namespace zest;
using namespace zest::services;

namespace {

// Puts the parser's own message in the test log when a scenario is refused. It uses EXPECT because
// the ASSERT macros need a function returning void, so a refused scenario still comes back as
// null: pass only text that parses.
std::unique_ptr<SimulatedServices> load(const char* text) {
    std::string error;
    auto s = SimulatedServices::fromJson(text, error);
    EXPECT_TRUE(s) << error;
    return s;
}

// One round polls the services and then the HTTP side. Scenario frame counts are measured in these
// rounds, so an answer with "frames": 3 arrives in the third.
void pollFrames(SimulatedServices& s, int n) {
    for (int i = 0; i < n; ++i) {
        s.services().poll();
        s.http().poll();
    }
}

TEST(ServicesScenario, MalformedScenariosAreRefusedWithAReason) {
    // For a wrong value the needle is the path or key at fault: a frames value of -1 must be
    // refused with a text containing "connectivity.frames". The first two rows fail before any key
    // is read, so their needles describe the whole text.
    struct Case { const char* text; const char* needle; } cases[] = {
        {"not json", "not valid JSON"},
        {"[1,2]", "JSON object"},
        {R"({"connectivity": 3})", "connectivity"},
        {R"({"connectivity": {"result": "maybe"}})", "connectivity.result"},
        {R"({"connectivity": {"frames": -1}})", "connectivity.frames"},
        {R"({"gameService": {"signedIn": "yes"}})", "gameService.signedIn"},
        {R"({"dependencies": {"status": "Broken"}})", "dependencies.status"},
        {R"({"cloud": {"nodes": {"users/A": 5}}})", "users/A"},
        {R"({"remoteConfig": {"values": {"useAdMob": 1}}})", "useAdMob"},
        {R"({"firstAds": {"threaded": 1}})", "firstAds.threaded"},
    };
    for (auto& c : cases) {
        // A fresh string for each case keeps the message of one from satisfying the next.
        std::string error;
        EXPECT_EQ(SimulatedServices::fromJson(c.text, error), nullptr) << c.text;
        EXPECT_NE(error.find(c.needle), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(ServicesScenario, AnswersArriveOnPollAfterTheirFrames) {
    auto s = load(R"({"connectivity": {"result": "ok", "frames": 3}})");
    int answered = 0;
    bool ok = false;
    s->http().get("https://example.test/", [&](const HttpResult& r) {
        ++answered;
        ok = r.ok;
    });
    // Two rounds leave one of the three frames to go, so the count is still 0 and the third round
    // delivers. A counter, unlike a flag, would also show an answer delivered twice.
    pollFrames(*s, 2);
    EXPECT_EQ(answered, 0);
    pollFrames(*s, 1);
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(ok);
}

TEST(ServicesScenario, OfflineFailsEveryOnlineCall) {
    auto s = offlineServices();
    HttpResult got;
    s->http().get("https://example.test/", [&](const HttpResult& r) { got = r; });
    // Both flags start as true, so a callback that never runs fails the test just as a false
    // success would.
    bool signedIn = true, fetched = true;
    s->services().game->configure(true, false, false);
    s->services().game->authenticate([&](bool v) { signedIn = v; });
    s->services().config->fetch(0, [&](TaskStatus st) { fetched = st == TaskStatus::Succeeded; });
    pollFrames(*s, 2);
    EXPECT_FALSE(got.ok);
    EXPECT_FALSE(got.error.empty());
    EXPECT_FALSE(signedIn);
    EXPECT_FALSE(fetched);
    EXPECT_EQ(s->services().config->lastFetchInfo().reason, FetchFailureReason::Error);
}

TEST(ServicesScenario, CloudNodesAreReadAndWrittenOnlyByTheirSignedInOwner) {
    // The session will belong to u-ann while the stored node belongs to u-bob. That gives both
    // sides of the owner rule: a node of someone else, and users/Ann, which the scenario lacks and
    // the write has to create.
    auto s = load(R"({"cloud": {"nodes": {"users/Bob": {"owner": "u-bob", "value": {"coins": 5}}}},
                      "auth": {"userId": "u-ann"}})");
    Services& sv = s->services();
    DbRead beforeSignIn;
    sv.cloud->read("users/Ann", [&](const DbRead& r) { beforeSignIn = r; });
    pollFrames(*s, 2);
    EXPECT_EQ(beforeSignIn.status, TaskStatus::Faulted) << "no read outside a session";

    sv.game->configure(true, false, false);
    // The game service sign-in is polled to its end before its server auth code is read, because
    // that code is what the cloud sign-in exchanges for a session.
    sv.game->authenticate([](bool) {});
    pollFrames(*s, 2);
    AuthResult auth;
    sv.auth->signInWithServerAuthCode(sv.game->serverAuthCode(), [&](const AuthResult& r) { auth = r; });
    pollFrames(*s, 2);
    ASSERT_EQ(auth.status, TaskStatus::Succeeded);
    EXPECT_EQ(auth.user.userId, "u-ann");

    DbRead other, own;
    // Each status starts as the opposite of the expected one, so a write whose callback never runs
    // cannot pass.
    TaskStatus wroteOther = TaskStatus::Succeeded, wroteOwn = TaskStatus::Faulted;
    sv.cloud->read("users/Bob", [&](const DbRead& r) { other = r; });
    sv.cloud->write("users/Bob", "{}", [&](TaskStatus st, const std::string&) { wroteOther = st; });
    sv.cloud->write("users/Ann", R"({"coins":1})", [&](TaskStatus st, const std::string&) { wroteOwn = st; });
    pollFrames(*s, 2);
    // Asked for only after the write has been polled through, so it reads what was stored and does
    // not depend on how two pending calls are ordered.
    sv.cloud->read("users/Ann", [&](const DbRead& r) { own = r; });
    pollFrames(*s, 2);
    EXPECT_EQ(other.status, TaskStatus::Faulted);
    EXPECT_EQ(wroteOther, TaskStatus::Faulted);
    EXPECT_EQ(wroteOwn, TaskStatus::Succeeded);
    EXPECT_TRUE(own.exists);
    EXPECT_EQ(own.json, R"({"coins":1})");
}

TEST(ServicesScenario, AuthSignInNeedsTheGameServicesCode) {
    auto s = load("{}");
    AuthResult r;
    // The scenario asks for no failure, so the empty code alone must make the exchange fault and
    // leave no current user.
    s->services().auth->signInWithServerAuthCode("", [&](const AuthResult& a) { r = a; });
    pollFrames(*s, 2);
    EXPECT_EQ(r.status, TaskStatus::Faulted);
    EXPECT_EQ(s->services().auth->currentUserId(), "");
}

TEST(ServicesScenario, RemoteConfigOutcomes) {
    // One fetch is reported twice, by the status given to the callback and by the record in
    // lastFetchInfo, and the two need not match. "pending" faults the task while the record says
    // Pending; "cancelled" cancels the task but is recorded as a Failure with reason Other.
    struct Case { const char* result; TaskStatus task; LastFetchStatus last; FetchFailureReason reason; } cases[] = {
        {"ok", TaskStatus::Succeeded, LastFetchStatus::Success, FetchFailureReason::None},
        {"failed", TaskStatus::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error},
        {"throttled", TaskStatus::Faulted, LastFetchStatus::Failure, FetchFailureReason::Throttled},
        {"cancelled", TaskStatus::Canceled, LastFetchStatus::Failure, FetchFailureReason::Other},
        {"pending", TaskStatus::Faulted, LastFetchStatus::Pending, FetchFailureReason::None},
    };
    for (auto& c : cases) {
        std::string text = std::string(R"({"remoteConfig": {"fetch": {"result": ")") + c.result +
                           R"("}, "values": {"useAdMob": true, "ADMOB_BANNER": "remote-banner"}}})";
        auto s = load(text.c_str());
        RemoteConfig& rc = *s->services().config;
        // The defaults differ from the remote values in both keys, so every later read tells which
        // set is in force.
        rc.setDefaults({{"useAdMob", ConfigValue::boolean(false)}, {"ADMOB_BANNER", ConfigValue::string("test-banner")}},
                       [] {});
        TaskStatus got = TaskStatus::Succeeded;
        rc.fetch(0, [&](TaskStatus st) { got = st; });
        pollFrames(*s, 2);
        EXPECT_EQ(got, c.task) << c.result;
        EXPECT_EQ(rc.lastFetchInfo().status, c.last) << c.result;
        // The reason is compared only for a recorded failure; in the ok and pending rows it is not
        // checked.
        if (c.last == LastFetchStatus::Failure) EXPECT_EQ(rc.lastFetchInfo().reason, c.reason) << c.result;
        EXPECT_FALSE(rc.getBool("useAdMob")) << "nothing applies before activation";
        EXPECT_EQ(rc.getString("ADMOB_BANNER"), "test-banner");
        // Activation is asked for after every outcome, but only the "ok" fetch has brought values
        // to apply. After the others the defaults must stay.
        rc.activate([](bool) {});
        pollFrames(*s, 2);
        bool applied = std::string(c.result) == "ok";
        EXPECT_EQ(rc.getBool("useAdMob"), applied) << c.result;
        EXPECT_EQ(rc.getString("ADMOB_BANNER"), applied ? "remote-banner" : "test-banner") << c.result;
    }
}

TEST(ServicesScenario, SecondNetworkRewardedAdIsWatchedOrClosedThroughTheDriver) {
    for (bool watch : {true, false}) {
        auto s = load(R"({"secondAds": {"load": {"result": "ok", "frames": 2}}})");
        Trace trace;
        trace.setEnabled(true);
        s->setTrace(&trace);
        SecondAdNetwork& net = *s->services().secondAds;
        bool loaded = false;
        SecondAdRewarded* ad = net.loadRewarded("Rewarded-10003");
        ad->onLoaded = [&] { loaded = true; };
        std::string err;
        int presented = 0;
        // Adds one at an opening and takes one away at a close, so 0 at the end means that the two
        // were paired.
        s->ads().onPresentation = [&](bool open, const std::string&) { presented += open ? 1 : -1; };
        pollFrames(*s, 2);
        ASSERT_TRUE(loaded);
        // The optional keeps three states apart: not completed, completed without the reward, and
        // completed with it.
        std::optional<bool> earned;
        net.showRewarded([&](bool e) { earned = e; });
        EXPECT_EQ(s->ads().showing(), "rewarded");
        EXPECT_EQ(presented, 1);
        // The driver plays the user. Either command ends the showing and runs the completion
        // callback before drive returns, with no poll in between.
        ASSERT_TRUE(s->ads().drive(watch ? "watched" : "closed", err)) << err;
        ASSERT_TRUE(earned.has_value());
        EXPECT_EQ(*earned, watch);
        EXPECT_EQ(presented, 0);
        EXPECT_EQ(s->ads().showing(), "");
        EXPECT_FALSE(s->ads().drive("closed", err)) << "nothing shows any more";
        // Nothing is loaded now: a second showing shows nothing and never completes.
        earned.reset();
        net.showRewarded([&](bool e) { earned = e; });
        EXPECT_FALSE(earned.has_value());
        EXPECT_EQ(s->ads().showing(), "");
    }
}

TEST(ServicesScenario, ManualLoadsWaitForTheDriver) {
    auto s = load(R"({"secondAds": {"load": {"result": "manual"}}})");
    SecondAdInterstitial* inter = s->services().secondAds->loadInterstitial("Interstitial-10002");
    std::string failure;
    inter->onFailedToLoad = [&](const std::string& m) { failure = m; };
    pollFrames(*s, 10);
    EXPECT_FALSE(inter->isLoaded());
    std::string err;
    ASSERT_TRUE(s->ads().drive("failed", err));
    EXPECT_FALSE(failure.empty());
    // The failure has used up the waiting load, so there is nothing left for "loaded" to finish
    // and drive returns false. An unknown command is refused too, with its word in the error.
    EXPECT_FALSE(s->ads().drive("loaded", err));
    EXPECT_FALSE(s->ads().drive("dance", err));
    EXPECT_NE(err.find("dance"), std::string::npos);
}

TEST(ServicesScenario, AFirstNetworkAdDroppedByTheGameIsLeftAloneByItsLateLoadAndClose) {
    // The game drops its ad objects at a scene load: the load finished or the ad closed afterwards
    // must not reach them (they used to be called through a pointer to the freed ad).
    auto s = load(R"({"firstAds": {"load": {"result": "manual"}}})");
    int calls = 0;
    auto dropped = s->services().firstAds->createRewarded("unit");
    dropped->onLoaded = [&] { ++calls; };
    dropped->load();
    std::weak_ptr<FirstAdRewarded> watch = dropped;
    dropped.reset();
    // Shows that nothing else owns the ad once the game lets go. The load itself is still waiting,
    // which is why the driver accepts "loaded" below although no ad is there to hear it.
    ASSERT_TRUE(watch.expired());
    std::string err;
    ASSERT_TRUE(s->ads().drive("loaded", err));

    auto shown = s->services().firstAds->createInterstitial("unit");
    shown->onLoaded = [&] { ++calls; };
    // A load adds 1 and a close adds 10, so the sum names the culprit: 1 is the second ad's load
    // alone, 2 would include the dropped ad's load, and 11 the late close.
    shown->onClosed = [&] { calls += 10; };
    shown->load();
    ASSERT_TRUE(s->ads().drive("loaded", err));
    ASSERT_TRUE(shown->isLoaded());
    shown->show();
    ASSERT_EQ(s->ads().showing(), "interstitial");
    // Released while on screen. The showing outlives the object, so the driver can still close it,
    // but onClosed must not run.
    shown.reset();
    ASSERT_TRUE(s->ads().drive("closed", err));
    EXPECT_EQ(calls, 1) << "only the load of the ad still held";
}

TEST(ServicesScenario, ThreadedFirstNetworkDeliversItsEventsOffTheFrameLoop) {
    auto s = load(R"({"firstAds": {"threaded": true, "load": {"result": "ok"}}})");
    auto ad = s->services().firstAds->createRewarded("unit");
    // Atomic because the callback writes them on another thread while this one waits on them.
    std::atomic<bool> loaded{false};
    std::atomic<std::thread::id> where{};
    ad->onLoaded = [&] {
        where = std::this_thread::get_id();
        // Stored last, so that once the waiting thread sees it, the thread id is already in place.
        loaded = true;
    };
    ad->load();
    // There is no pollFrames here, since the event has to arrive without the frame loop. The wait
    // gives up after 200 sleeps of 5 ms, about one second.
    for (int i = 0; i < 200 && !loaded; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(loaded);
    EXPECT_NE(where.load(), std::this_thread::get_id());
    // Work handed to the frame loop runs on the thread that polls.
    std::thread::id ranOn{};
    s->services().firstAds->runOnFrameLoop([&] { ranOn = std::this_thread::get_id(); });
    pollFrames(*s, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
