#pragma once
// Request counts shared by every server on one database, so a rate limit holds for a group of
// servers as for one. Counts are kept per key and fixed time window in the table `rate_counts`.
// Far from a limit a server counts in memory and adds its counts to the table four times a second;
// from half the limit on it adds each request at once and decides on the total the table answers.
// When the database is down the counts wait in memory and each server's own limiter still holds.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "server/Database.hpp"

namespace zest::server {

class SharedCounts {
public:
    explicit SharedCounts(Database& db);
    ~SharedCounts();
    /// Counts one request for `key` at `now` (seconds) in windows of `windowSeconds`: nothing when
    /// the group's count of the window stays within `limit`, otherwise the whole seconds until the
    /// window ends.
    std::optional<int> take(const std::string& key, double now, double windowSeconds, double limit);
    /// Adds the counts kept in memory to the table (the background thread does it on its own).
    void flush();

private:
    struct Count {
        int64_t window = 0;
        int64_t known = 0;    ///< the group's count at the last exchange with the table
        int64_t pending = 0;  ///< this server's requests not yet in the table
        int64_t expiresAt = 0;
    };
    /// Adds `n` to the table's count; the new total, or nothing when the database did not answer.
    std::optional<int64_t> add(const std::string& key, int64_t window, int64_t n, int64_t expiresAt);

    Database& db_;
    std::mutex mutex_;
    std::unordered_map<std::string, Count> counts_;
    int64_t latest_ = 0;
    int64_t cleanedAt_ = 0;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread flusher_;
};

}  // namespace zest::server
