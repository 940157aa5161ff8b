/*
 * Answers how many players beat a score from Redis sorted sets, and refills missing sets from the
 * database on a thread of its own. above() trusts a set only if its ":ready" key exists; otherwise
 * it queues the board and period in pending_ and returns nothing, and rebuildLoop() passes them to
 * rebuild(). Redis calls borrow a connection with acquire() and must hand it back with release(),
 * saying whether it broke. mutex_ guards the pool and the outage state, rebuildMutex_ the queue
 * and its flags.
 */
#include "server/RankCache.hpp"

#include <hiredis/hiredis.h>

#include <charconv>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "server/Crypto.hpp"
#include "server/Log.hpp"

namespace zest::server {

namespace {

// A steady clock, so setting the system time cannot stretch or cut the pause before a retry.
int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct FreeReply {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using ReplyPtr = std::unique_ptr<redisReply, FreeReply>;

/// A day's sets go some days after the day; all-time sets stay.
constexpr const char* kDaySeconds = "259200";
// Players read and sent at a time in a rebuild; a shorter page marks the end.
constexpr int kPage = 5000;

bool isDay(const std::string& period) { return period != "all"; }

}  // namespace

RankCache::RankCache(const std::string& url, Pages pages) : pages_(std::move(pages)) {
    std::string_view rest = url;
    if (rest.substr(0, 8) != "redis://") throw std::invalid_argument("--redis takes a redis://host:port URL");
    rest.remove_prefix(8);
    // The last @ ends the credentials, so a password may itself hold @, / or a colon.
    if (auto at = rest.rfind('@'); at != std::string_view::npos) {
        std::string_view credentials = rest.substr(0, at);
        auto colon = credentials.find(':');
        password_ = std::string(colon == std::string_view::npos ? credentials : credentials.substr(colon + 1));
        rest.remove_prefix(at + 1);
    }
    if (auto slash = rest.find('/'); slash != std::string_view::npos) {
        std::string_view db = rest.substr(slash + 1);
        if (!db.empty()) {
            auto [p, ec] = std::from_chars(db.data(), db.data() + db.size(), db_);
            // from_chars stops at the first character that is no digit, so the end is checked too:
            // "2x" is refused.
            if (ec != std::errc() || p != db.data() + db.size() || db_ < 0)
                throw std::invalid_argument("--redis: the database after / must be a number");
        }
        rest = rest.substr(0, slash);
    }
    if (auto colon = rest.rfind(':'); colon != std::string_view::npos) {
        std::string_view port = rest.substr(colon + 1);
        auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), port_);
        if (ec != std::errc() || p != port.data() + port.size() || port_ < 1 || port_ > 65535)
            throw std::invalid_argument("--redis: the port must be a number from 1 to 65535");
        rest = rest.substr(0, colon);
    }
    host_ = std::string(rest);
    if (host_.empty()) throw std::invalid_argument("--redis: the URL names no host");
    // Started last: the checks above may throw, and destroying a thread that is still joinable
    // ends the process.
    rebuilder_ = std::thread([this] { rebuildLoop(); });
}

// Lets a running rebuild finish, since the loop looks at stopping_ only between rebuilds.
// Connections are freed after the join because that rebuild may be using one. No other call may be
// under way.
RankCache::~RankCache() {
    {
        std::lock_guard lock(rebuildMutex_);
        stopping_ = true;
    }
    rebuildWake_.notify_all();
    rebuilder_.join();
    for (redisContext* c : idle_) redisFree(c);
}

std::string RankCache::key(const std::string& board, const std::string& period) {
    return "zest:rank:" + board + ":" + period;
}

// Waits while all kConnections are lent; returns null during the pause after a failure or when
// connecting fails. The caller must pass a connection it gets to release() exactly once.
redisContext* RankCache::acquire() {
    {
        std::unique_lock lock(mutex_);
        connectionFree_.wait(lock, [&] { return !idle_.empty() || open_ < kConnections; });
        if (!idle_.empty()) {
            redisContext* c = idle_.back();
            idle_.pop_back();
            return c;
        }
        if (steadyMs() < retryAtMs_) return nullptr;
        // The slot is taken under the lock, but connecting happens outside it, so a slow Redis
        // does not block threads returning connections.
        ++open_;
    }
    // 300 ms, for connecting and then for each read or write on the socket, so a silent Redis
    // holds a request only briefly.
    timeval tv{0, 300 * 1000};
    redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, tv);
    std::string why;
    if (!c || c->err) {
        why = c ? c->errstr : "out of memory";
    } else {
        redisSetTimeout(c, tv);
        auto simple = [&](std::vector<std::string> args) {
            std::vector<const char*> argv;
            std::vector<size_t> lens;
            for (auto& a : args) argv.push_back(a.c_str()), lens.push_back(a.size());
            ReplyPtr r(static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data())));
            return r && r->type != REDIS_REPLY_ERROR;
        };
        // AUTH goes first because a server with a password refuses SELECT before it.
        if (!password_.empty() && !simple({"AUTH", password_})) why = "the password was refused";
        else if (db_ != 0 && !simple({"SELECT", std::to_string(db_)})) why = "no database " + std::to_string(db_);
    }
    std::lock_guard lock(mutex_);
    if (!why.empty()) {
        if (c) redisFree(c);
        --open_;
        retryAtMs_ = steadyMs() + 1000;
        if (!down_) log("the rank cache at " + host_ + ":" + std::to_string(port_) + " cannot be used (" + why +
                        "): ranks come from the database");
        down_ = true;
        connectionFree_.notify_one();
        return nullptr;
    }
    if (down_) log("the rank cache at " + host_ + ":" + std::to_string(port_) + " is back");
    down_ = false;
    return c;
}

void RankCache::release(redisContext* c, bool broken) {
    std::lock_guard lock(mutex_);
    if (broken) {
        if (!down_) log(std::string("the rank cache failed (") + (c->errstr[0] ? c->errstr : "no answer") +
                        "): ranks come from the database");
        down_ = true;
        redisFree(c);
        --open_;
        // Every connection of the pool went the same way: they are made again after a second.
        for (redisContext* idle : idle_) redisFree(idle);
        // Connections lent out at this moment stay counted; each is settled by its own release().
        open_ -= static_cast<int>(idle_.size());
        idle_.clear();
        retryAtMs_ = steadyMs() + 1000;
    } else {
        idle_.push_back(c);
    }
    connectionFree_.notify_one();
}

namespace {

// Only queues the command; it is sent when next() asks for a reply. Lengths are passed along, so
// arguments may hold spaces or zero bytes.
bool append(redisContext* c, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    argv.reserve(args.size());
    lens.reserve(args.size());
    for (auto& a : args) argv.push_back(a.c_str()), lens.push_back(a.size());
    return redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data()) == REDIS_OK;
}

// Replies come in the order the commands were queued. Each append() needs one next(), or the
// connection's next user would read a stale answer. Null means the connection failed; an error
// sent by Redis is still a reply.
ReplyPtr next(redisContext* c) {
    void* r = nullptr;
    if (redisGetReply(c, &r) != REDIS_OK) return nullptr;
    return ReplyPtr(static_cast<redisReply*>(r));
}

}  // namespace

std::optional<int64_t> RankCache::above(const std::string& board, const std::string& period, int64_t score) {
    std::string k = key(board, period);
    redisContext* c = acquire();
    if (!c) return std::nullopt;
    // "(" makes the bound exclusive: for 500 the range starts just above it, so players tied at
    // 500 are not counted.
    std::string above = "(";
    above += std::to_string(score);
    ReplyPtr ready, counted;
    // Both commands travel in one round trip; the count is used only if the marker was there.
    if (append(c, {"EXISTS", k + ":ready"}) && append(c, {"ZCOUNT", k, above, "+inf"})) {
        ready = next(c);
        if (ready) counted = next(c);
    }
    if (!ready || !counted) {
        release(c, true);
        return std::nullopt;
    }
    release(c, false);
    bool complete = ready->type == REDIS_REPLY_INTEGER && ready->integer == 1 && counted->type == REDIS_REPLY_INTEGER;
    if (complete) return counted->integer;
    {
        // pending_ is a set, so many questions about one missing set lead to a single rebuild.
        std::lock_guard lock(rebuildMutex_);
        pending_.emplace(board, period);
    }
    rebuildWake_.notify_all();
    return std::nullopt;
}

// Call it once the score is in the database: a rebuild deletes the set and refills it from there,
// so a score raised earlier could be lost.
void RankCache::raise(const std::string& board, const std::string& period, const std::string& userId, int64_t score) {
    redisContext* c = acquire();
    if (!c) return;  // the rebuild after its return brings the score in
    ReplyPtr r;
    if (append(c, {"ZADD", key(board, period), "GT", std::to_string(score), userId})) r = next(c);
    release(c, !r);
}

// An idle connection counts as reachable without a command being sent; otherwise one is opened,
// which can take the connect timeout.
bool RankCache::reachable() {
    redisContext* c = acquire();
    if (c) release(c, false);
    return c != nullptr;
}

// Also returns when the cache is stopping. A rebuild that gave up leaves the queue too, so the set
// need not be complete afterwards.
void RankCache::settle() {
    std::unique_lock lock(rebuildMutex_);
    rebuildDone_.wait(lock, [&] { return (pending_.empty() && !busy_) || stopping_; });
}

void RankCache::rebuildLoop() {
    std::unique_lock lock(rebuildMutex_);
    for (;;) {
        rebuildWake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
        if (stopping_) break;
        // Copies the pair, because the set may change once the lock is released for the rebuild.
        auto [board, period] = *pending_.begin();
        busy_ = true;
        lock.unlock();
        try {
            rebuild(board, period);
        } catch (const std::exception& e) {
            log(std::string("the rank cache could not be rebuilt: ") + e.what());
        }
        lock.lock();
        // Erased only now, so questions arriving during the rebuild do not queue the same set
        // again.
        pending_.erase({board, period});
        busy_ = false;
        rebuildDone_.notify_all();
    }
    busy_ = false;
    rebuildDone_.notify_all();
}

void RankCache::rebuild(const std::string& board, const std::string& period) {
    const std::string k = key(board, period), ready = k + ":ready", lockKey = k + ":lock";
    const std::string me = Crypto::randomText(9);
    // Borrows a connection per command, so none is held while pages are read from the database.
    auto run = [&](const std::vector<std::string>& args) -> ReplyPtr {
        redisContext* c = acquire();
        if (!c) return nullptr;
        ReplyPtr r;
        if (append(c, args)) r = next(c);
        release(c, !r);
        return r;
    };
    // One server rebuilds a set at a time; the others answer from the database meanwhile.
    ReplyPtr locked = run({"SET", lockKey, me, "NX", "PX", "300000"});
    if (!locked || locked->type != REDIS_REPLY_STATUS) return;
    // Another server may have finished the set between the question that queued it and this lock.
    ReplyPtr done = run({"EXISTS", ready});
    if (done && done->type == REDIS_REPLY_INTEGER && done->integer == 1) {
        run({"DEL", lockKey});
        return;
    }
    if (!run({"DEL", k})) return;
    auto started = std::chrono::steady_clock::now();
    int64_t players = 0;
    std::string after;
    for (;;) {
        auto page = pages_(board, period, after, kPage);
        if (page.empty()) break;
        // GT keeps a newer score that raise() wrote after this page was read.
        std::vector<std::string> args{"ZADD", k, "GT"};
        args.reserve(3 + 2 * page.size());
        for (auto& [user, score] : page) {
            args.push_back(std::to_string(score));
            args.push_back(user);
        }
        if (!run(args)) return;  // unreachable: the next question asks again
        players += static_cast<int64_t>(page.size());
        // The next page starts after this user, which relies on pages sorted by user. 12,000
        // players come as 5000, 5000 and 2000, and the short page ends the loop.
        after = page.back().first;
        if (static_cast<int>(page.size()) < kPage) break;
    }
    // The marker is written last, so above() never counts a half-filled set. A board without
    // players gets one too, and is then answered with 0 instead of being rebuilt at each question.
    if (isDay(period)) {
        run({"EXPIRE", k, kDaySeconds});
        run({"SET", ready, "1", "EX", kDaySeconds});
    } else {
        run({"SET", ready, "1"});
    }
    run({"DEL", lockKey});
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    log("the rank cache rebuilt " + board + " " + period + " from the database: " + std::to_string(players) +
        " players in " + std::to_string(ms) + " ms");
}

}  // namespace zest::server
