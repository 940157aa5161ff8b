// The game's own leaderboard screen against a real zest-server: it opens from the start screen while
// signed in, asks for the chosen tab's page, says when a board is empty or could not be loaded (and
// loads again on a retry once the server is back), and closes with its button or the back key.
#ifdef ZEST_SERVER_PATH
#include <gtest/gtest.h>

#include "OnlineRun.hpp"
#include "../common/StartedServer.hpp"
#include "app/App.hpp"
#include "game/GameRecorder.hpp"
#include "game/PlayConsoleManager.hpp"

namespace zest::testing {

using nlohmann::json;

namespace {

const std::string kPanel = "Canvas/LeaderboardUI/LeaderboardPanel";
const std::string kOutcome = "Canvas/GameOverUI/GameOverPanel/ScoreOutcome";  // the game-over line of the post

/// The interface entry at `path` ("null" when it is not shown).
json ui(OnlineRun& run, const std::string& path) {
    json s = run.state()["ui"];
    return s.contains(path) ? s[path] : json();
}

std::string status(OnlineRun& run) {
    json e = ui(run, kPanel + "/Status");
    return e.is_object() ? e.value("text", "") : "";
}

/// Signed in, on the start screen.
void signIn(OnlineRun& run) {
    ASSERT_TRUE(run.untilLogged(" was written")) << "signed in and the cloud entry written";
    ASSERT_TRUE(
        run.until([&] { return ui(run, "Canvas/GameStartUI/StartMenuOptions/LeaderboardButton").is_object(); }));
}

/// Autoplays classic play until the launch's next classic game's score has been posted and
/// answered; its score and the server's word on it. (A clumsy stroke at the classic fruit may cut
/// another mode's fruit on its way: that game is played out, and posted, first.)
std::pair<int64_t, std::string> playAPostedGame(OnlineRun& run, double skill) {
    GameRecorder& recorder = run.sim->app().recorder();
    const size_t before = recorder.reports().size();
    auto played = [&] { return recorder.reports().size() > before && recorder.reports().back().mode == "classic"; };
    for (int i = 0; i < 3000 && !played(); ++i)
        run.send(R"({"cmd":"autoplay","frames":20,"mode":"classic","skill":)" + std::to_string(skill) + "}");
    if (!played()) return {-1, "no classic game over"};
    // A post answered "queued" is asked after until its verdict comes.
    run.until([&] {
        const std::string& status = PlayConsoleManager::instance->lastScoreOutcome.status;
        return !status.empty() && status != "queued";
    }, 30);
    const auto& scores = recorder.reports().back().scores;
    return {scores.empty() ? 0 : scores.back().second, PlayConsoleManager::instance->lastScoreOutcome.status};
}

/// From wherever the game is to the start screen with nothing over it, as a player would go.
bool toStartScreen(OnlineRun& run) {
    const std::vector<std::string> ways = {
        "Canvas/PopUpLayer/PopUp/CloseButton", "Canvas/ContinueGameUI/ContinuePanel/NoThanksButton",
        "Canvas/GameOverUI/GameOverPanel/HomeButton", "Canvas/GamePauseUI/PausePanel/PauseMenuButtons/HomeButton",
        "Canvas/SafeArea/GeneralGameModeUI/PauseButton", kPanel + "/CloseButton"};
    for (int i = 0; i < 30; ++i) {
        json s = run.state();
        if (!s["ad"].is_null()) run.send(R"({"cmd":"ad","event":"closed"})");
        bool calm = s["ad"].is_null();
        if (calm && s["controllers"]["UIManager"].value("shopOpen", false)) {  // the panel rests out of view when shut
            run.send(R"({"cmd":"press","path":"Canvas/ShopUI/CloseButton"})");
            calm = false;
        }
        for (const std::string& way : ways)
            if (calm && s["ui"].contains(way) && s["ui"][way].value("interactable", false)) {
                run.send(R"({"cmd":"press","path":")" + way + R"("})");
                calm = false;
            }
        // The start screen is there once its boards button takes presses (not while it comes in).
        const std::string boards = "Canvas/GameStartUI/StartMenuOptions/LeaderboardButton";
        if (calm && s["ui"].contains(boards) && s["ui"][boards].value("interactable", false)) return true;
        run.send(R"({"cmd":"step","seconds":1})");
    }
    return false;
}

/// The name of an active fruit of `role` (of mode `mode` when given), "" when there is none.
std::string fruit(OnlineRun& run, const char* role, int mode = -1) {
    json objects = run.state()["objects"];
    for (auto& o : objects)
        if (o.value("role", "") == role && (mode < 0 || o.value("gameModeIndex", -1) == mode)) return o["name"];
    return "";
}

/// Plays on, nothing cut, to the game-over screen (a continue offered is declined).
void toGameOverScreen(OnlineRun& run) {
    const std::string no = "Canvas/ContinueGameUI/ContinuePanel/NoThanksButton";
    for (int i = 0; i < 120 && !ui(run, "Canvas/GameOverUI").is_object(); ++i) {
        if (ui(run, no).is_object()) run.send(R"({"cmd":"press","path":")" + no + R"("})");
        run.send(R"({"cmd":"step","seconds":1})");
    }
    ASSERT_TRUE(ui(run, "Canvas/GameOverUI").is_object()) << "the game ended";
}

/// A classic game in which nothing is cut, to its game-over screen (a continue offered is declined).
void loseAClassicGame(OnlineRun& run) {
    ASSERT_TRUE(run.until([&] { return !fruit(run, "start").empty(); }));
    run.send(R"({"cmd":"step","seconds":1})");
    // An advertisement on the way home, a message over the start screen (the one about playing
    // offline): closed.
    if (!run.state()["ad"].is_null()) run.send(R"({"cmd":"ad","event":"closed"})");
    const std::string close = "Canvas/PopUpLayer/PopUp/CloseButton";
    if (ui(run, close).is_object()) {
        run.send(R"({"cmd":"press","path":")" + close + R"("})");
        run.send(R"({"cmd":"step","seconds":1})");
    }
    run.send(R"({"cmd":"slice","name":")" + fruit(run, "start") + R"("})");
    run.send(R"({"cmd":"step","seconds":3})");  // the mode fruits come up and stand still
    ASSERT_FALSE(fruit(run, "mode", 0).empty());
    run.send(R"({"cmd":"slice","name":")" + fruit(run, "mode", 0) + R"("})");
    toGameOverScreen(run);
}

/// Sign-ins are not rate limited: a few devices play from one address.
const std::vector<std::string> kDevices = {"--sign-in-rate", "0"};

class LeaderboardScreen : public StartedServer {
protected:
    LeaderboardScreen() : StartedServer(kDevices) {}
};

}  // namespace

TEST_F(LeaderboardScreen, OpensSignedInSaysWhatItShowsAndClosesByButtonOrBackKey) {
    OnlineRun run(dir, server.url());
    signIn(run);

    run.send(R"({"cmd":"press","path":"Canvas/GameStartUI/StartMenuOptions/LeaderboardButton"})");
    EXPECT_EQ(status(run), "Loading");
    ASSERT_TRUE(run.until([&] { return status(run) != "Loading"; }));
    EXPECT_EQ(status(run), "No scores yet");
    EXPECT_EQ(ui(run, kPanel + "/MyRank")["text"], "Play a game to be the first");
    EXPECT_EQ(ui(run, "Canvas/PopUpLayer"), json()) << "no popup while signed in";
    EXPECT_EQ(run.analytics().back(), "Leaderboard");
    // The chosen tabs are the ones that cannot be pressed: classic and all time at first.
    EXPECT_EQ(ui(run, kPanel + "/ClassicTab")["interactable"], false);
    EXPECT_EQ(ui(run, kPanel + "/ArcadeTab")["interactable"], true);
    EXPECT_EQ(ui(run, kPanel + "/TodayTab")["interactable"], true);
    EXPECT_EQ(ui(run, kPanel + "/AllTimeTab")["interactable"], false);
    run.send(R"({"cmd":"press","path":")" + kPanel + R"(/ArcadeTab"})");
    run.send(R"({"cmd":"press","path":")" + kPanel + R"(/TodayTab"})");
    EXPECT_EQ(ui(run, kPanel + "/ClassicTab")["interactable"], true);
    EXPECT_EQ(ui(run, kPanel + "/ArcadeTab")["interactable"], false);
    EXPECT_EQ(ui(run, kPanel + "/TodayTab")["interactable"], false);
    ASSERT_TRUE(run.until([&] { return status(run) == "No scores yet"; }));

    // The back key closes it; the start screen is as it was.
    run.send(R"({"cmd":"key","key":"back"})");
    run.send(R"({"cmd":"step","frames":1})");
    EXPECT_EQ(ui(run, "Canvas/LeaderboardUI"), json());
    EXPECT_EQ(ui(run, "Canvas/PopUpLayer"), json()) << "the back key closed the board, it asked nothing";

    // A server gone: the failure with its reason and a retry, which loads once it is back. The tab
    // chosen last is kept.
    server.stop();
    run.send(R"({"cmd":"press","path":"Canvas/GameStartUI/StartMenuOptions/LeaderboardButton"})");
    ASSERT_TRUE(run.until([&] { return status(run) != "Loading"; }));
    EXPECT_EQ(status(run), "The leaderboard could not be loaded");
    EXPECT_EQ(ui(run, kPanel + "/StatusDetail")["text"].get<std::string>().rfind("the server did not answer", 0), 0u);
    EXPECT_EQ(run.lines("The leaderboard could not be loaded: the server did not answer"), 1);
    EXPECT_EQ(ui(run, kPanel + "/ArcadeTab")["interactable"], false);
    ASSERT_TRUE(server.start(why)) << why;
    run.send(R"({"cmd":"press","path":")" + kPanel + R"(/RetryButton"})");
    ASSERT_TRUE(run.until([&] { return status(run) == "No scores yet"; }));
    EXPECT_EQ(ui(run, kPanel + "/RetryButton"), json());

    run.send(R"({"cmd":"press","path":")" + kPanel + R"(/CloseButton"})");
    EXPECT_EQ(ui(run, "Canvas/LeaderboardUI"), json());
}

TEST_F(LeaderboardScreen, TheGameOverScreenTellsWhatBecameOfTheScorePost) {
    OnlineRun run(dir, server.url());
    signIn(run);
    loseAClassicGame(run);
    const std::string& line = kOutcome;
    // The verdict, at once or after "queued" when the replay outlasted the server's wait.
    auto shown = [&] {
        return ui(run, line).is_object() && ui(run, line)["text"].get<std::string>().rfind("Score queued", 0) != 0;
    };
    ASSERT_TRUE(run.until(shown)) << "the server's answer shown";
    EXPECT_EQ(ui(run, line)["text"].get<std::string>().rfind("Score accepted", 0), 0u) << ui(run, line).dump();
    EXPECT_TRUE(ui(run, line)["visible"].get<bool>());

    // The server gone in the middle of the next game: its post says it was not sent, and why.
    run.send(R"({"cmd":"press","path":"Canvas/GameOverUI/GameOverPanel/PlayAgainButton"})");
    if (!run.state()["ad"].is_null()) run.send(R"({"cmd":"ad","event":"closed"})");
    ASSERT_TRUE(run.until([&] { return !ui(run, line).is_object(); })) << "the next game hides the last one's line";
    server.stop();
    toGameOverScreen(run);
    ASSERT_TRUE(run.until([&] { return ui(run, line).is_object(); }));
    EXPECT_EQ(ui(run, line)["text"].get<std::string>().rfind("Score not sent: the server did not answer", 0), 0u)
        << ui(run, line).dump();
}

TEST_F(LeaderboardScreen, AQueuedPostIsAskedAfterUntilTheGameOverLineTellsItsVerdict) {
    server.stop();  // started again without replays: every post waits
    server.options = {"--verifiers", "0", "--verify-wait-ms", "0"};
    ASSERT_TRUE(server.start(why)) << why;
    OnlineRun run(dir, server.url());
    signIn(run);
    loseAClassicGame(run);
    const std::string& line = kOutcome;
    ASSERT_TRUE(run.until([&] { return ui(run, line).is_object(); }));
    EXPECT_EQ(ui(run, line)["text"], "Score queued: it is checked soon");
    run.send(R"({"cmd":"step","seconds":3})");  // asked after, still waiting
    EXPECT_EQ(ui(run, line)["text"], "Score queued: it is checked soon");

    // The same server back with its replays: the waiting post is replayed, and the line says so.
    server.stop();
    server.options = kDevices;
    ASSERT_TRUE(server.start(why)) << why;
    ASSERT_TRUE(run.until([&] { return ui(run, line)["text"].get<std::string>().rfind("Score accepted", 0) == 0; }, 40))
        << ui(run, line).dump();
    EXPECT_EQ(PlayConsoleManager::instance->lastScoreOutcome.status, "accepted");
    EXPECT_GT(PlayConsoleManager::instance->lastScoreOutcome.rank, 0);
}

TEST_F(LeaderboardScreen, ShowsThePlayersScoresInOrderWithThePlayersOwnHighlighted) {
    // Three devices, each with a verified game on the classic board (and the players who played
    // arcade on their way, on the arcade board).
    std::vector<int64_t> scores;
    int arcadePlayers = 0;
    for (int player = 0; player < 3; ++player) {
        OnlineRun run(dir, server.url(), "", "store-" + std::to_string(player) + ".json");
        signIn(run);
        auto [score, verdict] = playAPostedGame(run, 0.3 + 0.25 * player);
        ASSERT_EQ(verdict, "accepted") << "player " << player << " scored " << score;
        scores.push_back(score);
        const auto& reports = run.sim->app().recorder().reports();
        arcadePlayers += std::any_of(reports.begin(), reports.end(), [](const auto& r) { return r.mode == "arcade"; });
        if (player < 2) continue;

        // The last of them looks at the board: all three, best first, its own row in gold.
        ASSERT_TRUE(toStartScreen(run)) << "from where the autoplayer left the game";
        run.send(R"({"cmd":"press","path":"Canvas/GameStartUI/StartMenuOptions/LeaderboardButton"})");
        // The rows, or a status other than loading (before the panel is up there is no status at all).
        ASSERT_TRUE(run.until([&] {
            std::string s = status(run);
            return ui(run, kPanel + "/Rows/Row 0/Name").is_object() || (!s.empty() && s != "Loading");
        }));
        json u = run.state()["ui"];
        std::vector<std::string> names = server.displayNames();
        std::vector<int64_t> shown;
        int mine = -1;
        for (int row = 0; row < 3; ++row) {
            std::string base = kPanel + "/Rows/Row " + std::to_string(row);
            ASSERT_TRUE(u.contains(base + "/Name")) << "row " << row << ": " << status(run);
            EXPECT_NE(std::find(names.begin(), names.end(), u[base + "/Name"]["text"].get<std::string>()), names.end());
            shown.push_back(std::stoll(u[base + "/Score"]["text"].get<std::string>()));
            if (u[base]["color"][2].get<double>() < 0.5) mine = row;  // the gold row
        }
        EXPECT_FALSE(u.contains(kPanel + "/Rows/Row 3")) << "three players, three rows";
        std::vector<int64_t> expected = scores;
        std::sort(expected.rbegin(), expected.rend());
        EXPECT_EQ(shown, expected);
        // Equal scores share a rank: one more than the scores above them.
        auto rankOf = [&](int64_t score) { return 1 + std::count_if(scores.begin(), scores.end(), [&](int64_t s) { return s > score; }); };
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(u[kPanel + "/Rows/Row " + std::to_string(row) + "/Rank"]["text"], std::to_string(rankOf(expected[size_t(row)])));
        ASSERT_GE(mine, 0) << "the player's own row is highlighted";
        EXPECT_EQ(u[kPanel + "/Rows/Row " + std::to_string(mine) + "/Score"]["text"], std::to_string(scores.back()));
        EXPECT_EQ(u[kPanel + "/MyRank"]["text"], "Your rank: " + std::to_string(rankOf(scores.back())));
        // Today's board holds the same games; the arcade board only those players' arcade games.
        run.send(R"({"cmd":"press","path":")" + kPanel + R"(/TodayTab"})");
        ASSERT_TRUE(run.until([&] { return status(run) != "Loading"; }));
        EXPECT_TRUE(ui(run, kPanel + "/Rows/Row 2/Name").is_object());
        run.send(R"({"cmd":"press","path":")" + kPanel + R"(/ArcadeTab"})");
        ASSERT_TRUE(run.until([&] { return status(run) != "Loading"; }));
        if (arcadePlayers == 0) EXPECT_EQ(status(run), "No scores yet");
        else EXPECT_TRUE(ui(run, kPanel + "/Rows/Row " + std::to_string(arcadePlayers - 1) + "/Name").is_object());
        EXPECT_FALSE(ui(run, kPanel + "/Rows/Row " + std::to_string(arcadePlayers) + "/Name").is_object());
    }
}
TEST_F(LeaderboardScreen, AKeptTopGameIsWatchedAndThePlayersNextGameIsStillAccepted) {
    int64_t topScore = 0;
    {
        OnlineRun top(dir, server.url(), "", "store-top.json");
        signIn(top);
        auto [score, verdict] = playAPostedGame(top, 0.8);
        ASSERT_EQ(verdict, "accepted");
        topScore = score;
    }
    OnlineRun run(dir, server.url(), "", "store-viewer.json");
    signIn(run);
    ASSERT_EQ(playAPostedGame(run, 0.2).second, "accepted") << "the viewer's own game before the watch";
    ASSERT_TRUE(toStartScreen(run));
    run.send(R"({"cmd":"press","path":"Canvas/GameStartUI/StartMenuOptions/LeaderboardButton"})");
    ASSERT_TRUE(run.until([&] { return ui(run, kPanel + "/Rows/Row 1/Name").is_object(); }, 30)) << status(run);
    // The other player's row (the viewer's own is the gold one), its game kept: it can be watched.
    json u = run.state()["ui"];
    std::string row;
    for (int i = 0; i < 2 && row.empty(); ++i) {
        std::string base = kPanel + "/Rows/Row " + std::to_string(i);
        if (u[base]["color"][2].get<double>() >= 0.5) row = base;
    }
    ASSERT_FALSE(row.empty());
    ASSERT_EQ(u[row + "/Score"]["text"], std::to_string(topScore));
    ASSERT_TRUE(u.contains(row + "/ReplayButton")) << "its game was kept: it can be watched";
    const std::string name = u[row + "/Name"]["text"];
    const std::string record = run.sim->store().get("saveData").value_or("");

    run.send(R"({"cmd":"press","path":")" + row + R"(/ReplayButton"})");
    ASSERT_TRUE(run.until([&] { return run.state()["watch"].is_object(); }, 20)) << status(run);
    EXPECT_EQ(run.lines("Watching the game of " + name), 1);
    int64_t seen = 0;
    bool banner = false;
    ASSERT_TRUE(run.until([&] {
        json s = run.state();
        if (s["watch"].is_null()) return true;
        banner = banner || s["ui"].value("Canvas/WatchBanner/Title", json::object()).value("text", "") == "Watching: " + name;
        if (s["watch"]["frame"].get<int64_t>() >= s["watch"]["gameFrame"].get<int64_t>())  // the watched game, not the launch's earlier ones
            seen = std::max<int64_t>(seen, s["controllers"]["GameManager"]["TTL_FRUITS_CUT"].get<int64_t>());
        return false;
    }, 120)) << "the watch ends after the watched game over";
    EXPECT_TRUE(banner);
    EXPECT_EQ(seen, topScore) << "the kept game played to its score";
    // The board again, and the player's record as it was.
    EXPECT_TRUE(ui(run, kPanel + "/Rows/Row 0/Name").is_object() || status(run) == "Loading");
    EXPECT_EQ(run.sim->store().get("saveData").value_or(""), record);
    ASSERT_TRUE(toStartScreen(run));
    auto [next, verdict] = playAPostedGame(run, 0.4);
    EXPECT_EQ(verdict, "accepted") << "the game after the watch replays on the server as it was played (" << next << ")";
}

}  // namespace zest::testing
#endif
