/*
 * Builds the server's parts in order of dependence, then routes each HTTP request by its path to
 * the metrics, the API, the admin pages or the static site. An answer is counted and, if asked,
 * logged once it is known, which for a deferred API answer is when its callback delivers it.
 * Starting brings up the replay workers before the HTTP side, and stopping goes the other way
 * round.
 */
#include "server/GameServer.hpp"

#include <chrono>
#include <cstring>

#include "server/Boards.hpp"
#include "server/Crypto.hpp"
#include "server/Database.hpp"
#include "server/GameStore.hpp"
#include "server/KeyFile.hpp"
#include "server/Log.hpp"
#include "server/Metrics.hpp"
#include "server/ReadReplica.hpp"
#include "server/RankCache.hpp"
#include "server/StaticSite.hpp"

namespace zest::server {

struct GameServer::Impl {
    GameServerOptions options;
    // Members are destroyed from the last to the first, and later ones hold references or pointers
    // to earlier ones (boards to db, reads and rankCache; api to store, boards and pool). Keep a
    // new member below whatever it uses.
    std::unique_ptr<Database> db;
    std::unique_ptr<Database> reads;  ///< the standby of --db-read, or null
    std::unique_ptr<GameStore> store;
    std::unique_ptr<RankCache> rankCache;
    std::unique_ptr<Boards> boards;
    std::unique_ptr<VerifierPool> pool;
    std::unique_ptr<Api> api;
    std::unique_ptr<StaticSite> site;
    std::unique_ptr<HttpServer> http;

    void handle(const Request& req, Response& res) {
        auto started = std::chrono::steady_clock::now();
        std::string_view path = req.path;
        if (path == "/metrics") {
            // The exact path or the prefix with its slash is needed, so "/v1" and "/v1/x" go to
            // the API but "/v10" falls through to the site.
            metrics(req, res);
        } else if (path == "/v1" || path.substr(0, 4) == "/v1/") {
            api->handle(req, res);
            if (res.later) {
                // Headers and the log line go with the answer when it comes.
                auto later = std::move(res.later);
                // Method, path and address are copied into the closure, so the deferred answer
                // needs nothing from req. The start time goes along too, so the measured duration
                // includes the wait for the replay.
                res.later = [this, later = std::move(later), method = req.method, target = req.path,
                             address = req.remoteAddress, started](std::function<void(Response)> send) {
                    later([this, send = std::move(send), method, target, address, started](Response answer) {
                        addSecurityHeaders(answer);
                        account(method, target, address, answer, started);
                        send(std::move(answer));
                    });
                };
                // Returning here skips the accounting at the end, which would otherwise count the
                // request twice, the first time with an unfinished answer.
                return;
            }
            addSecurityHeaders(res);
        } else if (path == "/admin" || path.substr(0, 7) == "/admin/") {
            api->admin(req, res);
            addSecurityHeaders(res);
        } else {
            site->serve(req, res);
        }
        account(req.method, req.path, req.remoteAddress, res, started);
    }

    /// The request in the metrics and, when asked, the log.
    void account(const std::string& method, const std::string& path, const std::string& address, const Response& res,
                 std::chrono::steady_clock::time_point started) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        Metrics::instance().request(routeOf(path, res.status), res.status, seconds);
        // The path only: queries and bodies may carry what the log must not hold.
        if (options.accessLog) logRequest(method, path, res.status, seconds * 1000, res.content().size(), address);
    }

    /// The operator's figures: to anyone with the metrics token, or without one to a direct
    /// connection from this machine (not one a proxy passed on, which would open them to the world).
    void metrics(const Request& req, Response& res) {
        bool allowed;
        if (!options.metricsToken.empty()) {
            std::string_view h = req.header("authorization");
            // A header that is short or has another scheme leaves this empty, which the next line
            // refuses.
            std::string given = h.substr(0, 7) == "Bearer " ? std::string(h.substr(7)) : std::string();
            // Both sides are hashed first, so the comparison is between two texts of 64 digits and
            // its time does not depend on the token's length.
            allowed = !given.empty() && Crypto::equal(Crypto::sha256Hex(given), Crypto::sha256Hex(options.metricsToken));
        } else {
            const std::string& peer = req.peerAddress;
            // The last form is an IPv4 loopback address as an IPv6 socket reports it.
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
    if (!s.options.redisUrl.empty()) {
        // The callback looks up s.boards when it runs, not now: boards is built further down
        // because it takes this cache, so no page may be asked for before then.
        s.rankCache = std::make_unique<RankCache>(
            s.options.redisUrl, [&s](const std::string& board, const std::string& period, const std::string& after, int n) {
                return s.boards->page(board, period, after, n);
            });
    }
    if (!s.options.dbReadUrl.empty()) {
        if (std::strcmp(s.db->engine(), "postgresql") != 0) throw DatabaseError("--db-read needs --db (a PostgreSQL primary)");
        // The directory can be empty because open throws on a non-empty URL that is not
        // PostgreSQL, before it would reach the SQLite engine.
        s.reads = std::make_unique<ReadReplica>(Database::open(s.options.dbReadUrl, "", s.options.http.threads), *s.db);
        s.store->readConfigFrom(*s.reads);
    }
    s.boards = std::make_unique<Boards>(*s.db, s.rankCache.get(), s.reads.get());
    ApiOptions apiOptions = s.options.api;
    // Settled before the pool and the API are built, so both get the same clock, in milliseconds
    // since the Unix epoch.
    if (!apiOptions.clock)
        apiOptions.clock = [] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        };
    s.pool = std::make_unique<VerifierPool>(*s.boards, s.options.verifier, apiOptions.clock);
    s.api = std::make_unique<Api>(*s.store, std::move(key), apiOptions, s.boards.get(), s.pool.get());
    s.site = std::make_unique<StaticSite>(s.options.site);
    // Built last, since its handler reaches the API, the site and the options through s; s refers
    // to the heap-allocated Impl, which outlives the HTTP server.
    s.http = std::make_unique<HttpServer>(s.options.http, [&s](const Request& req, Response& res) { s.handle(req, res); });
}

GameServer::~GameServer() { stop(); }

uint16_t GameServer::start() {
    impl_->pool->start();
    return impl_->http->start();
}

// The destructor calls this as well, so after an explicit stop both parts are stopped a second
// time and must bear it.
void GameServer::stop() {
    // Requests waiting for a replay are answered by the pool, so it stops after them.
    if (impl_->http) impl_->http->stop();
    if (impl_->pool) impl_->pool->stop();
}

Boards& GameServer::boards() { return *impl_->boards; }

const char* GameServer::engine() const { return impl_->db->engine(); }

}  // namespace zest::server
