// Recorded sessions replay to the same state. The stored hashes are those of the recordings in
// tests/sim/replays: when the game's behaviour changes on purpose the hashes change too; refresh
// them with scripts/refresh-replays (docs/sim.md, "Recording and replay").
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "../platform/TempDir.hpp"
#include "sim/SimMain.hpp"

using nlohmann::json;
using zest::testing::TempDir;

namespace {

struct SimRun {
    int exitCode = -1;
    std::vector<json> replies;
    std::string hash() const { return replies.empty() ? "" : replies.back().value("hash", ""); }
};

SimRun sim(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    SimRun r;
    r.exitCode = zest::runSimulator(args, in, out, err);
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) r.replies.push_back(json::parse(line));
    EXPECT_EQ(err.str(), "");
    return r;
}

std::string replay(const std::string& name) { return std::string(ZEST_SOURCE_DIR) + "/tests/sim/replays/" + name + ".jsonl"; }

struct Recorded {
    const char* name;
    const char* hash;
};
// The recorded games: one autoplayed session in each mode (seed 3, skill 0.6; classic 100 s, arcade
// 120 s, zen 180 s: long enough for a continued game to end too), and the daily challenge of
// 2026-12-25 (150 s from its entry, the clock fixed at noon).
constexpr Recorded kRecorded[] = {
    {"classic", "08c2a34ee0247fb2"},
    {"arcade", "41ef3b3e8b230d2b"},
    {"zen", "9ef657c734e3a519"},
    {"daily", "b86cfc1e01be9868"},
};

}  // namespace

TEST(Replay, EachRecordedGameReachesItsStoredHashOnEveryRun) {
    for (const Recorded& r : kRecorded) {
        SimRun first = sim({"--replay", replay(r.name)});
        SimRun second = sim({"--replay", replay(r.name)});
        ASSERT_EQ(first.exitCode, 0) << r.name;
        EXPECT_EQ(first.hash(), r.hash) << r.name << ": the game plays differently now (see the note above)";
        EXPECT_EQ(second.hash(), first.hash()) << r.name;
        ASSERT_GE(first.replies.size(), 2u);
        // The game was played: the mode was chosen and a game ended.
        const json& stats = first.replies[0]["autoplay"];
        EXPECT_GE(stats["games"].get<int>(), 1) << r.name;
        EXPECT_GT(stats["fruitsCut"].get<int>(), 10) << r.name;
    }
}

TEST(Replay, ARecordingOfHandGivenCommandsReplaysToTheLiveSessionsHash) {
    TempDir dir;
    std::string commands =
        "{\"cmd\":\"step\",\"frames\":60}\n"
        "{\"cmd\":\"slice\",\"name\":\"Fruit 0\"}\n"
        "{\"cmd\":\"swipe\",\"from\":[-3,0],\"to\":[3,1],\"frames\":6}\n"
        "{\"cmd\":\"step\",\"frames\":\"bad\"}\n"
        "{\"cmd\":\"autoplay\",\"seconds\":20}\n"
        "{\"cmd\":\"focus\",\"value\":false}\n"
        "{\"cmd\":\"step\",\"frames\":30}\n"
        "{\"cmd\":\"hash\"}\n";
    SimRun live = sim({"--seed", "9", "--record", dir.file("session.jsonl")}, commands);
    ASSERT_EQ(live.exitCode, 0);
    std::string liveHash = live.hash();
    ASSERT_EQ(liveHash.size(), 16u);
    SimRun again = sim({"--replay", dir.file("session.jsonl")});
    EXPECT_EQ(again.hash(), liveHash);
    EXPECT_EQ(again.replies.size(), live.replies.size() + 1) << "every command replayed, then the final hash";

    // The same commands on another start (a different seed in the header) reach another state.
    std::string text = dir.read("session.jsonl");
    text.replace(text.find("\"seed\":9"), 8, "\"seed\":8");
    dir.write("other.jsonl", text);
    EXPECT_NE(sim({"--replay", dir.file("other.jsonl")}).hash(), liveHash);
}

TEST(Replay, AStoreFileIsRecordedAsItWasAtTheStart) {
    TempDir dir;
    dir.write("store.json", "{\"saveData\":\"{\\\"coins\\\":900}\",\"other\":\"x\"}");
    SimRun live = sim({"--store", dir.file("store.json"), "--record", dir.file("s.jsonl"), "--clock", "2024-05-01T10:00:00Z"},
                   "{\"cmd\":\"autoplay\",\"seconds\":15}\n{\"cmd\":\"hash\"}\n");
    ASSERT_EQ(live.exitCode, 0);
    json header = json::parse(dir.read("s.jsonl").substr(0, dir.read("s.jsonl").find('\n')));
    EXPECT_EQ(header["store"]["other"], "x");
    EXPECT_EQ(header["clock"], "2024-05-01T10:00:00Z");
    // The store file has moved on since; the replay starts from the recorded contents.
    EXPECT_EQ(sim({"--replay", dir.file("s.jsonl")}).hash(), live.hash());
}

TEST(Replay, BadRecordingsAndOptionsAreRefusedWithAReason) {
    TempDir dir;
    dir.write("not.jsonl", "{\"cmd\":\"step\",\"frames\":1}\n");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--replay", dir.file("missing.jsonl")}, "cannot read recording"},
        {{"--replay", dir.file("not.jsonl")}, "not the header of a recording"},
        {{"--replay", dir.file("not.jsonl"), "--record", dir.file("x")}, "--replay"},
        {{"--autoplay=2"}, "skill from 0 to 1"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--trace", dir.file("missing/trace.jsonl")}, "cannot write trace file"},
    };
    for (const Case& c : cases) {
        std::istringstream in;
        std::ostringstream out, err;
        EXPECT_EQ(zest::runSimulator(c.args, in, out, err), 2) << c.says;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
}
