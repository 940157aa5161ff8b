#pragma once
// Writes applied once: a client that sends a write with an `Idempotency-Key` header and sends it
// again (its first try timed out, say) gets the first try's answer instead of a second write, from
// any server of a group. The key is recorded in the same transaction as the write (the first write
// transaction the request makes), so a server killed at any moment leaves the write and its key
// together or neither; the answer is kept beside the key right after. Keys are per account (or per
// anonymous client) and route, kept a day. Only writes whose answers hold no credential take one.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "server/Database.hpp"
#include "server/Http.hpp"

namespace zest::server {

/// The key of the write under way on this thread, recorded by the next write transaction.
struct OnceKey {
    std::string hash;      ///< of the scope, method, path and the client's key
    std::string bodyHash;  ///< of the request body: a key sent again with another body is refused
    int64_t now = 0;       ///< Unix seconds
    bool armed = true;     ///< not yet recorded by a transaction
    bool recorded = false;
    bool taken = false;    ///< another request with this key was recorded first
};
/// The key a write transaction on this thread records, or null.
OnceKey*& currentOnceKey();
/// Called by each engine's write transaction just before it commits.
void recordOnceKey(SqlConnection& c);

/// Writes that take an `Idempotency-Key`: cloud entries, events, scores, the display name.
bool takesIdempotencyKey(const std::string& method, const std::string& path);

class OnceWrites {
public:
    explicit OnceWrites(Database& db) : db_(db) {}
    /// Runs `handler` (which fills `res`) at most once for the request's key within `scope` (an
    /// account id, or "" for a client without one); a request without a key just runs it.
    void run(const Request& req, const std::string& scope, int64_t nowSeconds, Response& res,
             const std::function<void()>& handler);

private:
    /// Answers as the first request with this key did; false when there is no answer to give yet.
    bool replay(const OnceKey& key, Response& res);
    Database& db_;
    std::atomic<int64_t> cleanedAt_{0};
};

}  // namespace zest::server
