/*
 * Keeps three sets of values: defaults, the last fetched and the active ones. A fetch fills only
 * the fetched set, and its values become visible to the getters once activate has copied them
 * over. Lookups try the active set, then the defaults. Fetch and activate take effect when the
 * shared queue delivers them, and the fetch record tells how the latest attempt went.
 */
#pragma once
// Remote configuration: defaults, fetches (ok, failed, throttled, pending, cancelled), activation.
#include <functional>
#include <map>
#include <string>

#include "platform/services/RemoteConfig.hpp"
#include "platform/services/simulated/Delivery.hpp"

namespace zest::services::sim {

class SimRemoteConfig : public RemoteConfig {
public:
    explicit SimRemoteConfig(Shared& s) : s_(s) {}
    void setDefaults(const std::map<std::string, ConfigValue>& d, std::function<void()> done) override {
        // The defaults are readable at once; only the callback waits.
        defaults_ = d;
        s_.queue.post(s_.sc.configDefaultsFrames, std::move(done));
    }
    void fetch(double, std::function<void(TaskStatus)> done) override {
        Plan p = s_.sc.fetch;
        // Shows as pending from the call until the queue delivers.
        info_.status = LastFetchStatus::Pending;
        s_.queue.post(p.frames, [this, p, done = std::move(done)] {
            TaskStatus st = TaskStatus::Succeeded;
            if (p.result == "ok") {
                info_ = {LastFetchStatus::Success, FetchFailureReason::None, s_.clock(), 0};
                fetched_ = s_.sc.remoteValues;
            } else if (p.result == "throttled") {
                st = TaskStatus::Faulted;
                // A failure keeps the time of the last good fetch and leaves fetched_ alone, so
                // earlier values can still be activated.
                info_ = {LastFetchStatus::Failure, FetchFailureReason::Throttled, info_.fetchTimeMicros,
                         s_.clock() + int64_t(3600) * 1000000};
            } else if (p.result == "pending") {
                st = TaskStatus::Faulted;
                // The task faults, yet the record goes on saying pending.
                info_.status = LastFetchStatus::Pending;
            } else if (p.result == "cancelled") {
                st = TaskStatus::Canceled;
                info_ = {LastFetchStatus::Failure, FetchFailureReason::Other, info_.fetchTimeMicros, 0};
            } else {
                st = TaskStatus::Faulted;
                info_ = {LastFetchStatus::Failure, FetchFailureReason::Error, info_.fetchTimeMicros, 0};
            }
            done(st);
        });
    }
    FetchInfo lastFetchInfo() const override { return info_; }
    void activate(std::function<void(bool)> done) override {
        s_.queue.post(s_.sc.activateFrames, [this, done = std::move(done)] {
            // Worked out before the copy: if fetched_ is empty and active_ is not, the copy drops
            // those values and that counts as a change.
            bool changed = !fetched_.empty() || !active_.empty();
            // Replaces the whole set, so a key missing from the latest fetch falls back to its
            // default.
            active_ = fetched_;
            done(changed);
        });
    }
    bool getBool(const std::string& key) const override {
        const ConfigValue* v = find(key);
        return v && v->b;
    }
    std::string getString(const std::string& key) const override {
        const ConfigValue* v = find(key);
        return v ? v->text : "";
    }

private:
    // The pointer leads into one of the maps and holds only until that map is replaced; the
    // getters use it at once.
    const ConfigValue* find(const std::string& key) const {
        auto it = active_.find(key);
        if (it != active_.end()) return &it->second;
        it = defaults_.find(key);
        return it != defaults_.end() ? &it->second : nullptr;
    }
    Shared& s_;
    std::map<std::string, ConfigValue> defaults_, fetched_, active_;
    FetchInfo info_;
};
}  // namespace zest::services::sim
