// Scores are verified by replaying their recordings: genuine autoplayed games are accepted, and
// every kind of forgery is refused with its reason.
#include "verify/Verify.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../platform/TempDir.hpp"
#include "app/App.hpp"
#include "game/GameRecorder.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

using nlohmann::json;
using zest::GameRecorder;
using zest::verify::Verdict;
using zest::verify::verify;

namespace {

struct Played {
    std::string recording;  ///< of the first game reported
    int64_t score = 0;
};

/// Autoplays on `seed` to the game over of a game in `mode` and returns its recording.
Played playOne(const std::string& mode, uint64_t seed, double skill = 0.6) {
    zest::SimOptions o;
    o.seed = seed;
    std::string error;
    auto sim = zest::Simulator::create(o, error);
    EXPECT_TRUE(sim) << error;
    Played p;
    if (!sim) return p;
    GameRecorder& recorder = sim->app().recorder();
    auto played = [&] { return !recorder.reports().empty() && recorder.reports().back().mode == mode; };
    for (int s = 0; s < 4000 && !played(); ++s)
        sim->handle(json{{"cmd", "autoplay"}, {"frames", 20}, {"mode", mode}, {"skill", skill}}.dump());
    EXPECT_TRUE(played()) << mode;
    p.recording = recorder.lastRecording();
    json r = json::parse(p.recording, nullptr, false);
    if (r.is_object() && !r["scores"].empty()) p.score = r["scores"].back()[1].get<int64_t>();
    return p;
}

const char* boardOf(const std::string& mode) { return mode == "classic" ? "classic" : "arcade"; }

}  // namespace

TEST(Verify, GenuineAutoplayedGamesOfEachModeAreAccepted) {
    for (const char* mode : {"classic", "arcade", "zen"}) {
        for (uint64_t seed : {3u, 11u}) {
            Played p = playOne(mode, seed);
            ASSERT_FALSE(p.recording.empty()) << mode;
            EXPECT_LE(p.recording.size(), GameRecorder::kMaxBytes);
            zest::Recording r;
            std::string error;
            ASSERT_TRUE(zest::Recording::fromJson(p.recording, r, error)) << error;
            EXPECT_EQ(r.toJson(), p.recording) << "the text reads back to itself";
            Verdict v = verify(p.recording, boardOf(mode), p.score);
            EXPECT_TRUE(v.accepted) << mode << " seed " << seed << ": " << v.reason;
            EXPECT_EQ(v.mode, mode);
            EXPECT_EQ(v.score, p.score);
            EXPECT_GT(v.cpuMs, 0);
        }
    }
}

namespace {

/// A recording read, changed by `edit` and written again.
std::string forged(const std::string& text, const std::function<void(zest::Recording&)>& edit) {
    zest::Recording r;
    std::string error;
    EXPECT_TRUE(zest::Recording::fromJson(text, r, error)) << error;
    edit(r);
    return r.toJson();
}

}  // namespace

TEST(Verify, EveryForgeryIsRefusedWithItsReason) {
    const Played game = playOne("classic", 5);
    ASSERT_GT(game.score, 3) << "the forgeries need a game that scored";
    const Played other = playOne("arcade", 5);
    zest::Recording r;
    std::string error;
    ASSERT_TRUE(zest::Recording::fromJson(game.recording, r, error)) << error;
    const int64_t firstPoint = r.scores.front().first;

    struct Forgery {
        const char* what;
        std::string recording;
        const char* board;
        int64_t claimed;
        const char* reason;
    } forgeries[] = {
        {"a higher score claimed", game.recording, "classic", game.score + 1, "the replay ended with another score"},
        {"the score of another game claimed", other.recording, "arcade", game.score, "the replay ended with another score"},
        {"the stroke of the first point moved",
         forged(game.recording,
                [&](zest::Recording& f) {
                    for (zest::RecordedInput& in : f.inputs)
                        if (in.kind == zest::RecordedInput::Touch && in.frame > firstPoint - 12 && in.frame <= firstPoint)
                            in.at.y += 400;
                }),
         "classic", game.score, nullptr},
        {"a frame time changed",
         forged(game.recording, [&](zest::Recording& f) { f.frameTimes[size_t(f.gameFrame + 30)] = 0.1f; }), "classic",
         game.score, nullptr},
        {"the score timeline edited",
         forged(game.recording, [&](zest::Recording& f) { f.scores.front().first += 1; }), "classic", game.score,
         "the score timeline differs from the replay"},
        {"a point added to the timeline",
         forged(game.recording, [&](zest::Recording& f) { f.scores.back().second += 5; }), "classic", game.score + 5,
         "the replay ended with another score"},
        {"another seed",
         forged(game.recording, [&](zest::Recording& f) { f.random[0] ^= 0x9e3779b97f4a7c15ull; }), "classic",
         game.score, nullptr},
        {"another mode claimed", forged(game.recording, [&](zest::Recording& f) { f.mode = "arcade"; }), "arcade",
         game.score, "another mode"},
        {"a classic game posted to the arcade board", game.recording, "arcade", game.score, "another mode"},
        {"an arcade game posted to the classic board", other.recording, "classic", other.score, "another mode"},
        {"not a daily challenge", game.recording, "daily", game.score, "not a daily challenge"},
        {"truncated text", game.recording.substr(0, game.recording.size() / 2), "classic", game.score,
         "not a recording"},
        {"frames cut before the game over",
         forged(game.recording, [&](zest::Recording& f) { f.endFrame = f.scores.back().first; }), "classic",
         game.score, nullptr},
        {"another build", forged(game.recording, [&](zest::Recording& f) { f.build = "zest 0.9.0 play 0"; }),
         "classic", game.score, "made by another version"},
        {"not JSON", "{\"build\":", "classic", 1, "not a recording"},
        {"too long", std::string(GameRecorder::kMaxBytes + 1, ' '), "classic", 1, "the recording is longer than 256 KiB"},
    };
    for (const Forgery& f : forgeries) {
        Verdict v = verify(f.recording, f.board, f.claimed);
        EXPECT_FALSE(v.accepted) << f.what;
        EXPECT_FALSE(v.reason.empty()) << f.what;
        if (f.reason) EXPECT_EQ(v.reason, f.reason) << f.what;
    }
    // The untouched recording passes, so each refusal above is the forgery's doing.
    EXPECT_TRUE(verify(game.recording, "classic", game.score).accepted);
}

TEST(Verify, TheVerifierProcessAnswersEachJobOnItsLineAndGoesOn) {
    zest::testing::TempDir dir;
    const Played game = playOne("zen", 7);
    json recording = json::parse(game.recording);
    std::string jobs = json{{"id", "a"}, {"board", "arcade"}, {"score", game.score}, {"recording", recording}}.dump() + "\n" +
                       "this is not a job\n" +
                       json{{"id", "c"}, {"board", "arcade"}, {"score", game.score + 7}, {"recording", recording}}.dump() +
                       "\n" + json{{"id", "d"}, {"board", "classic"}, {"score", 1}, {"recording", "text"}}.dump() + "\n";
    // The same game claiming to have been played on simulated answers: a tool's, never a player's.
    json simulated = recording;
    simulated["services"] = R"({"ads":{"rewarded":{"result":"rewarded"}}})";
    jobs += json{{"id", "e"}, {"board", "arcade"}, {"score", game.score}, {"recording", simulated}}.dump() + "\n";
    dir.write("jobs.jsonl", jobs);
    std::string command = std::string(ZEST_VERIFY_PATH) + " < " + dir.file("jobs.jsonl") + " > " + dir.file("out.jsonl");
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<json> answers;
    std::istringstream lines(dir.read("out.jsonl"));
    for (std::string line; std::getline(lines, line);) answers.push_back(json::parse(line));
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0]["id"], "a");
    EXPECT_EQ(answers[0]["verdict"], "accepted") << answers[0].dump();
    EXPECT_EQ(answers[0]["mode"], "zen");
    EXPECT_EQ(answers[0]["score"], game.score);
    EXPECT_GT(answers[0]["cpuMs"].get<double>(), 0);
    EXPECT_EQ(answers[1]["verdict"], "refused");
    EXPECT_EQ(answers[1]["reason"], "not a job");
    EXPECT_EQ(answers[2]["id"], "c");
    EXPECT_EQ(answers[2]["reason"], "the replay ended with another score");
    EXPECT_EQ(answers[2]["score"], game.score);
    EXPECT_EQ(answers[3]["reason"], "not a recording");
    EXPECT_EQ(answers[4]["verdict"], "refused");
    EXPECT_EQ(answers[4]["reason"], "played on simulated services");

    std::string version = std::string(ZEST_VERIFY_PATH) + " --version > " + dir.file("version.txt");
    ASSERT_EQ(std::system(version.c_str()), 0);
    EXPECT_EQ(dir.read("version.txt"), std::string(zest::verify::build()) + "\n");
}

TEST(Verify, ALaunchsPlayIsRecordedUpToItsBoundAndNoFurther) {
    zest::SimOptions o;
    o.seed = 12;
    std::string error;
    auto sim = zest::Simulator::create(o, error);
    ASSERT_TRUE(sim) << error;
    GameRecorder& recorder = sim->app().recorder();
    std::string largest;
    int64_t largestScore = 0;
    std::string largestBoard;
    for (int i = 0; i < 300 && !recorder.full(); ++i) {
        sim->handle(R"({"cmd":"autoplay","frames":300,"skill":0.6})");
        const std::string& text = recorder.lastRecording();
        EXPECT_LE(text.size(), GameRecorder::kMaxBytes);
        if (text.size() > largest.size()) {
            largest = text;
            const GameRecorder::Report& last = recorder.reports().back();
            largestScore = last.scores.empty() ? 0 : last.scores.back().second;
            largestBoard = boardOf(last.mode);
        }
    }
    ASSERT_TRUE(recorder.full()) << "the play outgrew the bound";
    EXPECT_GT(largest.size(), GameRecorder::kMaxBytes * 3 / 4) << "the bound is the text's size, not a guess far above it";
    // Games that end after the bound come without a recording.
    sim->handle(R"({"cmd":"autoplay","frames":18000,"skill":0.6})");
    EXPECT_EQ(recorder.lastRecording(), "");
    sim.reset();
    Verdict v = verify(largest, largestBoard, largestScore);
    EXPECT_TRUE(v.accepted) << v.reason;
}

TEST(Verify, AWindowResizedDuringTheGameIsPartOfItsRecording) {
    zest::SimOptions o;
    o.seed = 6;
    std::string error;
    auto sim = zest::Simulator::create(o, error);
    ASSERT_TRUE(sim) << error;
    GameRecorder& recorder = sim->app().recorder();
    sim->handle(R"({"cmd":"autoplay","frames":600,"mode":"arcade","skill":0.6})");
    sim->resizeScreen(1600, 1200);
    for (int i = 0; i < 400 && recorder.reports().empty(); ++i)
        sim->handle(R"({"cmd":"autoplay","frames":20,"mode":"arcade","skill":0.6})");
    ASSERT_FALSE(recorder.reports().empty());
    std::string text = recorder.lastRecording();
    const GameRecorder::Report report = recorder.reports().back();
    sim.reset();
    const int64_t score = report.scores.empty() ? 0 : report.scores.back().second;
    Verdict v = verify(text, boardOf(report.mode), score);
    EXPECT_TRUE(v.accepted) << v.reason;
    // Without the resize the replay plays another game.
    std::string unresized = forged(text, [](zest::Recording& r) {
        std::erase_if(r.inputs, [](const zest::RecordedInput& in) { return in.kind == zest::RecordedInput::Screen; });
    });
    ASSERT_NE(unresized, text) << "the resize was recorded";
    EXPECT_FALSE(verify(unresized, boardOf(report.mode), score).accepted);
}
