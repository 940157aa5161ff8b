// The real program: --help, a refused option, the operator's commands, a log without secrets, and
// SIGTERM finishing a request in flight.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ServerFixture.hpp"
#include "server/ServerOptions.hpp"

extern char** environ;

namespace zest::testing {
namespace {

using namespace zest::server;

using tcp = boost::asio::ip::tcp;

std::string runCapture(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = pclose(p);
    return out;
}

TEST(Program, HelpListsEveryOptionAndBadOptionsAreRefused) {
    int status = 0;
    std::string help = runCapture(std::string(ZEST_SERVER_PATH) + " --help", status);
    EXPECT_EQ(status, 0);
    for (const char* option : {"--host", "--port", "--data", "--db", "--site", "config set", "config list", "report", "--admin-token-file"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    std::string bad = runCapture(std::string(ZEST_SERVER_PATH) + " --port 99999", status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(bad.find("--port takes a number from 0 to 65535"), std::string::npos) << bad;
}

// Two replays on one core would each take twice as long: a server that may use one core replays
// one game at a time unless told otherwise.
TEST(Program, VerifiersFitTheCoresTheServerMayUse) {
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    struct Case {
        bool oneCore;
        std::vector<std::string> args;
        int processes;
    };
    const int many = CPU_COUNT(&all) >= 2 ? 2 : 1;
    for (const Case& c : {Case{false, {}, many}, Case{true, {}, 1}, Case{true, {"--verifiers", "3"}, 3}, Case{true, {"--verifiers", "0"}, 0}}) {
        ASSERT_EQ(sched_setaffinity(0, sizeof(cpu_set_t), c.oneCore ? &one : &all), 0);
        EXPECT_EQ(parseServerCommand(c.args).server.verifier.processes, c.processes) << c.oneCore << " " << c.args.size();
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

TEST(Program, ConfigSetAndListKeepJsonValues) {
    TempDir dir;
    std::string program = std::string(ZEST_SERVER_PATH) + " config ", data = " --data " + dir.path().string();
    int status = 0;
    runCapture(program + "set useAdMob true" + data, status);
    ASSERT_EQ(status, 0);
    runCapture(program + "set ADMOB_BANNER unit-b" + data, status);
    std::string list = runCapture(program + "list" + data, status);
    EXPECT_NE(list.find("useAdMob = true\n"), std::string::npos) << list;
    EXPECT_NE(list.find("ADMOB_BANNER = \"unit-b\"\n"), std::string::npos) << list;
}

/// zest-server started on a free port with `extra` options; its standard error goes to `errFile`.
struct Running {
    pid_t pid = 0;
    uint16_t port = 0;
};
Running launch(const TempDir& dir, std::vector<std::string> extra, const std::string& errFile = "/dev/null") {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {ZEST_SERVER_PATH, "--port", "0", "--data", dir.file("data"), "--site", dir.file("site")};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Running r;
    EXPECT_EQ(posix_spawn(&r.pid, ZEST_SERVER_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // "Zest is served at http://127.0.0.1:PORT/"
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    auto colon = line.rfind(':');
    EXPECT_NE(colon, std::string::npos) << line;
    if (colon != std::string::npos) r.port = static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
    return r;
}

int stop(const Running& r) {
    kill(r.pid, SIGTERM);
    int status = 0;
    waitpid(r.pid, &status, 0);
    return status;
}

TEST(Program, TheLogHoldsNoSecretTokenCodeOrRecord) {
    TempDir dir;
    std::string logFile = dir.file("server.log");
    Running r = launch(dir, {"--access-log"}, logFile);
    const std::string secret = "secret-only-the-device-knows-0123456789";
    const std::string record = R"({"coins":123456789,"selectedBladeName":"record-content-marker"})";
    auto post = [&](const std::string& target, const nlohmann::json& body, const std::string& token = "") {
        std::map<std::string, std::string> h;
        if (!token.empty()) h["Authorization"] = "Bearer " + token;
        return nlohmann::json::parse(call(r.port, "POST", target, body.dump(), h).body, nullptr, false);
    };
    post("/v1/accounts", {{"deviceId", "log-device-0123456789"}, {"secret", secret}, {"displayName", "Ann"}});
    auto session = post("/v1/sessions", {{"deviceId", "log-device-0123456789"}, {"secret", secret}});
    std::string game = session.value("session", ""), code = session.value("serverAuthCode", "");
    std::string auth = post("/v1/auth", {{"serverAuthCode", code}}).value("authSession", "");
    ASSERT_FALSE(auth.empty());
    EXPECT_EQ(call(r.port, "PUT", "/v1/cloud/users/Ann", record, {{"Authorization", "Bearer " + auth}}).status, 201);
    call(r.port, "GET", "/v1/leaderboards/b?key=query-secret-marker");
    post("/v1/sessions", {{"deviceId", "log-device-0123456789"}, {"secret", "a-wrong-secret-that-must-not-show-0123"}});
    EXPECT_EQ(WEXITSTATUS(stop(r)), 0);

    std::ifstream in(logFile);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One JSON object a line for each request, among the plain lines of start and stop.
    std::vector<nlohmann::json> requests;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') requests.push_back(nlohmann::json::parse(line));
    EXPECT_EQ(requests.size(), 6u) << log;
    auto logged = [&](const char* method, const char* path, int status) {
        for (auto& j : requests)
            if (j.value("method", "") == method && j.value("path", "") == path && j.value("status", 0) == status &&
                j.contains("ms") && j.value("addr", "") == "127.0.0.1" && j.value("time", "").size() == 24)
                return true;
        return false;
    };
    EXPECT_TRUE(logged("POST", "/v1/accounts", 201)) << log;
    EXPECT_TRUE(logged("PUT", "/v1/cloud/users/Ann", 201)) << log;
    EXPECT_TRUE(logged("POST", "/v1/sessions", 401)) << log;
    for (const std::string& hidden : {secret, game, code, auth, std::string("123456789"), std::string("record-content-marker"),
                                      std::string("query-secret-marker"), std::string("a-wrong-secret")})
        EXPECT_EQ(log.find(hidden), std::string::npos) << hidden << " in:\n" << log;
}

TEST(Program, AKeyFileOthersCanReadIsRefused) {
    TempDir dir;
    std::string file = dir.file("session.key");
    int status = 0;
    std::string made = runCapture(std::string(ZEST_SERVER_PATH) + " key init --key-file " + file + " --data " + dir.file("data"), status);
    ASSERT_EQ(status, 0) << made;
    EXPECT_NE(made.find("(a new key)"), std::string::npos) << made;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second init never replaces a key the servers use.
    std::string again = runCapture(std::string(ZEST_SERVER_PATH) + " key init --key-file " + file + " --data " + dir.file("data"), status);
    EXPECT_NE(status, 0);
    EXPECT_NE(again.find("cannot be made"), std::string::npos) << again;
    struct Case {
        mode_t mode;
        bool starts;
    };
    for (Case c : {Case{0600, true}, Case{0400, true}, Case{0644, false}, Case{0640, false}, Case{0602, false}}) {
        ::chmod(file.c_str(), c.mode);
        std::string out = runCapture(std::string(ZEST_SERVER_PATH) + " config list --key-file " + file + " --data " + dir.file("data") +
                                     " && " + ZEST_SERVER_PATH + " --host 203.0.113.1 --key-file " + file + " --data " + dir.file("data"), status);
        // An address of no interface here: a server that accepted its key fails only after, at the bind.
        bool keyRefused = out.find("chmod 600") != std::string::npos;
        EXPECT_EQ(keyRefused, !c.starts) << std::oct << c.mode << ": " << out;
    }
    std::ofstream(file, std::ios::trunc) << "short\n";
    ::chmod(file.c_str(), 0600);
    std::string shortKey = runCapture(std::string(ZEST_SERVER_PATH) + " --port 0 --key-file " + file + " --data " + dir.file("data"), status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(shortKey.find("no key of at least 32 characters"), std::string::npos) << shortKey;
}

TEST(Program, KeyInitKeepsTheTokensTheDatabaseKeySigned) {
    TempDir dir;
    Running before = launch(dir, {});
    std::string device = "key-device-0123456789", secret = "secret-of-the-key-device-0123456789";
    call(before.port, "POST", "/v1/accounts", nlohmann::json{{"deviceId", device}, {"secret", secret}}.dump());
    auto session = nlohmann::json::parse(
        call(before.port, "POST", "/v1/sessions", nlohmann::json{{"deviceId", device}, {"secret", secret}}.dump()).body, nullptr, false);
    std::string token = session.value("session", "");
    ASSERT_FALSE(token.empty());
    stop(before);

    std::string file = dir.file("session.key");
    int status = 0;
    std::string made = runCapture(std::string(ZEST_SERVER_PATH) + " key init --key-file " + file + " --data " + dir.file("data"), status);
    ASSERT_EQ(status, 0) << made;
    EXPECT_NE(made.find("(the key the database held)"), std::string::npos) << made;
    Running after = launch(dir, {"--key-file", file});
    EXPECT_EQ(call(after.port, "GET", "/v1/me", "", {{"Authorization", "Bearer " + token}}).status, 200);
    stop(after);

    // Another key signs other tokens: the old one is refused.
    std::filesystem::remove(file);
    TempDir other;
    runCapture(std::string(ZEST_SERVER_PATH) + " key init --key-file " + file + " --data " + other.file("data"), status);
    Running stranger = launch(dir, {"--key-file", file});
    EXPECT_EQ(call(stranger.port, "GET", "/v1/me", "", {{"Authorization", "Bearer " + token}}).status, 401);
    stop(stranger);
}

TEST(Program, MetricsAreForTheOperatorOnly) {
    TempDir dir;
    Running open = launch(dir, {});
    call(open.port, "GET", "/v1/health");
    call(open.port, "GET", "/v1/cloud/users/Ann");
    call(open.port, "GET", "/v1/no-such-thing/42");
    Reply m = call(open.port, "GET", "/metrics");
    EXPECT_EQ(m.status, 200);
    EXPECT_EQ(m.header("content-type").rfind("text/plain; version=0.0.4", 0), 0u);
    for (const char* line : {"zest_http_requests_total{route=\"/v1/health\",status=\"2xx\"} 1\n",
                             "zest_http_requests_total{route=\"/v1/cloud/users/{}\",status=\"4xx\"} 1\n",
                             "zest_http_requests_total{route=\"unmatched\",status=\"4xx\"} 1\n",
                             "zest_http_request_duration_seconds_count{route=\"/v1/health\"} 1\n",
                             "zest_http_request_duration_seconds_bucket{route=\"/v1/health\",le=\"+Inf\"} 1\n",
                             "zest_database_errors_total 0\n"})
        EXPECT_NE(m.body.find(line), std::string::npos) << line << " in:\n" << m.body;
    // What a proxy passes on comes from anywhere: refused.
    EXPECT_EQ(call(open.port, "GET", "/metrics", "", {{"X-Forwarded-For", "198.51.100.7"}}).status, 403);
    stop(open);

    std::string tokenFile = dir.file("metrics-token");
    std::ofstream(tokenFile) << "metrics-token-0123456789\n";
    Running closed = launch(dir, {"--metrics-token-file", tokenFile});
    EXPECT_EQ(call(closed.port, "GET", "/metrics").status, 403);
    EXPECT_EQ(call(closed.port, "GET", "/metrics", "", {{"Authorization", "Bearer wrong-token-0123456789"}}).status, 403);
    EXPECT_EQ(call(closed.port, "GET", "/metrics", "", {{"Authorization", "Bearer metrics-token-0123456789"}}).status, 200);
    stop(closed);
}

TEST(Program, ReportPrintsTheDaysAndTheEvents) {
    TempDir dir;
    Running r = launch(dir, {});
    call(r.port, "POST", "/v1/events", R"({"client":"install-report-1","events":[{"name":"ShopOpened"},{"name":"ShopOpened"},{"name":"GamePause"}]})");
    stop(r);
    int status = 0;
    std::string table = runCapture(std::string(ZEST_SERVER_PATH) + " report --days 3 --data " + dir.file("data"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(table.rfind("day         players  classic  arcade  zen  other  best  mean\n", 0), 0u) << table;
    EXPECT_NE(table.find("ShopOpened      2\n"), std::string::npos) << table;
    EXPECT_NE(table.find("GamePause       1\n"), std::string::npos) << table;
}

TEST(Program, SigtermFinishesTheRequestInFlight) {
    TempDir dir;
    Running r = launch(dir, {});
    pid_t pid = r.pid;
    uint16_t port = r.port;

    boost::asio::io_context ioc;
    tcp::socket socket(ioc), idle(ioc);
    socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
    idle.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));  // sends nothing
    const std::string body = R"({"client":"install-stop-1234","events":[{"name":"GamePause"}]})";
    std::string head = "POST /v1/events HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n";
    boost::asio::write(socket, boost::asio::buffer(head + body.substr(0, 10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    auto stopped = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    boost::asio::write(socket, boost::asio::buffer(body.substr(10)));
    std::string answer;
    boost::system::error_code ec;
    char buf[1024];
    for (size_t n; (n = socket.read_some(boost::asio::buffer(buf), ec)) > 0 || !ec;) answer.append(buf, n);
    EXPECT_EQ(answer.rfind("HTTP/1.1 202", 0), 0u) << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;

    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The idle connection was closed at once rather than waited for (the grace is 10 s).
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(3));
    char byte;
    boost::system::error_code closed;
    idle.read_some(boost::asio::buffer(&byte, 1), closed);
    EXPECT_EQ(closed, boost::asio::error::eof);
}

// A forged score posted to the real program: refused with the replay's reason, which its log says
// once, without the recording.
TEST(Program, AForgedScoreIsRefusedAndLoggedOnce) {
    TempDir dir;
    std::string logFile = dir.file("server.log");
    Running r = launch(dir, {"--verifier", ZEST_FAULTY_VERIFIER_PATH, "--verifiers", "1"}, logFile);
    std::string device = "score-device-0123456789", secret = "secret-of-the-score-device-0123456789";
    call(r.port, "POST", "/v1/accounts", nlohmann::json{{"deviceId", device}, {"secret", secret}, {"displayName", "Ann"}}.dump());
    auto session = nlohmann::json::parse(
        call(r.port, "POST", "/v1/sessions", nlohmann::json{{"deviceId", device}, {"secret", secret}}.dump()).body, nullptr, false);
    // The posts wait for their verdicts.
    std::map<std::string, std::string> auth{{"Authorization", "Bearer " + session.value("session", "")},
                                            {"Prefer", "wait=10"}};
    nlohmann::json recording = {{"build", "recording-content-marker"}, {"mode", "classic"}, {"scores", {{0, 0}, {80, 41}}}};
    Reply forged = call(r.port, "POST", "/v1/leaderboards/classic/scores",
                        nlohmann::json{{"score", 4100}, {"recording", recording}}.dump(), auth);
    ASSERT_EQ(forged.status, 200) << forged.body;
    auto answer = nlohmann::json::parse(forged.body);
    EXPECT_EQ(answer["status"], "refused");
    EXPECT_EQ(answer["reason"], "the replay ended with another score");
    Reply genuine = call(r.port, "POST", "/v1/leaderboards/classic/scores",
                         nlohmann::json{{"score", 41}, {"recording", recording}}.dump(), auth);
    EXPECT_EQ(nlohmann::json::parse(genuine.body)["status"], "accepted") << genuine.body;
    auto board = nlohmann::json::parse(call(r.port, "GET", "/v1/leaderboards/classic").body);
    ASSERT_EQ(board["entries"].size(), 1u);
    EXPECT_EQ(board["entries"][0]["score"], 41);
    std::string metrics = call(r.port, "GET", "/metrics").body;
    EXPECT_NE(metrics.find("zest_verifications_refused_total 1\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("zest_verifications_accepted_total 1\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("zest_score_posts_waiting 0\n"), std::string::npos) << metrics;
    EXPECT_EQ(WEXITSTATUS(stop(r)), 0);

    std::ifstream in(logFile);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t refusals = 0;
    for (size_t at = log.find("a score was refused"); at != std::string::npos; at = log.find("a score was refused", at + 1)) ++refusals;
    EXPECT_EQ(refusals, 1u) << log;
    EXPECT_NE(log.find("the replay ended with another score"), std::string::npos) << log;
    EXPECT_EQ(log.find("recording-content-marker"), std::string::npos) << log;
}

}  // namespace
}  // namespace zest::testing
