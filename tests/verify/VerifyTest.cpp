// Scores are verified by replaying their recordings: genuine autoplayed games are accepted, and
// every kind of forgery is refused with its reason.
#include "verify/Verify.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "../platform/TempDir.hpp"
#include "app/App.hpp"
#include "game/GameRecorder.hpp"
#include "engine/core/World.hpp"
#include "sim/RecordedGame.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

using nlohmann::json;
using zest::GameRecorder;
using zest::verify::Verdict;
using zest::verify::verify;

namespace {

// Plays whole games in a simulator, takes the recordings they leave, and has the verifier replay
// them against a board and a claimed score. playOne gives one game of a mode, longLaunch the games
// of a long launch, and FilledLaunch a recording close to or beyond its size bound; forged() edits
// a recording to make a false one. A simulator has to be gone before verify() is called, because
// one game world runs in a process at a time, so the helpers return copies and the tests reset
// theirs first.
struct Played {
    std::string recording;  ///< of the first game reported
    int64_t score = 0;
};

/// Autoplays on `seed` (with `store` as the store's first contents) to the game over of a game in
/// `mode` and returns its recording.
Played playOne(const std::string& mode, uint64_t seed, double skill = 0.6, std::optional<std::string> store = {}) {
    zest::SimOptions o;
    o.seed = seed;
    o.storeText = store;
    std::string error;
    auto sim = zest::Simulator::create(o, error);
    EXPECT_TRUE(sim) << error;
    Played p;
    if (!sim) return p;
    GameRecorder& recorder = sim->app().recorder();
    // Looks at the latest report only: a game of another mode that ended on the way does not stop
    // the play.
    auto played = [&] { return !recorder.reports().empty() && recorder.reports().back().mode == mode; };
    // A bound of 4000 rounds of 20 frames, so a launch that never ends a game fails the check
    // below instead of running for ever.
    for (int s = 0; s < 4000 && !played(); ++s)
        sim->handle(json{{"cmd", "autoplay"}, {"frames", 20}, {"mode", mode}, {"skill", skill}}.dump());
    EXPECT_TRUE(played()) << mode;
    p.recording = recorder.lastRecording();
    // Parsing without exceptions: an empty or broken recording gives a value that is no object,
    // and the score stays 0.
    json r = json::parse(p.recording, nullptr, false);
    // The timeline holds pairs of frame and total, so the last pair's second number is the final
    // score: [[90,1],[140,4]] gives 4. An empty timeline is a game without points.
    if (r.is_object() && !r["scores"].empty()) p.score = r["scores"].back()[1].get<int64_t>();
    return p;
}

// Zen games go to the arcade board as well. The daily board is not known here, so a daily game has
// to name its board itself.
const char* boardOf(const std::string& mode) { return mode == "classic" ? "classic" : "arcade"; }

}  // namespace

TEST(Verify, GenuineAutoplayedGamesOfEachModeAreAccepted) {
    for (const char* mode : {"classic", "arcade", "zen"}) {
        // Two seeds for each mode, so that acceptance does not hang on one lucky course of play.
        for (uint64_t seed : {3u, 11u}) {
            Played p = playOne(mode, seed);
            ASSERT_FALSE(p.recording.empty()) << mode;
            EXPECT_LE(p.recording.size(), GameRecorder::kMaxBytes);
            zest::Recording r;
            std::string error;
            ASSERT_TRUE(zest::Recording::fromJson(p.recording, r, error)) << error;
            // Reading and writing must lose nothing: forged() relies on it, since an edit should
            // be the only difference between its text and the original.
            EXPECT_EQ(r.toJson(), p.recording) << "the text reads back to itself";
            Verdict v = verify(p.recording, boardOf(mode), p.score);
            EXPECT_TRUE(v.accepted) << mode << " seed " << seed << ": " << v.reason;
            EXPECT_EQ(v.mode, mode);
            EXPECT_EQ(v.score, p.score);
            // Some time must have been spent, a sign that the game was replayed.
            EXPECT_GT(v.cpuMs, 0);
        }
    }
}

TEST(Verify, ARecordingKeepsWhoThePlayerIsOutAndStillVerifies) {
    // Three fields tell who the player is; the others are of the kind play may read, such as the
    // chosen blade.
    json record{{"userName", "Ada Quill"}, {"userId", "acct-7731"}, {"randomUserId", "r-5520"}, {"coins", 1234},
                {"bestClassicScore", 50}, {"unlockedBladeIndexes", {0, 2}}, {"selectedBladeIndex", 2}};
    // The record is JSON text inside JSON: it is dumped once to become the value of saveData and
    // again as part of the store.
    Played p = playOne("classic", 4, 0.6, json{{"saveData", record.dump()}}.dump());
    ASSERT_FALSE(p.recording.empty());
    // Searches the whole text and not just the record, so a name that slipped into any other field
    // would be found too.
    for (const char* personal : {"Ada Quill", "acct-7731", "r-5520"})
        EXPECT_EQ(p.recording.find(personal), std::string::npos) << personal;
    zest::Recording r;
    std::string error;
    ASSERT_TRUE(zest::Recording::fromJson(p.recording, r, error)) << error;
    json kept = json::parse(r.record);
    // The field stays and only its value is emptied, so the record keeps its shape for the replay.
    EXPECT_EQ(kept["userName"], "");
    EXPECT_EQ(kept["coins"], 1234) << "what play reads is kept";
    EXPECT_EQ(kept["selectedBladeIndex"], 2);
    Verdict v = verify(p.recording, "classic", p.score);
    EXPECT_TRUE(v.accepted) << v.reason;
}

namespace {

/// A recording read, changed by `edit` and written again.
std::string forged(const std::string& text, const std::function<void(zest::Recording&)>& edit) {
    // The edit is made on the parsed recording and written out again, so the result is well-formed
    // text and has to be refused for what it says, not for how it is written.
    zest::Recording r;
    std::string error;
    EXPECT_TRUE(zest::Recording::fromJson(text, r, error)) << error;
    edit(r);
    return r.toJson();
}

}  // namespace

TEST(Verify, EveryForgeryIsRefusedWithItsReason) {
    const Played game = playOne("classic", 5);
    // A score this high also ensures a first point, which the forgeries below take from the front
    // of the timeline.
    ASSERT_GT(game.score, 3) << "the forgeries need a game that scored";
    const Played other = playOne("arcade", 5);
    zest::Recording r;
    std::string error;
    ASSERT_TRUE(zest::Recording::fromJson(game.recording, r, error)) << error;
    // The frame of the first point, from which the moved stroke is found.
    const int64_t firstPoint = r.scores.front().first;

    // One false claim and the refusal it must meet. A null reason accepts any: once the replay has
    // gone another way, what it stumbles on first depends on the game.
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
                    // Only touches of the twelve frames up to the point are moved: for a first
                    // point at frame 900 these are frames 889 to 900. They land 400 further along
                    // y, away from where the stroke cut.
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
        {"this version's earlier rules of play (a new game in the scene it ended in)",
         forged(game.recording,
                [&](zest::Recording& f) {
                    // Keeps the build text up to and including its last space and puts 1 in place
                    // of the last word: a text ending in "play 7" would end in "play 1". All else
                    // matches, so the rules' number alone must be enough to refuse.
                    const std::string build = GameRecorder::build();
                    f.build = build.substr(0, build.rfind(' ') + 1) + "1";
                }),
         "classic", game.score, "made by another version"},
        {"not JSON", "{\"build\":", "classic", 1, "not a recording"},
        {"too long", std::string(GameRecorder::kMaxBytes + 1, ' '), "classic", 1, "the recording is longer than 256 KiB"},
    };
    for (const Forgery& f : forgeries) {
        Verdict v = verify(f.recording, f.board, f.claimed);
        EXPECT_FALSE(v.accepted) << f.what;
        EXPECT_FALSE(v.reason.empty()) << f.what;
        // Where a reason is named it has to match in full; a refusal on other grounds would mean
        // the forgery was never really tested.
        if (f.reason) EXPECT_EQ(v.reason, f.reason) << f.what;
    }
    // The untouched recording passes, so each refusal above is the forgery's doing.
    EXPECT_TRUE(verify(game.recording, "classic", game.score).accepted);
}

TEST(Verify, TheVerifierProcessAnswersEachJobOnItsLineAndGoesOn) {
    zest::testing::TempDir dir;
    const Played game = playOne("zen", 7);
    // Parsed, so that the jobs carry the recording as a JSON object. Job d hands over a plain
    // string instead, which must be refused as no recording.
    json recording = json::parse(game.recording);
    // One job on each line. The second line is not even JSON and has no id, yet the jobs after it
    // must still be answered.
    std::string jobs = json{{"id", "a"}, {"board", "arcade"}, {"score", game.score}, {"recording", recording}}.dump() + "\n" +
                       "this is not a job\n" +
                       json{{"id", "c"}, {"board", "arcade"}, {"score", game.score + 7}, {"recording", recording}}.dump() +
                       "\n" + json{{"id", "d"}, {"board", "classic"}, {"score", 1}, {"recording", "text"}}.dump() + "\n";
    // The same game claiming to have been played on simulated answers: a tool's, never a player's.
    json simulated = recording;
    // The services field holds JSON as text, here a plan for a rewarded ad; its presence in a job
    // is enough for the refusal expected below.
    simulated["services"] = R"({"ads":{"rewarded":{"result":"rewarded"}}})";
    jobs += json{{"id", "e"}, {"board", "arcade"}, {"score", game.score}, {"recording", simulated}}.dump() + "\n";
    dir.write("jobs.jsonl", jobs);
    std::string command = std::string(ZEST_VERIFY_PATH) + " < " + dir.file("jobs.jsonl") + " > " + dir.file("out.jsonl");
    // The process ends with 0 although most of its jobs are refused: a refusal is an answer, not a
    // failure of the process.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<json> answers;
    std::istringstream lines(dir.read("out.jsonl"));
    for (std::string line; std::getline(lines, line);) answers.push_back(json::parse(line));
    // Five lines in and five out, in the same order, so each answer can be matched by its index.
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
    // The claim was 7 too high; the answer carries the score the replay reached, not the claimed
    // one.
    EXPECT_EQ(answers[2]["score"], game.score);
    EXPECT_EQ(answers[3]["reason"], "not a recording");
    EXPECT_EQ(answers[4]["verdict"], "refused");
    EXPECT_EQ(answers[4]["reason"], "played on simulated services");

    std::string version = std::string(ZEST_VERIFY_PATH) + " --version > " + dir.file("version.txt");
    ASSERT_EQ(std::system(version.c_str()), 0);
    // The process must name the same build as the library linked into this test, or the two would
    // judge recordings by different rules.
    EXPECT_EQ(dir.read("version.txt"), std::string(zest::verify::build()) + "\n");
}

namespace {

/// A launch whose start screen's recording is filled quickly by presses of the mute button, in pairs.
struct FilledLaunch {
    std::unique_ptr<zest::Simulator> sim;
    // Points into the simulator, so it must not be used once sim has been reset.
    GameRecorder* recorder = nullptr;
    explicit FilledLaunch(uint64_t seed) {
        zest::SimOptions o;
        o.seed = seed;
        std::string error;
        sim = zest::Simulator::create(o, error);
        EXPECT_TRUE(sim) << error;
        // Without a simulator the recorder stays null, so a test has to check sim before it calls
        // the methods below.
        if (!sim) return;
        recorder = &sim->app().recorder();
        sim->handle(R"({"cmd":"step","frames":120})");  // the start screen comes in
    }
    // Adds input until the recorder's own count reaches `bytes`, or until it is full, when more
    // presses would add nothing. The number of rounds is bounded in case the size stops growing.
    void fillTo(size_t bytes) {
        for (int i = 0; i < 20000 && recorder->size() < bytes && !recorder->full(); ++i) {
            // Two presses bring the sound setting back to where it was, so a launch filled this
            // way goes on with the setting it began with.
            for (int k = 0; k < 2; ++k)
                EXPECT_TRUE(sim->handle(R"({"cmd":"press","path":"Canvas/GameStartUI/StartMenuOptions/MuteToggle"})")
                                .find("\"ok\":true") != std::string::npos);
            // A frame after each pair moves the recording on, so frame times are added along with
            // the presses.
            sim->handle(R"({"cmd":"step","frames":1})");
        }
    }
    // Plays until one more game than before has been reported. The recording in the result is
    // empty if the scene's play had outgrown the bound.
    Played nextReport() {
        const size_t seen = recorder->reports().size();
        for (int i = 0; i < 2000 && recorder->reports().size() == seen; ++i)
            sim->handle(R"({"cmd":"autoplay","frames":30,"mode":"classic","skill":0.6})");
        EXPECT_GT(recorder->reports().size(), seen);
        const GameRecorder::Report& r = recorder->reports().back();
        return Played{recorder->lastRecording(), r.scores.empty() ? 0 : r.scores.back().second};
    }
};

}  // namespace

TEST(Verify, AScenesPlayIsRecordedUpToItsBoundAndTheNextBuildRecordsAfresh) {
    FilledLaunch nearly(12);
    ASSERT_TRUE(nearly.sim);
    // Three quarters of 256 KiB is 192 KiB, which leaves 64 KiB for the game played next.
    nearly.fillTo(GameRecorder::kMaxBytes * 3 / 4);
    const Played nearlyFull = nearly.nextReport();
    EXPECT_GT(nearlyFull.recording.size(), GameRecorder::kMaxBytes * 3 / 4)
        << "the bound is the text's size, not a guess far above it";
    EXPECT_LE(nearlyFull.recording.size(), GameRecorder::kMaxBytes);
    // The running count has to err on the high side: if it fell below the written text, a
    // recording could pass the bound before the recorder noticed.
    EXPECT_LE(nearlyFull.recording.size(), nearly.recorder->size())
        << "the size counted as it grew is never below the text's";
    nearly.sim.reset();
    Verdict v = verify(nearlyFull.recording, "classic", nearlyFull.score);
    EXPECT_TRUE(v.accepted) << v.reason;

    // Games that end in a scene whose play outgrew the bound come without a recording; the scene
    // built again records afresh.
    FilledLaunch over(12);
    ASSERT_TRUE(over.sim);
    // Aims one byte past the bound, so the loop ends by the recorder being full.
    over.fillTo(GameRecorder::kMaxBytes + 1);
    ASSERT_TRUE(over.recorder->full()) << "the play outgrew the bound";
    int gamesWhileFull = 0;
    // The recorder stays full until the scene is built again, so play goes on until that happens.
    for (int i = 0; i < 4000 && over.recorder->full(); ++i) {
        json reply = json::parse(over.sim->handle(R"({"cmd":"autoplay","frames":30,"mode":"classic","skill":0.6})"));
        gamesWhileFull += reply["autoplay"]["games"].get<int>();
        // While full it must hand out an empty text, never the part it had kept: a cut recording
        // would be refused as a forgery.
        if (over.recorder->full()) EXPECT_EQ(over.recorder->lastRecording(), "");
    }
    EXPECT_GE(gamesWhileFull, 1) << "a game ended in the scene whose play outgrew the bound";
    ASSERT_FALSE(over.recorder->full()) << "the scene was built again";
    const Played afresh = over.nextReport();
    ASSERT_FALSE(afresh.recording.empty());
    // The simulator has to go before verify(), here as in the first half of the test.
    over.sim.reset();
    v = verify(afresh.recording, "classic", afresh.score);
    EXPECT_TRUE(v.accepted) << v.reason;
}

TEST(Verify, AWindowResizedDuringTheGameIsPartOfItsRecording) {
    zest::SimOptions o;
    o.seed = 6;
    std::string error;
    auto sim = zest::Simulator::create(o, error);
    ASSERT_TRUE(sim) << error;
    GameRecorder& recorder = sim->app().recorder();
    // 600 frames are ten seconds at 60 a second, so play is under way when the size changes.
    sim->handle(R"({"cmd":"autoplay","frames":600,"mode":"arcade","skill":0.6})");
    sim->resizeScreen(1600, 1200);
    for (int i = 0; i < 400 && recorder.reports().empty(); ++i)
        sim->handle(R"({"cmd":"autoplay","frames":20,"mode":"arcade","skill":0.6})");
    ASSERT_FALSE(recorder.reports().empty());
    std::string text = recorder.lastRecording();
    // A copy of the report, since the recorder holding it goes away with the simulator.
    const GameRecorder::Report report = recorder.reports().back();
    sim.reset();
    const int64_t score = report.scores.empty() ? 0 : report.scores.back().second;
    Verdict v = verify(text, boardOf(report.mode), score);
    EXPECT_TRUE(v.accepted) << v.reason;
    // Without the resize the replay plays another game.
    std::string unresized = forged(text, [](zest::Recording& r) {
        // Takes out the screen changes and leaves every touch and frame time as it was.
        std::erase_if(r.inputs, [](const zest::RecordedInput& in) { return in.kind == zest::RecordedInput::Screen; });
    });
    // Had no resize been recorded, nothing would have been erased and the refusal below would
    // prove nothing.
    ASSERT_NE(unresized, text) << "the resize was recorded";
    EXPECT_FALSE(verify(unresized, boardOf(report.mode), score).accepted);
}

namespace {

// One reported game of a long launch, with what is needed to verify it after the launch is over.
struct Posted {
    std::string recording, mode;
    int64_t score = 0;
    // Set when the recording says that its scene was built again during the launch, so that it
    // starts from inherited state and not from a fresh start.
    bool rebuilt = false;
    bool continued = false;  ///< the second game over of a game continued after its first
};

/// Autoplays one launch of `minutes` of play in every mode, going home between games now and then
/// (each return builds the game scene again) unless `onlyMode` names one mode to play again and again,
/// and keeps each game's recording.
std::vector<Posted> longLaunch(uint64_t seed, std::optional<std::string> services, int minutes,
                               const char* onlyMode = nullptr) {
    // The simulator lives only inside this function. By the time the caller verifies the games,
    // its world is gone.
    zest::SimOptions o;
    o.seed = seed;
    o.servicesText = services;
    std::string error;
    auto sim = zest::Simulator::create(o, error);
    EXPECT_TRUE(sim) << error;
    std::vector<Posted> games;
    if (!sim) return games;
    GameRecorder& recorder = sim->app().recorder();
    size_t seen = 0;
    const char* modes[] = {"classic", "arcade", "zen"};
    // A chunk is 120 frames, two seconds at 60 a second, so 30 chunks make a minute: 45 minutes
    // are 1350 chunks.
    for (int chunk = 0; chunk < minutes * 30; ++chunk) {
        // Without a single mode, the mode changes every 15 chunks, which is every 30 seconds:
        // chunks 0 to 14 ask for classic, 15 to 29 for arcade, 30 to 44 for zen, and then classic
        // again.
        json step{{"cmd", "autoplay"},
                  {"frames", 120},
                  {"mode", onlyMode ? onlyMode : modes[(chunk / 15) % 3]},
                  {"skill", 0.6}};
        // Keeps the autoplay from going home, so each new game comes from playing again.
        if (onlyMode) step["home"] = false;
        sim->handle(step.dump());
        // Each game's report writes its recording; a chunk may end more than one game, so the
        // recordings are read at every report.
        if (recorder.reports().size() == seen) continue;
        // The recorder keeps only the last recording, so a second game over within one chunk would
        // lose the first one's text.
        EXPECT_EQ(recorder.reports().size(), seen + 1) << "one game per chunk at most";
        seen = recorder.reports().size();
        const GameRecorder::Report& rep = recorder.reports().back();
        Posted p;
        p.recording = recorder.lastRecording();
        p.mode = rep.mode;
        p.score = rep.scores.empty() ? 0 : rep.scores.back().second;
        p.rebuilt = p.recording.find("\"rebuilt\"") != std::string::npos;
        // The current report is at seen - 1 and the one before it at seen - 2. Both name the frame
        // their game began; the same frame means the same game, which went on after its first game
        // over.
        p.continued = seen > 1 && recorder.reports()[seen - 2].gameFrame == rep.gameFrame;
        games.push_back(std::move(p));
    }
    return games;
}

}  // namespace

TEST(Verify, EveryGameOfALongLaunchIsVerified) {
    // The same launch without any services text and with an empty plan, since the recording has to
    // verify under both.
    for (auto services : {std::optional<std::string>{}, std::optional<std::string>{"{}"}}) {
        std::vector<Posted> games = longLaunch(21, services, 45);
        int rebuilt = 0, continued = 0;
        std::set<std::string> modes;
        for (const Posted& g : games) {
            // Every game must come with a recording, so no scene of this launch may outgrow the
            // bound.
            ASSERT_FALSE(g.recording.empty()) << (g.continued ? "a continued game" : "a game");
            EXPECT_LE(g.recording.size(), GameRecorder::kMaxBytes);
            rebuilt += g.rebuilt;
            continued += g.continued;
            modes.insert(g.mode);
            Verdict v = verify(g.recording, boardOf(g.mode), g.score);
            EXPECT_TRUE(v.accepted) << g.mode << " " << g.score << " rebuilt " << g.rebuilt << ": " << v.reason
                                    << " (replay "
                                    << v.mode << " " << v.score << ")";
        }
        // These minimums keep the test honest: without enough games, rebuilt scenes and a
        // continued game, the loop above could pass with little checked.
        EXPECT_GE(games.size(), 20u);
        EXPECT_GE(rebuilt, 10);
        EXPECT_GE(continued, 1) << "a continued game posts its whole game, which verifies";
        EXPECT_EQ(modes.size(), 3u);
    }
}

TEST(Verify, EveryGameOfALaunchThatNeverGoesHomeIsVerified) {
    // Playing again and again, far longer than one recording holds: every new game starts in a scene
    // built for it, so each recording holds one game and its lead-in.
    for (const char* mode : {"classic", "arcade", "daily"}) {
        // Fifteen minutes in one mode without going home, so a recorder that never started afresh
        // would gather the play of all the games.
        std::vector<Posted> games = longLaunch(23, std::nullopt, 15, mode);
        EXPECT_GE(games.size(), 8u) << mode;
        for (size_t i = 0; i < games.size(); ++i) {
            const Posted& g = games[i];
            ASSERT_FALSE(g.recording.empty()) << mode << " game " << i;
            // Half the bound is asked for, a tighter limit than the recorder's own, to show that
            // recordings do not grow from game to game.
            EXPECT_LE(g.recording.size(), GameRecorder::kMaxBytes / 2) << mode << " game " << i;
            // A continued game goes on in its scene: its recording is the one its first game over wrote.
            EXPECT_EQ(g.rebuilt, g.continued ? games[i - 1].rebuilt : i > 0) << mode << " game " << i;
            // The asked mode decides here, because boardOf() would send a daily game to the arcade
            // board.
            Verdict v = verify(g.recording, std::string(mode) == "daily" ? "daily" : boardOf(g.mode), g.score);
            EXPECT_TRUE(v.accepted) << mode << " game " << i << " " << g.score << ": " << v.reason;
        }
    }
}

TEST(Verify, AFingerHeldWhileTheNextGamesSceneIsBuiltIsPartOfItsRecording) {
    zest::SimOptions o;
    o.seed = 8;
    std::string error;
    auto sim = zest::Simulator::create(o, error);
    ASSERT_TRUE(sim) << error;
    GameRecorder& recorder = sim->app().recorder();
    const std::string again = "Canvas/GameOverUI/GameOverPanel/PlayAgainButton";
    // Sends one command and tells whether it was taken, so a mistyped path or phase fails at once.
    auto ok = [&](const json& cmd) { return json::parse(sim->handle(cmd.dump()))["ok"] == true; };
    // Asks the game's state whether the object at this path is listed in its interface.
    auto showing = [&](const std::string& path) {
        return json::parse(sim->handle(R"({"cmd":"state"})"))["ui"].contains(path);
    };
    for (int i = 0; i < 400 && recorder.reports().empty(); ++i)
        sim->handle(R"({"cmd":"autoplay","frames":30,"mode":"classic","skill":0.6,"home":false})");
    ASSERT_EQ(recorder.reports().size(), 1u);
    // Goes frame by frame without autoplay, which might press the button itself and begin the next
    // game before the finger is down.
    for (int i = 0; i < 600 && !showing(again); ++i) sim->handle(R"({"cmd":"step","frames":1})");
    // A second finger comes down on the game-over screen and stays down through the new game's build
    // and its first seconds, then lifts; the game is played to its end.
    ASSERT_TRUE(ok({{"cmd", "touch"}, {"phase", "began"}, {"finger", 1}, {"x", 1.5}, {"y", -1}}));
    ASSERT_TRUE(ok({{"cmd", "step"}, {"frames", 2}}));
    ASSERT_TRUE(ok({{"cmd", "press"}, {"path", again}}));
    // 300 frames, five seconds at 60 a second, take the held finger through the building of the
    // scene and into the new game.
    ASSERT_TRUE(ok({{"cmd", "step"}, {"frames", 300}}));
    ASSERT_TRUE(ok({{"cmd", "touch"}, {"phase", "ended"}, {"finger", 1}, {"x", 1.5}, {"y", -1}}));
    // The finger has lifted; now the autoplay plays the second game to its end.
    for (int i = 0; i < 400 && recorder.reports().size() < 2; ++i)
        sim->handle(R"({"cmd":"autoplay","frames":30,"mode":"classic","skill":0.6,"home":false})");
    ASSERT_EQ(recorder.reports().size(), 2u);
    const std::string text = recorder.lastRecording();
    const int64_t score = recorder.reports().back().scores.empty() ? 0 : recorder.reports().back().scores.back().second;
    // Makes room for the replay's world and, after it, for the verifier's.
    sim.reset();
    zest::Recording r;
    ASSERT_TRUE(zest::Recording::fromJson(text, r, error)) << error;
    ASSERT_EQ(r.held.fingers.size(), 1u) << "the held finger is in the build's start";
    EXPECT_EQ(r.held.fingers[0].finger, 1);
    // The replay's world starts the build holding it, where it was.
    {
        // The block ends the replay's world before verify() starts its own.
        auto replay = zest::RecordedGame::create(r, false, error);
        ASSERT_TRUE(replay) << error;
        const zest::Input::Held held = replay->world().input.held();
        ASSERT_EQ(held.fingers.size(), 1u);
        EXPECT_EQ(held.fingers[0].finger, 1);
        // The pixel is compared as well: a finger held at another place would give the new game's
        // first move another starting point.
        EXPECT_EQ(held.fingers[0].pixel, r.held.fingers[0].pixel);
    }
    Verdict v = verify(text, "classic", score);
    EXPECT_TRUE(v.accepted) << v.reason;
}

TEST(Verify, AGameOfASceneBuiltAgainReplaysOnlyWithWhatTheBuildInherited) {
    // Eight minutes give enough games; those whose scene was not built again inherited nothing and
    // are dropped on the next line.
    std::vector<Posted> games = longLaunch(21, std::nullopt, 8);
    std::erase_if(games, [](const Posted& g) { return !g.rebuilt; });
    ASSERT_GE(games.size(), 4u);
    games.resize(4);
    // One piece of inherited state with an edit that spoils it, and how many games were refused
    // for it. The remainder is set to 0 if it was above 0.01 and to 0.015 otherwise, so it moves
    // by at least 0.005 whatever it was; the ad's flag is turned over.
    struct Lost {
        const char* what;
        std::function<void(zest::Recording&)> edit;
        int refused = 0;
    } lost[] = {
        {"the fixed steps' remainder",
         [](zest::Recording& r) { r.fixedAccumulator = r.fixedAccumulator > 0.01 ? 0 : 0.015; }},
        {"the rewarded ad's flag", [](zest::Recording& r) { r.ads[3] = !r.ads[3]; }},
    };
    for (const Posted& g : games) {
        // The untouched game has to pass first, so that a refusal after the edit is due to the
        // edit.
        ASSERT_TRUE(verify(g.recording, boardOf(g.mode), g.score).accepted);
        for (Lost& l : lost) l.refused += !verify(forged(g.recording, l.edit), boardOf(g.mode), g.score).accepted;
    }
    // Two refusals in four games are enough, as not every game needs to depend on each piece. None
    // at all would mean the recording carries something the replay does not use.
    for (const Lost& l : lost) EXPECT_GE(l.refused, 2) << "without " << l.what << " the replay plays the same";
}
