/*
 * Answers the game's /v1 requests with JSON and the operator's report with HTML. Api::handle works
 * out whose account a request belongs to, then lets OnceWrites run the routing, which picks a
 * handler by path and method. Handlers check limits, session and input, call the store, the boards
 * or the pool, and write the response; a thrown Refusal or database error leaves them early and is
 * turned into a JSON error in one place. The rate limiters and the cached configuration are shared
 * between requests, and a verified score may be answered later through a callback. The verified
 * boards exist only when the constructor was given them.
 */
#include "server/Api.hpp"

#include <sodium.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>

#include "progress/CloudPath.hpp"
#include "progress/DailyChallengeDay.hpp"
#include "platform/JsonNesting.hpp"
#include "server/Boards.hpp"
#include "server/Crypto.hpp"
#include "server/Log.hpp"
#include "server/Metrics.hpp"
#include "server/OnceWrites.hpp"
#include "server/ReportView.hpp"
#include "server/SharedCounts.hpp"
#include "server/VerifierPool.hpp"

namespace zest::server {

using nlohmann::json;

namespace {

/// A refusal that ends a request: the status and the message of its JSON error.
struct Refusal {
    // An HTTP status; 429, and 503 with a non-empty extra, also get a Retry-After header in
    // refuse.
    int status;
    std::string message;
    // For a 429 or 503 this must be a single member with a number, such as "retryAfter":10,
    // because refuse copies everything after the first colon into the header.
    std::string extra;  ///< more members of the error object, already JSON ("\"version\":3")
};

// Both bounds are inclusive. The cast to unsigned char is needed because isalnum is undefined for
// negative values, which bytes above 0x7f can be where char is signed.
bool idChars(std::string_view s, size_t min, size_t max) {
    if (s.size() < min || s.size() > max) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
    return true;
}

// Refuses only the control bytes 0x00 to 0x1f and 0x7f. Bytes from 0x80 up pass, so UTF-8 text is
// accepted but not validated here, and an empty text passes too: callers check the length
// themselves.
bool printable(std::string_view s) {
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

// Recovery codes: 12 symbols of Crockford's base 32 (no I, L, O or U), shown as XXXX-XXXX-XXXX.
constexpr std::string_view kCodeSymbols = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// Counts symbols without the dashes, so the shown form has 14 characters. With 32 symbols at 5
// bits each a code carries 60 random bits.
constexpr size_t kCodeLength = 12;

std::string makeRecoveryCode() {
    std::string code;
    // randombytes_uniform draws each symbol with equal chance. A dash goes in before symbols 4 and
    // 8; the test of i keeps one from leading the code.
    for (size_t i = 0; i < kCodeLength; ++i) {
        if (i && i % 4 == 0) code += '-';
        code += kCodeSymbols[randombytes_uniform(static_cast<uint32_t>(kCodeSymbols.size()))];
    }
    return code;
}

/// A code as the player typed it, in its one canonical form: case, spaces and dashes do not
/// matter, O reads as 0 and I or L as 1. "" when it cannot be a code.
std::string canonicalCode(std::string_view typed) {
    // For example "o1il-abcd efgh" becomes "0111ABCDEFGH": o turns into 0, i and l into 1, and the
    // dash and the space drop out. Storing and checking a code must both go through this function,
    // or their hashes would not match.
    std::string out;
    for (char ch : typed) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (c == '-' || c == ' ') continue;
        if (c == 'O') c = '0';
        if (c == 'I' || c == 'L') c = '1';
        if (kCodeSymbols.find(c) == std::string_view::npos || out.size() == kCodeLength) return {};
        out += c;
    }
    return out.size() == kCodeLength ? out : std::string();
}

// The token after "Bearer " or "bearer ", the two spellings accepted. A header with nothing behind
// the space gives "", so callers can read an empty result as "no token given".
std::string bearer(const Request& req) {
    std::string_view h = req.header("authorization");
    if (h.size() > 7 && (h.substr(0, 7) == "Bearer " || h.substr(0, 7) == "bearer ")) return std::string(h.substr(7));
    return {};
}

}  // namespace

struct Api::Impl {
    // Held by reference, so the store must outlive the Api.
    GameStore& store;
    // Null switches the verified boards off: route then skips their paths and serves plain
    // leaderboards. postScore uses pool without a check, so whoever passes boards must pass a pool
    // as well.
    Boards* boards = nullptr;
    VerifierPool* pool = nullptr;
    Tokens tokens;
    // Must stay above the limiters: members are initialised in declaration order, and the limiters
    // read their rates from here.
    ApiOptions options;
    RateLimiter byAddress, byAccount, signIns, configFetches, eventBatches, restores;
    SharedCounts shared;  // after the limiters: its thread stops first
    OnceWrites once;

    // A rendered configuration answer, not changed once it is published in configCache. Requests
    // hold it by shared_ptr, so one still copying the body is not disturbed when a newer snapshot
    // takes its place.
    struct ConfigSnapshot {
        std::string body;
        std::string etag;
        int64_t loadedMs = 0;
    };
    // Guards configCache, and is held during the reload too, so requests arriving together wait
    // for one database read instead of each making their own.
    std::mutex configMutex;
    std::shared_ptr<const ConfigSnapshot> configCache;

    // The limiters read options and not o, which has been moved from by then. Each takes a rate
    // per minute and a second figure with a floor: 600 a minute per address gives 60, but 100
    // gives 20. Restores are configured per hour and converted, so 12 an hour become 0.2 a minute
    // with a second figure of 6.
    Impl(GameStore& s, std::string key, ApiOptions o, Boards* b, VerifierPool* p)
        : store(s),
          boards(b),
          pool(p),
          tokens(std::move(key)),
          options(std::move(o)),
          byAddress(options.addressPerMinute, std::max(20.0, options.addressPerMinute / 10)),
          byAccount(options.accountPerMinute, std::max(20.0, options.accountPerMinute / 10)),
          signIns(options.signInsPerMinute, std::max(10.0, options.signInsPerMinute / 6)),
          configFetches(options.configPerMinute, std::max(1.0, options.configPerMinute)),
          eventBatches(options.eventBatchesPerMinute, std::max(1.0, options.eventBatchesPerMinute)),
          restores(options.restoresPerHour / 60, std::max(1.0, options.restoresPerHour / 2)),
          shared(s.database()),
          once(s.database()) {
        // The limits hold for every server on this database together, as for one.
        byAddress.shareWith(&shared, "address");
        byAccount.shareWith(&shared, "account");
        signIns.shareWith(&shared, "sign-in");
        configFetches.shareWith(&shared, "config");
        eventBatches.shareWith(&shared, "events");
        restores.shareWith(&shared, "restore");
        if (!options.clock)
            options.clock = [] {
                using namespace std::chrono;
                return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
            };
    }

    // Milliseconds since the Unix epoch unless options.clock supplies another count. Token expiry,
    // rate limits, configuration age and the daily board's day are all taken from it, so a
    // replaced clock moves them together.
    int64_t nowMs() const { return options.clock(); }
    // Rounds down: 1999 ms is second 1. Sessions and codes expire in these whole seconds.
    int64_t nowSeconds() const { return nowMs() / 1000; }

    // [SECTION] Helpers

    void limit(RateLimiter& limiter, const std::string& key) {
        // take returns nothing when the request may pass and otherwise the time to wait, which
        // travels in extra to both the JSON error and the Retry-After header.
        if (auto wait = limiter.take(key, static_cast<double>(nowMs()) / 1000.0))
            throw Refusal{429, "too many requests", "\"retryAfter\":" + std::to_string(*wait)};
    }

    // Parses a request body that must be an object. The nesting is measured on the raw text first,
    // so an overly deep body is refused before a tree is built from it.
    json body(const Request& req) {
        if (!zest::jsonNestingWithin(req.body, options.maxJsonDepth))
            throw Refusal{400, "the JSON is nested more than " + std::to_string(options.maxJsonDepth) + " deep", ""};
        // The false turns exceptions off: a syntax error comes back as a discarded value, which
        // becomes a 400 instead of an exception that handle does not catch.
        json j = json::parse(req.body, nullptr, false);
        if (j.is_discarded()) throw Refusal{400, "the body is not valid JSON", ""};
        // Handlers depend on this: they use j["displayName"] and the like, which throws on an
        // array or a number.
        if (!j.is_object()) throw Refusal{400, "the body must be a JSON object", ""};
        return j;
    }

    // An explicit null counts as missing. An optional field that is absent gives "", the same as
    // an empty string, so a caller that must tell the two apart has to look at the JSON itself, as
    // createAccount does.
    static std::string text(const json& j, const char* field, bool required = true) {
        auto it = j.find(field);
        if (it == j.end() || it->is_null()) {
            if (required) throw Refusal{400, std::string(field) + " is missing", ""};
            return {};
        }
        if (!it->is_string()) throw Refusal{400, std::string(field) + " must be a string", ""};
        return it->get<std::string>();
    }

    // Checks the bearer token and returns its claims; without a kind, both auth and game sessions
    // pass. The account is counted only after the token has proved valid and of the right kind, so
    // failed tokens use up nobody's allowance. The store is not asked, so a handler that needs the
    // account to exist still has to look it up.
    TokenClaims session(const Request& req, std::optional<TokenKind> kind) {
        std::string token = bearer(req);
        if (token.empty()) throw Refusal{401, "an Authorization: Bearer token is needed", ""};
        auto claims = tokens.verify(token, nowSeconds());
        if (!claims) throw Refusal{401, "the session token is invalid or expired", ""};
        if (kind && claims->kind != *kind)
            throw Refusal{401, *kind == TokenKind::Auth ? "this needs an auth session" : "this needs a game session", ""};
        limit(byAccount, claims->userId);
        return *claims;
    }

    /// A device secret is a random key the game makes (43 symbols of 64); the server keeps only its
    /// fast digest, which protects it only when it cannot be guessed.
    static void checkSecret(const std::string& secret) {
        // The length is tested before the content, since printable accepts an empty text.
        if (secret.size() < 32 || secret.size() > 256 || !printable(secret))
            throw Refusal{400, "secret must be a random key of 32 to 256 printable bytes", ""};
    }

    // The name also becomes part of a cloud path ("users/" and the name), so CloudPath decides
    // what is allowed and its reason is passed on to the client. For the UTF-8 test the name is
    // quoted as a JSON string and given to the parser, which rejects malformed byte sequences.
    static void checkName(const std::string& name) {
        std::string why;
        if (!zest::CloudPath::forUser(name, why)) throw Refusal{400, why, ""};
        // Names are shown to other players and kept as text: they must be valid UTF-8.
        if (!json::accept(jsonString(name))) throw Refusal{400, "the display name is not valid UTF-8", ""};
    }

    // Returns an object that is still open: the caller adds its own members and must append the
    // closing brace. signIn uses this to add serverAuthCode, authSignIn only closes it.
    std::string sessionAnswer(TokenKind kind, const Account& a, const char* tokenField) {
        int64_t expires = nowSeconds() + options.sessionSeconds;
        return std::string("{\"") + tokenField + "\":" + jsonString(tokens.issue(kind, a.userId, expires)) +
               ",\"expiresAt\":" + std::to_string(expires) + ",\"userId\":" + jsonString(a.userId) +
               ",\"displayName\":" + jsonString(a.displayName);
    }

    // The store gets only the SHA-256 of the code, and the plain text exists just in the answer.
    // authSignIn must hash what it receives in the same way to find it again.
    std::string newCode(const std::string& userId) {
        std::string code = Crypto::randomText(32);
        store.addCode(Crypto::sha256Hex(code), userId, nowSeconds() + options.codeSeconds);
        return code;
    }

    // [SECTION] Accounts, sessions, codes

    void createAccount(const Request& req, Response& res) {
        // Counted by address because there is no account yet, and before the body is parsed.
        // Signing in, recovery codes and restoring draw on the same limiter and key, so they share
        // one allowance.
        limit(signIns, req.remoteAddress);
        json j = body(req);
        std::string deviceId = text(j, "deviceId"), secret = text(j, "secret"), name = text(j, "displayName", false);
        if (!idChars(deviceId, 16, 128)) throw Refusal{400, "deviceId must be 16 to 128 characters of A-Z a-z 0-9 - _", ""};
        checkSecret(secret);
        // Absent and null both mean "give me a name". An empty string counts as chosen and has to
        // pass checkName like other names.
        bool chosen = j.contains("displayName") && !j["displayName"].is_null();
        if (chosen) checkName(name);
        Account a{"u_" + Crypto::randomText(12), deviceId, Crypto::keyHash(secret), name};
        // Repeats only for generated names, with the same user id and a fresh name each time.
        for (int attempt = 0;; ++attempt) {
            if (!chosen) {
                unsigned char r[3];
                randombytes_buf(r, sizeof r);
                // Three random bytes make six hex digits, plus the terminating zero that
                // sodium_bin2hex writes. That gives 16,777,216 possible names, so a few tries are
                // enough to get round a clash.
                char hex[7];
                sodium_bin2hex(hex, sizeof hex, r, sizeof r);
                a.displayName = std::string("Player-") + hex;
            }
            auto outcome = store.createAccount(a, nowSeconds());
            if (outcome == GameStore::CreateOutcome::Created) break;
            // Ends the loop at once, since another name would not free the device.
            if (outcome == GameStore::CreateOutcome::DeviceTaken) throw Refusal{409, "the device already has an account", ""};
            // A chosen name is refused on its first clash. A generated one gives up when attempt
            // is 8, after nine names.
            if (chosen || attempt >= 8) throw Refusal{409, "the display name is taken", ""};
        }
        res.json(201, "{\"userId\":" + jsonString(a.userId) + ",\"displayName\":" + jsonString(a.displayName) + "}");
    }

    void signIn(const Request& req, Response& res) {
        limit(signIns, req.remoteAddress);
        json j = body(req);
        std::string deviceId = text(j, "deviceId"), secret = text(j, "secret");
        // A malformed device id is treated as an unknown device and not answered with a 400, so it
        // takes the same path as a wrong secret.
        auto account = idChars(deviceId, 16, 128) ? store.accountByDevice(deviceId) : std::nullopt;
        // An unknown device is checked against a made-up digest, so it answers as fast as a wrong secret.
        static const std::string unknown = Crypto::keyHash(Crypto::randomText(32));
        // The digest check stands before the test of account on purpose: swapped, the short
        // circuit would skip the work for an unknown device and the two cases would differ in
        // time. Past this point account is set.
        if (!Crypto::verifyKey(account ? account->secretHash : unknown, secret) || !account)
            throw Refusal{401, "unknown device or wrong secret", ""};
        // An account made when secrets were kept as slow hashes gets the fast form at its first sign-in.
        if (!Crypto::isKeyHash(account->secretHash))
            store.replaceSecretHash(account->deviceId, account->secretHash, Crypto::keyHash(secret));
        // Hands the client a server code along with the session, so it can go straight to
        // authSignIn without asking the codes endpoint for one.
        std::string code = newCode(account->userId);
        res.json(200, sessionAnswer(TokenKind::Game, *account, "session") + ",\"serverAuthCode\":" + jsonString(code) + "}");
    }

    // Either kind of session can be renewed and keeps its kind and user. The new lifetime runs
    // from now, not from the old expiry.
    void renew(const Request& req, Response& res) {
        TokenClaims c = session(req, std::nullopt);
        int64_t expires = nowSeconds() + options.sessionSeconds;
        res.json(200, "{\"session\":" + jsonString(tokens.issue(c.kind, c.userId, expires)) +
                          ",\"expiresAt\":" + std::to_string(expires) + "}");
    }

    void code(const Request& req, Response& res) {
        TokenClaims c = session(req, TokenKind::Game);
        res.json(201, "{\"serverAuthCode\":" + jsonString(newCode(c.userId)) + ",\"expiresIn\":" +
                          std::to_string(options.codeSeconds) + "}");
    }

    void authSignIn(const Request& req, Response& res) {
        json j = body(req);
        std::string code = text(j, "serverAuthCode");
        std::optional<std::string> userId;
        // An empty or overlong code is not looked up and ends in the same 401 as an unknown one.
        // useCode gets the digest, matching what newCode stored.
        if (!code.empty() && code.size() <= 128) userId = store.useCode(Crypto::sha256Hex(code), nowSeconds());
        auto account = userId ? store.accountById(*userId) : std::nullopt;
        if (!account) throw Refusal{401, "the server authorisation code is unknown, used or expired", ""};
        res.json(200, sessionAnswer(TokenKind::Auth, *account, "authSession") + "}");
    }

    // [SECTION] Recovery codes and restoring an account on another device

    void recoveryCode(const Request& req, Response& res) {
        TokenClaims c = session(req, TokenKind::Game);
        limit(signIns, req.remoteAddress);  // each code costs a slow hash
        // Reads the account before the slow hash, so a session whose account has gone is refused
        // without that cost. The answer needs its display name as well, since restore asks for
        // name and code together.
        Account a = me(c);
        std::string code = makeRecoveryCode();
        // The hash is taken of the twelve bare symbols, the form restore compares. Hashing the
        // code with its dashes would make it impossible to match.
        store.setRecoveryCode(a.userId, Crypto::slowHash(canonicalCode(code)), nowSeconds());
        // The one time the code can be shown, as the store receives only its hash.
        res.json(201, "{\"recoveryCode\":" + jsonString(code) + ",\"displayName\":" + jsonString(a.displayName) + "}");
    }

    void restore(const Request& req, Response& res) {
        limit(signIns, req.remoteAddress);
        json j = body(req);
        std::string name = text(j, "displayName"), typed = text(j, "recoveryCode");
        std::string deviceId = text(j, "deviceId"), secret = text(j, "secret");
        if (!idChars(deviceId, 16, 128)) throw Refusal{400, "deviceId must be 16 to 128 characters of A-Z a-z 0-9 - _", ""};
        checkSecret(secret);
        std::string code = canonicalCode(typed);
        // Refused before the count per name below, so a mistyped shape does not use up one of that
        // name's tries.
        if (code.empty()) throw Refusal{400, "recoveryCode must be 12 letters and digits, as XXXX-XXXX-XXXX", ""};
        // Counted per name whether it exists or not, so the limit tells nothing about it either.
        limit(restores, "n:" + name);
        // One refusal for an unknown name, a wrong code, a vanished account and a code that is
        // gone, so the client sees no difference between them.
        const Refusal wrong{401, "the display name or the recovery code is wrong", ""};
        // A name over 768 bytes is not looked up and goes on as an unknown one, through the same
        // slow check.
        auto kept = name.size() <= 768 ? store.recoveryCodeOf(name) : std::nullopt;
        // The same slow check for a name without an account or a code, so both take as long.
        static const std::string unknown = Crypto::slowHash(Crypto::randomText(32));
        // As in signIn, the costly check comes first and kept is tested last, so an unknown name
        // does not skip it.
        bool ok = Crypto::verifySlowHash(kept ? kept->codeHash : unknown, code) && kept;
        if (!ok) throw wrong;
        auto account = store.accountById(kept->userId);
        if (!account) throw wrong;
        // The record that was just verified is passed along, so the store can notice that the code
        // has changed or been spent since it was read; CodeGone is then answered like a wrong
        // code.
        switch (store.joinDevice(*kept, deviceId, Crypto::keyHash(secret), nowSeconds())) {
            case GameStore::JoinOutcome::Joined: break;
            case GameStore::JoinOutcome::CodeGone: throw wrong;
            case GameStore::JoinOutcome::DeviceTaken: throw Refusal{409, "the device already has an account", ""};
        }
        res.json(200, "{\"userId\":" + jsonString(account->userId) + ",\"displayName\":" + jsonString(account->displayName) + "}");
    }

    // A token can outlive its account, so valid claims do not prove that the account is there.
    // Handlers that need the account itself get it here or a 401.
    Account me(const TokenClaims& c) {
        auto a = store.accountById(c.userId);
        if (!a) throw Refusal{401, "the account no longer exists", ""};
        return *a;
    }

    void getMe(const Request& req, Response& res) {
        Account a = me(session(req, std::nullopt));
        res.json(200, "{\"userId\":" + jsonString(a.userId) + ",\"displayName\":" + jsonString(a.displayName) + "}");
    }

    void rename(const Request& req, Response& res) {
        TokenClaims c = session(req, TokenKind::Game);
        json j = body(req);
        std::string name = text(j, "displayName");
        checkName(name);
        // Whether the name is free is settled by the write itself and not by a look beforehand,
        // which another player's rename could make stale.
        switch (store.rename(c.userId, name)) {
            case GameStore::RenameOutcome::Renamed: break;
            case GameStore::RenameOutcome::NameTaken: throw Refusal{409, "the display name is taken", ""};
            case GameStore::RenameOutcome::NoAccount: throw Refusal{401, "the account no longer exists", ""};
        }
        res.json(200, "{\"displayName\":" + jsonString(name) + "}");
    }

    // [SECTION] Cloud record

    void cloud(const Request& req, Response& res, std::string_view encodedName) {
        // Decoded before it is checked, because the path is built from the decoded text: "Ann%20B"
        // is tested and stored as "Ann B".
        auto name = percentDecode(encodedName);
        if (!name) throw Refusal{400, "the entry name is not a valid percent-encoded text", ""};
        checkName(*name);
        std::string path = "users/" + *name;
        if (req.method == "GET") {
            TokenClaims c = session(req, TokenKind::Auth);
            auto entry = store.cloudEntry(path);
            if (!entry) throw Refusal{404, "no such entry", ""};
            // An absent entry is a 404 and another player's a 403; the owner is compared by user
            // id, not by the name in the path.
            if (entry->owner != c.userId) throw Refusal{403, "the entry belongs to another player", ""};
            // The stored value goes in unquoted, as JSON. That holds together because the PUT
            // branch accepts only bodies that parse as JSON.
            res.json(200, "{\"path\":" + jsonString(path) + ",\"version\":" + std::to_string(entry->version) +
                              ",\"value\":" + entry->value + "}");
            // The version in quotes is what the client sends back in If-Match to replace the
            // entry.
            res.set("ETag", "\"" + std::to_string(entry->version) + "\"");
            return;
        }
        if (req.method != "PUT") throw Refusal{405, "method not allowed", ""};
        TokenClaims c = session(req, TokenKind::Auth);
        // The cheapest check comes first: size, then nesting, then a full syntax check.
        if (req.body.size() > options.cloudMaxBytes)
            throw Refusal{413, "the value is larger than " + std::to_string(options.cloudMaxBytes) + " bytes", ""};
        if (!zest::jsonNestingWithin(req.body, options.maxJsonDepth))
            throw Refusal{400, "the JSON is nested more than " + std::to_string(options.maxJsonDepth) + " deep", ""};
        // accept checks the syntax without building a value; the body is then handed to the store
        // as the text that was sent.
        if (!json::accept(req.body)) throw Refusal{400, "the value is not valid JSON", ""};
        std::string_view ifMatch = req.header("if-match");
        CloudWrite w;
        // Without If-Match the client claims that the entry is new, and with it that it knows the
        // current version. A client that has seen neither case therefore cannot overwrite data by
        // accident.
        if (ifMatch.empty()) {
            w = store.createCloudEntry(path, *name, c.userId, req.body, nowSeconds());
        } else {
            std::string_view v = ifMatch;
            // Strips the weak mark and then the quotes: W/"3" becomes "3" and then 3. A bare 3
            // works too.
            if (v.substr(0, 2) == "W/") v.remove_prefix(2);
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            int64_t expected = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), expected);
            // The number must fill the whole text, so 3x and * are refused. Versions start at 1,
            // which rules out 0 and negative numbers.
            if (ec != std::errc() || p != v.data() + v.size() || expected < 1)
                throw Refusal{400, "If-Match must hold the entry's version, as \"3\"", ""};
            w = store.replaceCloudEntry(path, c.userId, expected, req.body, nowSeconds());
        }
        switch (w.outcome) {
            case CloudOutcome::Created: res.json(201, "{\"version\":1}"); break;
            case CloudOutcome::Replaced: res.json(200, "{\"version\":" + std::to_string(w.version) + "}"); break;
            case CloudOutcome::Conflict:
                // The version in the error lets the client see how far its copy is behind before
                // it reads the entry again and retries.
                throw Refusal{409, "the entry has changed", "\"version\":" + std::to_string(w.version)};
            case CloudOutcome::NotOwner: throw Refusal{403, "the entry belongs to another player", ""};
            case CloudOutcome::Missing: throw Refusal{404, "no such entry", ""};
        }
        // Only Created and Replaced get this far, the other outcomes having thrown. A new entry is
        // version 1, as in its body above.
        res.set("ETag", "\"" + std::to_string(w.outcome == CloudOutcome::Created ? 1 : w.version) + "\"");
    }

    // [SECTION] Configuration

    std::shared_ptr<const ConfigSnapshot> currentConfig() {
        int64_t now = nowMs();
        // The reload condition has a third part for a clock that was set back: without it the age
        // would be negative and the old snapshot would stay until the clock had caught up.
        std::lock_guard lock(configMutex);
        // Values set by the operator (from another process, or another server) show within a second.
        if (!configCache || now - configCache->loadedMs >= 1000 || now < configCache->loadedMs) {
            auto snap = std::make_shared<ConfigSnapshot>();
            std::string values;
            // Keys are quoted here but values are inserted as they are, so the store must hold
            // each value as valid JSON. An empty configuration gives {"values":{}}.
            for (auto& [key, value] : store.config()) values += (values.empty() ? "" : ",") + jsonString(key) + ":" + value;
            snap->body = "{\"values\":{" + values + "}}";
            // Made from the content, so a reload that finds the same text keeps the tag and
            // clients go on getting 304. Twenty hex digits are 80 bits of the digest.
            snap->etag = "\"" + Crypto::sha256Hex(snap->body).substr(0, 20) + "\"";
            snap->loadedMs = now;
            configCache = std::move(snap);
        }
        return configCache;
    }

    void config(const Request& req, Response& res) {
        std::string_view client = req.header("x-zest-client");
        // The prefixes keep client ids and addresses apart in one limiter. A missing or malformed
        // client header falls back to the address.
        std::string key = idChars(client, 8, 128) ? "c:" + std::string(client) : "a:" + req.remoteAddress;
        // Does what limit does, but with the message "throttled".
        if (auto wait = configFetches.take(key, static_cast<double>(nowMs()) / 1000.0))
            throw Refusal{429, "throttled", "\"retryAfter\":" + std::to_string(*wait)};
        auto snap = currentConfig();
        // Both headers are set before the comparison, so the 304 carries them as well.
        res.set("ETag", snap->etag);
        // no-cache lets a client keep the answer but makes it ask again before each use, which is
        // what makes the ETag useful. It also keeps handle from adding no-store.
        res.set("Cache-Control", "no-cache");
        std::string_view inm = req.header("if-none-match");
        // A search instead of an equality test, so a list of tags or a weak W/ form also matches.
        // The tag includes its quotes, so part of a digest cannot match.
        if (!inm.empty() && inm.find(snap->etag) != std::string_view::npos) {
            res.status = 304;
            return;
        }
        res.set("Content-Type", "application/json");
        res.status = 200;
        res.body = snap->body;
    }

    // [SECTION] Leaderboards and events

    void score(const Request& req, Response& res) {
        TokenClaims c = session(req, TokenKind::Game);
        json j = body(req);
        std::string board = text(j, "leaderboard");
        if (!idChars(board, 1, 64)) throw Refusal{400, "leaderboard must be 1 to 64 characters of A-Z a-z 0-9 - _", ""};
        auto s = j.find("score");
        // The type test refuses 12.0 and "12". A number too large for int64_t turns negative in
        // the conversion, 18446744073709551615 into -1, and so fails the lower bound.
        if (s == j.end() || !s->is_number_integer() || s->get<int64_t>() < 0 || s->get<int64_t>() > 2147483647)
            throw Refusal{400, "score must be a whole number from 0 to 2147483647", ""};
        std::optional<std::string> mode;
        if (j.contains("mode") && !j["mode"].is_null()) {
            mode = text(j, "mode");
            if (*mode != "classic" && *mode != "arcade" && *mode != "zen")
                throw Refusal{400, "mode must be classic, arcade or zen", ""};
        }
        // The client is sent the figure the store returns, which need not be the score it just
        // posted.
        int64_t best = store.addScore(c.userId, board, s->get<int64_t>(), mode, nowMs());
        res.json(200, "{\"best\":" + std::to_string(best) + "}");
    }

    void leaderboard(const Request& req, Response& res, std::string_view board) {
        if (!idChars(board, 1, 64)) throw Refusal{404, "no such leaderboard", ""};
        int limit = 20;
        // Without the parameter 20 stays. from_chars must consume the whole text, so "50x" is
        // refused instead of being read as 50.
        if (std::string l = req.queryValue("limit"); !l.empty()) {
            auto [p, ec] = std::from_chars(l.data(), l.data() + l.size(), limit);
            if (ec != std::errc() || p != l.data() + l.size() || limit < 1 || limit > 100)
                throw Refusal{400, "limit must be 1 to 100", ""};
        }
        std::string entries;
        int rank = 0;
        for (auto& e : store.leaderboard(std::string(board), limit)) {
            // Tests the old rank and then raises it: the first row adds no comma and gets rank 1.
            // Equal scores still get different ranks, in the order the store returns them.
            if (rank++) entries += ",";
            entries += "{\"rank\":" + std::to_string(rank) + ",\"displayName\":" + jsonString(e.displayName) +
                       ",\"score\":" + std::to_string(e.score) + "}";
        }
        res.json(200, "{\"leaderboard\":" + jsonString(board) + ",\"entries\":[" + entries + "]}");
    }

    // [SECTION] Verified boards

    /// A post's outcome as the client sees it.
    static std::string postAnswer(const ScorePost& p) {
        // "running" is an inner state and is reported as "queued", so to the client a post is
        // simply waiting until it is decided.
        std::string out = "{\"status\":" + jsonString(p.state == "running" ? "queued" : p.state) + ",\"postId\":" + jsonString(p.id);
        if (p.state == "refused") out += ",\"reason\":" + jsonString(p.reason);
        if (p.state == "accepted") out += ",\"rank\":" + std::to_string(p.rank);
        return out + "}";
    }

    /// How long a post waits for its replay before it answers "queued": `--verify-wait-ms`, or what
    /// the client asks for with `Prefer: wait=N` (seconds, at most 10).
    int64_t answerWait(const Request& req) const {
        int64_t wait = pool->options().answerWaitMs;
        std::string_view prefer = req.header("prefer");
        // Goes through the comma-separated preferences: "respond-async, wait=3" gives 3000 ms, and
        // wait=60 is cut to 10000. When no comma is left, min turns npos into the length, and the
        // step past it ends the loop.
        for (size_t at = 0; at < prefer.size();) {
            size_t end = std::min(prefer.find(',', at), prefer.size());
            std::string_view item = prefer.substr(at, end - at);
            while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
            if (item.substr(0, 5) == "wait=") {
                int64_t seconds = 0;
                auto [p, ec] = std::from_chars(item.data() + 5, item.data() + item.size(), seconds);
                // A negative or unreadable number keeps the configured wait. If wait occurs twice,
                // the last valid one counts.
                if (ec == std::errc() && seconds >= 0) wait = std::min<int64_t>(seconds, 10) * 1000;
            }
            at = end + 1;
        }
        return wait;
    }

    void postScore(const Request& req, Response& res, const std::string& board) {
        TokenClaims c = session(req, TokenKind::Game);
        json j = body(req);
        auto s = j.find("score");
        if (s == j.end() || !s->is_number_integer() || s->get<int64_t>() < 0 || s->get<int64_t>() > 2147483647)
            throw Refusal{400, "score must be a whole number from 0 to 2147483647", ""};
        auto r = j.find("recording");
        if (r == j.end() || !r->is_object()) throw Refusal{400, "recording must be the game's recording, a JSON object", ""};
        ScorePost post;
        // Written out again from the parsed value, so the size limit below applies to this compact
        // form and not to the bytes that were sent.
        post.recording = r->dump();
        if (post.recording.size() > options.recordingMaxBytes)
            throw Refusal{413, "the recording is larger than " + std::to_string(options.recordingMaxBytes) + " bytes", ""};
        // Read once, so the day and the creation time of a post cannot fall on different sides of
        // midnight.
        int64_t now = nowMs();
        post.id = "p_" + Crypto::randomText(12);
        post.userId = c.userId;
        post.board = board;
        post.day = utcDay(now);
        post.score = s->get<int64_t>();
        post.createdAtMs = now;
        if (board == "daily") {
            // A daily challenge counts on its own day only, by the server's clock.
            auto d = r->find("daily");
            std::string day = d != r->end() && d->is_string() ? d->get<std::string>() : "";
            // post.day is never empty, so a recording without a daily field, or with one that is
            // not a string, is refused here too.
            if (day != post.day) {
                std::string reason = day.empty() ? "not a daily challenge" : "the daily challenge of another day";
                log("a score was refused (daily, " + std::to_string(post.score) + "): " + reason);
                // A 200 and not an error, since the score has been judged. Nothing was queued, so
                // there is no postId to ask after.
                res.json(200, "{\"status\":\"refused\",\"reason\":" + jsonString(reason) + "}");
                return;
            }
        }
        switch (boards->enqueue(post, pool->options().maxWaiting, pool->options().maxWaitingPerPlayer)) {
            case Boards::Queued::Yes: break;
            // The extra member also makes refuse send Retry-After: 10.
            case Boards::Queued::Full: throw Refusal{503, "too many scores wait for their replay", "\"retryAfter\":10"};
            case Boards::Queued::PlayerFull:
                throw Refusal{429, "too many of your scores wait for their replay", "\"retryAfter\":10"};
        }
        // Called only after the post has been queued, so the pool can find it when it looks.
        pool->queued();
        std::string id = post.id;
        // What a retry with the same Idempotency-Key is told: the post it made, to ask after.
        ScorePost queued;
        queued.id = id;
        queued.state = "queued";
        // The provisional answer, already in place before the wait below begins.
        res.json(202, postAnswer(queued));
        // The wait is worked out now and captured by value together with the id, so the callback
        // does not touch req, which may be gone when it runs. It does hold this, so the Impl must
        // outlive pending answers.
        res.later = [this, id, wait = answerWait(req)](std::function<void(Response)> send) {
            pool->await(id, wait, [id, send = std::move(send)](std::optional<ScorePost> p) {
                Response answer;
                // No post from the pool is answered as still queued, and the client can ask again
                // with its id.
                if (!p) {
                    ScorePost queued;
                    queued.id = id;
                    queued.state = "queued";
                    p = queued;
                }
                bool decided = p->state == "accepted" || p->state == "refused";
                answer.json(decided ? 200 : 202, postAnswer(*p));
                // handle adds no-store only to the response it has in hand, so this later one has
                // to set it itself.
                answer.set("Cache-Control", "no-store");
                send(std::move(answer));
            });
        };
    }

    void scorePost(const Request& req, Response& res, std::string_view id) {
        TokenClaims c = session(req, TokenKind::Game);
        auto p = idChars(id, 1, 64) ? boards->post(std::string(id)) : std::nullopt;
        // Another player's post gets the same 404 as an unknown id, so the answer does not reveal
        // that it exists.
        if (!p || p->userId != c.userId) throw Refusal{404, "no such score post", ""};
        res.json(200, postAnswer(*p));
    }

    static std::string entryJson(const BoardEntry& e) {
        std::string out = "{\"rank\":" + std::to_string(e.rank) + ",\"name\":" + jsonString(e.name) +
                          ",\"score\":" + std::to_string(e.score);
        // Left out instead of sent empty, so a client can take its presence to mean that there is
        // a replay to fetch.
        if (!e.recordingId.empty()) out += ",\"recording\":" + jsonString(e.recordingId);
        return out + "}";
    }

    void verifiedBoard(const Request& req, Response& res, const std::string& board) {
        std::string period = req.queryValue("period");
        if (period.empty()) period = board == "daily" ? "daily" : "all";
        if (period != "all" && period != "daily") throw Refusal{400, "period must be all or daily", ""};
        if (board == "daily" && period == "all") throw Refusal{400, "the daily board holds days only: period=daily", ""};
        // The key that picks the board's period: the all-time one or, for daily, today in UTC
        // unless a day is given below.
        std::string key = period == "all" ? std::string(kAllTime) : utcDay(nowMs());
        if (std::string day = req.queryValue("day"); !day.empty()) {
            // Checks the shape only: ten characters, dashes at 4 and 7, digits elsewhere. The
            // length is tested first, which keeps the indexing within bounds.
            bool shaped = day.size() == 10 && day[4] == '-' && day[7] == '-';
            for (size_t i = 0; i < day.size() && shaped; ++i)
                if (i != 4 && i != 7 && !std::isdigit(static_cast<unsigned char>(day[i]))) shaped = false;
            if (!shaped || period != "daily") throw Refusal{400, "day must be YYYY-MM-DD, with period=daily", ""};
            key = day;
        }
        int limit = 100;
        if (std::string l = req.queryValue("limit"); !l.empty()) {
            auto [p, ec] = std::from_chars(l.data(), l.data() + l.size(), limit);
            if (ec != std::errc() || p != l.data() + l.size() || limit < 1 || limit > 100)
                throw Refusal{400, "limit must be 1 to 100", ""};
        }
        std::optional<std::string> userId;
        // The board is public and a session is optional, but a token that is sent must be valid: a
        // bad one ends in a 401 and not in the anonymous view.
        if (!bearer(req).empty()) userId = session(req, std::nullopt).userId;
        BoardView v = boards->view(board, key, limit, userId);
        std::string out = "{\"board\":" + jsonString(board) + ",\"period\":" + jsonString(key) + ",\"entries\":[";
        for (size_t i = 0; i < v.entries.size(); ++i) {
            if (i) out += ",";
            out += entryJson(v.entries[i]);
        }
        out += "]";
        // Present only when the view holds a row for the asking player; "around" is then sent even
        // if it is empty.
        if (v.me) {
            out += ",\"me\":" + entryJson(*v.me) + ",\"around\":[";
            for (size_t i = 0; i < v.around.size(); ++i) {
                if (i) out += ",";
                out += entryJson(v.around[i]);
            }
            out += "]";
        }
        res.json(200, out + "}");
    }

    void recording(const Request&, Response& res, std::string_view id) {
        auto body = idChars(id, 1, 64) ? boards->recording(std::string(id)) : std::nullopt;
        if (!body) throw Refusal{404, "no such recording", ""};
        // The stored recording is JSON text already and is sent without being parsed.
        res.json(200, std::move(*body));
        // A kept recording never changes.
        res.set("Cache-Control", "public, max-age=86400, immutable");
    }

    void events(const Request& req, Response& res) {
        std::optional<std::string> userId;
        // Events may come without an account, but a token that is sent has to be a valid game
        // session.
        if (!bearer(req).empty()) userId = session(req, TokenKind::Game).userId;
        json j = body(req);
        std::string client = text(j, "client");
        if (!idChars(client, 8, 128)) throw Refusal{400, "client must be 8 to 128 characters of A-Z a-z 0-9 - _", ""};
        // Counted twice, since the client id is whatever the sender puts in the body; the address
        // count holds across different ids.
        limit(eventBatches, "c:" + client);
        limit(eventBatches, "a:" + req.remoteAddress);
        auto list = j.find("events");
        if (list == j.end() || !list->is_array()) throw Refusal{400, "events must be an array", ""};
        // Checked before the loop, so an oversized batch is refused without looking at its events.
        if (list->size() > 100) throw Refusal{400, "a batch holds at most 100 events", ""};
        std::vector<Event> batch;
        int64_t now = nowMs();
        // The store is called only after the whole batch has passed, so one bad event refuses all
        // of it and nothing is written. The index in the message tells the client which one.
        for (size_t i = 0; i < list->size(); ++i) {
            const json& e = (*list)[i];
            std::string where = "events[" + std::to_string(i) + "]";
            if (!e.is_object()) throw Refusal{400, where + " must be an object", ""};
            auto n = e.find("name");
            if (n == e.end() || n->is_null()) throw Refusal{400, where + ".name is missing", ""};
            if (!n->is_string()) throw Refusal{400, where + ".name must be a string", ""};
            std::string name = n->get<std::string>();
            if (name.empty() || name.size() > 100 || !printable(name))
                throw Refusal{400, where + ".name must be 1 to 100 bytes without control characters", ""};
            int64_t at = now;
            if (auto t = e.find("atMs"); t != e.end() && !t->is_null()) {
                if (!t->is_number_integer()) throw Refusal{400, where + ".atMs must be a whole number", ""};
                at = t->get<int64_t>();
                // A time before 1970 or more than a day (86,400,000 ms) ahead is replaced by the
                // server's time instead of being refused. Older times are kept, so events
                // collected offline keep theirs.
                if (at < 0 || at > now + 86400000) at = now;
            }
            batch.push_back({std::move(name), at});
        }
        store.appendEvents(client, userId, batch);
        res.json(202, "{\"accepted\":" + std::to_string(batch.size()) + "}");
    }

    // [SECTION] The daily challenge

    /// The day's game: its UTC day and seed, by the very function the game derives them with offline.
    void daily(const Request&, Response& res) {
        // The function takes microseconds, hence the factor of 1000.
        const std::string day = DailyChallengeDay::of(nowMs() * 1000);
        json j = json::object();
        j["day"] = day;
        j["seed"] = DailyChallengeDay::seed(day).value_or(0);
        // The day's best verified game, the ghost every player races (none before anyone played).
        BoardView top = boards->view("daily", day, 1, std::nullopt);
        if (!top.entries.empty()) {
            const BoardEntry& e = top.entries.front();
            json best = {{"name", e.name}, {"score", e.score}};
            if (!e.recordingId.empty()) best["recording"] = e.recordingId;
            j["best"] = std::move(best);
        }
        // The replace handler swaps malformed UTF-8 for a substitute character, where a plain dump
        // would throw.
        res.json(200, j.dump(-1, ' ', false, json::error_handler_t::replace));
    }

    // [SECTION] Routing

    void route(const Request& req, Response& res) {
        std::string_view path = req.path;
        // Expects a path that begins with "/v1"; substr throws for one shorter than three
        // characters.
        std::string_view rest = path.substr(3);  // after "/v1"
        const std::string& m = req.method;
        // Throws on a wrong method, so in "return only(...), handler(...)" the handler after the
        // comma runs only when the method fits.
        auto only = [&](const char* allowed) {
            if (m != allowed) {
                res.set("Allow", allowed);
                throw Refusal{405, "method not allowed", ""};
            }
        };
        // Answered before the address limit, so frequent health checks are neither refused nor
        // counted.
        if (rest == "/health") {
            only("GET");
            bool ok = true;
            try {
                // A trivial query that shows whether the database answers. Its error is caught
                // here, so a failed check gives a 503 without reaching the logging and the metric
                // in handle.
                store.database().read([](SqlConnection& c) { c.run("SELECT 1"); });
            } catch (const DatabaseError&) {
                ok = false;
            }
            if (ok) res.json(200, std::string("{\"status\":\"ok\",\"db\":\"") + store.database().engine() + "\"}");
            else res.json(503, "{\"status\":\"unavailable\",\"error\":\"the database is unavailable\"}");
            return;
        }
        limit(byAddress, req.remoteAddress);
        if (rest == "/config") return only("GET"), config(req, res);
        if (rest == "/accounts") return only("POST"), createAccount(req, res);
        if (rest == "/accounts/restore") return only("POST"), restore(req, res);
        if (rest == "/recovery") return only("POST"), recoveryCode(req, res);
        if (rest == "/sessions") return only("POST"), signIn(req, res);
        if (rest == "/sessions/renew") return only("POST"), renew(req, res);
        if (rest == "/codes") return only("POST"), code(req, res);
        if (rest == "/auth") return only("POST"), authSignIn(req, res);
        if (rest == "/me") return only("GET"), getMe(req, res);
        if (rest == "/me/name") return only("PUT"), rename(req, res);
        if (rest == "/events") return only("POST"), events(req, res);
        if (rest == "/scores") return only("POST"), score(req, res);
        if (rest == "/daily") return only("GET"), daily(req, res);
        constexpr std::string_view cloudPrefix = "/cloud/users/";
        // The rest of the path is passed on still percent-encoded; cloud decodes it.
        if (rest.substr(0, cloudPrefix.size()) == cloudPrefix) {
            if (m != "GET" && m != "PUT") {
                res.set("Allow", "GET, PUT");
                throw Refusal{405, "method not allowed", ""};
            }
            return cloud(req, res, rest.substr(cloudPrefix.size()));
        }
        constexpr std::string_view recordingPrefix = "/recordings/";
        if (boards && rest.substr(0, recordingPrefix.size()) == recordingPrefix)
            return only("GET"), recording(req, res, rest.substr(recordingPrefix.size()));
        constexpr std::string_view boardPrefix = "/leaderboards/";
        if (rest.substr(0, boardPrefix.size()) == boardPrefix) {
            std::string_view after = rest.substr(boardPrefix.size());
            constexpr std::string_view postsPrefix = "scores/";
            // Must come before the split at the slash, or "scores/p_x" would be read as a board
            // called "scores".
            if (boards && after.substr(0, postsPrefix.size()) == postsPrefix)
                return only("GET"), scorePost(req, res, after.substr(postsPrefix.size()));
            size_t slash = after.find('/');
            // With "daily/scores" the slash is at 5, the board name is "daily" and the rest
            // "/scores" marks a post. Without a slash, substr takes the whole text. Names that
            // boardName does not know drop through to the plain leaderboard below.
            std::optional<std::string> board = boards ? boardName(after.substr(0, slash)) : std::nullopt;
            if (board && slash != std::string_view::npos && after.substr(slash) == "/scores")
                return only("POST"), postScore(req, res, *board);
            if (board && slash == std::string_view::npos) return only("GET"), verifiedBoard(req, res, *board);
            if (slash != std::string_view::npos) throw Refusal{404, "no such leaderboard", ""};
            return only("GET"), leaderboard(req, res, after);
        }
        throw Refusal{404, "no such endpoint", ""};
    }

    void refuse(Response& res, const Refusal& r) {
        // extra is inserted as it is, inside the error object, so it must already be valid JSON
        // members.
        std::string body = "{\"error\":" + jsonString(r.message) + (r.extra.empty() ? "" : "," + r.extra) + "}";
        res.json(r.status, body);
        if (r.status == 429 || (r.status == 503 && !r.extra.empty())) {
            // From "retryAfter":12 this takes 12. The 503 of a failing database does not pass
            // through here and gets no such header.
            auto at = r.extra.find(':');
            res.set("Retry-After", r.extra.substr(at + 1));
        }
    }
};

Api::Api(GameStore& store, std::string sessionKey, ApiOptions options, Boards* boards, VerifierPool* pool)
    : impl_(std::make_unique<Impl>(store, std::move(sessionKey), std::move(options), boards, pool)) {}

// Defined here because unique_ptr needs the complete Impl to destroy it, and Impl is complete only
// in this file.
Api::~Api() = default;

void Api::handle(const Request& req, Response& res) {
    auto& s = *impl_;
    // Passed to OnceWrites, which decides whether the request runs. The exceptions named here are
    // turned into responses inside it, so they do not travel through OnceWrites.
    auto run = [&] {
        try {
            s.route(req, res);
        } catch (const Refusal& r) {
            s.refuse(res, r);
        } catch (const StorageFullError& e) {
            log("database error: " + std::string(e.what()));
            Metrics::instance().databaseError();
            // Starts again from an empty response, so headers or a body set before the failure are
            // not sent with the error.
            res = Response{};
            res.error(507, "the server's storage is full: nothing was written");
        } catch (const DatabaseError& e) {
            // A write that lost the race for its Idempotency-Key is answered as the winner was.
            if (OnceKey* once = currentOnceKey(); !once || !once->taken) {
                log("database error: " + std::string(e.what()));
                Metrics::instance().databaseError();
            }
            res = Response{};
            res.error(503, "the database is unavailable");
        }
    };
    // The scope of a key: the account of a valid session, or no account.
    std::string scope;
    // Only finds out who is asking: nothing is refused or counted here, and a bad token simply
    // leaves the scope empty. The handler's own session call does the real check.
    if (std::string token = bearer(req); !token.empty())
        if (auto claims = s.tokens.verify(token, s.nowSeconds())) scope = claims->userId;
    s.once.run(req, scope, s.nowSeconds(), res, run);
    // Answers with a body are kept out of caches unless the handler chose otherwise, as config and
    // recording do. A 304 is left alone.
    if (res.status != 304 && !res.body.empty()) {
        bool hasCache = false;
        for (auto& h : res.headers) hasCache |= h.name == "Cache-Control";
        if (!hasCache) res.set("Cache-Control", "no-store");
    }
}

void Api::admin(const Request& req, Response& res) {
    auto& s = *impl_;
    // Without a configured token the page does not exist: the answer is the same 404 as for a
    // wrong path.
    if (s.options.adminToken.empty() || req.path != "/admin/report") {
        res.error(404, "no such page");
        return;
    }
    std::string given = bearer(req);
    std::string_view h = req.header("authorization");
    // Lets a browser's password prompt stand in for a bearer token: the user name is ignored and
    // the password is the token.
    if (given.empty() && h.size() > 6 && h.substr(0, 6) == "Basic ") {
        std::string raw(h.substr(6));
        // Large enough for every valid input, since base64 decodes to about three quarters of its
        // length.
        std::vector<unsigned char> bin(raw.size());
        size_t n = 0;
        // Returns 0 on success. On failure given stays empty, which leads to the 401 below.
        if (sodium_base642bin(bin.data(), bin.size(), raw.data(), raw.size(), nullptr, &n, nullptr, sodium_base64_VARIANT_ORIGINAL) == 0) {
            std::string pair(bin.begin(), bin.begin() + static_cast<long>(n));
            // Splits at the first colon, so a token may itself contain colons: "op:a:b" gives
            // "a:b".
            if (auto colon = pair.find(':'); colon != std::string::npos) given = pair.substr(colon + 1);
        }
    }
    // Digests first, so the comparison takes the same time whatever the lengths.
    if (given.empty() || !Crypto::equal(Crypto::sha256Hex(given), Crypto::sha256Hex(s.options.adminToken))) {
        res.error(401, "the operator token is needed");
        // Makes a browser show its sign-in prompt.
        res.set("WWW-Authenticate", "Basic realm=\"zest operator\", charset=\"UTF-8\"");
        return;
    }
    try {
        Report rep = s.store.report(30, s.nowMs());
        res.status = 200;
        res.set("Content-Type", "text/html; charset=utf-8");
        res.set("Cache-Control", "no-store");
        // Allows inline styles and nothing else: no scripts, no images, no loading from elsewhere
        // and no embedding in a frame.
        res.set("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
        res.body = reportHtml(rep);
    } catch (const DatabaseError& e) {
        // Caught here because this page is not run through handle, whose catch blocks do this for
        // the API.
        log("database error: " + std::string(e.what()));
        res.error(503, "the database is unavailable");
    }
}

}  // namespace zest::server
