// The game posts its scores to the real zest-server, which replays each with the real zest-verify:
// an autoplayed game played online comes back accepted and ranked on its board, the outcome on the
// game's side.
#ifdef ZEST_SERVER_PATH
#include <gtest/gtest.h>

#include "OnlineRun.hpp"
#include "../common/StartedServer.hpp"
#include "app/App.hpp"
#include "game/GameRecorder.hpp"
#include "game/PlayConsoleManager.hpp"

using namespace zest;
using namespace zest::testing;
using nlohmann::json;

using OnlineScorePost = StartedServer;

TEST_F(OnlineScorePost, AnAutoplayedGamePlayedOnlineIsVerifiedAndRanked) {
    OnlineRun run(dir, server.url());
    ASSERT_TRUE(run.until([&] { return PlayConsoleManager::instance && PlayConsoleManager::instance->isConnected; }))
        << "signed in to the server";
    GameRecorder& recorder = run.sim->app().recorder();
    auto verdict = [&]() -> const json* {
        for (const json& e : run.events)
            if (e["type"] == "leaderboard" && e.contains("status")) return &e;
        return nullptr;
    };
    for (int i = 0; i < 3000 && recorder.reports().empty(); ++i)
        run.send(R"({"cmd":"autoplay","frames":20,"mode":"classic","skill":0.6})");
    ASSERT_FALSE(recorder.reports().empty()) << "a game was played to its game over";
    ASSERT_TRUE(run.until([&] { return verdict() != nullptr; }, 30)) << "the server answered the post";
    const json& answer = *verdict();
    const int64_t score = recorder.reports().front().scores.empty() ? 0 : recorder.reports().front().scores.back().second;
    // A replay that outlasts the server's short wait is answered "queued", and the game asks after it.
    EXPECT_TRUE(answer["status"] == "accepted" || answer["status"] == "queued") << answer.dump();
    EXPECT_EQ(answer["score"], score);
    ASSERT_TRUE(run.until([&] { return PlayConsoleManager::instance->lastScoreOutcome.status != "queued"; }, 30));
    EXPECT_EQ(PlayConsoleManager::instance->lastScoreOutcome.status, "accepted");
    EXPECT_EQ(PlayConsoleManager::instance->lastScoreOutcome.rank, 1);
    EXPECT_EQ(run.lines("The score was refused"), 0);
}

#endif
