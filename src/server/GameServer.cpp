#include "server/GameServer.hpp"

#include <chrono>

#include "server/Crypto.hpp"
#include "server/Database.hpp"
#include "server/GameStore.hpp"
#include "server/KeyFile.hpp"
#include "server/Log.hpp"
#include "server/Metrics.hpp"
#include "server/StaticSite.hpp"

namespace zest::server {

struct GameServer::Impl {
    GameServerOptions options;
    std::unique_ptr<Database> db;
    std::unique_ptr<GameStore> store;
    std::unique_ptr<Api> api;
    std::unique_ptr<StaticSite> site;
    std::unique_ptr<HttpServer> http;

    void handle(const Request& req, Response& res) {
        auto started = std::chrono::steady_clock::now();
        std::string_view path = req.path;
        if (path == "/metrics") {
            metrics(req, res);
        } else if (path == "/v1" || path.substr(0, 4) == "/v1/") {
            api->handle(req, res);
            addSecurityHeaders(res);
        } else if (path == "/admin" || path.substr(0, 7) == "/admin/") {
            api->admin(req, res);
            addSecurityHeaders(res);
        } else {
            site->serve(req, res);
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        Metrics::instance().request(routeOf(path, res.status), res.status, seconds);
        // The path only: queries and bodies may carry what the log must not hold.
        if (options.accessLog)
            logRequest(req.method, req.path, res.status, seconds * 1000, res.content().size(), req.remoteAddress);
    }

    /// The operator's figures: to anyone with the metrics token, or without one to a direct
    /// connection from this machine (not one a proxy passed on, which would open them to the world).
    void metrics(const Request& req, Response& res) {
        bool allowed;
        if (!options.metricsToken.empty()) {
            std::string_view h = req.header("authorization");
            std::string given = h.substr(0, 7) == "Bearer " ? std::string(h.substr(7)) : std::string();
            allowed = !given.empty() && Crypto::equal(Crypto::sha256Hex(given), Crypto::sha256Hex(options.metricsToken));
        } else {
            const std::string& peer = req.peerAddress;
            bool loopback = peer.rfind("127.", 0) == 0 || peer == "::1" || peer.rfind("::ffff:127.", 0) == 0;
            allowed = loopback && !req.forwarded;
        }
        if (!allowed) {
            res.error(403, "the metrics are for the operator");
            return;
        }
        if (req.method != "GET") {
            res.set("Allow", "GET");
            res.error(405, "method not allowed");
            return;
        }
        res.status = 200;
        res.set("Content-Type", "text/plain; version=0.0.4; charset=utf-8");
        res.set("Cache-Control", "no-store");
        res.body = Metrics::instance().text();
    }
};

GameServer::GameServer(GameServerOptions options) : impl_(std::make_unique<Impl>()) {
    auto& s = *impl_;
    s.options = std::move(options);
    if (!Crypto::init()) throw std::runtime_error("libsodium cannot start (no source of randomness)");
    s.db = Database::open(s.options.dbUrl, s.options.dataDir, s.options.http.threads);
    s.store = std::make_unique<GameStore>(*s.db);
    // A key file is the key of a group of servers; the database's key is for one machine alone.
    std::string key = s.options.keyFile.empty() ? s.store->migrate() : (s.store->migrate(false), readKeyFile(s.options.keyFile));
    s.api = std::make_unique<Api>(*s.store, std::move(key), s.options.api);
    s.site = std::make_unique<StaticSite>(s.options.site);
    s.http = std::make_unique<HttpServer>(s.options.http, [&s](const Request& req, Response& res) { s.handle(req, res); });
}

GameServer::~GameServer() { stop(); }

uint16_t GameServer::start() { return impl_->http->start(); }

void GameServer::stop() {
    if (impl_->http) impl_->http->stop();
}

const char* GameServer::engine() const { return impl_->db->engine(); }

}  // namespace zest::server
