// Which analytics events each flow of the online side sends, in order: one table, each row a
// scenario, what the player does once start-up is over, and the events of the whole run.
#include <gtest/gtest.h>

#include <functional>

#include "../game/GameWorld.hpp"
#include "OnlineSim.hpp"
#include "platform/services/Analytics.hpp"
#include "platform/services/Services.hpp"
#include "game/GameManager.hpp"
#include "game/PlayConsoleManager.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using zest::testing::OnlineSim;
using zest::testing::TempDir;
using Lines = std::vector<std::string>;

// Checks the names and order of the analytics events from two sides. The table test gives each row
// a fresh directory, optionally runs an earlier launch to leave a record, starts the simulator
// with the row's scenario, performs the action after one second and compares the whole list half a
// second later. Start-up events are therefore part of each expected list. The second test plugs a
// recording service into a game world and requires it to hear what the event trace shows.
TEST(AnalyticsFlows, EachFlowSendsItsEventsInOrder) {
    // No cloud node exists for Ann, so signing in also writes her entry, seen as FirebaseSaveData.
    const std::string signedInFirst =
        R"({"gameService": {"signIn": {"result": "ok"}, "displayName": "Ann"}, "auth": {"userId": "u-ann"}})";
    // Here users/Ann is already stored, and no FirebaseSaveData is expected.
    const std::string entryExists =
        R"({"gameService": {"signIn": {"result": "ok"}, "displayName": "Ann"}, "auth": {"userId": "u-ann"},
            "cloud": {"nodes": {"users/Ann": {"owner": "u-ann", "value": {"coins": 1}}}}})";
    const std::string signInFails = R"({"gameService": {"signIn": {"result": "failed"}}})";
    const std::string alreadySignedIn = R"({"gameService": {"signedIn": true}})";
    // Without a record, start-up reports that, saves one and loads it; a later launch sends only
    // LocalDataLoad.
    const Lines firstStart = {"NoSaveLocal", "LocalDataSave", "LocalDataLoad"};
    // Both lists are taken by value, so extending head leaves firstStart unchanged for the next
    // row.
    auto after = [](Lines head, Lines tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    auto nothing = [](OnlineSim&) {};
    auto pressLeaderboard = [](OnlineSim& s) {
        s.send({{"cmd", "press"}, {"path", "Canvas/GameStartUI/StartMenuOptions/LeaderboardButton"}});
    };
    // The calls go through the static instance, so a simulator must be running. Signed in they
    // send one event each, signed out none.
    auto postBoth = [](OnlineSim&) {
        PlayConsoleManager::instance->postScore(12, 0);
        PlayConsoleManager::instance->postScore(12, 2);
    };
    auto leaderboardThenClose = [&](OnlineSim& s) {
        pressLeaderboard(s);
        // Gives the popup time to open before its close button is pressed.
        s.seconds(0.5f);
        s.send({{"cmd", "press"}, {"path", "Canvas/PopUpLayer/PopUp/CloseButton"}});
    };
    struct Flow {
        const char* name;
        std::string scenario;
        bool laterLaunch;  ///< a record is already stored
        std::function<void(OnlineSim&)> act;
        Lines events;
    };
    // A failed sign-in shows as a second LocalDataLoad, and a player already signed in at launch
    // sends no GooglePlaySignIn.
    const Flow flows[] = {
        {"first launch offline", "", false, nothing, after(firstStart, {"offlinePlay"})},
        {"later launch offline", "", true, nothing, {"LocalDataLoad", "offlinePlay"}},
        {"first launch online, the entry is written", signedInFirst, false, nothing,
         after(firstStart, {"GooglePlaySignIn", "FirebaseSaveData"})},
        {"later launch online, the entry exists", entryExists, true, nothing, {"LocalDataLoad", "GooglePlaySignIn"}},
        {"the game-service sign-in fails", signInFails, false, nothing, after(firstStart, {"LocalDataLoad"})},
        {"already signed in at launch", alreadySignedIn, false, nothing, firstStart},
        {"scores posted while signed in", signedInFirst, true, postBoth,
         {"LocalDataLoad", "GooglePlaySignIn", "FirebaseSaveData", "PostedScoreLeaderBoard", "PostedScoreLeaderBoard"}},
        {"scores posted while signed out", signInFails, true, postBoth, {"LocalDataLoad", "LocalDataLoad"}},
        {"leaderboard pressed while signed in", alreadySignedIn, true, pressLeaderboard, {"LocalDataLoad", "Leaderboard"}},
        {"leaderboard pressed offline, popup closed", "", true, leaderboardThenClose,
         {"LocalDataLoad", "offlinePlay", "Leaderboard", "PopUpClose"}},
    };
    for (const Flow& f : flows) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        // This temporary simulator ends with the statement, before the next one opens the same
        // directory; only its stored record remains.
        if (f.laterLaunch) OnlineSim(dir, "").seconds(1);
        OnlineSim s(dir, f.scenario);
        s.seconds(1);
        f.act(s);
        s.seconds(0.5f);
        EXPECT_EQ(s.analytics(), f.events);
    }
}

namespace {

// Keeps repeated names as well, so an event delivered twice makes the lists differ.
class RecordingAnalytics : public services::Analytics {
public:
    void logEvent(const std::string& name) override { names.push_back(name); }
    Lines names;
};

}  // namespace

TEST(AnalyticsFlows, EveryEventReachesTheAnalyticsServiceOnceAndInOrder) {
    // The recorder and the services are declared before the game world, so they outlive it.
    RecordingAnalytics recorder;
    services::Services services;
    services.analytics = &recorder;
    zest::testing::GameWorld g(false);
    // Set before start, or the start-up events would miss the recorder.
    g.platform.services = &services;
    g.start();
    g.seconds(1);
    GameManager::instance->UIM->ClosePopUp();
    PlayConsoleManager::instance->ShowLeaderboard();
    Lines traced;
    // The trace prefixes each name: "analytics:PopUpClose" becomes "PopUpClose".
    for (const std::string& e : g.take({"analytics"})) traced.push_back(e.substr(std::string("analytics:").size()));
    EXPECT_EQ(traced, (Lines{"NoSaveLocal", "LocalDataSave", "LocalDataLoad", "offlinePlay", "PopUpClose", "Leaderboard"}));
    EXPECT_EQ(recorder.names, traced);
}
