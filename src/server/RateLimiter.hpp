#pragma once
// Token buckets by key (a client address, an account, an install id): each key may make `burst`
// requests at once and `perMinute` a minute after that. A rate of 0 lets everything through.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace zest::server {

class SharedCounts;

class RateLimiter {
public:
    RateLimiter(double perMinute, double burst) : perSecond_(perMinute / 60.0), burst_(burst) {}
    /// Takes one request for `key` at `nowSeconds`: nothing when allowed, otherwise the whole
    /// seconds until the next one is.
    std::optional<int> take(const std::string& key, double nowSeconds);
    bool enabled() const { return perSecond_ > 0; }
    /// Holds the limit for a group of servers too: what this server lets through is also counted
    /// in `counts` under `name`, in windows as long as the burst takes to fill up (a minute at
    /// least), each allowed the burst and the rate's share of the window.
    void shareWith(SharedCounts* counts, std::string name) {
        shared_ = counts;
        name_ = std::move(name);
    }

private:
    struct Bucket {
        double tokens;
        double at;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    static constexpr size_t kShards = 16;
    double perSecond_;
    double burst_;
    SharedCounts* shared_ = nullptr;
    std::string name_;
    Shard shards_[kShards];
};

}  // namespace zest::server
