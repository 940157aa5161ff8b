// One writer per store file: while one zest-sim plays on a store, a second one on the same file
// says so and plays without saving, telling the player at its first save; the first one's record
// is never overwritten, and once it has quit the file is free again.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "../platform/TempDir.hpp"

using nlohmann::json;
using zest::testing::TempDir;

namespace {

const char* kBladeEntry = "Canvas/ShopUI/shopSpaces/BladeShop/Viewport/bladeListContainer/BladeItem(Clone)";

std::string simCommand(const TempDir& dir, const char* clock) {
    return std::string(ZEST_SIM_PATH) + " --clock " + clock + " --store " + dir.file("s.json");
}

/// Runs a simulator to its end on `input`; its replies.
std::vector<json> runToEnd(const TempDir& dir, const char* clock, const std::string& input) {
    dir.write("input.jsonl", input);
    FILE* p = ::popen((simCommand(dir, clock) + " < " + dir.file("input.jsonl") + " 2>/dev/null").c_str(), "r");
    std::vector<json> replies;
    if (!p) return replies;
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    std::istringstream ss(out);
    for (std::string line; std::getline(ss, line);) replies.push_back(json::parse(line, nullptr, false));
    return replies;
}

bool saysAlreadyRunning(const json& reply) {
    for (const json& e : reply["events"])
        if (e["type"] == "log" && e["text"].get<std::string>().find("Zest is already running") != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(OneWriter, ASecondSimulatorOnTheSameStorePlaysWithoutSavingAndSaysSo) {
    TempDir dir;
    // The first copy: started, its record saved, still running.
    FILE* first = ::popen((simCommand(dir, "2024-01-01T00:00:00Z") + " > " + dir.file("first.jsonl") + " 2>/dev/null").c_str(), "w");
    ASSERT_NE(first, nullptr);
    std::fputs("{\"cmd\":\"step\",\"seconds\":1}\n", first);
    std::fflush(first);
    for (int i = 0; i < 200 && dir.read("first.jsonl").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(dir.read("first.jsonl").empty()) << "the first simulator did not answer";
    const std::string stored = dir.read("s.json");
    ASSERT_NE(stored.find("saveData"), std::string::npos);

    // The second copy, another day: selecting the blade in use in the shop is a save point.
    std::vector<json> second = runToEnd(dir, "2024-06-01T00:00:00Z",
                                        "{\"cmd\":\"step\",\"seconds\":1}\n"
                                        "{\"cmd\":\"press\",\"path\":\"" + std::string(kBladeEntry) + "\"}\n"
                                        "{\"cmd\":\"state\"}\n{\"cmd\":\"quit\"}\n");
    ASSERT_EQ(second.size(), 4u);
    EXPECT_TRUE(saysAlreadyRunning(second[0]));
    EXPECT_EQ(second[2]["ui"]["Canvas/SaveProblem/SaveProblemText"]["text"],
              "Progress could not be saved: Zest is already running");
    EXPECT_EQ(dir.read("s.json"), stored) << "the second copy wrote over the first one's record";

    std::fputs("{\"cmd\":\"quit\"}\n", first);
    EXPECT_EQ(::pclose(first), 0);
    // The file is free again.
    std::vector<json> third = runToEnd(dir, "2024-06-01T00:00:00Z",
                                       "{\"cmd\":\"step\",\"seconds\":1}\n"
                                       "{\"cmd\":\"press\",\"path\":\"" + std::string(kBladeEntry) + "\"}\n{\"cmd\":\"quit\"}\n");
    ASSERT_FALSE(third.empty());
    EXPECT_FALSE(saysAlreadyRunning(third[0]));
    EXPECT_NE(dir.read("s.json"), stored) << "the third copy could not save";
}
