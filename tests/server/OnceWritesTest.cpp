// Writes sent again with their Idempotency-Key are applied once, on both engines: the retry gets
// the first answer, marked as replayed; a key is bound to its body, its account and its route.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "ServerFixture.hpp"
#include "server/Crypto.hpp"
#include "server/Database.hpp"

namespace zest::testing {
namespace {

using namespace zest::server;
using nlohmann::json;

// Each test sends real requests and then looks at the tables themselves, so a write applied twice
// shows even when its reply looks right.
class OnceWrites : public EachEngine {
protected:
    /// A count from the server's own database.
    int64_t count(const char* sql) {
        auto db = Database::open(server->dbUrl(), server->options().dataDir, 1);
        // Stays -1 if the callback never sets it, which can't be mistaken for an empty table's 0.
        int64_t n = -1;
        db->read([&](SqlConnection& c) { n = c.run(sql)[0].integer(0); });
        return n;
    }
};

// Takes the headers by value, so the caller's map is unchanged and one set of headers can serve
// several keys.
std::map<std::string, std::string> with(std::map<std::string, std::string> h, const std::string& key) {
    h["Idempotency-Key"] = key;
    return h;
}

TEST_P(OnceWrites, EachWriteSentTwiceIsAppliedOnce) {
    Player ann = signUp(*server, "Ann");
    authenticate(*server, ann);
    struct Case {
        const char* what;
        std::function<Reply(const std::string& key)> send;
        // The cloud cases read the entry's version instead of a row count, because replacing an
        // entry need not add a row.
        const char* rows;  ///< counts what the write made
    };
    const std::string events = R"({"client":"install-once-1234","events":[{"name":"ShopOpened"},{"name":"ShopClosed"}]})";
    // The order matters: the replace names the version left by the create, so it can't run first.
    std::vector<Case> cases = {
        {"cloud create", [&](const std::string& k) { return server->put("/v1/cloud/users/Ann", R"({"coins":1})", with(bearer(ann.authSession), k)); },
         "SELECT version FROM cloud_entries"},
        {"cloud replace", [&](const std::string& k) {
             auto h = with(bearer(ann.authSession), k);
             // The retry carries this same precondition although the first send has already
             // replaced version 1. It must therefore get the kept answer, not a fresh check
             // against the current version.
             h["If-Match"] = "\"1\"";
             return server->put("/v1/cloud/users/Ann", R"({"coins":2})", h);
         }, "SELECT version FROM cloud_entries"},
        {"events", [&](const std::string& k) { return server->post("/v1/events", events, with({}, k)); }, "SELECT COUNT(*) FROM events"},
        {"score", [&](const std::string& k) {
             return server->post("/v1/scores", R"({"leaderboard":"classicBoard","score":7})", with(bearer(ann.session), k));
         }, "SELECT COUNT(*) FROM scores"},
    };
    for (auto& c : cases) {
        std::string key = std::string("key-") + c.what;
        // A key with a space is refused with 400, so "cloud create" is sent as "key-cloud-create".
        for (auto& ch : key) ch = ch == ' ' ? '-' : ch;
        Reply first = c.send(key);
        ASSERT_LT(first.status, 300) << c.what << ": " << first.body;
        // Read after the first send, so a later difference can only come from the retry.
        int64_t after = count(c.rows);
        Reply again = c.send(key);
        EXPECT_EQ(again.status, first.status) << c.what;
        EXPECT_EQ(again.body, first.body) << c.what;
        EXPECT_EQ(again.header("etag"), first.header("etag")) << c.what;
        EXPECT_EQ(again.header("idempotent-replayed"), "true") << c.what;
        EXPECT_EQ(count(c.rows), after) << c.what << " was applied twice";
        // The same key with another body is another request: refused, nothing written.
        if (std::string(c.what) == "events") {
            Reply other = server->post("/v1/events", R"({"client":"install-once-1234","events":[{"name":"Other"}]})", with({}, key));
            EXPECT_EQ(other.status, 422) << other.body;
            EXPECT_EQ(count(c.rows), after);
        }
    }
    // Without a key every send is a write of its own.
    int64_t before = count("SELECT COUNT(*) FROM events");
    server->post("/v1/events", events);
    server->post("/v1/events", events);
    // Each body holds two events, so two sends without a key add 2 * 2 = 4 rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM events"), before + 4);
}

TEST_P(OnceWrites, KeysBelongToTheirAccountAndMustBeWellFormed) {
    Player ann = signUp(*server, "Ann"), bob = signUp(*server, "Bob");
    const std::string body = R"({"leaderboard":"classicBoard","score":5})";
    ASSERT_EQ(server->post("/v1/scores", body, with(bearer(ann.session), "shared-key")).status, 200);
    Reply bobs = server->post("/v1/scores", body, with(bearer(bob.session), "shared-key"));
    EXPECT_EQ(bobs.status, 200);
    // An absent header reads as empty. "true" here would mean Bob was handed the answer kept for
    // Ann.
    EXPECT_EQ(bobs.header("idempotent-replayed"), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM scores"), 2);
    for (const char* bad : {"has space", "", "\xC3\xA9t\xC3\xA9"}) {
        if (!*bad) continue;  // an empty header is no key at all
        EXPECT_EQ(server->post("/v1/scores", body, with(bearer(ann.session), bad)).status, 400) << bad;
    }
    // Length is checked as well as characters: 129 plain letters are refused.
    EXPECT_EQ(server->post("/v1/scores", body, with(bearer(ann.session), std::string(129, 'k'))).status, 400);
    // Still the one row each of Ann and Bob: the refused requests wrote nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM scores"), 2);
}

TEST_P(OnceWrites, TriesSentAtOnceApplyOnce) {
    Player ann = signUp(*server, "Ann");
    const std::string body = R"({"leaderboard":"classicBoard","score":9})";
    std::vector<std::thread> tries;
    // Sized before the threads start, so each one fills its own element without a lock and the
    // vector never reallocates under them.
    std::vector<Reply> replies(8);
    for (size_t i = 0; i < replies.size(); ++i)
        tries.emplace_back([&, i] { replies[i] = server->post("/v1/scores", body, with(bearer(ann.session), "at-once")); });
    for (auto& t : tries) t.join();
    // Tries that lose the race must also get 200, not a conflict, while the single row below shows
    // that just one was applied.
    for (auto& r : replies) EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(count("SELECT COUNT(*) FROM scores"), 1);
}

TEST_P(OnceWrites, AWriteWhoseAnswerWasLostIsNotAppliedAgain) {
    // What a server killed between a write's commit and keeping its answer leaves: the key alone.
    Player ann = signUp(*server, "Ann");
    const std::string body = R"({"leaderboard":"classicBoard","score":3})";
    {
        auto db = Database::open(server->dbUrl(), server->options().dataDir, 1);
        db->write([&](SqlConnection& c) {
            // Status 0 with a NULL answer marks a key that was taken but has no reply to replay.
            // The key hash joins account, method, route and key with newlines, and must match what
            // the server computes: otherwise the request below would pass as new and be applied.
            c.run("INSERT INTO idempotent_writes (key_hash, body_hash, status, answer, created_at) VALUES (?, ?, 0, NULL, 0)",
                  {Crypto::sha256Hex(ann.userId + "\nPOST\n/v1/scores\nlost-answer"), Crypto::sha256Hex(body)});
        });
    }
    Reply r = server->post("/v1/scores", body, with(bearer(ann.session), "lost-answer"));
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(json::parse(r.body, nullptr, false).value("error", ""),
              "the write of this Idempotency-Key was applied but its answer was lost: read the current state");
    // The setup planted the key but no score, so 0 rows shows the server refused without running
    // the write; 1 would mean it had applied it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM scores"), 0);
}

// Runs every test above once per engine, with the engine's name as the parameter.
INSTANTIATE_TEST_SUITE_P(Engines, OnceWrites, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace zest::testing
