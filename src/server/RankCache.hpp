#pragma once
// The optional rank cache: one Redis sorted set per board and period (player → best score), so a
// rank is one ZCOUNT. The database stays the truth: a set is used only once it is complete (a
// marker key says so), and a set that is missing — Redis flushed, restarted or new — is rebuilt
// from the database in the background while the database answers. Scores are only ever raised
// (ZADD GT), so a rebuild and new scores arriving meanwhile cannot lower one. Unreachable, the
// cache answers nothing and is tried again a second later; the log says so once. A few connections
// are kept, each used by one request at a time.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct redisContext;

namespace zest::server {

class RankCache {
public:
    /// The players of a period after a user, by user: (user, score) pages from the database.
    using Pages = std::function<std::vector<std::pair<std::string, int64_t>>(
        const std::string& board, const std::string& period, const std::string& afterUser, int count)>;

    /// `url`: redis://[:password@]host[:port][/db]. Throws std::invalid_argument when malformed.
    RankCache(const std::string& url, Pages pages);
    ~RankCache();

    /// The players with a score above `score`, or nothing when the cache cannot answer now.
    std::optional<int64_t> above(const std::string& board, const std::string& period, int64_t score);
    /// The player's best in the period is now `score` (never lowers a higher one).
    void raise(const std::string& board, const std::string& period, const std::string& userId, int64_t score);
    /// Waits until no rebuild is waiting or running (tests, the benchmark).
    void settle();
    /// Whether the last call reached Redis.
    bool reachable();

private:
    /// A connection of the pool, or nothing when Redis cannot be reached now.
    redisContext* acquire();
    /// Gives a connection back; a broken one is closed (and the outage said once).
    void release(redisContext* c, bool broken);
    void rebuildLoop();
    void rebuild(const std::string& board, const std::string& period);
    static std::string key(const std::string& board, const std::string& period);

    std::string host_, password_;
    int port_ = 6379, db_ = 0;
    Pages pages_;
    static constexpr int kConnections = 8;
    std::mutex mutex_;
    std::condition_variable connectionFree_;
    std::vector<redisContext*> idle_;
    int open_ = 0;
    int64_t retryAtMs_ = 0;
    bool down_ = false;  ///< said in the log; said again when it is back

    std::mutex rebuildMutex_;
    std::condition_variable rebuildWake_, rebuildDone_;
    std::set<std::pair<std::string, std::string>> pending_;
    bool busy_ = false, stopping_ = false;
    std::thread rebuilder_;
};

}  // namespace zest::server
