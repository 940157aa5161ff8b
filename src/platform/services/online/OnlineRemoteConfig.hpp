#pragma once
// Remote configuration from the game server. A fetch asks the server unless the last values are
// younger than the cache expiry; the values and their tag are kept in the store, so an unchanged
// configuration comes back as 304 without a body. The server's answers become the fetch statuses:
// 200/304 success, 429 throttled (until its `retryAfter`), anything else or no answer an error; a
// fetch overtaken by a newer one ends cancelled.
#include <functional>
#include <map>
#include <string>

#include "platform/services/RemoteConfig.hpp"
#include "platform/services/online/ServerClient.hpp"

namespace zest::services::online {

class OnlineRemoteConfig : public RemoteConfig {
public:
    explicit OnlineRemoteConfig(ServerClient& server) : s_(server) {}
    void setDefaults(const std::map<std::string, ConfigValue>& defaults, std::function<void()> done) override;
    void fetch(double cacheExpirySeconds, std::function<void(TaskStatus)> done) override;
    FetchInfo lastFetchInfo() const override { return info_; }
    void activate(std::function<void(bool activated)> done) override;
    bool getBool(const std::string& key) const override;
    std::string getString(const std::string& key) const override;

private:
    struct Cached {
        std::string etag;
        int64_t fetchedMicros = 0;
        std::map<std::string, ConfigValue> values;
        bool present = false;
    };
    Cached loadCache() const;
    void saveCache(const Cached& c);
    const ConfigValue* find(const std::string& key) const;

    ServerClient& s_;
    std::map<std::string, ConfigValue> defaults_, fetched_, active_;
    FetchInfo info_;
    int generation_ = 0;
};

}  // namespace zest::services::online
