/*
 * Keeps settings in three layers: defaults, fetched values and active values. A fetch fills the
 * fetched layer from the stored cache or the server, activate copies it into the active one, and
 * the getters look at active values and defaults alone, so a fetch changes nothing for them until
 * activate has run. The outcome of the last fetch is kept in info_, and a generation number lets a
 * newer fetch cancel one still waiting for its answer.
 */
#include "platform/services/online/OnlineRemoteConfig.hpp"

#include <algorithm>

#include "platform/services/online/AnswerJson.hpp"

namespace zest::services::online {

using nlohmann::json;

namespace {

/// Booleans stay booleans; strings and numbers are read as text.
bool toValues(const json& values, std::map<std::string, ConfigValue>& out) {
    if (!values.is_object()) return false;
    out.clear();
    for (auto& [k, v] : values.items()) {
        if (v.is_boolean()) out[k] = ConfigValue::boolean(v.get<bool>());
        else if (v.is_string()) out[k] = ConfigValue::string(v.get<std::string>());
        else if (v.is_number()) out[k] = ConfigValue::string(v.dump());
    }
    return true;
}

// Writes what toValues can read back. A former number is stored as a string, which reads back to
// the same text.
json fromValues(const std::map<std::string, ConfigValue>& values) {
    json j = json::object();
    for (auto& [k, v] : values) j[k] = v.kind == ConfigValue::Kind::Bool ? json(v.b) : json(v.text);
    return j;
}

}  // namespace

void OnlineRemoteConfig::setDefaults(const std::map<std::string, ConfigValue>& defaults, std::function<void()> done) {
    defaults_ = defaults;
    s_.next.post(std::move(done));
}

OnlineRemoteConfig::Cached OnlineRemoteConfig::loadCache() const {
    Cached c;
    json j = readAnswer(s_.store().get(keys::kConfig).value_or(""));
    // Without a readable cache, `present` is not set here, and fetch then asks the server without
    // a tag.
    if (!j.is_object() || !toValues(j.value("values", json()), c.values)) return c;
    c.etag = textField(j, "etag");
    // A missing time counts as 0, which makes the cache look old but keeps its values and tag
    // usable.
    c.fetchedMicros = j.value("fetchedMicros", json(0)).is_number_integer() ? j["fetchedMicros"].get<int64_t>() : 0;
    c.present = true;
    return c;
}

void OnlineRemoteConfig::saveCache(const Cached& c) {
    json j = {{"etag", c.etag}, {"fetchedMicros", c.fetchedMicros}, {"values", fromValues(c.values)}};
    s_.store().set(keys::kConfig, j.dump());
}

void OnlineRemoteConfig::fetch(double cacheExpirySeconds, std::function<void(TaskStatus)> done) {
    // Raised even when the cache gives the answer, so a request still under way ends as Canceled.
    int generation = ++generation_;
    info_.status = LastFetchStatus::Pending;
    Cached cached = loadCache();
    int64_t now = s_.nowMicros();
    // An expiry of 3600 s is 3,600,000,000 microseconds, and a younger cache is used without a
    // request. With zero or less the server is always asked.
    if (cached.present && cacheExpirySeconds > 0 && now - cached.fetchedMicros < int64_t(cacheExpirySeconds * 1e6)) {
        s_.next.post([this, cached, done = std::move(done)] {
            fetched_ = cached.values;
            info_ = {LastFetchStatus::Success, FetchFailureReason::None, cached.fetchedMicros, 0};
            done(TaskStatus::Succeeded);
        });
        return;
    }
    HttpHeaders headers = {{"X-Zest-Client", s_.installId()}};
    // A 304 answer brings no values, so the tag is sent only when there are cached ones to fall
    // back on.
    if (cached.present && !cached.etag.empty()) headers.emplace_back("If-None-Match", cached.etag);
    s_.call("GET", "/v1/config", "", "", [this, generation, cached, done = std::move(done)](const HttpResult& r) mutable {
        if (generation != generation_) {
            done(TaskStatus::Canceled);  // a newer fetch has the last word
            return;
        }
        int64_t now = s_.nowMicros();
        std::map<std::string, ConfigValue> values;
        json answer = readAnswer(r.body);
        if (r.ok && r.status == 304 && cached.present) {
            // The values still hold, so just their age starts again.
            cached.fetchedMicros = now;
            saveCache(cached);
            fetched_ = cached.values;
            info_ = {LastFetchStatus::Success, FetchFailureReason::None, now, 0};
            done(TaskStatus::Succeeded);
        } else if (r.ok && r.status == 200 && answer.is_object() && toValues(answer.value("values", json()), values)) {
            saveCache({r.header("etag"), now, values, true});
            fetched_ = std::move(values);
            info_ = {LastFetchStatus::Success, FetchFailureReason::None, now, 0};
            done(TaskStatus::Succeeded);
        } else if (r.ok && r.status == 429) {
            // The wait is taken from the body, else from the header, else it is 60 s. The header
            // must be plain digits, at most eight, so stoll cannot overflow; an HTTP date is
            // passed over.
            int64_t after = 60;
            if (answer.is_object() && answer.contains("retryAfter") && answer["retryAfter"].is_number_integer())
                after = answer["retryAfter"].get<int64_t>();
            else if (std::string h = r.header("retry-after"); !h.empty() && h.find_first_not_of("0123456789") == std::string::npos && h.size() < 9)
                after = std::stoll(h);
            // Held between nothing and one day: -5 becomes 0 and 100000 becomes 86400.
            after = std::clamp<int64_t>(after, 0, 86400);
            info_ = {LastFetchStatus::Failure, FetchFailureReason::Throttled, info_.fetchTimeMicros, now + after * 1000000};
            done(TaskStatus::Faulted);
        } else {
            // The earlier fetch time is carried over, and the values fetched before stay in place.
            info_ = {LastFetchStatus::Failure, FetchFailureReason::Error, info_.fetchTimeMicros, 0};
            done(TaskStatus::Faulted);
        }
    }, std::move(headers));
}

void OnlineRemoteConfig::activate(std::function<void(bool)> done) {
    s_.next.post([this, done = std::move(done)] {
        bool changed = !fetched_.empty() || !active_.empty();
        // Copied, not moved, so activating again without a new fetch keeps the same values.
        active_ = fetched_;
        done(changed);
    });
}

// Active values win over defaults. The pointer leads into one of the two maps, so use it before
// they change; null means the key is in neither, which the getters turn into false or "".
const ConfigValue* OnlineRemoteConfig::find(const std::string& key) const {
    auto it = active_.find(key);
    if (it != active_.end()) return &it->second;
    it = defaults_.find(key);
    return it != defaults_.end() ? &it->second : nullptr;
}

bool OnlineRemoteConfig::getBool(const std::string& key) const {
    const ConfigValue* v = find(key);
    return v && v->b;
}

std::string OnlineRemoteConfig::getString(const std::string& key) const {
    const ConfigValue* v = find(key);
    return v ? v->text : "";
}

}  // namespace zest::services::online
