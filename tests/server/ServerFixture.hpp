#pragma once
// What the server's tests share: a temporary directory, a throwaway PostgreSQL for the run, a
// server of either engine on 127.0.0.1 with a clock the test moves, and a small HTTP client.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "server/GameServer.hpp"

namespace zest::server::test {

struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
};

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
    explicit TestServer(const std::string& engine, const std::function<void(GameServerOptions&)>& tune = {});
    ~TestServer();
    bool ready() const { return server_ != nullptr; }
    const std::string& skipReason() const { return why_; }
    uint16_t port() const { return port_; }
    const std::filesystem::path& dir() const { return dir_.path; }
    std::string dbUrl() const { return options_.dbUrl; }
    GameServerOptions& options() { return options_; }
    GameServer& server() { return *server_; }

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
    GameServerOptions options_;
    std::unique_ptr<GameServer> server_;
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

}  // namespace zest::server::test
