// A recorded game watched in the game: it plays in a world of its own to its recorded score with the
// game's controls hidden under a banner, the player's input only ends it, and the player's game
// stands still meanwhile: its state, its store and its services are as they were, and its next game
// is accepted by the verifier as every game is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "../platform/TempDir.hpp"
#include "ads/AdOutcomes.hpp"
#include "app/App.hpp"
#include "game/GameManager.hpp"
#include "game/GameRecorder.hpp"
#include "platform/KeyValueStore.hpp"
#include "play/Referee.hpp"
#include "shop/ShopHost.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

using namespace zest;
using nlohmann::json;

namespace {

std::unique_ptr<Simulator> makeSim(uint64_t seed, int width = 1920, int height = 1080, const char* services = nullptr) {
    SimOptions o;
    if (services) o.servicesText = services;
    o.seed = seed;
    o.width = width;
    o.height = height;
    std::string error;
    auto sim = Simulator::create(o, error);
    EXPECT_TRUE(sim) << error;
    return sim;
}

/// Autoplays until the launch's next game has reported its score; its recording and score.
std::pair<std::string, int64_t> playAGame(Simulator& sim, const char* mode = "classic") {
    GameRecorder& recorder = sim.app().recorder();
    const size_t before = recorder.reports().size();
    for (int i = 0; i < 3000 && recorder.reports().size() == before; ++i)
        sim.handle(std::string(R"({"cmd":"autoplay","frames":20,"skill":0.6,"mode":")") + mode + "\"}");
    if (recorder.reports().size() == before) return {"", -1};
    const auto& scores = recorder.reports().back().scores;
    return {recorder.lastRecording(), scores.empty() ? 0 : scores.back().second};
}

json state(Simulator& sim) { return json::parse(sim.handle(R"({"cmd":"state"})")); }

/// The verdict of the real zest-verify on one game.
json verdict(const std::string& recording, const char* board, int64_t score) {
    zest::testing::TempDir dir;
    dir.write("job.jsonl", json{{"id", "g"}, {"board", board}, {"score", score}, {"recording", json::parse(recording)}}.dump() + "\n");
    std::string command = std::string(ZEST_VERIFY_PATH) + " < " + dir.file("job.jsonl") + " > " + dir.file("out.jsonl");
    if (std::system(command.c_str()) != 0) return json();
    return json::parse(dir.read("out.jsonl"), nullptr, false);
}

}  // namespace

TEST(Watch, AKeptGamePlaysToItsScoreUnderABannerAndThePlayersGameGoesOnAsBefore) {
    // The watched game: another player's, on a 4:3 screen, with an ad or two in its launch.
    auto other = makeSim(11, 1024, 768, "{}");
    ASSERT_TRUE(other);
    auto [kept, keptScore] = playAGame(*other);
    ASSERT_FALSE(kept.empty());
    ASSERT_GT(keptScore, 0);
    other.reset();

    // The player has played a game of their own, and watches from where it left them.
    auto sim = makeSim(5);
    ASSERT_TRUE(sim);
    ASSERT_FALSE(playAGame(*sim, "arcade").first.empty());
    const std::string hashBefore = sim->stateHash();
    const std::string recordBefore = sim->store().get("saveData").value_or("");
    const int64_t recordedFrames = sim->app().recorder().frames();
    std::optional<std::string> ended;
    ASSERT_TRUE(sim->app().watch(kept, "Ann", [&](const std::string& why) { ended = why; }));
    EXPECT_FALSE(sim->app().watch(kept, "Bo", {})) << "one at a time";

    sim->step(1);
    json s = state(*sim);
    ASSERT_TRUE(s["watch"].is_object()) << s["watch"].dump();
    EXPECT_EQ(s["watch"]["title"], "Ann");
    EXPECT_EQ(s["ui"]["Canvas/WatchBanner/Title"]["text"], "Watching: Ann");
    EXPECT_EQ(s["ui"]["Canvas/WatchBanner/Hint"]["text"], "Tap to return");
    EXPECT_EQ(json::parse(sim->handle(R"({"cmd":"press","path":"Canvas/GameStartUI/StartMenuOptions/LeaderboardButton"})"))["ok"],
              false)
        << "the player's game takes no press while a watched one is shown";

    int64_t seen = 0;
    int looked = 0, pauseSeen = 0;
    for (int i = 0; i < 60 * 60 * 20 && !ended; ++i) {
        sim->step(1);
        if (!sim->app().watching() || i % 30) continue;
        s = state(*sim);
        ASSERT_EQ(s["ui"]["Canvas/WatchBanner/Title"]["text"], "Watching: Ann") << "frame " << i;
        // The launch's earlier games are played unseen on the way; the watched game's score counts.
        if (s["watch"]["frame"].get<int64_t>() >= s["watch"]["gameFrame"].get<int64_t>())
            seen = std::max<int64_t>(seen, s["controllers"]["GameManager"]["TTL_FRUITS_CUT"].get<int64_t>());
        const json& pause = s["ui"]["Canvas/SafeArea/GeneralGameModeUI/PauseButton"];
        ++looked;
        if (pause.is_object() && pause["visible"].get<bool>()) ++pauseSeen;
    }
    ASSERT_TRUE(ended.has_value()) << "the watch ends a moment after the recorded game over";
    EXPECT_EQ(*ended, "");
    EXPECT_EQ(seen, keptScore) << "the watched game reached its recorded score";
    EXPECT_GT(looked, 10);
    EXPECT_EQ(pauseSeen, 0) << "the game's pause button is drawn clear";

    // The player's game as it was left: the same state, record and recording.
    EXPECT_FALSE(sim->app().watching());
    // Play, the ad manager and the shops reach the player's game controller again.
    EXPECT_EQ(&Referee::current(), static_cast<Referee*>(GameManager::instance));
    EXPECT_EQ(&AdOutcomes::current(), static_cast<AdOutcomes*>(GameManager::instance));
    EXPECT_EQ(&ShopHost::current(), static_cast<ShopHost*>(GameManager::instance));
    EXPECT_EQ(sim->stateHash(), hashBefore);
    EXPECT_TRUE(state(*sim)["watch"].is_null());
    EXPECT_EQ(sim->store().get("saveData").value_or(""), recordBefore);
    EXPECT_EQ(sim->app().recorder().frames(), recordedFrames) << "the watch is no part of the player's play";
    // Its next game replays on the verifier as it was played: its launch's state, ad networks included, held.
    auto [next, nextScore] = playAGame(*sim);
    ASSERT_FALSE(next.empty());
    json v = verdict(next, "classic", nextScore);
    EXPECT_EQ(v["verdict"], "accepted") << v.dump();
}

TEST(Watch, ATapEndsItAtOnceAndNeverReachesEitherGame) {
    auto other = makeSim(11);
    ASSERT_TRUE(other);
    const std::string kept = playAGame(*other).first;
    ASSERT_FALSE(kept.empty());
    other.reset();
    auto sim = makeSim(3);
    ASSERT_TRUE(sim);
    sim->step(60);
    const std::string hashBefore = sim->stateHash();
    for (const char* leave : {R"({"cmd":"touch","phase":"began","x":0,"y":0})", R"({"cmd":"key","key":"back"})"}) {
        std::optional<std::string> ended;
        ASSERT_TRUE(sim->app().watch(kept, "Bo", [&](const std::string& why) { ended = why; }));
        sim->step(5);
        ASSERT_TRUE(sim->app().watching());
        EXPECT_EQ(sim->stateHash(), hashBefore) << "the player's game stands still";
        sim->handle(leave);
        sim->step(1);
        EXPECT_EQ(ended, std::optional<std::string>("")) << leave;
        EXPECT_FALSE(sim->app().watching());
    }
}

TEST(Watch, WhatIsNoRecordingOfAFinishedGameOfThisBuildIsNotShownAndSaysWhy) {
    auto sim = makeSim(3);
    ASSERT_TRUE(sim);
    json other = json::parse(playAGame(*sim).first);
    json otherBuild = other, unfinished = other;
    otherBuild["build"] = "zest 0.9.0 play 1";
    unfinished["end"] = -1;
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {{"not json", "not a recording"},
                 {"[]", "not a recording"},
                 {otherBuild.dump(), "made by another version"},
                 {unfinished.dump(), "not a recording"}};
    for (const auto& c : cases) {
        std::optional<std::string> ended;
        ASSERT_TRUE(sim->app().watch(c.text, "x", [&](const std::string& why) { ended = why; }));
        sim->step(1);
        EXPECT_FALSE(sim->app().watching()) << c.text.substr(0, 40);
        ASSERT_TRUE(ended.has_value());
        EXPECT_EQ(*ended, c.reason);
    }
    EXPECT_EQ(json::parse(sim->handle(R"({"cmd":"step","frames":1})"))["ok"], true) << "the game goes on";
}

