// The API of docs/server.md against both engines: every test runs once on SQLite and once on a
// throwaway PostgreSQL.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ServerFixture.hpp"
#include "progress/DailyChallengeDay.hpp"
#include "server/Crypto.hpp"
#include "server/Database.hpp"
#include "server/GameStore.hpp"

namespace zest::testing {
namespace {

using namespace zest::server;
using nlohmann::json;

class Api : public EachEngine {};

// The game's record as it saves it: the stamp needs every one of its 64 bits.
const std::string kRecord =
    R"({"userName":"","userId":"","randomUserId":"","noOfFruitsCut":0,"bestClassicScore":12,"bestArcadeScore":0,)"
    R"("coins":400,"selectedBladeIndex":0,"selectedBladeName":"","dataTimeStamp":-8584975396854775808,)"
    R"("selectedBackgroundIndex":0,"selectedBackgroundName":"","unlockedBgIndexes":[0],"unlockedBladeIndexes":[0]})";

TEST_P(Api, HealthNamesTheEngine) {
    Reply r = server->get("/v1/health");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(parsed(r)["db"], GetParam());
}

TEST_P(Api, SignInCodeExchangeAndCloudEntryRoundTrip) {
    Player ann = signUp(*server, "Ann");
    EXPECT_EQ(ann.displayName, "Ann");
    ASSERT_FALSE(ann.code.empty());
    authenticate(*server, ann);

    Reply r = server->get("/v1/cloud/users/Ann", bearer(ann.authSession));
    EXPECT_EQ(r.status, 404) << r.body;
    r = server->put("/v1/cloud/users/Ann", kRecord, bearer(ann.authSession));
    EXPECT_EQ(r.status, 201) << r.body;
    EXPECT_EQ(parsed(r)["version"], 1);

    r = server->get("/v1/cloud/users/Ann", bearer(ann.authSession));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.header("etag"), "\"1\"");
    // Byte for byte, not re-serialised.
    EXPECT_EQ(r.body, R"({"path":"users/Ann","version":1,"value":)" + kRecord + "}");

    r = server->get("/v1/me", bearer(ann.authSession));
    EXPECT_EQ(parsed(r)["displayName"], "Ann");
    EXPECT_EQ(parsed(r)["userId"], ann.userId);
}

TEST_P(Api, ServerAuthorisationCodeIsSingleUseAndShortLived) {
    Player ann = signUp(*server, "Ann");
    const json exchange = {{"serverAuthCode", ann.code}};
    EXPECT_EQ(server->post("/v1/auth", exchange.dump()).status, 200);
    Reply again = server->post("/v1/auth", exchange.dump());
    EXPECT_EQ(again.status, 401);
    EXPECT_EQ(parsed(again)["error"], "the server authorisation code is unknown, used or expired");

    // A fresh code from the kept game session, exchanged too late.
    Reply fresh = server->post("/v1/codes", "", bearer(ann.session));
    ASSERT_EQ(fresh.status, 201) << fresh.body;
    server->advance(61'000);
    EXPECT_EQ(server->post("/v1/auth", json{{"serverAuthCode", parsed(fresh)["serverAuthCode"]}}.dump()).status, 401);
    EXPECT_EQ(server->post("/v1/auth", R"({"serverAuthCode":"made-up"})").status, 401);
}

TEST_P(Api, SessionsExpireAndRenew) {
    Player ann = signUp(*server, "Ann");
    server->advance(3000'000);  // 50 minutes into the first token's hour: renewed, it lives on
    Reply renewed = server->post("/v1/sessions/renew", "", bearer(ann.session));
    ASSERT_EQ(renewed.status, 200) << renewed.body;
    std::string fresh = parsed(renewed)["session"];
    server->advance(700'000);   // past the first token's hour
    EXPECT_EQ(server->get("/v1/me", bearer(ann.session)).status, 401);
    EXPECT_EQ(server->get("/v1/me", bearer(fresh)).status, 200);
    EXPECT_EQ(server->post("/v1/sessions/renew", "", bearer(ann.session)).status, 401);

    std::string forged = fresh;
    forged[forged.size() - 3] = forged[forged.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_EQ(server->get("/v1/me", bearer(forged)).status, 401);
    // The user id is part of what is signed.
    std::string other = fresh;  // "<kind>.u_<id>…": change the id's first character
    other[4] = other[4] == 'x' ? 'y' : 'x';
    EXPECT_EQ(server->get("/v1/me", bearer(other)).status, 401);
}

TEST_P(Api, CloudEntryIsOwnerOnly) {
    Player ann = signUp(*server, "Ann"), bob = signUp(*server, "Bob");
    authenticate(*server, ann);
    authenticate(*server, bob);
    ASSERT_EQ(server->put("/v1/cloud/users/Ann", kRecord, bearer(ann.authSession)).status, 201);

    EXPECT_EQ(server->get("/v1/cloud/users/Ann", bearer(bob.authSession)).status, 403);
    EXPECT_EQ(server->put("/v1/cloud/users/Ann", "{}", {{"Authorization", "Bearer " + bob.authSession}, {"If-Match", "\"1\""}}).status, 403);
    // Nobody creates an entry under another player's name, even a missing one.
    EXPECT_EQ(server->put("/v1/cloud/users/Carl", "{}", bearer(bob.authSession)).status, 403);
    // The cloud takes an auth session only.
    EXPECT_EQ(server->get("/v1/cloud/users/Ann", bearer(ann.session)).status, 401);
    EXPECT_EQ(server->get("/v1/cloud/users/Ann").status, 401);
    // After a rename the old entry stays its owner's, and the new name's entry can be made.
    ASSERT_EQ(server->put("/v1/me/name", R"({"displayName":"Anna"})", bearer(ann.session)).status, 200);
    EXPECT_EQ(server->get("/v1/cloud/users/Ann", bearer(ann.authSession)).status, 200);
    EXPECT_EQ(server->put("/v1/cloud/users/Anna", "{}", bearer(ann.authSession)).status, 201);
}

TEST_P(Api, StaleWritesAreRefusedWithTheCurrentVersion) {
    Player ann = signUp(*server, "Ann");
    authenticate(*server, ann);
    auto as = [&](const std::string& ifMatch) {
        auto h = bearer(ann.authSession);
        if (!ifMatch.empty()) h["If-Match"] = ifMatch;
        return h;
    };
    ASSERT_EQ(server->put("/v1/cloud/users/Ann", R"({"coins":1})", as("")).status, 201);
    Reply twice = server->put("/v1/cloud/users/Ann", R"({"coins":2})", as(""));
    EXPECT_EQ(twice.status, 409);
    EXPECT_EQ(parsed(twice)["version"], 1);
    Reply next = server->put("/v1/cloud/users/Ann", R"({"coins":3})", as("\"1\""));
    EXPECT_EQ(next.status, 200) << next.body;
    EXPECT_EQ(parsed(next)["version"], 2);
    Reply stale = server->put("/v1/cloud/users/Ann", R"({"coins":4})", as("\"1\""));
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(parsed(stale)["error"], "the entry has changed");
    EXPECT_EQ(parsed(stale)["version"], 2);
    EXPECT_EQ(parsed(server->get("/v1/cloud/users/Ann", as("")))["value"]["coins"], 3);
    EXPECT_EQ(server->put("/v1/cloud/users/Ann", "{}", as("two")).status, 400);
    Player bob = signUp(*server, "Bob");
    authenticate(*server, bob);
    EXPECT_EQ(server->put("/v1/cloud/users/Bob", "{}", {{"Authorization", "Bearer " + bob.authSession}, {"If-Match", "\"1\""}}).status, 404);
}

TEST_P(Api, DisplayNamesFollowTheCloudPathRules) {
    struct Case {
        std::string name;
        int status;
    };
    const Case cases[] = {
        {"", 400}, {"a/b", 400}, {"a.b", 400}, {"a$b", 400}, {"a#b", 400}, {"a[b", 400}, {"a]b", 400},
        {std::string("a\x01" "b"), 400}, {"a\x7f", 400}, {std::string(769, 'x'), 400}, {"\xff\xfe", 400},
        {std::string(768, 'y'), 201}, {"Ann Lee", 201}, {"Zoë", 201},
    };
    int n = 0;
    for (const auto& c : cases) {
        json req = {{"deviceId", "rules-device-" + std::to_string(++n) + "-abcdef"}, {"secret", std::string(40, 's')}};
        req["displayName"] = json::parse(json(c.name).dump(-1, ' ', false, json::error_handler_t::ignore), nullptr, false);
        if (c.name == "\xff\xfe") req["displayName"] = nullptr;  // not expressible in JSON: sent raw below
        std::string body = req.dump();
        if (c.name == "\xff\xfe") body.replace(body.find("null"), 4, "\"\xff\xfe\"");
        Reply r = server->post("/v1/accounts", body);
        EXPECT_EQ(r.status, c.status) << "name of " << c.name.size() << " bytes: " << r.body;
    }
    // The cloud path is checked the same way after percent-decoding.
    Player ann = signUp(*server, "Ann Lee2");
    authenticate(*server, ann);
    EXPECT_EQ(server->get("/v1/cloud/users/a%2Fb", bearer(ann.authSession)).status, 400);
    EXPECT_EQ(server->get("/v1/cloud/users/..", bearer(ann.authSession)).status, 400);
    EXPECT_EQ(server->put("/v1/cloud/users/Ann%20Lee2", "{}", bearer(ann.authSession)).status, 201);
}

TEST_P(Api, AccountsAndSignInRefusals) {
    Player ann = signUp(*server, "Ann");
    struct Case {
        const char* what;
        std::string target, body;
        int status;
        std::string error;
    };
    const std::string secret(40, 'z');
    const Case cases[] = {
        {"same device", "/v1/accounts", json{{"deviceId", ann.deviceId}, {"secret", secret}}.dump(), 409, "the device already has an account"},
        {"taken name", "/v1/accounts", json{{"deviceId", "another-device-123456"}, {"secret", secret}, {"displayName", "Ann"}}.dump(), 409, "the display name is taken"},
        {"short device id", "/v1/accounts", json{{"deviceId", "short"}, {"secret", secret}}.dump(), 400, ""},
        {"short secret", "/v1/accounts", json{{"deviceId", "another-device-123456"}, {"secret", std::string(31, 'k')}}.dump(), 400, "secret must be a random key of 32 to 256 printable bytes"},
        {"missing secret", "/v1/accounts", json{{"deviceId", "another-device-123456"}}.dump(), 400, "secret is missing"},
        {"not JSON", "/v1/accounts", "{deviceId:", 400, "the body is not valid JSON"},
        {"not an object", "/v1/accounts", "[1,2]", 400, "the body must be a JSON object"},
        {"too deep", "/v1/accounts", std::string(33, '[') + std::string(33, ']'), 400, "the JSON is nested more than 32 deep"},
        {"wrong secret", "/v1/sessions", json{{"deviceId", ann.deviceId}, {"secret", secret}}.dump(), 401, "unknown device or wrong secret"},
        {"unknown device", "/v1/sessions", json{{"deviceId", "nobody-device-123456"}, {"secret", secret}}.dump(), 401, "unknown device or wrong secret"},
        {"unknown endpoint", "/v1/nothing", "{}", 404, "no such endpoint"},
        {"wrong method", "/v1/health", "{}", 405, "method not allowed"},
    };
    for (const auto& c : cases) {
        Reply r = server->post(c.target, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        if (!c.error.empty()) {
            EXPECT_EQ(parsed(r).value("error", ""), c.error) << c.what;
        }
        EXPECT_EQ(r.header("content-type"), "application/json") << c.what;
    }
    // The server names players who choose no name, each differently.
    Player first = signUp(*server, ""), second = signUp(*server, "");
    EXPECT_EQ(first.displayName.rfind("Player-", 0), 0u);
    EXPECT_NE(first.displayName, second.displayName);
    EXPECT_EQ(server->put("/v1/me/name", R"({"displayName":"Ann"})", bearer(first.session)).status, 409);
}

// Device secrets used to be kept as a slow hash: such an account, and a device that joined one,
// still sign in, and the first sign-in keeps the secret's digest in place of the slow hash.
TEST_P(Api, AnAccountWithASlowHashSignsInAndIsGivenTheDigest) {
    auto db = Database::open(server->dbUrl(), server->options().dataDir, 1);
    GameStore store(*db);
    const std::string secret = "an-older-secret-0123456789abcdefghijklmn";
    const std::string wrong = "an-older-secret-0123456789abcdefghijklmX";
    ASSERT_EQ(store.createAccount({"u_old", "old-device-0123456789", Crypto::slowHash(secret), "Old"}, 0),
              GameStore::CreateOutcome::Created);
    store.setRecoveryCode("u_old", "code", 0);
    ASSERT_EQ(store.joinDevice(*store.recoveryCodeOf("Old"), "joined-device-0123456789", Crypto::slowHash(secret), 0),
              GameStore::JoinOutcome::Joined);
    for (std::string device : {"old-device-0123456789", "joined-device-0123456789"}) {
        auto signIn = [&](const std::string& s) {
            return server->post("/v1/sessions", json{{"deviceId", device}, {"secret", s}}.dump());
        };
        EXPECT_EQ(signIn(wrong).status, 401) << device;
        EXPECT_FALSE(Crypto::isKeyHash(store.accountByDevice(device)->secretHash)) << device;
        Reply r = signIn(secret);
        ASSERT_EQ(r.status, 200) << device << ": " << r.body;
        EXPECT_EQ(parsed(r)["userId"], "u_old");
        EXPECT_EQ(store.accountByDevice(device)->secretHash, Crypto::keyHash(secret)) << device;
        EXPECT_EQ(signIn(secret).status, 200) << device;
        EXPECT_EQ(signIn(wrong).status, 401) << device;
    }
}

TEST_P(Api, BodyAndValueSizeLimits) {
    Player ann = signUp(*server, "Ann");
    authenticate(*server, ann);
    std::string big = "{\"a\":\"" + std::string(65 * 1024, 'x') + "\"}";
    Reply r = server->put("/v1/cloud/users/Ann", big, bearer(ann.authSession));
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(parsed(r)["error"], "the value is larger than 65536 bytes");
    r = server->post("/v1/events", std::string(300 * 1024, ' '));
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(parsed(r)["error"], "the request body is too large");
    EXPECT_EQ(server->put("/v1/cloud/users/Ann", "{\"coins\":", bearer(ann.authSession)).status, 400);
    EXPECT_EQ(server->put("/v1/cloud/users/Ann", std::string(40, '[') + std::string(40, ']'), bearer(ann.authSession)).status, 400);
    // Nothing was written by the refused requests.
    EXPECT_EQ(server->get("/v1/cloud/users/Ann", bearer(ann.authSession)).status, 404);
}

TEST_P(Api, ConfigHasAnEtagAndIsThrottledPerClient) {
    Reply r = server->get("/v1/config", {{"X-Zest-Client", "install-one-1234"}});
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(parsed(r)["values"]["useAdMob"], false);
    EXPECT_EQ(parsed(r)["values"]["ADMOB_BANNER"], "ca-app-pub-3940256099942544/6300978111");
    EXPECT_EQ(r.header("cache-control"), "no-cache");
    std::string etag = r.header("etag");
    ASSERT_FALSE(etag.empty());
    Reply same = server->get("/v1/config", {{"X-Zest-Client", "install-one-1234"}, {"If-None-Match", etag}});
    EXPECT_EQ(same.status, 304);
    EXPECT_TRUE(same.body.empty());

    // Ten fetches a minute per client; the eleventh is throttled, another client is not.
    for (int i = 2; i < 10; ++i) ASSERT_EQ(server->get("/v1/config", {{"X-Zest-Client", "install-one-1234"}}).status, 200) << i;
    Reply throttled = server->get("/v1/config", {{"X-Zest-Client", "install-one-1234"}});
    EXPECT_EQ(throttled.status, 429);
    EXPECT_EQ(parsed(throttled)["error"], "throttled");
    int wait = std::stoi(throttled.header("retry-after"));
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 6);
    EXPECT_EQ(parsed(throttled)["retryAfter"], wait);
    EXPECT_EQ(server->get("/v1/config", {{"X-Zest-Client", "install-two-1234"}}).status, 200);
    server->advance(wait * 1000);
    EXPECT_EQ(server->get("/v1/config", {{"X-Zest-Client", "install-one-1234"}}).status, 200);
}

TEST_P(Api, ConfigChangesShowWithANewEtag) {
    std::string before = server->get("/v1/config").header("etag");
    {
        auto db = Database::open(server->dbUrl(), server->options().dataDir, 1);
        GameStore(*db).setConfig("useAdMob", "true", 0);
    }
    server->advance(1500);
    Reply r = server->get("/v1/config", {{"If-None-Match", before}});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(parsed(r)["values"]["useAdMob"], true);
    EXPECT_NE(r.header("etag"), before);
}

TEST_P(Api, RateLimitsAnswer429WithRetryAfter) {
    auto limited = start([](GameServerOptions& o) {
        o.api.addressPerMinute = 60;  // a burst of 20, then one a second
    });
    int refused = 0;
    std::string retry;
    for (int i = 0; i < 25; ++i) {
        Reply r = limited->get("/v1/leaderboards/board");
        if (r.status == 429) {
            ++refused;
            retry = r.header("retry-after");
        }
    }
    EXPECT_EQ(refused, 5);
    EXPECT_EQ(retry, "1");
    EXPECT_EQ(limited->get("/v1/health").status, 200);  // the health check is never limited
    limited->advance(2000);
    EXPECT_EQ(limited->get("/v1/leaderboards/board").status, 200);
}

TEST_P(Api, SignInsAreLimitedPerAddress) {
    auto limited = start([](GameServerOptions& o) { o.api.signInsPerMinute = 60; });  // bursts of 10
    Player ann = signUp(*limited, "Ann");  // two of them
    const std::string wrong = json{{"deviceId", ann.deviceId}, {"secret", std::string(40, 'w')}}.dump();
    for (int i = 0; i < 8; ++i) ASSERT_EQ(limited->post("/v1/sessions", wrong).status, 401) << i;
    Reply r = limited->post("/v1/sessions", json{{"deviceId", ann.deviceId}, {"secret", ann.secret}}.dump());
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(r.header("retry-after"), "1");
    limited->advance(1000);
    EXPECT_EQ(limited->post("/v1/sessions", json{{"deviceId", ann.deviceId}, {"secret", ann.secret}}.dump()).status, 200);
}

TEST_P(Api, EventBatchesAreAppendedWholeOrNotAtAll) {
    Player ann = signUp(*server, "Ann");
    json batch = {{"client", "install-ann-1234"}, {"events", json::array({{{"name", "ShopOpened"}}, {{"name", "ShopClosed"}, {"atMs", 1}}})}};
    Reply r = server->post("/v1/events", batch.dump(), bearer(ann.session));
    EXPECT_EQ(r.status, 202) << r.body;
    EXPECT_EQ(parsed(r)["accepted"], 2);
    EXPECT_EQ(server->post("/v1/events", json{{"client", "install-bob-1234"}, {"events", {{{"name", "ShopOpened"}}}}}.dump()).status, 202);

    json bad = {{"client", "install-ann-1234"}, {"events", json::array({{{"name", "ShopOpened"}}, {{"nom", "x"}}})}};
    r = server->post("/v1/events", bad.dump());
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(parsed(r)["error"], "events[1].name is missing");
    json many = {{"client", "install-ann-1234"}, {"events", json::array()}};
    for (int i = 0; i < 101; ++i) many["events"].push_back({{"name", "GamePause"}});
    EXPECT_EQ(server->post("/v1/events", many.dump()).status, 400);
    EXPECT_EQ(server->post("/v1/events", R"({"client":"x","events":[]})").status, 400);
    EXPECT_EQ(server->post("/v1/events", batch.dump(), bearer("forged.token")).status, 401);

    auto db = Database::open(server->dbUrl(), server->options().dataDir, 1);
    Report rep = GameStore(*db).report(1, std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::system_clock::now().time_since_epoch()).count());
    ASSERT_EQ(rep.eventCounts.size(), 1u);  // ShopClosed was stamped 1970: outside the report's day
    EXPECT_EQ(rep.eventCounts[0], (std::pair<std::string, int64_t>{"ShopOpened", 2}));
    EXPECT_EQ(rep.days.back().players, 2);
}

TEST_P(Api, ScoresMakeLeaderboardsAndTheReport) {
    Player ann = signUp(*server, "Ann"), bob = signUp(*server, "Bob");
    auto post = [&](Player& p, int score, const char* mode) {
        return server->post("/v1/scores", json{{"leaderboard", "classicBoard"}, {"score", score}, {"mode", mode}}.dump(), bearer(p.session));
    };
    EXPECT_EQ(parsed(post(ann, 30, "classic"))["best"], 30);
    EXPECT_EQ(parsed(post(ann, 10, "classic"))["best"], 30);
    EXPECT_EQ(parsed(post(bob, 20, "zen"))["best"], 20);
    EXPECT_EQ(post(bob, -1, "zen").status, 400);
    EXPECT_EQ(post(bob, 1, "hard").status, 400);
    Reply board = server->get("/v1/leaderboards/classicBoard?limit=5");
    ASSERT_EQ(board.status, 200);
    EXPECT_EQ(board.body, R"({"leaderboard":"classicBoard","entries":[{"rank":1,"displayName":"Ann","score":30},{"rank":2,"displayName":"Bob","score":20}]})");
    EXPECT_EQ(server->get("/v1/leaderboards/classicBoard?limit=500").status, 400);

    auto db = Database::open(server->dbUrl(), server->options().dataDir, 1);
    Report rep = GameStore(*db).report(2, std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::system_clock::now().time_since_epoch()).count());
    const DailyFigures& today = rep.days.back();
    EXPECT_EQ(today.classicGames, 2);
    EXPECT_EQ(today.zenGames, 1);
    EXPECT_EQ(today.bestScore, 30);
    EXPECT_DOUBLE_EQ(today.meanScore, 20.0);
}

TEST_P(Api, TheDailyGameIsTheDaysSeedAndTurnsAtMidnightUtc) {
    Reply r = server->get("/v1/daily");
    ASSERT_EQ(r.status, 200) << r.body;
    json today = parsed(r);
    const std::string day = today["day"];
    ASSERT_TRUE(DailyChallengeDay::valid(day)) << r.body;
    EXPECT_EQ(today["seed"].get<uint64_t>(), DailyChallengeDay::seed(day).value()) << "the game's own seed";
    EXPECT_FALSE(today.contains("best")) << "nobody has played the day's game";
    EXPECT_EQ(server->post("/v1/daily", "{}").status, 405);

    server->advance(24LL * 3600 * 1000);
    json next = parsed(server->get("/v1/daily"));
    EXPECT_EQ(DailyChallengeDay::nextStartMicros(day).value(),
              DailyChallengeDay::nextStartMicros(next["day"].get<std::string>()).value() - 24LL * 3600 * 1000000)
        << "one day later: " << next.dump();
    EXPECT_EQ(next["seed"].get<uint64_t>(), DailyChallengeDay::seed(next["day"].get<std::string>()).value());
    EXPECT_NE(next["seed"], today["seed"]);
}

TEST_P(Api, OperatorReportNeedsTheToken) {
    EXPECT_EQ(server->get("/admin/report").status, 404);  // no token configured: no page
    auto withToken = start([](GameServerOptions& o) { o.api.adminToken = "operator-token-0123456789"; });
    Reply r = withToken->get("/admin/report");
    EXPECT_EQ(r.status, 401);
    EXPECT_NE(r.header("www-authenticate").find("Basic"), std::string::npos);
    EXPECT_EQ(withToken->get("/admin/report", bearer("operator-token-wrong")).status, 401);
    // "anyone:operator-token-0123456789" in base64, as a browser sends it.
    r = withToken->get("/admin/report", {{"Authorization", "Basic YW55b25lOm9wZXJhdG9yLXRva2VuLTAxMjM0NTY3ODk="}});
    ASSERT_EQ(r.status, 200);
    EXPECT_NE(r.body.find("<svg"), std::string::npos);
    EXPECT_EQ(withToken->get("/admin/report", bearer("operator-token-0123456789")).status, 200);
}

// Several servers on one PostgreSQL: nothing of a session lives in a server.
TEST(Postgres, TwoServersShareAccountsCodesAndVersions) {
    auto a = std::make_unique<TestServer>("postgresql");
    if (!a->ready()) GTEST_SKIP() << a->skipReason();
    std::string url = a->dbUrl();
    auto b = std::make_unique<TestServer>("postgresql", [&](GameServerOptions& o) { o.dbUrl = url; });
    Player ann = signUp(*a, "Ann");
    // The code made by one server is exchanged at the other, once.
    Reply r = b->post("/v1/auth", json{{"serverAuthCode", ann.code}}.dump());
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(a->post("/v1/auth", json{{"serverAuthCode", ann.code}}.dump()).status, 401);
    std::string auth = json::parse(r.body)["authSession"];
    ASSERT_EQ(b->put("/v1/cloud/users/Ann", R"({"coins":1})", bearer(auth)).status, 201);
    EXPECT_EQ(a->put("/v1/cloud/users/Ann", R"({"coins":2})", {{"Authorization", "Bearer " + auth}, {"If-Match", "\"1\""}}).status, 200);
    Reply stale = b->put("/v1/cloud/users/Ann", R"({"coins":3})", {{"Authorization", "Bearer " + auth}, {"If-Match", "\"1\""}});
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(json::parse(stale.body)["version"], 2);
    EXPECT_EQ(json::parse(b->get("/v1/cloud/users/Ann", bearer(auth)).body)["value"]["coins"], 2);
}

TEST(Postgres, TwoServersHoldOneRateLimitTogether) {
    // Both servers read one clock, at the start of a minute, so the window is the same for both.
    using namespace std::chrono;
    int64_t minute = duration_cast<minutes>(system_clock::now().time_since_epoch()).count() * 60000;
    auto clock = std::make_shared<std::atomic<int64_t>>(minute);
    auto a = std::make_unique<TestServer>("postgresql", [&](GameServerOptions& o) { o.api.clock = [clock] { return clock->load(); }; });
    if (!a->ready()) GTEST_SKIP() << a->skipReason();
    std::string url = a->dbUrl();
    auto b = std::make_unique<TestServer>("postgresql", [&](GameServerOptions& o) {
        o.dbUrl = url;
        o.api.clock = [clock] { return clock->load(); };
    });
    // Ten configuration fetches a minute per client, in bursts of ten: one server alone lets 20
    // through in this minute, so two of their own would let 40 through; together they hold 20.
    const std::map<std::string, std::string> client = {{"X-Zest-Client", "install-shared-1234"}};
    int allowed = 0;
    for (int second = 0; second < 60; ++second) {
        clock->store(minute + second * 1000);
        Reply r = (second % 2 ? *b : *a).get("/v1/config", client);
        if (r.status == 200) {
            ++allowed;
            continue;
        }
        ASSERT_EQ(r.status, 429) << r.body;
        EXPECT_GE(std::stoi(r.header("retry-after")), 1);
    }
    EXPECT_GE(allowed, 18);
    EXPECT_LE(allowed, 21);
    clock->store(minute + 60000);
    EXPECT_EQ(b->get("/v1/config", client).status, 200);
}

TEST(Postgres, ReadsThatMayLagGoToTheStandbyAndToThePrimaryWhenItFails) {
    // A stand-in for the standby: another database whose configuration differs from the primary's.
    auto standby = std::make_unique<TestServer>("postgresql");
    if (!standby->ready()) GTEST_SKIP() << standby->skipReason();
    std::string standbyUrl = standby->dbUrl();
    {
        auto db = Database::open(standbyUrl, "", 1);
        GameStore(*db).setConfig("useAdMob", "true", 0);
    }
    auto server = std::make_unique<TestServer>("postgresql", [&](GameServerOptions& o) { o.dbReadUrl = standbyUrl; });
    const std::map<std::string, std::string> client = {{"X-Zest-Client", "install-replica-1"}};
    Reply fromStandby = server->get("/v1/config", client);
    ASSERT_EQ(fromStandby.status, 200) << fromStandby.body;
    EXPECT_EQ(json::parse(fromStandby.body)["values"]["useAdMob"], true);
    // Writes and the reads that must see them stay on the primary.
    Player ann = signUp(*server, "Ann");
    authenticate(*server, ann);
    ASSERT_EQ(server->put("/v1/cloud/users/Ann", R"({"coins":1})", bearer(ann.authSession)).status, 201);
    EXPECT_EQ(server->get("/v1/cloud/users/Ann", bearer(ann.authSession)).status, 200);

    // The standby gone: the primary answers.
    standby.reset();
    {
        auto admin = Database::open(standbyUrl.substr(0, standbyUrl.rfind('/')) + "/postgres", "", 1);
        admin->read([&](SqlConnection& c) { c.script("DROP DATABASE " + standbyUrl.substr(standbyUrl.rfind('/') + 1) + " WITH (FORCE)"); });
    }
    server->advance(1500);  // past the configuration's cache
    Reply fromPrimary = server->get("/v1/config", client);
    ASSERT_EQ(fromPrimary.status, 200) << fromPrimary.body;
    EXPECT_EQ(json::parse(fromPrimary.body)["values"]["useAdMob"], false);
    EXPECT_EQ(server->get("/v1/leaderboards/classic").status, 200);
}

INSTANTIATE_TEST_SUITE_P(Engines, Api, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace zest::testing
