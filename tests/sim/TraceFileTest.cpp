// --trace FILE: every event of a run as JSON lines, each with the frame it came in, without polling.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "../platform/TempDir.hpp"
#include "sim/SimMain.hpp"

using nlohmann::json;
using zest::testing::TempDir;

namespace {

// Parses text as one JSON value per line, keeping the order. Both the simulator's replies and the
// trace file go through it, so the two can be walked side by side. A final newline adds no entry,
// but a blank or malformed line makes json::parse throw and fails the test.
std::vector<json> lines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

std::vector<json> run(const std::vector<std::string>& args, const std::string& commands) {
    std::istringstream in(commands);
    std::ostringstream out, err;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_EQ(zest::runSimulator(args, in, out, err), 0) << err.str();
    return lines(out.str());
}

}  // namespace

TEST(TraceFile, HoldsEveryEventOfTheRepliesInOrderEachWithItsFrame) {
    TempDir dir;
    const std::string commands =
        "{\"cmd\":\"step\",\"seconds\":1}\n"
        "{\"cmd\":\"slice\",\"name\":\"Fruit 0\"}\n"
        "{\"cmd\":\"step\",\"frames\":\"bad\"}\n"
        "{\"cmd\":\"autoplay\",\"seconds\":30}\n"
        "{\"cmd\":\"hash\"}\n"
        "{\"cmd\":\"quit\"}\n";
    const std::vector<std::string> start{"--seed", "4", "--clock", "2024-01-01T00:00:00Z"};
    std::vector<std::string> traced = start;
    traced.insert(traced.end(), {"--trace", dir.file("trace.jsonl")});
    std::vector<json> replies = run(traced, commands);
    std::vector<json> trace = lines(dir.read("trace.jsonl"));

    // Runs on across all replies and is never reset, so a missing, extra or reordered trace line
    // breaks the comparison from there on.
    size_t next = 0;
    int64_t before = 0;
    for (const json& reply : replies) {
        std::set<int64_t> frames;
        for (const json& event : reply["events"]) {
            ASSERT_LT(next, trace.size()) << "the trace ends early";
            // A copy, since its frame is erased before it is compared with the reply's event.
            json line = trace[next++];
            const int64_t frame = line["frame"];
            // Stamped with the frame it came in: after the last reply, by this one.
            EXPECT_GE(frame, before);
            EXPECT_LE(frame, reply["frame"].get<int64_t>());
            frames.insert(frame);
            line.erase("frame");
            EXPECT_EQ(line, event) << "the same event as the reply's";
        }
        // If the events were all stamped with the frame the autoplay ended in, this set would hold
        // a single entry.
        if (reply.contains("autoplay")) EXPECT_GT(frames.size(), 10u) << "spread over the frames they came in";
        before = reply["frame"];
    }
    EXPECT_EQ(next, trace.size()) << "nothing beyond what the replies show";
    EXPECT_GT(trace.size(), 20u);

    // Tracing changes nothing in play.
    EXPECT_EQ(run(start, commands)[4]["hash"], replies[4]["hash"]);
}
