#include "server/RateLimiter.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "server/SharedCounts.hpp"

namespace zest::server {

std::optional<int> RateLimiter::take(const std::string& key, double now) {
    if (!enabled()) return std::nullopt;
    Shard& shard = shards_[std::hash<std::string>{}(key) % kShards];
    {
        std::lock_guard lock(shard.mutex);
        // Forget keys whose buckets have filled up again, so the table stays small.
        if (shard.buckets.size() > 20000) {
            for (auto it = shard.buckets.begin(); it != shard.buckets.end();)
                it = (it->second.tokens + (now - it->second.at) * perSecond_ >= burst_) ? shard.buckets.erase(it) : std::next(it);
        }
        auto [it, fresh] = shard.buckets.try_emplace(key, Bucket{burst_, now});
        Bucket& b = it->second;
        b.tokens = std::min(burst_, b.tokens + (now - b.at) * perSecond_);
        b.at = now;
        if (b.tokens < 1.0) return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perSecond_)));
        b.tokens -= 1.0;
    }
    // The group's count, outside the shard's lock: near the limit it asks the database.
    if (shared_) {
        double window = std::max(60.0, burst_ / perSecond_);
        if (auto wait = shared_->take(name_ + ":" + key, now, window, burst_ + perSecond_ * window)) {
            // Refused by the group: this server's own bucket keeps its token.
            std::lock_guard lock(shard.mutex);
            if (auto it = shard.buckets.find(key); it != shard.buckets.end()) it->second.tokens = std::min(burst_, it->second.tokens + 1.0);
            return wait;
        }
    }
    return std::nullopt;
}

}  // namespace zest::server
