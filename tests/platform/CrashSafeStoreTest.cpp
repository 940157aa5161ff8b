// Saving survives being killed: a child process saves the record again and again and is killed
// with SIGKILL at random moments; after each kill the store opens with either the old or the new
// record, never neither and never a mix.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/LogSink.hpp"
#include "platform/posix/FileStore.hpp"

using namespace zest;

namespace {

struct Lines : LogSink {
    std::vector<std::string> lines;
    void write(std::string_view l, bool) override { lines.emplace_back(l); }
};

/// A record whose every part carries its generation, so a mix of two saves shows.
std::string record(long gen) {
    std::string g = std::to_string(gen);
    std::string s = "{\"gen\":" + g + ",\"pad\":\"";
    for (int i = 0; i < 400; ++i) s += g + ":";
    return s + "\",\"end\":" + g + "}";
}

long generationOf(const std::string& text) {
    size_t a = text.find("\"gen\":"), b = text.rfind("\"end\":");
    if (a == std::string::npos || b == std::string::npos) return -2;
    long gen = std::strtol(text.c_str() + a + 6, nullptr, 10);
    long end = std::strtol(text.c_str() + b + 6, nullptr, 10);
    return text == record(gen) && gen == end ? gen : -2;
}

int strayTemporaries(const std::filesystem::path& dir) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp") != std::string::npos) ++n;
    return n;
}

TEST(CrashSafeStore, KilledWhileSavingLeavesTheOldOrTheNewRecord) {
    auto dir = std::filesystem::temp_directory_path() / ("zest-crash-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string path = (dir / "store.json").string();
    {
        FileStore first(path, nullptr);
        first.set("saveData", record(0));
        ASSERT_TRUE(first.flush());
    }
    std::mt19937 rng(12345);
    long lastSeen = 0;
    int moved = 0;
    for (int kill = 0; kill < 200; ++kill) {
        int saved[2];
        ASSERT_EQ(::pipe(saved), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(saved[0]);
            FileStore s(path, nullptr);
            long gen = generationOf(s.get("saveData").value_or(""));
            for (;;) {
                s.set("saveData", record(++gen));
                if (s.flush()) {
                    char one = 1;
                    (void)!::write(saved[1], &one, 1);  // the parent reads only the first
                }
            }
        }
        ::close(saved[1]);
        // Kill at a random moment after the child's first complete save of this round.
        char byte;
        ASSERT_EQ(::read(saved[0], &byte, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(saved[0]);

        Lines log;
        FileStore s(path, &log);
        ASSERT_TRUE(s.keptAside().empty()) << "after kill " << kill << ": " << (log.lines.empty() ? "" : log.lines[0]);
        auto text = s.get("saveData");
        ASSERT_TRUE(text.has_value()) << "the record is gone after kill " << kill;
        long gen = generationOf(*text);
        ASSERT_GE(gen, lastSeen) << "a mixed or older record after kill " << kill;
        moved += gen > lastSeen;
        lastSeen = gen;
    }
    EXPECT_EQ(moved, 200) << "every round completed a save before its kill, so every round moves on";
    EXPECT_LE(strayTemporaries(dir), 1) << "temporary files of killed saves pile up";
    std::filesystem::remove_all(dir);
}

}  // namespace
