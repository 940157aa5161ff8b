#include "server/RateLimiter.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace zest::server {

std::optional<int> RateLimiter::take(const std::string& key, double now) {
    if (!enabled()) return std::nullopt;
    Shard& shard = shards_[std::hash<std::string>{}(key) % kShards];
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
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return std::nullopt;
    }
    return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perSecond_)));
}

}  // namespace zest::server
