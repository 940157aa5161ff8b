#pragma once
// Remote configuration: defaults, a fetch with a cache expiry, the last fetch's status, activation,
// values by key (activated values over the defaults).
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/services/Task.hpp"

namespace zest::services {

struct ConfigValue {
    enum class Kind : uint8_t { Bool, Text } kind = Kind::Text;
    bool b = false;
    std::string text;
    static ConfigValue boolean(bool v) { return {Kind::Bool, v, v ? "true" : "false"}; }
    static ConfigValue string(std::string v) { return {Kind::Text, v == "true", std::move(v)}; }
};

enum class LastFetchStatus : uint8_t { Success, Failure, Pending };
enum class FetchFailureReason : uint8_t { None, Error, Throttled, Other };

struct FetchInfo {
    LastFetchStatus status = LastFetchStatus::Pending;
    FetchFailureReason reason = FetchFailureReason::None;
    int64_t fetchTimeMicros = 0;       ///< UTC time of the last successful fetch
    int64_t throttledEndMicros = 0;    ///< UTC time when throttling ends
};

class RemoteConfig {
public:
    virtual ~RemoteConfig() = default;
    virtual void setDefaults(const std::map<std::string, ConfigValue>& defaults, std::function<void()> done) = 0;
    virtual void fetch(double cacheExpirySeconds, std::function<void(TaskStatus)> done) = 0;
    virtual FetchInfo lastFetchInfo() const = 0;
    virtual void activate(std::function<void(bool activated)> done) = 0;
    virtual bool getBool(const std::string& key) const = 0;
    virtual std::string getString(const std::string& key) const = 0;
};

}  // namespace zest::services
