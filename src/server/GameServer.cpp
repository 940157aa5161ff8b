#include "server/GameServer.hpp"

#include <chrono>

#include "server/Crypto.hpp"
#include "server/Database.hpp"
#include "server/GameStore.hpp"
#include "server/Log.hpp"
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
        if (path == "/v1" || path.substr(0, 4) == "/v1/") {
            api->handle(req, res);
            addSecurityHeaders(res);
        } else if (path == "/admin" || path.substr(0, 7) == "/admin/") {
            api->admin(req, res);
            addSecurityHeaders(res);
        } else {
            site->serve(req, res);
        }
        if (options.accessLog) {
            auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            char took[32];
            std::snprintf(took, sizeof took, "%.1f", ms);
            // The path only: queries and bodies may carry what the log must not hold.
            log(req.method + " " + req.path + " " + std::to_string(res.status) + " " + took + " ms");
        }
    }
};

GameServer::GameServer(GameServerOptions options) : impl_(std::make_unique<Impl>()) {
    auto& s = *impl_;
    s.options = std::move(options);
    if (!Crypto::init()) throw std::runtime_error("libsodium cannot start (no source of randomness)");
    s.db = Database::open(s.options.dbUrl, s.options.dataDir, s.options.http.threads);
    s.store = std::make_unique<GameStore>(*s.db);
    std::string key = s.store->migrate();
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
