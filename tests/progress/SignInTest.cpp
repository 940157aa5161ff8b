// Sign-in and the cloud entry through the simulator with simulated services: a first launch online
// writes the entry once, a later launch finds it and writes none, a player already signed in reads
// nothing, failures stay local, and no credential or code ever reaches the log or the state.
#include <gtest/gtest.h>

#include "../common/Records.hpp"
#include "../game/GameWorld.hpp"
#include "OnlineSim.hpp"
#include "platform/services/GameService.hpp"
#include "platform/services/Services.hpp"
#include "game/GameManager.hpp"
#include "progress/CloudPath.hpp"
#include "game/PlayConsoleManager.hpp"

using namespace zest;
using zest::testing::kBrandNewRecord;
using zest::services::ScoreOutcome;
using zest::services::ScoreReport;
using zest::testing::OnlineSim;
using zest::testing::TempDir;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// Holds a word that occurs nowhere else in the scenario, so the leak test can search for the whole
// code and also for a part of it.
constexpr const char* kCode = "4/0AX4XfWh-SECRET-server-code";

std::string annScenario(const std::string& extra = "") {
    // The extra text goes in just before the closing brace, so it must be empty or begin with a
    // comma. The sign-in answers only after five frames, which leaves time in which the game runs
    // without an answer.
    return std::string(R"({"connectivity": {"result": "ok"},
        "gameService": {"signIn": {"result": "ok", "frames": 5}, "displayName": "Ann", "authCode": ")") +
           kCode + R"("},
        "auth": {"signIn": {"result": "ok"}, "userId": "u-ann"})" + extra + "}";
}


/// The remote configuration answers late, so its lines follow the sign-in's.
const char* kLateConfig = R"(, "remoteConfig": {"defaults": {"frames": 90}})";

}  // namespace


TEST(SignIn, FirstLaunchOnlineWritesTheCloudEntryOnceAndALaterLaunchWritesNone) {
    // Outlives the block below. The first run ends at the closing brace, where its destructor
    // finishes the simulator, and only then does the second run open the same store, as a later
    // launch would.
    TempDir dir;
    {
        OnlineSim s(dir, annScenario(kLateConfig));
        s.seconds(1);
        // The order is the contract: game-service sign-in, prerequisites, sign-in with the code,
        // then the read of the entry, and the write only because the read found nothing. The
        // snapshot line says True when there is no entry and False when there is one.
        EXPECT_EQ(s.logsFrom("Success"),
                  (Lines{"Success",
                         "Internet Available!",
                         "AUTHENTICATION STATUS = False",
                         "Google play sign in success",
                         "DEPENDENCY STATUS = Available",
                         "Getting into dependeciess......",
                         "Dependencies are available, got auth code as = [redacted]",
                         "The db ref is = https://zest-sim.firebaseio.test/",
                         "Loading the data for android",
                         "Trying to sign in to firebase Credentials are = [redacted]",
                         "User signed in successfully: Ann (u-ann)",
                         "dbRef.Child(\"users\").Child(newUser.DisplayName)https://zest-sim.firebaseio.test/users/Ann",
                         "CURRENT DATA SNAPSHOT VALUE = True",
                         "DID NOT FIND THE USER, ADDING NEW USER TO DB",
                         "did not find the user, adding the user to db",
                         "The cloud entry users/Ann was written"}));
        EXPECT_EQ(s.analytics(),
                  (Lines{"NoSaveLocal", "LocalDataSave", "LocalDataLoad", "GooglePlaySignIn", "FirebaseSaveData"}));
        std::vector<json> cloud = s.ofType("cloud");
        ASSERT_EQ(cloud.size(), 2u);
        EXPECT_EQ(cloud[0], (json{{"type", "cloud"}, {"action", "read"}, {"path", "users/Ann"}, {"status", "Succeeded"}}));
        EXPECT_EQ(cloud[1], (json{{"type", "cloud"}, {"action", "write"}, {"path", "users/Ann"}, {"status", "Succeeded"}}));
        json pcm = s.controller("PlayConsoleManager");
        EXPECT_EQ(pcm["internetAvailable"], true);
        EXPECT_EQ(pcm["isConnected"], true);
        // Not a contradiction to isConnected: this flag is true only when the player was already
        // signed in when the scene started, as after the return to the start screen below. A
        // sign-in made during this run leaves it false.
        EXPECT_EQ(pcm["authenticated"], false);
        EXPECT_EQ(pcm["authCode"], "") << "the code went into the one sign-in and was cleared";
        EXPECT_EQ(pcm["newUser"], "Ann (u-ann)");
        EXPECT_EQ(pcm["dbRef"], "https://zest-sim.firebaseio.test/");
        // The entry holds the local record as it was written, time stamp included.
        PlayConsoleManager::instance->LoadUserData("Ann");
        s.seconds(0.1f);
        // Compares the entry with the text in the local store, character by character. A new time
        // stamp or a different order of fields in the cloud copy would fail here.
        EXPECT_TRUE(s.logged("THE SNAP THAT WE GOT IS " + s.state()["store"]["saveData"].get<std::string>()));

        // Back to the start screen: the player is still signed in to the game service, so there is
        // no authentication session and the cloud is neither read nor written.
        s.events.clear();
        // Starts the scene again within the same run. The simulated game service keeps its
        // sign-in, so the new start takes the other path, where no server code is requested and so
        // no authentication session can be opened.
        GameManager::instance->ExitGameToHome();
        s.seconds(2);
        EXPECT_TRUE(s.logged("AUTHENTICATION STATUS = True"));
        Lines lines = s.logsFrom("GETTING THE ALREADY EXISTING DATA XXXXXXXXXXXXXXXXXXXXX");
        // Guards the index below: with fewer than two lines there would be no lines[1] to read.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], "The cloud entry is not read: signed in to the game service at launch, there is no "
                            "authentication-service session");
        EXPECT_TRUE(s.ofType("cloud").empty());
        EXPECT_FALSE(s.logged("Trying to sign in to firebase Credentials are = [redacted]"));
        EXPECT_EQ(s.controller("PlayConsoleManager")["isConnected"], true);
        EXPECT_EQ(s.controller("PlayConsoleManager")["authenticated"], true);
    }
    // A later launch, signed out again: the entry the first one wrote is there (with more coins, as if
    // changed elsewhere); it is only logged, and the local record keeps its coins.
    OnlineSim s(dir, annScenario(R"(, "cloud": {"nodes": {"users/Ann": {"owner": "u-ann", "value": {"coins": 900}}}})"));
    s.seconds(1);
    // Without NoSaveLocal and LocalDataSave the local record came from the first run, and without
    // FirebaseSaveData nothing was sent to the cloud.
    EXPECT_EQ(s.analytics(), (Lines{"LocalDataLoad", "GooglePlaySignIn"}));
    EXPECT_TRUE(s.logged("CURRENT DATA SNAPSHOT VALUE = False"));
    Lines lines = s.logsFrom("USER ALREADY EXISTS, LOADING USER DATA");
    EXPECT_NE(std::find(lines.begin(), lines.end(), R"(THE SNAP THAT WE GOT IS {"coins":900})"), lines.end());
    EXPECT_EQ(s.count("cloud", "action", "write"), 0);
    // The cloud entry holds 900 coins and the local record 400. The entry is logged but not
    // merged, so the local value must win even though it is the smaller one.
    EXPECT_EQ(s.state()["user"]["coins"], 400);
}

TEST(SignIn, AFailedGameServiceSignInStaysLocalAndStillFetchesTheRemoteSettings) {
    TempDir dir;
    OnlineSim s(dir, R"({"connectivity": {"result": "ok"}, "gameService": {"signIn": {"result": "failed"}}})");
    s.seconds(1);
    Lines lines = s.logsFrom("Could not connect to google play sign in");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[1], "Loading the last saved local data....") << "the local record is loaded again";
    // LocalDataLoad comes twice: once when the new record is read back after saving, and once more
    // when the failed sign-in falls back to the local record.
    EXPECT_EQ(s.analytics(), (Lines{"NoSaveLocal", "LocalDataSave", "LocalDataLoad", "LocalDataLoad"}));
    EXPECT_TRUE(s.logged("No server authorisation code from the game service: the authentication-service sign-in "
                         "is skipped and the record stays local"));
    // The remote settings do not need a signed-in player. Only the step that uses the server code
    // is skipped, and the flow must still go on to the fetch.
    EXPECT_TRUE(s.logged("Fetching data..."));
    EXPECT_TRUE(s.logged("Remote data loaded and ready (last fetch time 2024-01-01 00:00:00 UTC)."));
    EXPECT_TRUE(s.ofType("cloud").empty());
    json pcm = s.controller("PlayConsoleManager");
    EXPECT_EQ(pcm["isConnected"], false);
    EXPECT_EQ(pcm["newUser"], "");
}

TEST(SignIn, FailuresAfterTheGameServiceLeaveTheCloudAlone) {
    // Each row breaks one step after a good game-service sign-in. Only failures of the
    // authentication service are written as errors; those of the cloud entry are plain lines.
    // Missing prerequisites are the one case that also stops the fetch of the remote settings.
    struct Case {
        const char* extra;
        std::string line;  ///< the line the failure writes
        bool error;        ///< written as an error
        bool configFetched;
    };
    const Case cases[] = {
        {R"(, "auth": {"signIn": {"result": "failed", "error": "network timeout"}})",
         "SignInWithCredentialAsync encountered an error: network timeout", true, true},
        {R"(, "auth": {"signIn": {"result": "cancelled"}})", "SignInWithCredentialAsync was canceled.", true, true},
        {R"(, "cloud": {"read": {"result": "cancelled"}})", "THE TASK GOT CANCELLED", false, true},
        {R"(, "cloud": {"read": {"result": "failed", "error": "unavailable"}})",
         "The cloud entry could not be read: unavailable", false, true},
        {R"(, "cloud": {"write": {"result": "failed", "error": "disk full"}})",
         "The cloud entry users/Ann could not be written (disk full); it is written at a later sign-in", false, true},
        {R"(, "dependencies": {"status": "UnavailableUpdateRequired"})", "THE DEPENDENCIES ARE FUCKED", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        TempDir dir;
        // A section added after the scenario's own one of the same name replaces it.
        OnlineSim s(dir, annScenario(c.extra));
        s.seconds(1);
        // Has to be checked beside loggedAsError(), which also returns false for a line that was
        // never written.
        EXPECT_TRUE(s.logged(c.line));
        EXPECT_EQ(s.loggedAsError(c.line), c.error);
        int errors = 0;
        for (auto& e : s.ofType("log")) errors += e["error"].get<bool>();
        EXPECT_EQ(errors, c.error ? 1 : 0) << "only the two sign-in lines are errors";
        EXPECT_EQ(s.logged("Fetching data..."), c.configFetched);
        int written = 0;
        // Counts only writes that succeeded, since the "disk full" row does attempt one and its
        // event is recorded with another status.
        for (auto& e : s.ofType("cloud")) written += e["action"] == "write" && e["status"] == "Succeeded";
        EXPECT_EQ(written, 0);
        if (std::string(c.extra).find("UnavailableUpdateRequired") != std::string::npos)
            EXPECT_TRUE(s.logged("DEPENDENCY STATUS = UnavailableUpdateRequired"));
    }
}

TEST(SignIn, NoLineOrStateEverShowsTheAuthorisationCode) {
    for (const char* extra : {"", R"(, "auth": {"signIn": {"result": "failed"}})", R"(, "auth": {"signIn": {"result": "cancelled"}})"}) {
        SCOPED_TRACE(extra);
        TempDir dir;
        OnlineSim s(dir, annScenario(extra));
        // Long enough for the sign-in at the fifth frame, so the first state is taken early in the
        // flow and the second after it has ended. Both are searched together with every event.
        s.seconds(0.1f);
        json pcm = s.controller("PlayConsoleManager");
        s.seconds(1);
        std::string everything = json(s.events).dump() + pcm.dump() + s.state().dump();
        EXPECT_EQ(everything.find(kCode), std::string::npos);
        EXPECT_EQ(everything.find("SECRET"), std::string::npos);
        // These two lines are the ones that would carry the code. Requiring them keeps the search
        // above from passing merely because the flow never got that far.
        EXPECT_TRUE(s.logged("Trying to sign in to firebase Credentials are = [redacted]"));
        EXPECT_TRUE(s.logged("Dependencies are available, got auth code as = [redacted]"));
    }
}

TEST(SignIn, WhileTheCodeIsHeldTheStateShowsOnlyTheMark) {
    TempDir dir;
    // Sign-in at frame 5, the prerequisites only later: meanwhile the code is held.
    OnlineSim s(dir, annScenario(R"(, "dependencies": {"frames": 30})"));
    s.seconds(0.2f);
    // The mark stands for a code that is held, and an empty text for none. A reader of the state
    // can thus tell the two apart without seeing the code, and the later check shows that it is
    // really cleared and not just masked.
    EXPECT_EQ(s.controller("PlayConsoleManager")["authCode"], PlayConsoleManager::kRedacted);
    s.seconds(1);
    EXPECT_EQ(s.controller("PlayConsoleManager")["authCode"], "");
}

TEST(CloudPath, DisplayNamesThatWouldChangeThePathAreSkipped) {
    // The length limit counts bytes: 768 pass and 769 do not. Characters outside ASCII are
    // allowed, so a check for control characters must not catch bytes above 0x7f, while 0x7f
    // itself is refused. The name with a zero byte is built with its length of 7, because without
    // it the string would end at "Ann" and be accepted.
    struct Case {
        std::string name;
        const char* why;  ///< nullptr: the path is users/<name>
    };
    const Case cases[] = {
        {"Ann", nullptr},
        {"Ann Lee-O'Neil_2", nullptr},
        {"Zoë 名前", nullptr},
        {std::string(768, 'a'), nullptr},
        {"", "the display name is empty"},
        {std::string(769, 'a'), "the display name is longer than 768 bytes"},
        {"a/b", R"(the display name holds "/", which the database does not allow in a key)"},
        {"..", R"(the display name holds ".", which the database does not allow in a key)"},
        {"Ann.Lee", R"(the display name holds ".", which the database does not allow in a key)"},
        {"$Ann", R"(the display name holds "$", which the database does not allow in a key)"},
        {"Ann#1", R"(the display name holds "#", which the database does not allow in a key)"},
        {"[Ann", R"(the display name holds "[", which the database does not allow in a key)"},
        {"Ann]", R"(the display name holds "]", which the database does not allow in a key)"},
        {"Ann\nBob", "the display name holds a control character"},
        {std::string("Ann\0Bob", 7), "the display name holds a control character"},
        {"Ann\x7f", "the display name holds a control character"},
    };
    for (const Case& c : cases) {
        std::string why;
        // The path is returned only for a usable name; otherwise the result is empty and the
        // reason is written to the second argument. Names are refused, not escaped, so an accepted
        // one appears in the path unchanged.
        std::optional<std::string> path = CloudPath::forUser(c.name, why);
        if (!c.why) {
            EXPECT_EQ(path, "users/" + c.name) << c.name;
        } else {
            EXPECT_FALSE(path) << c.name;
            EXPECT_EQ(why, c.why) << c.name;
        }
    }
}

TEST(SignIn, ADisplayNameThatWouldChangeThePathSkipsTheCloudAndPlayGoesOn) {
    // The first name would point from users/ to another place if it were used as a path, and the
    // second would leave only the parent. An entry for Bob exists in the scenario, so a read that
    // got through would find something.
    for (const char* name : {"../Bob", ""}) {
        SCOPED_TRACE(name);
        TempDir dir;
        OnlineSim s(dir, std::string(R"({"connectivity": {"result": "ok"},
            "gameService": {"signIn": {"result": "ok"}, "displayName": ")") + name + R"("},
            "cloud": {"nodes": {"users/Bob": {"owner": "u-bob", "value": {"coins": 900}}}}})");
        s.seconds(1);
        bool skipped = false;
        // rfind() with position 0 tests only the beginning of the line, because the rest holds the
        // reason and differs between the two names.
        for (auto& l : s.logs()) skipped |= l.rfind("The cloud entry is skipped: the display name ", 0) == 0;
        EXPECT_TRUE(skipped);
        EXPECT_TRUE(s.ofType("cloud").empty());
        EXPECT_EQ(s.count("analytics", "name", "FirebaseSaveData"), 0);
        EXPECT_TRUE(s.logged("Remote data loaded and ready (last fetch time 2024-01-01 00:00:00 UTC)."));
        EXPECT_EQ(s.controller("PlayConsoleManager")["isConnected"], true);
    }
}

TEST(SignIn, TheOfflineDefaultPlaysOnTheLocalRecordAlone) {
    TempDir dir;
    OnlineSim s(dir, "");
    s.seconds(1);
    EXPECT_EQ(s.analytics(), (Lines{"NoSaveLocal", "LocalDataSave", "LocalDataLoad", "offlinePlay"}));
    // Returns the lines from "Error" to the end of the log, so a size of one means that it is the
    // last line: after the failed connectivity check neither a sign-in nor a fetch is begun.
    EXPECT_EQ(s.logsFrom("Error").size(), 1u) << "nothing follows the failed check";
    EXPECT_TRUE(s.ofType("cloud").empty());
    EXPECT_TRUE(s.ofType("leaderboard").empty());
    EXPECT_EQ(s.count("ad", "kind", "banner"), 0) << "no network is chosen offline";
    json pcm = s.controller("PlayConsoleManager");
    EXPECT_EQ(pcm["internetAvailable"], false);
    EXPECT_EQ(pcm["isConnected"], false);
    EXPECT_EQ(s.state()["store"]["saveData"], kBrandNewRecord);
}

namespace {

/// A game service that records its configuration and never answers a sign-in.
class ConfigRecordingGameService : public services::GameService {
public:
    void configure(bool code, bool refresh, bool debug) override {
        ++configured;
        requestCode = code;
        forceRefresh = refresh;
        debugLog = debug;
    }
    bool isAuthenticated() const override { return false; }
    void activate() override { activated = true; }
    // The callback is dropped, so the sign-in stays open for the whole test and nothing that
    // follows an answer can run. Only the number of requests is kept.
    void authenticate(std::function<void(bool)>) override { ++signIns; }
    std::string serverAuthCode() const override { return ""; }
    std::string displayName() const override { return ""; }
    std::string userId() const override { return ""; }
    void reportScore(const ScoreReport&, std::function<void(const ScoreOutcome&)>) override {}
    void showLeaderboards() override {}
    int configured = 0, signIns = 0;
    // requestCode and forceRefresh start as the opposite of what the test expects, so their checks
    // cannot pass unless configure() was really called with the right values.
    bool requestCode = false, forceRefresh = true, debugLog = true, activated = false;
};

class AnsweringHttp : public Http {
public:
    void send(const HttpRequest& request, std::function<void(const HttpResult&)> done) override {
        url = request.url;
        HttpResult r;
        r.ok = true;
        r.status = 204;
        // Answers inside send(), before it returns, so the caller must be ready for its callback
        // at that point. This is also why poll() has nothing to do.
        done(r);
    }
    void poll() override {}
    std::string url;
};

}  // namespace

TEST(SignIn, TheGameServiceAsksForACodeAndWritesItsOwnDebugLogOnlyWhenTheSettingsSaySo) {
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        ConfigRecordingGameService game;
        AnsweringHttp http;
        services::Services online;
        online.game = &game;
        zest::testing::GameWorld g(false);
        g.platform.http = &http;
        g.platform.services = &online;
        // The setting is written only in the second pass, so the first one checks that the debug
        // log is off when nothing is said about it. It must be in place before start(), where the
        // service is configured.
        if (debug) g.platform.settings.set("gameServiceDebugLog", "true");
        g.start();
        g.seconds(0.5f);
        EXPECT_EQ(http.url, "https://www.google.com/generate_204") << "the connectivity address setting";
        EXPECT_EQ(game.configured, 1);
        EXPECT_TRUE(game.requestCode);
        EXPECT_FALSE(game.forceRefresh);
        EXPECT_EQ(game.debugLog, debug);
        EXPECT_TRUE(game.activated);
        EXPECT_EQ(game.signIns, 1);
        EXPECT_TRUE(PlayConsoleManager::instance->internetAvailable);
    }
}

TEST(SignIn, AnAnswerForTheManagerOfAnEarlierSceneLoadIsDropped) {
    TempDir dir;
    OnlineSim s(dir, R"({"gameService": {"signIn": {"result": "ok", "frames": 30}, "displayName": "Ann"}})");
    s.seconds(0.1f);
    ASSERT_TRUE(s.logged("AUTHENTICATION STATUS = False")) << "the sign-in is under way";
    // Loads the scene again while the first sign-in is still waiting for its 30 frames. The old
    // manager is gone by the time its answer comes, and a new one has begun a sign-in of its own.
    GameManager::instance->ExitGameToHome();
    s.seconds(1.5f);
    int successes = 0;
    for (auto& l : s.logs()) successes += l == "Google play sign in success";
    // The wait is long enough for both answers. A second success would mean that the old answer
    // had been handled too, which would also double the analytics event and the cloud write
    // counted below.
    EXPECT_EQ(successes, 1) << "only the new manager's own sign-in is handled";
    EXPECT_EQ(s.count("analytics", "name", "GooglePlaySignIn"), 1);
    EXPECT_EQ(s.count("analytics", "name", "FirebaseSaveData"), 1);
    EXPECT_EQ(s.controller("PlayConsoleManager")["isConnected"], true);
}
