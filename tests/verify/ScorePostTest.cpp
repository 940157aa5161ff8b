// A finished game's score goes to the game service with the game's recording, and the service's
// answer comes back to the game; the recording a signed-in game sends verifies.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/App.hpp"
#include "app/Moments.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "game/GameRecorder.hpp"
#include "game/PlayConsoleManager.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"
#include "verify/Verify.hpp"

using nlohmann::json;

// Plays autoplayed games in a simulator whose services give planned answers, and follows a score
// from the game over to the service and back. The service plan is JSON text in the options, posts
// show up as leaderboard events in the replies to commands, and the outcome arrives in
// PlayConsoleManager. The first test then replays the sent recording with the verifier, which
// needs the simulator gone, since one game world runs in a process at a time. The second has a
// tool end a game and expects that no score leaves.
TEST(ScorePost, ASignedInGameSendsItsRecordingAndHearsTheOutcome) {
    struct Case {
        const char* plan;
        bool success;
        const char* status;
    } cases[] = {{"ok", true, "accepted"}, {"failed", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        zest::SimOptions o;
        o.seed = 4;
        // The services sign the player in, then answer a posted score as the case plans, three
        // frames after it was sent.
        o.servicesText = json{{"connectivity", {{"result", "ok"}}},
                              {"gameService", {{"signIn", {{"result", "ok"}}}, {"reportScore", {{"result", c.plan}, {"frames", 3}}}}}}
                             .dump();
        std::string error;
        auto sim = zest::Simulator::create(o, error);
        ASSERT_TRUE(sim) << error;
        zest::GameRecorder& recorder = sim->app().recorder();
        std::vector<zest::services::ScoreOutcome> heard;
        json posted;
        for (int i = 0; i < 2000 && posted.is_null(); ++i) {
            // The manager may not exist yet in the first rounds, and a new one would come without
            // a handler, so the handler is set whenever it is found empty.
            if (auto* pcm = zest::PlayConsoleManager::instance; pcm && !pcm->onScoreOutcome)
                pcm->onScoreOutcome = [&](const zest::services::ScoreOutcome& out) { heard.push_back(out); };
            json reply = json::parse(sim->handle(R"({"cmd":"autoplay","frames":20,"mode":"classic","skill":0.6})"));
            // Leaderboard events without a score are not posts and are passed over.
            for (const json& e : reply["events"])
                if (e["type"] == "leaderboard" && e.contains("score")) posted = e;
        }
        ASSERT_FALSE(posted.is_null()) << "no score was posted";
        ASSERT_FALSE(recorder.lastRecording().empty());
        EXPECT_EQ(posted["board"], recorder.reports().back().mode == "classic" ? "classic" : "arcade");
        EXPECT_EQ(posted["recordingBytes"].get<size_t>(), recorder.lastRecording().size());
        // Five frames cover the answer's delay of three; exactly one answer must have been heard
        // by then.
        sim->step(5);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].success, c.success);
        EXPECT_EQ(heard[0].status, c.status);
        EXPECT_EQ(zest::PlayConsoleManager::instance->lastScoreOutcome.status, c.status);

        // The game was played signed in; its replay answers the services the same way. (One game
        // world runs in a process at a time: the verifier's, once the game's has gone.)
        std::string recording = recorder.lastRecording();
        // With the simulator still alive the verifier must decline instead of replaying, which
        // would disturb the shared instances of the running game.
        EXPECT_EQ(zest::verify::verify(recording, "classic", 0).reason, "the verifier runs beside another game");
        sim.reset();
        zest::verify::Verdict v = zest::verify::verify(recording, posted["board"].get<std::string>(),
                                                       posted["score"].get<int64_t>());
        EXPECT_TRUE(v.accepted) << v.reason;
    }
}

TEST(ScorePost, AGameAToolChangedIsNotSent) {
    zest::SimOptions o;
    o.seed = 4;
    o.servicesText = json{{"connectivity", {{"result", "ok"}}},
                          {"gameService", {{"signIn", {{"result", "ok"}}}, {"reportScore", {{"result", "ok"}}}}}}
                         .dump();
    std::string error;
    auto sim = zest::Simulator::create(o, error);
    ASSERT_TRUE(sim) << error;
    zest::GameRecorder& recorder = sim->app().recorder();
    // Plays until the recorder notes a tool's hand. A game reported before that also ends the
    // loop, and the check after it then fails.
    for (int i = 0; i < 200 && recorder.reports().empty() && !recorder.tooled(); ++i) {
        sim->handle(R"({"cmd":"autoplay","frames":20,"mode":"classic","skill":0.6})");
        auto* gm = zest::GameManager::instance;
        // The moment is played only while a classic game is going on; on the start screen or after
        // a game over there is no game to end.
        if (gm && gm->GMM && gm->GMM->ClassicModeEnabled && !gm->GAMEOVER)
            ASSERT_TRUE(zest::moments::play(sim->app().world(), "end"));
    }
    ASSERT_TRUE(recorder.tooled()) << "the moment ended a game in play";
    bool posted = false;
    // Waits for the reason given for the unsent score, watching every reply on the way, so a post
    // at any point is noticed.
    for (int i = 0; i < 400 && zest::PlayConsoleManager::instance->lastScoreOutcome.reason.empty(); ++i) {
        json reply = json::parse(sim->handle(R"({"cmd":"autoplay","frames":20,"mode":"classic","skill":0.6})"));
        for (const json& e : reply["events"]) posted = posted || (e["type"] == "leaderboard" && e.contains("score"));
    }
    EXPECT_FALSE(posted) << "the score went to the service";
    EXPECT_EQ(zest::PlayConsoleManager::instance->lastScoreOutcome.reason, "a tool changed this game");
}
