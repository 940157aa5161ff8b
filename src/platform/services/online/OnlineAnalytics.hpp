#pragma once
// Analytics to the game server. Every event goes first to a queue kept in the store (at most
// `kMaxWaiting`, the oldest dropped beyond), so events made offline or before a crash are sent by a
// later launch. Batches of at most 100 leave every few seconds and at focus loss, one at a time and
// oldest first, so the server receives them in the order they happened; a batch leaves the queue
// only when the server has taken it. A batch the server refuses as malformed is dropped (it would
// never be taken) with one log line; while the server cannot be reached one line says so. A batch
// sent again (its answer was lost) carries the same events and Idempotency-Key as before, so the
// server takes it once.
#include <cstdint>
#include <deque>
#include <string>

#include "platform/services/Analytics.hpp"
#include "platform/services/online/ServerClient.hpp"

namespace zest::services::online {

class OnlineAnalytics : public Analytics {
public:
    static constexpr size_t kMaxWaiting = 1000;
    static constexpr size_t kBatch = 100;
    static constexpr int kFramesBetweenBatches = 300;  ///< five seconds at 60 frames a second

    explicit OnlineAnalytics(ServerClient& server);
    void logEvent(const std::string& name) override;
    void flush() override { send(); }
    /// Once a frame: sends a batch when it is time.
    void tick();
    size_t waiting() const { return events_.size(); }

private:
    struct Event {
        std::string name;
        int64_t atMs = 0;
    };
    void load();
    void save();
    void send();

    ServerClient& s_;
    std::deque<Event> events_;
    size_t inFlight_ = 0;
    std::string batchKey_;  ///< the Idempotency-Key of the batch not yet taken, "" for none
    size_t batchSize_ = 0;
    int frames_ = 0;
    bool unreachableSaid_ = false;
    bool droppingSaid_ = false;
};

}  // namespace zest::services::online
