// Remote configuration through the simulator: every outcome of a fetch, the ad network it chooses
// and the units it hands to the ad manager; then scores posted to the leaderboards and the
// leaderboard screen, signed in or not.
#include <gtest/gtest.h>

#include "OnlineSim.hpp"
#include "ads/AdManager.hpp"
#include "game/GameManager.hpp"
#include "game/PlayConsoleManager.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using zest::testing::OnlineSim;
using zest::testing::TempDir;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// The units AdManager holds until a successful fetch chooses the first network. They are expected
// in every row where no unit is taken from the server, so a change of those defaults has to be
// made here too.
constexpr const char* kTestBanner = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kTestInter = "ca-app-pub-3940256099942544/1033173712";
constexpr const char* kTestReward = "ca-app-pub-3940256099942544/5224354917";

/// Signed in to the game service at launch, so only the remote configuration follows the set-up.
std::string configScenario(const std::string& remote) {
    // The argument is pasted in as it is, without quotes, so it must be a complete JSON value such
    // as {} or an object with "values" or "fetch".
    return R"({"connectivity": {"result": "ok"}, "gameService": {"signedIn": true}, "remoteConfig": )" + remote + "}";
}

Lines banners(const OnlineSim& s) {
    Lines out;
    for (auto& e : s.ofType("ad"))
        if (e["kind"] == "banner") out.push_back(e["network"].get<std::string>() + " " + e["action"].get<std::string>() + " " +
                                                 e.value("unit", ""));
    return out;
}

}  // namespace

TEST(RemoteConfig, EveryFetchOutcomeAndTheNetworkItChooses) {
    // Each row gives a server answer and the state before it, then the exact log, the chosen
    // network, the banner requests and the three units afterwards. startWithFirst is set to the
    // opposite of the outcome where a change has to be proved, as in the failed fetch that turns
    // true into false.
    struct Case {
        const char* name;
        std::string remote;
        bool startWithFirst;  ///< USE_ADMOB already true from an earlier scene load
        Lines lines;          ///< from "RemoteConfig configured and ready!" on
        bool useAdMob;
        Lines banners;
        std::string banner, inter, reward;
    };
    const Lines head = {"RemoteConfig configured and ready!", "Fetching data..."};
    // Puts the two lines that every fetch begins with in front of a row's own ones, so a row lists
    // only what its outcome adds.
    auto with = [&](Lines tail) {
        Lines l = head;
        l.insert(l.end(), tail.begin(), tail.end());
        return l;
    };
    // In the first row the banner is requested with the test unit although the server sends
    // "unit-b": the network is chosen and its banner loaded before the units are taken over, as
    // the order of the log lines shows. A failed fetch chooses the second network, but a
    // throttled, cancelled or pending one chooses none, so USE_ADMOB keeps its value and no banner
    // is loaded.
    const Case cases[] = {
        {"the first network with its own units",
         R"({"values": {"useAdMob": true, "ADMOB_BANNER": "unit-b", "ADMOB_INTER": "unit-i", "ADMOB_REWARD": "unit-r"}})",
         false,
         with({"Fetch completed successfully!", "Remote data loaded and ready (last fetch time 2024-01-01 00:00:00 UTC).",
               "using ad mob banner ad", "GETTING ADMOB AD IDSSSS", "Got ADmob Banner id as = unit-b",
               "Got ADmob Iter id as = unit-i", "Got ADmob Reward id as = unit-r"}),
         true, {std::string("first load ") + kTestBanner}, "unit-b", "unit-i", "unit-r"},
        {"the first network without units on the server gets the test units",
         R"({"values": {"useAdMob": true}})", false,
         with({"Fetch completed successfully!", "Remote data loaded and ready (last fetch time 2024-01-01 00:00:00 UTC).",
               "using ad mob banner ad", "GETTING ADMOB AD IDSSSS", std::string("Got ADmob Banner id as = ") + kTestBanner,
               std::string("Got ADmob Iter id as = ") + kTestInter, std::string("Got ADmob Reward id as = ") + kTestReward}),
         true, {std::string("first load ") + kTestBanner}, kTestBanner, kTestInter, kTestReward},
        {"the second network, leaving the first one's units alone",
         R"({"values": {"useAdMob": false, "ADMOB_BANNER": "unit-b"}})", true,
         with({"Fetch completed successfully!", "Remote data loaded and ready (last fetch time 2024-01-01 00:00:00 UTC).",
               "using gg banner ad"}),
         false, {"second load Banner-10001"}, kTestBanner, kTestInter, kTestReward},
        {"no value on the server: the default false", R"({})", false,
         with({"Fetch completed successfully!", "Remote data loaded and ready (last fetch time 2024-01-01 00:00:00 UTC).",
               "using gg banner ad"}),
         false, {"second load Banner-10001"}, kTestBanner, kTestInter, kTestReward},
        {"a failed fetch forces the second network", R"({"fetch": {"result": "failed"}})", true,
         with({"Fetch encountered an error.", "Fetch failed for unknown reason", "using gg banner ad"}), false,
         {"second load Banner-10001"}, kTestBanner, kTestInter, kTestReward},
        {"a throttled fetch changes nothing", R"({"fetch": {"result": "throttled"}})", true,
         with({"Fetch encountered an error.", "Fetch throttled until 2024-01-01 01:00:00 UTC"}), true, {}, kTestBanner,
         kTestInter, kTestReward},
        {"a cancelled fetch only says so", R"({"fetch": {"result": "cancelled"}})", false, with({"Fetch canceled."}), false,
         {}, kTestBanner, kTestInter, kTestReward},
        {"a fetch still pending", R"({"fetch": {"result": "pending"}})", false,
         with({"Fetch encountered an error.", "Latest Fetch call still pending."}), false, {}, kTestBanner, kTestInter,
         kTestReward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        OnlineSim s(dir, configScenario(c.remote));
        ASSERT_NE(AdManager::instance, nullptr);
        // Has to come after the simulator is built, which creates the AdManager, and before any
        // time runs, because the fetch is answered within the next second and may set the flag
        // itself.
        AdManager::instance->USE_ADMOB = c.startWithFirst;
        s.seconds(1);
        // Cuts off the lines of the launch and the sign-in. Everything after the first matching
        // line is compared, so an unexpected extra line at the end fails too.
        EXPECT_EQ(s.logsFrom("RemoteConfig configured and ready!"), c.lines);
        json ads = s.controller("AdManager");
        EXPECT_EQ(ads["USE_ADMOB"], c.useAdMob);
        EXPECT_EQ(banners(s), c.banners);
        EXPECT_EQ(ads["ADMOB_BANNER"], c.banner);
        EXPECT_EQ(ads["ADMOB_INTER"], c.inter);
        EXPECT_EQ(ads["ADMOB_REWARD"], c.reward);
    }
}

TEST(RemoteConfig, UnavailablePrerequisitesLeaveTheAdSettingsAlone) {
    TempDir dir;
    OnlineSim s(dir, R"({"connectivity": {"result": "ok"}, "dependencies": {"status": "UnavailableMissing"},
                         "remoteConfig": {"values": {"useAdMob": true}}})");
    s.seconds(1);
    EXPECT_TRUE(s.logged("THE DEPENDENCIES ARE FUCKED"));
    // The remote settings depend on the same prerequisites as the sign-in. The server would answer
    // true here, so a false USE_ADMOB below shows that the answer was never asked for.
    EXPECT_FALSE(s.logged("Fetching data..."));
    EXPECT_EQ(s.controller("AdManager")["USE_ADMOB"], false);
    EXPECT_TRUE(banners(s).empty());
}

TEST(Leaderboards, ScoresGoToTheirBoardWhileSignedIn) {
    TempDir dir;
    OnlineSim s(dir, R"({"connectivity": {"result": "ok"}, "gameService": {"signIn": {"result": "ok"}}})");
    s.seconds(1);
    ASSERT_EQ(s.controller("PlayConsoleManager")["isConnected"], true);
    // Drops what the launch recorded, so that the exact lists below hold only what the three posts
    // cause.
    s.events.clear();
    PlayConsoleManager& pcm = *PlayConsoleManager::instance;
    pcm.postScore(31, 0);
    pcm.postScore(52, 1);
    pcm.postScore(17, 2);  // zen goes to the arcade board
    s.seconds(0.1f);
    std::vector<json> posts = s.ofType("leaderboard");
    // An ASSERT and not an EXPECT, because the lines below index the list and must not run when a
    // post is missing. Comparing whole objects afterwards also catches an added or renamed field.
    ASSERT_EQ(posts.size(), 3u);
    // No game was played: the posts carry no recording.
    EXPECT_EQ(posts[0], (json{{"type", "leaderboard"}, {"id", "CgkIqOrwiYQDEAIQAQ"}, {"score", 31}, {"ok", true}, {"board", "classic"}, {"recordingBytes", 0}}));
    EXPECT_EQ(posts[1], (json{{"type", "leaderboard"}, {"id", "CgkIqOrwiYQDEAIQAg"}, {"score", 52}, {"ok", true}, {"board", "arcade"}, {"recordingBytes", 0}}));
    EXPECT_EQ(posts[2], (json{{"type", "leaderboard"}, {"id", "CgkIqOrwiYQDEAIQAg"}, {"score", 17}, {"ok", true}, {"board", "arcade"}, {"recordingBytes", 0}}));
    EXPECT_EQ(s.analytics(), (Lines{"PostedScoreLeaderBoard", "PostedScoreLeaderBoard", "PostedScoreLeaderBoard"}));
    // Uses the vector constructor that takes a count and a value: three equal lines, one for each
    // post.
    EXPECT_EQ(s.logs(), (Lines(3, "The status for posting the score is = True")));

    s.events.clear();
    pcm.ShowLeaderboard();
    // ShowLeaderboard() was called directly and not through a simulator command, so its events
    // must be collected before they can be checked. No frame runs, so nothing else can add to
    // them.
    s.collect();
    EXPECT_EQ(s.analytics(), (Lines{"Leaderboard"}));
    EXPECT_EQ(s.count("leaderboard", "action", "show"), 1);
    EXPECT_FALSE(GameManager::instance->UIM->PopUp->gameObject().parent()->activeSelf()) << "no popup";
}

TEST(Leaderboards, IdsComeFromTheSettingsAndAFailedPostIsLogged) {
    TempDir dir;
    OnlineSim s(dir,
                R"({"connectivity": {"result": "ok"}, "gameService": {"signIn": {"result": "ok"}, "reportScore": {"result": "failed"}}})",
                R"({"leaderboardClassic": "CgkI-classic-0001", "leaderboardArcade": "CgkI-arcade-00002"})");
    s.seconds(1);
    // Mode 0 goes to the classic id and mode 1 to the arcade id, both now from the settings file.
    // The refused reports still appear as leaderboard events, which is why the ids can be checked
    // although neither score was accepted.
    PlayConsoleManager::instance->postScore(8, 0);
    PlayConsoleManager::instance->postScore(9, 1);
    s.seconds(0.1f);
    std::vector<json> posts = s.ofType("leaderboard");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0]["id"], "CgkI-classic-0001");
    EXPECT_EQ(posts[1]["id"], "CgkI-arcade-00002");
    EXPECT_TRUE(s.logged("The status for posting the score is = False"));
}

TEST(Leaderboards, SignedOutNothingIsPostedAndTheLeaderboardControlShowsThePopup) {
    // The empty scenario means offline, the other one online with a refused sign-in. Both leave
    // the player signed out and must behave the same.
    for (const char* scenario : {"", R"({"connectivity": {"result": "ok"}, "gameService": {"signIn": {"result": "failed"}}})"}) {
        SCOPED_TRACE(scenario);
        TempDir dir;
        OnlineSim s(dir, scenario);
        s.seconds(1);
        s.events.clear();
        PlayConsoleManager::instance->postScore(40, 0);
        s.seconds(0.1f);
        // A post while signed out ends without any trace, not even an analytics event or a log
        // line. The dump shows what was recorded if that changes.
        EXPECT_TRUE(s.events.empty()) << json(s.events).dump();
        PlayConsoleManager::instance->ShowLeaderboard();
        s.collect();
        // The event counts the press on the control and not a leaderboard shown, so it is the same
        // as for a player who is signed in.
        EXPECT_EQ(s.analytics(), (Lines{"Leaderboard"}));
        UIManager& ui = *GameManager::instance->UIM;
        EXPECT_TRUE(ui.PopUp->gameObject().parent()->activeSelf()) << "the popup layer";
        EXPECT_FALSE(ui.PopUpButtons->activeSelf());
        EXPECT_EQ(ui.PopUpText->text, "No leaderbaords, try again after sometime.");
        EXPECT_TRUE(s.ofType("leaderboard").empty());
    }
}

TEST(Leaderboards, TheGameOverScreenPostsEveryModesFinalScoreToItsBoard) {
    struct Case {
        int mode;
        int score;
        const char* board;
    };
    const Case cases[] = {{0, 7, "CgkIqOrwiYQDEAIQAQ"}, {1, 23, "CgkIqOrwiYQDEAIQAg"}, {2, 41, "CgkIqOrwiYQDEAIQAg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        OnlineSim s(dir, R"({"connectivity": {"result": "ok"}, "gameService": {"signIn": {"result": "ok"}}})");
        s.seconds(1);
        GameManager& gm = *GameManager::instance;
        gm.GameModeFruitSliced(c.mode);
        s.seconds(2);
        s.events.clear();
        // Set directly in place of cutting fruit, after the game has run for two seconds and right
        // before it ends, so the score that is posted is the one in the row.
        gm.TTL_FRUITS_CUT = c.score;
        gm.GameOver();
        s.seconds(2.5f);
        ASSERT_TRUE(gm.UIM->GameOverUI->activeSelf());
        std::vector<json> posts = s.ofType("leaderboard");
        // Exactly one post for each finished game: the game-over screen takes a while to appear,
        // and neither its opening nor the frames after it may send the score again. Mode 2 shares
        // the board of mode 1.
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0]["id"], c.board);
        EXPECT_EQ(posts[0]["score"], c.score);
        EXPECT_EQ(s.count("analytics", "name", "PostedScoreLeaderBoard"), 1);
    }
}
