// The daily challenge against the real zest-server, which replays every post with the real
// zest-verify: a daily game played online is verified and ranked on the day's board, and the next
// player of the day races that verified game as the ghost, ranked against it.
#ifdef ZEST_SERVER_PATH
#include <gtest/gtest.h>

#include "OnlineRun.hpp"
#include "../common/StartedServer.hpp"
#include "app/App.hpp"
#include "game/DailyChallenge.hpp"
#include "game/GameRecorder.hpp"
#include "game/PlayConsoleManager.hpp"

using namespace zest;
using namespace zest::testing;
using nlohmann::json;

namespace {

struct DailyResult {
    int64_t score = -1;
    std::string status;
    int64_t rank = 0;
    json daily;  ///< the state's `daily` when the game began
    json rankRow;  ///< the game-over screen's rank of the day, as `ui` shows it
    bool offered = false;       ///< the game-over screen offered to watch the day's best game
    std::string watchedTitle;   ///< whose game was watched from it
    int64_t watchedScore = -1;  ///< the watched game's score at its end
    bool recordKept = false;    ///< the record was the same after the watch
    bool screenBack = false;    ///< the game-over screen was there again after it
};

/// One launch on its own store: signs in, plays the daily challenge to its game over and waits for
/// the server's verdict on the post.
DailyResult playDaily(const TempDir& dir, const std::string& url, const std::string& store, int skillTenths) {
    DailyResult out;
    OnlineRun run(dir, url, "", store);
    EXPECT_TRUE(run.until([&] { return PlayConsoleManager::instance && PlayConsoleManager::instance->isConnected; }))
        << "signed in to the server";
    // The day's best (if any) comes before the game starts.
    run.until([&] { return run.lines("The daily challenge's ghost is") > 0; }, 2);
    GameRecorder& recorder = run.sim->app().recorder();
    const std::string autoplay =
        R"({"cmd":"autoplay","frames":20,"mode":"daily","skill":0.)" + std::to_string(skillTenths) + "}";
    for (int i = 0; i < 3000 && recorder.reports().empty(); ++i) {
        run.send(autoplay);
        if (out.daily.is_null() && DailyChallenge::instance && DailyChallenge::instance->playing())
            out.daily = run.state()["daily"];
    }
    EXPECT_FALSE(recorder.reports().empty()) << "a daily game was played to its game over";
    if (recorder.reports().empty()) return out;
    out.score = recorder.reports().front().scores.empty() ? 0 : recorder.reports().front().scores.back().second;
    EXPECT_TRUE(run.until([&] {
        const std::string& status = PlayConsoleManager::instance->lastScoreOutcome.status;
        return !status.empty() && status != "queued";  // a queued post is asked after until decided
    }, 30)) << "the server answered the post";
    out.status = PlayConsoleManager::instance->lastScoreOutcome.status;
    out.rank = PlayConsoleManager::instance->lastScoreOutcome.rank;
    run.send(R"({"cmd":"step","frames":2})");
    const json ui = run.state()["ui"];
    const char* row = "Canvas/GameOverUI/GameOverPanel/GameOverDetailsParent/Rank of the day/Value";
    if (ui.contains(row)) out.rankRow = ui[row];

    // The day's best game watched from the game-over screen, when it offers it.
    const std::string watch = "Canvas/GameOverUI/GameOverPanel/WatchBest/WatchBestButton";
    out.offered = ui.contains(watch);
    if (!out.offered) return out;
    const std::string record = run.sim->store().get("saveData").value_or("");
    run.send(R"({"cmd":"press","path":")" + watch + R"("})");
    run.until([&] {
        json s = run.state();
        if (s["watch"].is_null()) return !out.watchedTitle.empty();
        out.watchedTitle = s["watch"]["title"];
        if (s["watch"]["frame"].get<int64_t>() >= s["watch"]["gameFrame"].get<int64_t>())
            out.watchedScore = std::max<int64_t>(out.watchedScore, s["controllers"]["GameManager"]["TTL_FRUITS_CUT"]);
        return false;
    }, 120);
    out.recordKept = run.sim->store().get("saveData").value_or("") == record;
    out.screenBack = run.state()["ui"].contains("Canvas/GameOverUI/GameOverPanel/PlayAgainButton");
    return out;
}

using OnlineDaily = StartedServer;

}  // namespace

TEST_F(OnlineDaily, TheDaysGamesAreRankedOnTheDailyBoardAndTheBestIsTheNextPlayersGhost) {
    DailyResult first = playDaily(dir, server.url(), "first.json", 9);
    ASSERT_GE(first.score, 0);
    EXPECT_EQ(first.status, "accepted");
    EXPECT_EQ(first.rank, 1) << "the day's first result";
    EXPECT_EQ(first.rankRow["text"], "1") << "the game-over screen shows the rank of the day";
    EXPECT_FALSE(first.daily["ghost"].get<bool>()) << "nobody had played the day's game";
    EXPECT_FALSE(first.offered) << "no day's best to watch yet";

    // Another device the same day: the first game, verified, is its ghost.
    DailyResult second = playDaily(dir, server.url(), "second.json", 3);
    ASSERT_GE(second.score, 0);
    ASSERT_TRUE(second.daily["ghost"].get<bool>()) << second.daily.dump();
    EXPECT_EQ(second.daily["ghostSource"], "server");
    EXPECT_EQ(second.daily["ghostFinalScore"], first.score);
    EXPECT_EQ(second.daily["day"], first.daily["day"]);
    EXPECT_EQ(second.daily["seed"], first.daily["seed"]);
    EXPECT_EQ(second.status, "accepted");
    EXPECT_EQ(second.rank, second.score >= first.score ? 1 : 2) << second.score << " against " << first.score;
    EXPECT_EQ(second.rankRow["text"], std::to_string(second.rank));
    // Its game-over screen offered the day's best game, the ghost's, and played it to its score.
    ASSERT_TRUE(second.offered);
    EXPECT_EQ(second.watchedTitle, second.daily["ghostName"]);
    EXPECT_EQ(second.watchedScore, first.score);
    EXPECT_TRUE(second.recordKept);
    EXPECT_TRUE(second.screenBack) << "the game-over screen again after the watch";
}

#endif
