/*
 * Keeps a queue of events in memory, writes it to the store after each change, and sends it from
 * the front in batches. `inFlight_` counts the front events now on their way; they stay in the
 * queue until an answer settles them. `batchKey_` and `batchSize_` outlive a failed try, so that
 * the next one repeats the same batch.
 */
#include "platform/services/online/OnlineAnalytics.hpp"

#include "platform/services/online/AnswerJson.hpp"

namespace zest::services::online {

using nlohmann::json;

namespace {
/// A name the server takes: 1 to 100 bytes, no control characters.
bool sendable(const std::string& name) {
    if (name.empty() || name.size() > 100) return false;
    // Read as unsigned, since UTF-8 bytes from 0x80 up could be negative as plain char and fail
    // the test.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}
}  // namespace

OnlineAnalytics::OnlineAnalytics(ServerClient& server) : s_(server) { load(); }

void OnlineAnalytics::load() {
    // A missing entry reads as an empty list; unreadable text gives a discarded value, and the
    // queue starts empty.
    json stored = readAnswer(s_.store().get(keys::kEvents).value_or("[]"));
    if (!stored.is_array()) return;
    for (const json& e : stored) {
        std::string name = textField(e, "name");
        if (!sendable(name)) continue;
        // A missing or non-integer time becomes 0, which `send` leaves out of the batch.
        int64_t at = e.is_object() && e.contains("atMs") && e["atMs"].is_number_integer() ? e["atMs"].get<int64_t>() : 0;
        events_.push_back({name, at});
    }
    while (events_.size() > kMaxWaiting) events_.pop_front();
}

void OnlineAnalytics::save() {
    json list = json::array();
    for (const Event& e : events_) list.push_back({{"name", e.name}, {"atMs", e.atMs}});
    s_.store().set(keys::kEvents, list.dump());
}

void OnlineAnalytics::logEvent(const std::string& name) {
    if (!sendable(name)) return;
    events_.push_back({name, s_.nowMicros() / 1000});
    // The oldest waiting events make room, but never one that is on its way.
    if (events_.size() > kMaxWaiting && inFlight_ < events_.size()) {
        if (!droppingSaid_) {
            droppingSaid_ = true;
            s_.log("Analytics: more than " + std::to_string(kMaxWaiting) +
                   " events wait on this device; the oldest are dropped to make room");
        }
        if (inFlight_ == 0) batchKey_.clear();  // the next batch holds other events
        // Removes the oldest event that isn't on its way: with 100 in flight and 1001 queued,
        // index 100 goes and the front batch stays whole.
        events_.erase(events_.begin() + long(inFlight_));
    }
    save();
}

void OnlineAnalytics::tick() {
    if (++frames_ < kFramesBetweenBatches) return;
    frames_ = 0;
    send();
}

void OnlineAnalytics::send() {
    if (inFlight_ > 0 || events_.empty()) return;
    // A batch that failed keeps its size even if the queue has grown: 40 events tried, 60 waiting
    // now, and the same 40 go again under the same key.
    if (batchKey_.empty() || batchSize_ > events_.size()) {
        batchKey_ = ServerClient::randomToken(24);
        batchSize_ = std::min(kBatch, events_.size());
    }
    size_t n = batchSize_;
    json batch = json::array();
    for (size_t i = 0; i < n; ++i) {
        json e = {{"name", events_[i].name}};
        if (events_[i].atMs > 0) e["atMs"] = events_[i].atMs;
        batch.push_back(std::move(e));
    }
    json body = {{"client", s_.installId()}, {"events", std::move(batch)}};
    // Set before the call, because the answer's handler reads it.
    inFlight_ = n;
    s_.call("POST", "/v1/events", body.dump(), s_.gameSession, [this](const HttpResult& r) {
        // Reset first, as the `send` further down returns at once while a batch counts as in
        // flight.
        size_t n = inFlight_;
        inFlight_ = 0;
        // 409: the batch was taken by an earlier try whose answer the server no longer has.
        bool taken = r.ok && ((r.status >= 200 && r.status < 300) || r.status == 409);
        bool refused = r.ok && (r.status == 400 || r.status == 413);
        if (taken || refused) {
            batchKey_.clear();
            if (refused)
                s_.log("Analytics: the server refused " + std::to_string(n) + " events (" + ServerClient::failure(r) +
                       "); they are dropped");
            events_.erase(events_.begin(), events_.begin() + long(std::min(n, events_.size())));
            save();
            unreachableSaid_ = false;
            // A backlog goes out batch after batch.
            if (!events_.empty()) send();
            return;
        }
        // Queue, key and size stay as they are for the next try; the line is logged once until a
        // batch is settled.
        if (!unreachableSaid_) {
            unreachableSaid_ = true;
            s_.log("Analytics: " + std::to_string(events_.size()) + " events wait on this device (" +
                   ServerClient::failure(r) + ")");
        }
    }, {{"Idempotency-Key", batchKey_}});
}

}  // namespace zest::services::online
