// The online client's edges against a real zest-server: a session renewed when it is about to end,
// the configuration fetch throttled by the server's own 429, and the bound on events waiting on the
// device while the server is away.
#ifdef ZEST_SERVER_PATH
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>

#include "OnlineRun.hpp"
#include "ZestServer.hpp"

using namespace zest;
using namespace zest::testing;
using nlohmann::json;

namespace {

/// An ISO UTC time `seconds` from now.
std::string isoFromNow(int64_t seconds) {
    std::time_t t = std::time(nullptr) + seconds;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

int64_t playAGame(OnlineRun& run) {
    int64_t games = 0;
    for (int i = 0; i < 20 && games == 0; ++i)
        games += run.send(R"({"cmd":"autoplay","seconds":30,"mode":"classic","skill":0.3})")["autoplay"]["games"].get<int64_t>();
    return games;
}

}  // namespace

TEST(OnlineClient, ASessionAboutToEndIsRenewedBeforeTheScoreGoesOut) {
    // The game's clock stands still: 4 minutes before the end of the hour the server's session
    // lasts (renewed within 5 minutes of its end), or at the server's own time (not renewed).
    struct Case {
        const char* name;
        int64_t clockAhead;  ///< seconds; -1: the system clock
        bool renewed;
    } cases[] = {{"four minutes left", 3600 - 240, true}, {"the whole hour left", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ZestServer server(dir);
        std::string why;
        ASSERT_TRUE(server.start(why)) << why;
        std::mutex mutex;
        std::vector<std::string> asked;
        FaultyProxy proxy(server.port(), [&](const std::string& method, const std::string& path) {
            std::lock_guard lock(mutex);
            asked.push_back(method + " " + path);
            return std::string();
        });
        OnlineRun run(dir, proxy.url(), "", "store.json", [&](SimOptions& o) {
            if (c.clockAhead >= 0) o.clock = isoFromNow(c.clockAhead);
        });
        ASSERT_TRUE(run.untilLogged(" was written"));
        ASSERT_GE(playAGame(run), 1);
        // The game service's answer to the post (the game may have built its next game's scene by then,
        // which no longer logs the answer of the scene before).
        auto answer = [&]() -> const json* {
            for (const json& e : run.events)
                if (e.value("type", "") == "leaderboard" && e.contains("ok")) return &e;
            return nullptr;
        };
        ASSERT_TRUE(run.until([&] { return answer() != nullptr; }));
        EXPECT_TRUE(answer()->value("ok", false)) << answer()->dump();
        std::lock_guard lock(mutex);
        auto at = [&](auto matches) { return std::find_if(asked.begin(), asked.end(), matches) - asked.begin(); };
        ptrdiff_t renew = at([](const std::string& a) { return a == "POST /v1/sessions/renew"; });
        ptrdiff_t score = at([](const std::string& a) {  // the first score posted, to whichever board
            return a.rfind("POST /v1/", 0) == 0 && a.size() > 7 && a.compare(a.size() - 7, 7, "/scores") == 0;
        });
        ASSERT_LT(score, ptrdiff_t(asked.size()));
        if (c.renewed) EXPECT_LT(renew, score) << "renewed first";
        else EXPECT_EQ(renew, ptrdiff_t(asked.size())) << "not renewed";
    }
}

TEST(OnlineClient, TheServersThrottleGivesTheFetchItsThrottledStatus) {
    TempDir dir;
    ZestServer server(dir);
    server.options = {"--config-fetches", "1"};  // one fetch a minute for each install
    std::string why;
    ASSERT_TRUE(server.start(why)) << why;
    {
        OnlineRun first(dir, server.url());
        ASSERT_TRUE(first.untilLogged("Remote data loaded and ready"));
    }
    OnlineRun second(dir, server.url());  // the same install, seconds later
    ASSERT_TRUE(second.untilLogged("Fetch throttled until "));
    EXPECT_EQ(second.lines("Fetch failed for unknown reason"), 0) << "a throttled fetch keeps the network choice";
    EXPECT_EQ(second.lines("Remote data loaded and ready"), 0);
}

TEST(OnlineClient, AtMostAThousandEventsWaitOnTheDeviceTheOldestMakingRoom) {
    TempDir dir;
    ZestServer server(dir);
    std::string why;
    ASSERT_TRUE(server.start(why)) << why;
    std::string url = server.url();
    server.stop();  // away for now, on a port that comes back
    json waiting = json::array();
    for (int i = 0; i < 1000; ++i) waiting.push_back({{"name", "Old" + std::to_string(i)}, {"atMs", 1700000000000 + i}});
    dir.write("store.json", json{{"online.events", waiting.dump()}}.dump());

    OnlineRun run(dir, url);
    ASSERT_TRUE(run.untilLogged("events wait on this device"));
    ASSERT_FALSE(run.analytics().empty());
    EXPECT_EQ(run.lines("more than 1000 events wait on this device; the oldest are dropped to make room"), 1);
    json kept = json::parse(run.sim->store().get("online.events").value_or("[]"));
    ASSERT_EQ(kept.size(), 1000u);
    size_t dropped = run.analytics().size();
    EXPECT_EQ(kept[0]["name"], "Old" + std::to_string(dropped)) << "the oldest went";
    EXPECT_EQ(kept.back()["name"], run.analytics().back()) << "the newest stays";

    ASSERT_TRUE(server.start(why)) << why;
    run.until([&] { return server.events().size() >= 1000; }, 30);
    run.until([&] { return run.sim->store().get("online.events").value_or("") == "[]"; }, 10);
    // What waited arrives in order: the old ones left (events of the last frames may have pushed a
    // few more out), then the game's own, as it logged them.
    std::vector<std::string> arrived = server.events();
    ASSERT_GE(arrived.size(), 1000u);
    size_t old = 0;
    while (old < arrived.size() && arrived[old].rfind("Old", 0) == 0) ++old;
    ASSERT_GT(old, 0u);
    EXPECT_EQ(arrived[old - 1], "Old999");
    EXPECT_EQ(arrived[0], "Old" + std::to_string(1000 - old));
    std::vector<std::string> logged = run.analytics();
    ASSERT_LE(arrived.size() - old, logged.size());
    EXPECT_EQ(std::vector<std::string>(arrived.begin() + long(old), arrived.end()),
              std::vector<std::string>(logged.end() - long(arrived.size() - old), logged.end()));
}
#endif
