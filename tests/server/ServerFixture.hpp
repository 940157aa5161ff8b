#pragma once
// What the server's tests share: a throwaway PostgreSQL for the run, a server of either engine on
// 127.0.0.1 in a temporary directory with a clock the test moves, a small HTTP client, and the
// fixture of the tests that run once on each engine.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "../platform/TempDir.hpp"
#include "server/GameServer.hpp"

namespace zest::testing {

/// A PostgreSQL 15 cluster in a temporary directory, started on first use and stopped when the
/// test program ends; each call of `freshDatabase` makes an empty database and returns its URL.
/// Empty when PostgreSQL's programs are not installed (with the reason in `why`).
std::string freshPostgresDatabase(std::string& why);

struct Reply {
    int status = 0;
    std::map<std::string, std::string> headers;  ///< lower-case names
    std::string body;
    std::string header(const std::string& lowerName) const;
};

Reply call(uint16_t port, const std::string& method, const std::string& target, const std::string& body = "",
           const std::map<std::string, std::string>& headers = {});

/// A server of one engine ("sqlite" or "postgresql") in its own directory.
class TestServer {
public:
    /// `tune` may change the options before start (limits, the operator token, the site).
    explicit TestServer(const std::string& engine, const std::function<void(server::GameServerOptions&)>& tune = {});
    ~TestServer();
    bool ready() const { return server_ != nullptr; }
    const std::string& skipReason() const { return why_; }
    uint16_t port() const { return port_; }
    const std::filesystem::path& dir() const { return dir_.path(); }
    std::string dbUrl() const { return options_.dbUrl; }
    server::GameServerOptions& options() { return options_; }
    server::GameServer& server() { return *server_; }

    /// The clock the server reads: the time of the start, standing still but for `advance`.
    void advance(int64_t ms) { *offsetHolder_ += ms; }

    Reply get(const std::string& target, const std::map<std::string, std::string>& headers = {}) {
        return call(port_, "GET", target, "", headers);
    }
    Reply post(const std::string& target, const std::string& body, const std::map<std::string, std::string>& headers = {}) {
        return call(port_, "POST", target, body, headers);
    }
    Reply put(const std::string& target, const std::string& body, const std::map<std::string, std::string>& headers = {}) {
        return call(port_, "PUT", target, body, headers);
    }

private:
    TempDir dir_;
    server::GameServerOptions options_;
    std::unique_ptr<server::GameServer> server_;
    uint16_t port_ = 0;
    std::string why_;
    std::shared_ptr<std::atomic<int64_t>> offsetHolder_ = std::make_shared<std::atomic<int64_t>>(0);
};

/// A signed-in player: account, game session, and (after `authenticate`) an auth session.
struct Player {
    std::string deviceId, secret, userId, displayName, session, code, authSession;
};
/// Creates the account (displayName "" lets the server choose) and signs in; fails the test on error.
Player signUp(TestServer& s, const std::string& displayName);
void authenticate(TestServer& s, Player& p);
std::map<std::string, std::string> bearer(const std::string& token);

/// A test run once on each engine, its parameter ("sqlite" or "postgresql"), against `server`, a
/// server of that engine started for it; skipped, with the reason, where the engine cannot run.
class EachEngine : public ::testing::TestWithParam<std::string> {
protected:
    /// Another server of the test's engine: the fixture's `configure`, then `tune`. Null when it
    /// cannot start.
    std::unique_ptr<TestServer> start(const std::function<void(server::GameServerOptions&)>& tune = {});
    void SetUp() override;
    /// What every server of the test is given before its own `tune`.
    virtual void configure(server::GameServerOptions&) {}
    static nlohmann::json parsed(const Reply& r) { return nlohmann::json::parse(r.body, nullptr, false); }

    std::unique_ptr<TestServer> server;

private:
    std::string why_;  ///< why the last server did not start
};

/// The engines' names as the tests' names end ("…/sqlite").
inline std::string engineName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace zest::testing
