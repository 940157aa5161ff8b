// The game against a group of three zest-server processes on one PostgreSQL behind a loopback
// nginx (scripts/cluster starts them in a temporary directory and stops them): it signs in, writes
// its record and plays, while the requests of its sign-in land on different servers.
#ifdef ZEST_SERVER_PATH
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdlib.h>

#include "OnlineRun.hpp"

using namespace zest::testing;
using nlohmann::json;

namespace {

std::map<std::string, std::string> readEnv(const std::string& file) {
    std::map<std::string, std::string> env;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (auto eq = line.find('='); eq != std::string::npos) env[line.substr(0, eq)] = line.substr(eq + 1);
    return env;
}

/// A directory of its own right under /tmp: PostgreSQL runs as its own user, who must reach it.
struct Cluster {
    std::string dir;
    bool up = false;
    Cluster() {
        char name[] = "/tmp/zest-cluster-XXXXXX";
        if (mkdtemp(name)) dir = name;
    }
    bool start(const std::string& options) {
        if (dir.empty()) return false;
        std::string cmd = "ZEST_SERVER_BIN='" + std::string(ZEST_SERVER_PATH) + "' '" + ZEST_SOURCE_DIR + "/scripts/cluster' up '" +
                          dir + "' " + options + " >'" + dir + "/up.log' 2>&1";
        up = std::system(cmd.c_str()) == 0;
        return up;
    }
    ~Cluster() {
        std::string cmd = "'" + std::string(ZEST_SOURCE_DIR) + "/scripts/cluster' down '" + dir + "' >/dev/null 2>&1";
        std::system(cmd.c_str());
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

TEST(Cluster, AGamePlaysThroughThreeServersBehindALoadBalancer) {
    if (!std::filesystem::exists("/usr/sbin/nginx") || !std::filesystem::exists("/usr/lib/postgresql/15/bin/initdb"))
        GTEST_SKIP() << "nginx and postgresql-15 are needed (scripts/install-deps --bench)";
    TempDir temp;
    Cluster cluster;
    ASSERT_TRUE(cluster.start("--servers 3")) << cluster.dir;
    auto env = readEnv(cluster.dir + "/env");
    ASSERT_FALSE(env["URL"].empty());

    {
        OnlineRun run(temp, env["URL"]);
        ASSERT_TRUE(run.sim);
        ASSERT_TRUE(run.untilLogged(" was written", 20)) << ::testing::PrintToString(run.logs());
        int64_t games = 0;
        for (int i = 0; i < 20 && games == 0; ++i)
            games += run.send(R"({"cmd":"autoplay","seconds":30,"mode":"classic","skill":0.3})")["autoplay"]["games"].get<int64_t>();
        EXPECT_GE(games, 1);
        run.send(R"({"cmd":"focus","value":false})");
        run.until([] { return false; }, 1.5);  // the score and the events go out
        EXPECT_EQ(run.lines("could not"), 0) << ::testing::PrintToString(run.logs());
    }

    // Which server answered each request of the sign-in, from their request logs.
    std::map<std::string, std::set<int>> answeredBy;
    std::vector<int> requests(4, 0);
    for (int i = 1; i <= 3; ++i) {
        std::ifstream in(cluster.dir + "/server-" + std::to_string(i) + ".log");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] != '{') continue;
            json j = json::parse(line, nullptr, false);
            if (j.value("path", "") == "/v1/health") continue;  // the cluster's own readiness checks
            ++requests[static_cast<size_t>(i)];
            answeredBy[j.value("method", "") + " " + j.value("path", "")].insert(i);
            EXPECT_LT(j.value("status", 0), 500) << line;
        }
    }
    for (int i = 1; i <= 3; ++i) EXPECT_GT(requests[static_cast<size_t>(i)], 0) << "server " << i << " answered nothing";
    std::set<int> signIn;
    for (const char* step : {"POST /v1/accounts", "POST /v1/sessions", "POST /v1/auth"}) {
        ASSERT_EQ(answeredBy[step].size(), 1u) << step;
        signIn.insert(*answeredBy[step].begin());
    }
    EXPECT_GE(signIn.size(), 2u) << "the account, the session and the code exchange on different servers";
}
#endif
