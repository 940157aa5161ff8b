// Start-up as a newcomer sees it: the real zest-sim with a fixed clock and a store file, run twice,
// then with a damaged record, in more than one time zone.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../common/Records.hpp"
#include "../common/SimDriver.hpp"
#include "../platform/TempDir.hpp"

using nlohmann::json;
using zest::testing::kBrandNewRecord;
using zest::testing::TempDir;

namespace {

/// Steps two seconds and asks for the state; returns the two replies.
std::vector<json> run(const TempDir& dir, const char* timeZone) {
    // Replies come in the order of the commands: index 0 is the step with its events, 1 the state,
    // 2 the quit. The store file lives in dir, so a second run with the same dir finds what the
    // first one saved.
    return zest::testing::runSimBinary("--clock 2024-01-01T00:00:00Z --store " + dir.file("s.json"),
                                       "{\"cmd\":\"step\",\"seconds\":2}\n{\"cmd\":\"state\"}\n{\"cmd\":\"quit\"}\n",
                                       dir, std::string("TZ=") + timeZone)
        .replies();
}

std::vector<std::string> analytics(const json& reply) {
    std::vector<std::string> names;
    // Keeps the order of the events, so callers can check the sequence as well as the names.
    for (auto& e : reply["events"])
        if (e["type"] == "analytics") names.push_back(e["name"]);
    return names;
}

}  // namespace

TEST(StartUpSim, FirstAndLaterLaunchInAnyTimeZone) {
    for (const char* zone : {"UTC", "America/Los_Angeles", "Asia/Kolkata"}) {
        // A new directory for each zone makes the first run there a true first launch.
        TempDir dir;
        std::vector<json> first = run(dir, zone);
        ASSERT_EQ(first.size(), 3u) << zone;
        EXPECT_EQ(analytics(first[0]),
                  (std::vector<std::string>{"NoSaveLocal", "LocalDataSave", "LocalDataLoad", "offlinePlay"}));
        EXPECT_EQ(first[1]["store"]["saveData"], kBrandNewRecord) << zone;
        // The same number is expected in all three zones, so a stamp shifted by local time would
        // fail.
        EXPECT_EQ(first[1]["user"]["dataTimeStamp"].get<int64_t>(), -8584975396854775807LL - 1);
        EXPECT_EQ(first[1]["controllers"]["PlayConsoleManager"]["NO_SAVE"], true);

        // Same directory, new process: the record is loaded, with neither the no-save event nor
        // another save.
        std::vector<json> later = run(dir, zone);
        ASSERT_EQ(later.size(), 3u);
        EXPECT_EQ(analytics(later[0]), (std::vector<std::string>{"LocalDataLoad", "offlinePlay"})) << zone;
        EXPECT_EQ(later[1]["store"]["saveData"], kBrandNewRecord);
        EXPECT_EQ(later[1]["controllers"]["PlayConsoleManager"]["NO_SAVE"], false);
    }
}

TEST(StartUpSim, ADamagedRecordIsKeptAside) {
    TempDir dir;
    // The store file itself is valid JSON; only the record text inside it breaks off after "[0,",
    // so the failure comes when the record is parsed.
    dir.write("s.json", R"({"saveData":"{\"coins\":12,\"unlockedBladeIndexes\":[0,"})");
    std::vector<json> replies = run(dir, "UTC");
    ASSERT_EQ(replies.size(), 3u);
    // The damaged text is kept unchanged under a key that ends in the fixed clock's time, and a
    // brand-new record takes its old place.
    EXPECT_EQ(replies[1]["store"]["saveData.corrupt.2024-01-01T00:00:00Z"], R"({"coins":12,"unlockedBladeIndexes":[0,)");
    EXPECT_EQ(replies[1]["store"]["saveData"], kBrandNewRecord);
    bool told = false;
    // One log line containing the phrase is enough, wherever it comes among the events of the
    // first step.
    for (auto& e : replies[0]["events"])
        told |= e["type"] == "log" && e["text"].get<std::string>().find("kept aside") != std::string::npos;
    EXPECT_TRUE(told);
}
