// Every reader of outside JSON refuses a value nested far too deep with a message, instead of
// overflowing the stack while it copies or writes it: the settings, the services scenario, the store
// file, the saved record, a recording's header, a simulator line, and a record in the store that the
// `state` and `hash` replies would write out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../platform/TempDir.hpp"
#include "platform/JsonNesting.hpp"
#include "platform/Settings.hpp"
#include "platform/headless/MemoryLogSink.hpp"
#include "platform/posix/FileStore.hpp"
#include "platform/services/simulated/SimulatedServices.hpp"
#include "progress/User.hpp"
#include "sim/SessionRecording.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

using namespace zest;
using zest::testing::TempDir;

namespace {

// 70,000 levels: far past any stack's worth of recursion.
const std::string& deep() {
    // Built once and shared by reference, as it is 140,000 characters long. The brackets balance,
    // so the text is well-formed JSON and only its depth can be the reason to refuse it.
    static const std::string text = std::string(70000, '[') + std::string(70000, ']');
    return text;
}

const char* kTooDeep = "nests deeper than 64 levels";

// Returns null after a failed expectation if creation fails, so callers assert the pointer before
// using it. The clock is fixed because it becomes part of the key under which an unreadable record
// is kept.
std::unique_ptr<Simulator> gameSimulator(std::optional<std::string> storeText = std::nullopt) {
    SimOptions o;
    o.scene = "Game";
    o.clock = "2024-01-01T00:00:00Z";
    o.storeText = std::move(storeText);
    std::string error;
    auto sim = Simulator::create(o, error);
    EXPECT_TRUE(sim) << error;
    return sim;
}

}  // namespace

// Brackets inside a string do not count, and an escaped quote does not end the string. In the last
// case the backslash is itself escaped, so the quote does close the string and the two brackets
// after it exceed the limit of 1. The object case opens four levels, one more than its limit of 3.
TEST(JsonNesting, CountsBracketsOutsideStrings) {
    struct Case {
        const char* text;
        int limit;
        bool within;
    } cases[] = {
        {"{}", 1, true},         {"[[]]", 1, false},         {"[[]]", 2, true},
        {R"(["[[[["])", 1, true}, {R"(["\"[[", 1])", 1, true}, {R"({"a":[{"b":[]}]})", 3, false},
        {"]]]][[", 2, true},     {"", 0, true},              {R"("\\" [[)", 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonNestingWithin(c.text, c.limit), c.within) << c.text;
    // With no limit given, 64 levels pass and 65 do not.
    EXPECT_TRUE(jsonNestingWithin(std::string(64, '[') + std::string(64, ']')));
    EXPECT_FALSE(jsonNestingWithin(std::string(65, '[') + std::string(65, ']')));
}

TEST(DeepNesting, EveryReaderOfOutsideJsonRefusesItWithAMessage) {
    // A good field comes before the deep one, so a reader that kept what it had read before
    // refusing would show coins at 5.
    const std::string inObject = R"({"coins":5,"x":)" + deep() + "}";
    std::string error;

    Settings settings;
    const std::string url = settings.get("connectivityUrl");
    EXPECT_FALSE(settings.loadJson(R"({"connectivityUrl":"x","deep":)" + deep() + "}", error));
    EXPECT_NE(error.find(kTooDeep), std::string::npos) << error;
    EXPECT_EQ(settings.get("connectivityUrl"), url);

    // Cleared before each reader, so that a message left by the previous one cannot satisfy the
    // next check.
    error.clear();
    EXPECT_EQ(services::SimulatedServices::fromJson(inObject, error), nullptr);
    EXPECT_NE(error.find(kTooDeep), std::string::npos) << error;

    error.clear();
    User user;
    EXPECT_FALSE(user.readJson(inObject, error));
    EXPECT_NE(error.find(kTooDeep), std::string::npos) << error;
    EXPECT_EQ(user.coins, 400);

    error.clear();
    SimOptions o;
    nlohmann::json header = {{"zestRecording", 1}, {"seed", 1}, {"clock", "2024-01-01T00:00:00Z"}, {"width", 640},
                             {"height", 360},      {"scene", "Demo"}, {"settings", nullptr},  {"services", nullptr}};
    std::string line = header.dump();
    // Spliced in as text just before the header's closing brace, because dumping a value this deep
    // would itself recurse once per level.
    line.insert(line.size() - 1, R"(,"store":{"saveData":)" + deep() + "}");
    EXPECT_FALSE(SessionRecording::readHeader(line, o, error));
    EXPECT_NE(error.find(kTooDeep), std::string::npos) << error;

    TempDir dir;
    MemoryLogSink log;
    dir.write("s.json", R"({"saveData":)" + deep() + "}");
    FileStore store(dir.file("s.json"), &log);
    EXPECT_TRUE(store.keys().empty());
    // The wrapper around the deep text is 12 characters before it and 1 after, so the kept copy
    // has the whole file's 140,013.
    EXPECT_EQ(dir.read("s.json.corrupt-1").size(), deep().size() + 13);
    EXPECT_TRUE(log.contains(std::string("has JSON that ") + kTooDeep + "; kept it as", true));
}

TEST(DeepNesting, ASimulatorLineNestedTooDeepIsRefusedAndTheRunGoesOn) {
    auto sim = gameSimulator();
    ASSERT_TRUE(sim);
    auto reply = nlohmann::json::parse(sim->handle(R"({"cmd":"step","frames":1,"x":)" + deep() + "}"));
    EXPECT_EQ(reply["ok"], false);
    EXPECT_NE(reply["error"].get<std::string>().find(kTooDeep), std::string::npos) << reply["error"];
    // The refused step advanced nothing: the frame is still 0, and the two frames stepped next end
    // at 2, not 3.
    EXPECT_EQ(reply["frame"], 0);
    EXPECT_EQ(nlohmann::json::parse(sim->handle(R"({"cmd":"step","frames":2})"))["frame"], 2);
}

TEST(DeepNesting, ARecordNestedTooDeepIsKeptAsideAndTheStateRepliesStillWrite) {
    const std::string record = R"({"coins":5,"x":)" + deep() + "}";
    // The record goes in as a string, so its brackets do not count towards the store's own
    // nesting; the store loads, and the depth is met only when the record itself is parsed.
    auto sim = gameSimulator(nlohmann::json{{"saveData", record}}.dump());
    ASSERT_TRUE(sim);
    sim->handle(R"({"cmd":"step","frames":2})");
    auto state = nlohmann::json::parse(sim->handle(R"({"cmd":"state"})"));
    ASSERT_EQ(state["ok"], true);
    EXPECT_EQ(state["user"]["coins"], 400);  // a new record: the deep one could not be read
    EXPECT_EQ(state["store"]["saveData.corrupt.2024-01-01T00:00:00Z"], record);
    EXPECT_EQ(nlohmann::json::parse(sim->handle(R"({"cmd":"hash"})"))["ok"], true);
}
