/*
 * Lets a client repeat a write with the same Idempotency-Key without it being applied twice. run()
 * first looks for a kept answer through replay(); finding none, it publishes the key in a
 * thread-local pointer and calls the handler. recordOnceKey(), called on that same thread, takes
 * the key from there and inserts it with status 0. Afterwards run() puts the real status and
 * answer into that row.
 */
#include "server/OnceWrites.hpp"

#include <atomic>
#include <chrono>
#include <thread>

#include "server/Crypto.hpp"

namespace zest::server {

OnceKey*& currentOnceKey() {
    thread_local OnceKey* key = nullptr;
    return key;
}

void recordOnceKey(SqlConnection& c) {
    OnceKey* key = currentOnceKey();
    if (!key || !key->armed) return;
    // Cleared before the insert, so one request tries to record its key only once, however many
    // writes it makes.
    key->armed = false;
    try {
        c.run("INSERT INTO idempotent_writes (key_hash, body_hash, status, answer, created_at) VALUES (?, ?, 0, NULL, ?)",
              {key->hash, key->bodyHash, key->now});
    } catch (const ConstraintError&) {
        // Taken to mean that another try of this request got there first. run() sees the mark and
        // gives that one's answer.
        key->taken = true;
        throw;
    }
    key->recorded = true;
}

bool takesIdempotencyKey(const std::string& method, const std::string& path) {
    auto starts = [&](std::string_view prefix) { return std::string_view(path).substr(0, prefix.size()) == prefix; };
    if (method == "PUT") return starts("/v1/cloud/") || path == "/v1/me/name";
    if (method == "POST") return path == "/v1/events" || path == "/v1/scores" || (starts("/v1/leaderboards/") && path.size() > 7 && path.substr(path.size() - 7) == "/scores");
    return false;
}

namespace {

bool keyChars(std::string_view s) {
    if (s.empty() || s.size() > 128) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.')) return false;
    return true;
}

}  // namespace

bool OnceWrites::replay(const OnceKey& key, Response& res) {
    // A first request still under way answers within moments (its answer is kept right after its
    // commit); one whose server died between the two never does. The wait holds this request's
    // thread, so it is short.
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::optional<SqlRow> row;
        db_.read([&](SqlConnection& c) {
            auto rows = c.run("SELECT body_hash, status, answer FROM idempotent_writes WHERE key_hash = ?", {key.hash});
            if (!rows.empty()) row = rows[0];
        });
        if (!row) return false;
        // Same key, other body: replaying would give this request the answer of a different one.
        if (row->text(0) != key.bodyHash) {
            res.error(422, "the Idempotency-Key was used for another request");
            return true;
        }
        // Status 0 marks a write whose answer is not kept yet; ten looks 25 ms apart wait about
        // 250 ms for it.
        if (row->integer(1) != 0) {
            // "ETag\nbody": the one header an answer of these writes carries beside its type.
            const std::string& answer = row->text(2);
            size_t nl = answer.find('\n');
            res.json(static_cast<int>(row->integer(1)), nl == std::string::npos ? answer : answer.substr(nl + 1));
            // "e1", a newline and "{}" give ETag e1 and body {}; with a leading newline nl is 0
            // and no ETag is set.
            if (nl != std::string::npos && nl > 0) res.set("ETag", answer.substr(0, nl));
            res.set("Idempotent-Replayed", "true");
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    res.error(409, "the write of this Idempotency-Key was applied but its answer was lost: read the current state");
    return true;
}

void OnceWrites::run(const Request& req, const std::string& scope, int64_t now, Response& res,
                     const std::function<void()>& handler) {
    std::string_view given = req.header("idempotency-key");
    if (given.empty() || !takesIdempotencyKey(req.method, req.path)) return handler();
    if (!keyChars(given)) {
        res.error(400, "an Idempotency-Key is 1 to 128 characters of A-Z a-z 0-9 - _ : .");
        return;
    }
    OnceKey key;
    // The same key under another scope, method or path makes another hash, so it counts as a
    // separate write.
    key.hash = Crypto::sha256Hex(scope + "\n" + req.method + "\n" + req.path + "\n" + std::string(given));
    key.bodyHash = Crypto::sha256Hex(req.body);
    key.now = now;
    try {
        if (replay(key, res)) return;
    } catch (const DatabaseError&) {
        res.error(503, "the database is unavailable");
        return;
    }
    // Points to a local, so it has to be reset on both ways out, or the next request on this
    // thread could find a dangling pointer.
    currentOnceKey() = &key;
    try {
        handler();
    } catch (...) {
        currentOnceKey() = nullptr;
        throw;
    }
    currentOnceKey() = nullptr;
    try {
        if (key.taken) {
            // Another try of this request was recorded between the look and the write: its answer.
            res = Response{};
            if (!replay(key, res)) res.error(503, "the database is unavailable");
            return;
        }
        // No key was recorded, so no answer is kept and a retry runs the handler again.
        if (!key.recorded) return;
        std::string etag;
        for (auto& h : res.headers)
            if (h.name == "ETag") etag = h.value;
        db_.write([&](SqlConnection& c) {
            c.run("UPDATE idempotent_writes SET status = ?, answer = ? WHERE key_hash = ?",
                  {static_cast<int64_t>(res.status), etag + "\n" + res.body, key.hash});
            // The exchange lets one thread win the cleaning once 600 has passed since the last
            // one; the others go on without it.
            if (int64_t last = cleanedAt_.load(); now - last >= 600 && cleanedAt_.compare_exchange_strong(last, now)) {
                c.run("DELETE FROM idempotent_writes WHERE created_at < ?", {now - 86400});
            }
        });
    } catch (const DatabaseError&) {
        // The write stands; its retry is told the answer was lost.
    }
}

}  // namespace zest::server
