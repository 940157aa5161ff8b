#pragma once
// The whole server in one object: the database, the API, the web build and the HTTP layer, on one
// origin. apps/server's main and the tests start it the same way.
#include <cstdint>
#include <memory>
#include <string>

#include "server/Api.hpp"
#include "server/HttpServer.hpp"
#include "server/VerifierPool.hpp"

namespace zest::server {

struct GameServerOptions {
    HttpServerOptions http;
    std::string dbUrl;                 ///< "" : SQLite under dataDir
    std::string dbReadUrl;             ///< a standby for leaderboards and configuration; "" : the primary
    std::string dataDir = "zest-data";
    std::string site = "build/web/site";
    std::string keyFile;               ///< "" : the session key kept in the database
    ApiOptions api;
    bool accessLog = false;            ///< one JSON line per request on standard error
    std::string metricsToken;          ///< "" : /metrics only to direct connections from this machine
    std::string redisUrl;              ///< "" : ranks from the database alone
    VerifierOptions verifier;
};

class GameServer {
public:
    /// Opens the database and brings its schema up to date; throws on failure.
    explicit GameServer(GameServerOptions options);
    ~GameServer();
    /// Starts serving; returns the port.
    uint16_t start();
    void stop();
    const char* engine() const;
    /// The boards and the queue of score posts (tests look at them directly).
    Boards& boards();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zest::server
