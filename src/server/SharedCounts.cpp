/*
 * Keeps per-key counts in memory and exchanges them with the table, from take() near a limit and
 * from a background thread otherwise. mutex_ guards the map, the clock values and the stop flag,
 * and is released before each database write, so a slow database does not block other callers.
 * Pending counts are therefore taken out before a write and put back if it fails, and an entry is
 * looked up again afterwards and used only if its window is still the same.
 */
#include "server/SharedCounts.hpp"

#include "server/OnceWrites.hpp"

#include <cmath>
#include <utility>
#include <vector>

namespace zest::server {

SharedCounts::SharedCounts(Database& db) : db_(db) {
    flusher_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            // A wake without cause only brings a flush forward. The lock is dropped around flush()
            // because flush() takes the same mutex.
            wake_.wait_for(lock, std::chrono::milliseconds(250));
            if (stopping_) break;
            lock.unlock();
            flush();
            lock.lock();
        }
    });
}

SharedCounts::~SharedCounts() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The thread uses the other members, so it has to end before they are destroyed.
    flusher_.join();
}

std::optional<int64_t> SharedCounts::add(const std::string& key, int64_t window, int64_t n, int64_t expiresAt) {
    std::optional<int64_t> total;
    // A count is no part of the request's own write, which alone records its Idempotency-Key.
    OnceKey* once = std::exchange(currentOnceKey(), nullptr);
    try {
        db_.write([&](SqlConnection& c) {
            auto rows = c.run(
                "INSERT INTO rate_counts (key, window_start, count, expires_at) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (key, window_start) DO UPDATE SET count = rate_counts.count + excluded.count RETURNING count",
                {key, window, n, expiresAt});
            // The statement returns the sum after adding: a row at 40 and n = 3 give 43.
            if (!rows.empty()) total = rows[0].integer(0);
        });
    } catch (const DatabaseError&) {
        // The total may already be set when the commit fails, and it would then describe a write
        // that was undone.
        total.reset();
    }
    currentOnceKey() = once;
    return total;
}

std::optional<int> SharedCounts::take(const std::string& key, double now, double windowSeconds, double limit) {
    // With now = 125 and windows of 60 seconds, the window is 2, it ends at 180 and the wait is
    // 55.
    auto window = static_cast<int64_t>(std::floor(now / windowSeconds));
    auto expiresAt = static_cast<int64_t>(std::ceil(static_cast<double>(window + 1) * windowSeconds));
    int wait = std::max(1, static_cast<int>(std::ceil(static_cast<double>(expiresAt) - now)));
    int64_t pending = 0;
    {
        std::lock_guard lock(mutex_);
        latest_ = std::max(latest_, static_cast<int64_t>(now));
        Count& c = counts_[key];
        if (c.window != window) c = Count{window, 0, 0, expiresAt};
        // The 1 is this request. With a limit of 100, estimates up to 50 stay in memory, 51 to 100
        // ask the table, and 101 is refused without a database call.
        double estimate = static_cast<double>(c.known + c.pending + 1);
        if (estimate > limit) return wait;
        if (estimate <= limit / 2) {
            ++c.pending;
            return std::nullopt;
        }
        // Near the limit: this request and what waits go to the table now, and its total decides.
        pending = c.pending + 1;
        // Cleared under the lock so that a flush running meanwhile cannot send the same counts
        // again.
        c.pending = 0;
    }
    auto total = add(key, window, pending, expiresAt);
    std::lock_guard lock(mutex_);
    Count& c = counts_[key];
    if (!total) {
        // The database did not answer: count on in memory; this server's own limiter still holds.
        if (c.window == window) c.pending += pending;
        return std::nullopt;
    }
    // Answers may arrive out of order; the maximum keeps an older, lower total from replacing a
    // newer one.
    if (c.window == window) c.known = std::max(c.known, *total);
    return static_cast<double>(*total) > limit ? std::optional<int>(wait) : std::nullopt;
}

void SharedCounts::flush() {
    struct Out {
        std::string key;
        int64_t window, n, expiresAt;
    };
    std::vector<Out> out;
    bool clean = false;
    int64_t latest = 0;
    {
        std::lock_guard lock(mutex_);
        for (auto it = counts_.begin(); it != counts_.end();) {
            Count& c = it->second;
            if (c.pending > 0) {
                out.push_back({it->first, c.window, c.pending, c.expiresAt});
                c.pending = 0;
            } else if (c.expiresAt < latest_) {
                // Only entries with nothing left to send are dropped, once the callers' latest
                // time is past their window.
                it = counts_.erase(it);
                continue;
            }
            ++it;
        }
        latest = latest_;
        // Old rows are deleted at most once per 60 seconds of the callers' clock.
        if (latest - cleanedAt_ >= 60) clean = true, cleanedAt_ = latest;
    }
    if (out.empty() && !clean) return;
    std::vector<std::optional<int64_t>> totals(out.size());
    try {
        // One transaction carries all the counts, so a failure undoes them together and the
        // handler can put every one back.
        db_.write([&](SqlConnection& c) {
            for (size_t i = 0; i < out.size(); ++i) {
                auto rows = c.run(
                    "INSERT INTO rate_counts (key, window_start, count, expires_at) VALUES (?, ?, ?, ?) "
                    "ON CONFLICT (key, window_start) DO UPDATE SET count = rate_counts.count + excluded.count RETURNING count",
                    {out[i].key, out[i].window, out[i].n, out[i].expiresAt});
                if (!rows.empty()) totals[i] = rows[0].integer(0);
            }
            if (clean) c.run("DELETE FROM rate_counts WHERE expires_at < ?", {latest});
        });
    } catch (const DatabaseError&) {
        std::lock_guard lock(mutex_);
        for (auto& o : out)
            if (auto it = counts_.find(o.key); it != counts_.end() && it->second.window == o.window) it->second.pending += o.n;
        return;
    }
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < out.size(); ++i)
        if (auto it = counts_.find(out[i].key); it != counts_.end() && it->second.window == out[i].window && totals[i])
            it->second.known = std::max(it->second.known, *totals[i]);
}

}  // namespace zest::server
