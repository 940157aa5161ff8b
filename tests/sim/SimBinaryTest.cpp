// The real zest-sim binary, through a pipe: the protocol as tools outside see it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../common/SimDriver.hpp"
#include "../platform/TempDir.hpp"

using nlohmann::json;
using zest::testing::runSimBinary;
using zest::testing::SimProcess;
using zest::testing::TempDir;

// Ten lines go in and eight replies come out, so reply indexes fall behind the input: the blank
// line gets no reply, which makes r[2] the answer to teleport, and quit, r[7], is the last line
// answered.
TEST(SimBinary, AnswersEveryLineInOrder) {
    TempDir dir;
    SimProcess run = runSimBinary("--scene Demo --seed 3 --clock 2024-01-01T00:00:00Z --width 1280 --height 720",
                     "{\"cmd\":\"step\",\"frames\":5}\n"
                     "this is not json\n"
                     "\n"
                     "{\"cmd\":\"teleport\"}\n"
                     "{\"cmd\":\"touch\",\"phase\":\"began\",\"x\":\"left\",\"y\":0}\n"
                     "{\"cmd\":\"swipe\",\"from\":[-2,0],\"to\":[2,0],\"frames\":3}\r\n"
                     "{\"cmd\":\"press\",\"path\":\"Canvas/Panel/ThrowButton\"}\n"
                     "{\"cmd\":\"state\"}\n"
                     "{\"cmd\":\"quit\"}\n"
                     "{\"cmd\":\"step\",\"frames\":5}\n",
                     dir);
    EXPECT_EQ(run.exitCode, 0);
    // A fatal check, because the fixed indexes up to r[7] need all eight replies.
    ASSERT_EQ(run.lines.size(), 8u) << "a blank line is skipped, nothing is read after quit";
    std::vector<json> r;
    for (auto& l : run.lines) r.push_back(json::parse(l));
    EXPECT_EQ(r[0]["ok"], true);
    EXPECT_EQ(r[0]["frame"], 5);
    EXPECT_EQ(r[1]["ok"], false);
    EXPECT_EQ(r[1]["error"], "malformed line: not valid JSON");
    EXPECT_EQ(r[2]["error"], "unknown command \"teleport\"");
    EXPECT_EQ(r[3]["error"], "touch: field \"x\" must be a number, not a string");
    // Five frames from the step and five from the swipe (press, 3, release); the refused lines
    // between them add none. The swipe's line ends in a carriage return and a newline and is read
    // like the others.
    EXPECT_EQ(r[4]["frame"], 10);
    EXPECT_EQ(r[5]["ok"], true);
    const json& state = r[6];
    EXPECT_EQ(state["scene"], "Demo");
    // The refused touch leaves no trace, so the swipe's press is the one counted.
    EXPECT_EQ(state["controllers"]["DemoController"]["touchesBegan"], 1);
    EXPECT_EQ(state["controllers"]["DemoController"]["throws"], 2) << "the start throw and the button's";
    EXPECT_EQ(state["ui"]["Canvas/Panel/ThrowButton/Label"]["text"], "Throw");
    for (const char* k : {"time", "realTime", "timeScale", "controllers", "objects", "ui", "user", "store"})
        EXPECT_TRUE(state.contains(k)) << k;
    EXPECT_EQ(r[7]["ok"], true);
    for (auto& reply : r) {
        EXPECT_TRUE(reply.contains("frame"));
        EXPECT_TRUE(reply["events"].is_array());
    }
}

TEST(SimBinary, ABadCommandLineExitsWithTwo) {
    TempDir dir;
    // A missing value and a date that does not exist, 30 February, are refused just like an
    // unknown flag.
    const char* bad[] = {"--frobnicate", "--seed", "--width abc", "--clock 2024-02-30T00:00:00Z",
                         "--scene Nowhere", "--script /nonexistent/script.jsonl"};
    for (const char* args : bad) {
        SimProcess run = runSimBinary(args, "{\"cmd\":\"state\"}\n", dir);
        EXPECT_EQ(run.exitCode, 2) << args;
        // The state command waits on standard input, so an empty reply list shows that the run
        // ended without serving it.
        EXPECT_TRUE(run.lines.empty()) << args;
        EXPECT_FALSE(dir.read("stderr.txt").empty()) << args;
    }
    // The unreadable script is the last entry of the list, so its run is the latest to write
    // stderr.txt; keep it last.
    EXPECT_NE(dir.read("stderr.txt").find("zest-sim: cannot read script"), std::string::npos);
    runSimBinary("--frobnicate", "", dir);
    EXPECT_NE(dir.read("stderr.txt").find("usage: zest-sim"), std::string::npos);
}

TEST(SimBinary, CommandsComeFromTheScriptWhenOneIsGiven) {
    TempDir dir;
    dir.write("script.jsonl", "{\"cmd\":\"step\",\"frames\":2}\n{\"cmd\":\"state\"}\n");
    SimProcess run = runSimBinary("--script " + dir.file("script.jsonl"),
                     "{\"cmd\":\"step\",\"frames\":100}\n", dir);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 2u) << "commands come from the script, not from standard input";
    // The second reply is the state's: 2 frames from the script, where the 100 on standard input
    // would show had they been run.
    EXPECT_EQ(json::parse(run.lines[1])["frame"], 2);
}
