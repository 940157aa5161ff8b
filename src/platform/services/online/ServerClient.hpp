#pragma once
// What the online services share: the game server's address, the HTTP client, the store that keeps
// this device's account and waiting events, the sessions of this launch, the clock and the trace.
// Requests and answers are JSON; the texts a failure leaves in the log come from `failure`, never
// from a token, code or secret.
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/Trace.hpp"
#include "platform/Http.hpp"
#include "platform/KeyValueStore.hpp"
#include "platform/LogSink.hpp"

namespace zest::services::online {

/// Store keys of the online services. The device secret is a credential: it is sent only to the
/// server, in a request body, and never written to a log or a state snapshot.
namespace keys {
inline constexpr const char* kDeviceId = "online.deviceId";
inline constexpr const char* kDeviceSecret = "online.deviceSecret";
inline constexpr const char* kAccountMade = "online.accountMade";
inline constexpr const char* kInstallId = "online.installId";
inline constexpr const char* kEvents = "online.events";
inline constexpr const char* kConfig = "online.config";
}  // namespace keys

/// Results that are due in the next frame (answers that need no request).
class NextFrame {
public:
    void post(std::function<void()> fn) { items_.push_back(std::move(fn)); }
    void poll() {
        std::deque<std::function<void()>> due;
        due.swap(items_);
        for (auto& fn : due) fn();
    }

private:
    std::deque<std::function<void()>> items_;
};

class ServerClient {
public:
    ServerClient(std::string baseUrl, Http& http, KeyValueStore& store, LogSink* log)
        : base_(std::move(baseUrl)), http_(http), store_(store), log_(log) {}

    /// One request to the server: `path` below its address, a JSON body ("" for none), a bearer
    /// token ("" for none) and more headers.
    void call(const std::string& method, const std::string& path, const std::string& jsonBody, const std::string& token,
              std::function<void(const HttpResult&)> done, HttpHeaders headers = {});

    /// The one-line reason a call did not give what was asked: no answer, a refusal with its status
    /// and the server's own text, or an answer that is not what the API promises.
    static std::string failure(const HttpResult& r);
    /// "the server's answer is not what was expected (…)": for a 2xx answer that cannot be read.
    static std::string unreadable(std::string_view what);

    /// A percent-encoded path segment (UTF-8 bytes outside A-Z a-z 0-9 - _ . ~ are escaped).
    static std::string encodeSegment(std::string_view text);
    /// `n` random characters of A-Z a-z 0-9 - _ from the system's random source.
    static std::string randomToken(size_t n);

    /// This installation's id for analytics and configuration throttling (made once, kept).
    std::string installId();

    const std::string& base() const { return base_; }
    Http& http() { return http_; }
    KeyValueStore& store() { return store_; }
    void log(const std::string& line) {
        if (log_) log_->write(line, false);
    }
    void emit(std::string_view type, std::initializer_list<TraceField> fields) {
        if (trace) trace->emit(type, fields);
    }
    int64_t nowMicros() const { return clock(); }

    Trace* trace = nullptr;
    std::function<int64_t()> clock = [] { return int64_t(1704067200) * 1000000; };
    NextFrame next;

    // The sessions of this launch (never stored, never logged).
    std::string gameSession;
    int64_t gameSessionExpires = 0;  ///< Unix seconds
    std::string authSession;
    std::string authUserId;
    /// The account was made by this launch: the server holds no cloud entry of it until one is written.
    bool accountMadeNow = false;

    double timeoutSeconds = 10;

private:
    std::string base_;
    Http& http_;
    KeyValueStore& store_;
    LogSink* log_;
};

}  // namespace zest::services::online
