// The verified boards against a real server of each engine: ranks, neighbours, each player's best,
// the daily period rolling over at midnight by a fixed clock, kept recordings, the Redis rank
// cache flushed, killed and rebuilt, and the replay pool: posts decided, queued, refused, and the
// faults of its processes (a crash, a hang, an answer that is not one), never accepted.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "../common/Loopback.hpp"
#include "ServerFixture.hpp"
#include "server/Boards.hpp"

namespace zest::testing {
namespace {

using namespace zest::server;
using nlohmann::json;

// 2026-03-01 23:59:00 UTC
constexpr int64_t kLateEvening = 1772409540000;

/// A throwaway redis-server on a free loopback port, without persistence.
class Redis {
public:
    Redis() : port_(freeLoopbackPort()) { start(); }
    ~Redis() { stop(); }
    bool ready() const { return running_; }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
    void start() {
        if (::access("/usr/bin/redis-server", X_OK) != 0) return;
        std::string cmd = "redis-server --port " + std::to_string(port_) + " --bind 127.0.0.1 --save '' --appendonly no --dir " +
                          dir_.path().string() + " --daemonize yes --pidfile " + pidFile() + " --logfile " +
                          dir_.file("redis.log");
        if (std::system(cmd.c_str()) != 0) return;
        for (int i = 0; i < 200 && cli("PING") != "PONG"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        running_ = cli("PING") == "PONG";
    }
    void stop() {
        if (!running_) return;
        std::ifstream in(pidFile());
        pid_t pid = 0;
        in >> pid;
        if (pid > 0) ::kill(pid, SIGKILL);
        for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::remove(pidFile().c_str());
        running_ = false;
    }
    /// One redis-cli command; its output without the final line break.
    std::string cli(const std::string& args) {
        std::string cmd = "redis-cli -p " + std::to_string(port_) + " " + args + " 2>/dev/null";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return "";
        std::string out;
        char buf[256];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

private:
    std::string pidFile() const { return dir_.file("redis.pid"); }
    TempDir dir_;
    int port_;
    bool running_ = false;
};

json recordingOf(const std::string& mode, int64_t score, const std::string& fault = "") {
    json r = {{"build", "test"}, {"mode", mode}, {"scores", json::array({json::array({0, 0}), json::array({90, score})})}};
    if (!fault.empty()) r["fault"] = fault;
    return r;
}

class VerifiedBoards : public EachEngine {
protected:
    /// Every server at a clock this test moves, replaying with the faulty test verifier.
    void configure(GameServerOptions& o) override {
        o.api.clock = [clock = now_] { return clock->load(); };
        o.verifier.program = ZEST_FAULTY_VERIFIER_PATH;
        o.verifier.processes = 1;
        o.verifier.jobTimeoutMs = 1000;
        o.verifier.answerWaitMs = 5000;
    }
    /// Another server on this test's database, with `processes` replaying (0: it only queues).
    std::unique_ptr<TestServer> beside(int processes) {
        std::string url = server->dbUrl();
        return start([&](GameServerOptions& o) {
            o.dbUrl = url;
            o.verifier.processes = processes;
        });
    }
    void advance(int64_t ms) { *now_ += ms; }
    int64_t now() const { return now_->load(); }
    std::string today() const { return utcDay(now()); }

    /// A verified score, added as the pool adds an accepted one.
    void verified(const Player& p, const std::string& board, int64_t score, TestServer* s = nullptr) {
        (s ? s : server.get())->server().boards().add(p.userId, board, today(), score, board == "arcade" ? "arcade" : "classic",
                                                      recordingOf("classic", score).dump(), now());
        advance(1);  // later scores rank after earlier equal ones
    }
    json board(const std::string& target, const Player* me = nullptr, TestServer* s = nullptr) {
        Reply r = (s ? s : server.get())->get(target, me ? bearer(me->session) : std::map<std::string, std::string>{});
        EXPECT_EQ(r.status, 200) << target << ": " << r.body;
        return json::parse(r.body, nullptr, false);
    }
    Reply postScore(const Player& p, const std::string& boardName, int64_t score, const json& recording) {
        return server->post("/v1/leaderboards/" + boardName + "/scores", json{{"score", score}, {"recording", recording}}.dump(),
                            bearer(p.session));
    }
    /// (name, rank, score) of each entry.
    static std::vector<std::tuple<std::string, int64_t, int64_t>> rows(const json& entries) {
        std::vector<std::tuple<std::string, int64_t, int64_t>> out;
        for (auto& e : entries) out.emplace_back(e["name"], e["rank"], e["score"]);
        return out;
    }

    std::shared_ptr<std::atomic<int64_t>> now_ = std::make_shared<std::atomic<int64_t>>(kLateEvening);
};

using Rows = std::vector<std::tuple<std::string, int64_t, int64_t>>;

TEST_P(VerifiedBoards, RanksAreSharedByEqualScoresAndEachPlayerShowsOnceWithTheBest) {
    std::vector<Player> p;
    for (const char* name : {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus", "Hal", "Ivy"}) p.push_back(signUp(*server, name));
    // Scores in an order unlike the ranks; Bob's later, lower game leaves his best.
    int64_t scores[] = {50, 90, 70, 70, 30, 70, 10, 60, 40};
    for (size_t i = 0; i < p.size(); ++i) verified(p[i], "classic", scores[i]);
    verified(p[1], "classic", 20);
    verified(p[0], "arcade", 500);  // another board

    json all = board("/v1/leaderboards/classic?period=all&limit=5");
    EXPECT_EQ(rows(all["entries"]), (Rows{{"Bob", 1, 90}, {"Cid", 2, 70}, {"Dee", 2, 70}, {"Fay", 2, 70}, {"Hal", 5, 60}}));
    EXPECT_FALSE(all.contains("me"));  // nobody asked

    // Eve (30) sees her rank and three entries each side of her.
    json mine = board("/v1/leaderboards/classic", &p[4]);
    EXPECT_EQ(rows(json::array({mine["me"]})), (Rows{{"Eve", 8, 30}}));
    EXPECT_EQ(rows(mine["around"]), (Rows{{"Hal", 5, 60}, {"Ann", 6, 50}, {"Ivy", 7, 40}, {"Eve", 8, 30}, {"Gus", 9, 10}}));
    EXPECT_EQ(mine["entries"].size(), 9u);
    // Dee, in the middle of a tie, has the tie on both sides.
    json tie = board("/v1/leaderboards/classic", &p[3]);
    EXPECT_EQ(rows(tie["around"]), (Rows{{"Bob", 1, 90}, {"Cid", 2, 70}, {"Dee", 2, 70}, {"Fay", 2, 70}, {"Hal", 5, 60},
                                         {"Ann", 6, 50}}));
    // The arcade board holds only Ann; a player without a score on a board has no "me".
    EXPECT_EQ(rows(board("/v1/leaderboards/arcade")["entries"]), (Rows{{"Ann", 1, 500}}));
    EXPECT_FALSE(board("/v1/leaderboards/arcade", &p[1]).contains("me"));

    for (const char* bad : {"/v1/leaderboards/classic?period=week", "/v1/leaderboards/classic?limit=0",
                            "/v1/leaderboards/classic?limit=101", "/v1/leaderboards/daily?period=all",
                            "/v1/leaderboards/classic?period=daily&day=2026-3-01"})
        EXPECT_EQ(server->get(bad).status, 400) << bad;
    EXPECT_EQ(server->get("/v1/leaderboards/classic", bearer("forged.token")).status, 401);
}

TEST_P(VerifiedBoards, TheDailyPeriodRollsOverAtMidnightUtc) {
    Player ann = signUp(*server, "Ann"), bob = signUp(*server, "Bob");
    verified(ann, "classic", 40);
    EXPECT_EQ(rows(board("/v1/leaderboards/classic?period=daily")["entries"]), (Rows{{"Ann", 1, 40}}));
    advance(2 * 60 * 1000);  // 00:01 the next day
    ASSERT_EQ(today(), "2026-03-02");
    json fresh = board("/v1/leaderboards/classic?period=daily", &ann);
    EXPECT_EQ(fresh["period"], "2026-03-02");
    EXPECT_TRUE(fresh["entries"].empty());
    EXPECT_FALSE(fresh.contains("me"));
    verified(bob, "classic", 10);
    verified(ann, "classic", 5);  // below her all-time best, but her best of the new day
    EXPECT_EQ(rows(board("/v1/leaderboards/classic?period=daily")["entries"]), (Rows{{"Bob", 1, 10}, {"Ann", 2, 5}}));
    EXPECT_EQ(rows(board("/v1/leaderboards/classic?period=all")["entries"]), (Rows{{"Ann", 1, 40}, {"Bob", 2, 10}}));
    EXPECT_EQ(rows(board("/v1/leaderboards/classic?period=daily&day=2026-03-01")["entries"]), (Rows{{"Ann", 1, 40}}));
}

TEST_P(VerifiedBoards, DailyChallengesCountOnTheirOwnDayOnly) {
    Player ann = signUp(*server, "Ann");
    json rec = recordingOf("classic", 25);
    rec["daily"] = today();
    Reply r = postScore(ann, "daily", 25, rec);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body)["status"], "accepted");
    EXPECT_EQ(rows(board("/v1/leaderboards/daily")["entries"]), (Rows{{"Ann", 1, 25}}));
    EXPECT_TRUE(board("/v1/leaderboards/classic")["entries"].empty());  // a challenge is not a classic game
    advance(2 * 60 * 1000);
    // Yesterday's challenge, posted after midnight, and a game that is no challenge at all.
    json late = json::parse(postScore(ann, "daily", 30, rec).body);
    EXPECT_EQ(late["status"], "refused");
    EXPECT_EQ(late["reason"], "the daily challenge of another day");
    EXPECT_EQ(json::parse(postScore(ann, "daily", 25, recordingOf("classic", 25)).body)["reason"], "not a daily challenge");
    EXPECT_TRUE(board("/v1/leaderboards/daily")["entries"].empty());
}

TEST_P(VerifiedBoards, TheDailyGameNamesTheDaysBestWithItsKeptGame) {
    Player ann = signUp(*server, "Ann"), bob = signUp(*server, "Bob");
    json daily = json::parse(server->get("/v1/daily").body);
    EXPECT_EQ(daily["day"], today());
    EXPECT_FALSE(daily.contains("best")) << "nobody has played the day's game";
    auto challenge = [&](const Player& p, int64_t score) {
        json rec = recordingOf("classic", score);
        rec["daily"] = today();
        return json::parse(postScore(p, "daily", score, rec).body);
    };
    EXPECT_EQ(challenge(ann, 25)["rank"], 1);
    EXPECT_EQ(challenge(bob, 40)["rank"], 1);
    EXPECT_EQ(challenge(ann, 31)["rank"], 2) << "one result per player a day: her best";
    EXPECT_EQ(rows(board("/v1/leaderboards/daily", &ann)["entries"]), (Rows{{"Bob", 1, 40}, {"Ann", 2, 31}}));
    EXPECT_EQ(board("/v1/leaderboards/daily", &ann)["me"]["rank"], 2);

    daily = json::parse(server->get("/v1/daily").body);
    ASSERT_TRUE(daily.contains("best")) << daily.dump();
    EXPECT_EQ(daily["best"]["name"], "Bob");
    EXPECT_EQ(daily["best"]["score"], 40);
    Reply kept = server->get("/v1/recordings/" + daily["best"]["recording"].get<std::string>());
    ASSERT_EQ(kept.status, 200);
    EXPECT_EQ(json::parse(kept.body)["daily"], today()) << "the ghost every player races is the verified game";

    advance(2 * 60 * 1000);  // past midnight: a new day's game, nobody's best yet
    json next = json::parse(server->get("/v1/daily").body);
    EXPECT_EQ(next["day"], today());
    EXPECT_NE(next["seed"], daily["seed"]);
    EXPECT_FALSE(next.contains("best"));
}

TEST_P(VerifiedBoards, PostsAreReplayedAndOnlyConfirmedScoresCount) {
    Player ann = signUp(*server, "Ann"), bob = signUp(*server, "Bob");
    Reply r = postScore(ann, "classic", 120, recordingOf("classic", 120));
    ASSERT_EQ(r.status, 200) << r.body;
    json ok = json::parse(r.body);
    EXPECT_EQ(ok["status"], "accepted");
    EXPECT_EQ(ok["rank"], 1);
    // A higher score claimed than the game reached; a zen game posted to classic; zen to arcade.
    json forged = json::parse(postScore(bob, "classic", 999, recordingOf("classic", 120)).body);
    EXPECT_EQ(forged["status"], "refused");
    EXPECT_EQ(forged["reason"], "the replay ended with another score");
    EXPECT_EQ(json::parse(postScore(bob, "classic", 80, recordingOf("zen", 80)).body)["reason"], "another mode");
    EXPECT_EQ(json::parse(postScore(bob, "arcade", 80, recordingOf("zen", 80)).body)["status"], "accepted");
    EXPECT_EQ(rows(board("/v1/leaderboards/classic")["entries"]), (Rows{{"Ann", 1, 120}}));
    EXPECT_EQ(rows(board("/v1/leaderboards/arcade")["entries"]), (Rows{{"Bob", 1, 80}}));

    // The top game's recording is kept as it was posted; a game below the player's best keeps none.
    json top = board("/v1/leaderboards/classic")["entries"][0];
    ASSERT_TRUE(top.contains("recording"));
    Reply kept = server->get("/v1/recordings/" + top["recording"].get<std::string>());
    ASSERT_EQ(kept.status, 200);
    EXPECT_EQ(json::parse(kept.body), recordingOf("classic", 120));
    EXPECT_EQ(json::parse(postScore(ann, "classic", 60, recordingOf("classic", 60)).body)["rank"], 1);
    EXPECT_EQ(board("/v1/leaderboards/classic")["entries"][0]["recording"], top["recording"]);
    EXPECT_EQ(server->get("/v1/recordings/r_nothing").status, 404);

    // Bad posts change nothing.
    auto status = [&](const std::string& target, const std::string& body, const std::string& token) {
        return server->post(target, body, bearer(token)).status;
    };
    std::string good = json{{"score", 1}, {"recording", recordingOf("classic", 1)}}.dump();
    EXPECT_EQ(status("/v1/leaderboards/classic/scores", good, "forged.token"), 401);
    EXPECT_EQ(status("/v1/leaderboards/weekly/scores", good, ann.session), 404);
    EXPECT_EQ(status("/v1/leaderboards/classic/scores", R"({"score":1})", ann.session), 400);
    EXPECT_EQ(status("/v1/leaderboards/classic/scores", R"({"score":-1,"recording":{}})", ann.session), 400);
    json huge = {{"score", 1}, {"recording", {{"pad", std::string(257 * 1024, 'x')}}}};
    EXPECT_EQ(status("/v1/leaderboards/classic/scores", huge.dump(), ann.session), 413);
    EXPECT_EQ(rows(board("/v1/leaderboards/classic")["entries"]), (Rows{{"Ann", 1, 120}}));
}

TEST_P(VerifiedBoards, OnlyTheTopHundredKeepTheirRecordings) {
    // A hundred and two players, made straight in the database (a sign-up each would only cost
    // time here).
    auto db = Database::open(server->dbUrl(), server->options().dataDir, 1);
    std::vector<Player> p(102);
    db->write([&](SqlConnection& c) {
        for (size_t i = 0; i < p.size(); ++i) {
            p[i].userId = "u_top" + std::to_string(i);
            c.run("INSERT INTO accounts (user_id, device_id, secret_hash, display_name, created_at) VALUES (?, ?, 'x', ?, 0)",
                  {p[i].userId, "device-top-" + std::to_string(i), "Top" + std::to_string(i)});
        }
    });
    Boards& boards = server->server().boards();
    for (size_t i = 0; i < 100; ++i) verified(p[i], "arcade", 100 + static_cast<int64_t>(i));
    auto recordingOfEntry = [&](const Player& who) { return boards.view("arcade", "all", 1, who.userId).me->recordingId; };
    std::string lowest = recordingOfEntry(p[0]);
    ASSERT_FALSE(lowest.empty());
    EXPECT_EQ(server->get("/v1/recordings/" + lowest).status, 200);
    // A new best at the top pushes the hundredth out of the top: its game is no longer kept.
    verified(p[100], "arcade", 1000);
    EXPECT_FALSE(recordingOfEntry(p[100]).empty());
    EXPECT_EQ(recordingOfEntry(p[0]), "");
    EXPECT_EQ(server->get("/v1/recordings/" + lowest).status, 404);
    EXPECT_FALSE(recordingOfEntry(p[1]).empty());
    // A score that does not reach the top keeps nothing.
    verified(p[101], "arcade", 1);
    EXPECT_EQ(recordingOfEntry(p[101]), "");
}

TEST_P(VerifiedBoards, AQueuedPostTellsItsOutcomeLater) {
    auto quick = start([](GameServerOptions& o) {
        o.verifier.answerWaitMs = 0;
        o.verifier.jobTimeoutMs = 10000;
    });
    Player ann = signUp(*quick, "Ann"), bob = signUp(*quick, "Bob");
    // A replay that takes a while: the post answers before it ends.
    Reply r = quick->post("/v1/leaderboards/arcade/scores",
                          json{{"score", 33}, {"recording", recordingOf("arcade", 33, "slow:1500")}}.dump(), bearer(ann.session));
    ASSERT_EQ(r.status, 202) << r.body;
    json queued = json::parse(r.body);
    EXPECT_EQ(queued["status"], "queued");
    std::string id = queued["postId"];
    json later;
    for (int i = 0; i < 200; ++i) {  // asked ten times a second, within the account's rate
        later = json::parse(quick->get("/v1/leaderboards/scores/" + id, bearer(ann.session)).body);
        if (later["status"] != "queued") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(later["status"], "accepted");
    EXPECT_EQ(later["rank"], 1);
    EXPECT_EQ(quick->get("/v1/leaderboards/scores/" + id, bearer(bob.session)).status, 404);  // Ann's alone
}

// A post's answer waits for its replay at most the server's wait, or what the client asks for
// with Prefer: wait=N; past that it says "queued" while the replay goes on.
TEST_P(VerifiedBoards, APostWaitsForItsReplayAsLongAsTheServerOrTheClientSays) {
    auto waiting = start([](GameServerOptions& o) {
        o.verifier.answerWaitMs = 1000;
        o.verifier.jobTimeoutMs = 10000;
    });
    Player ann = signUp(*waiting, "Ann");
    struct Case {
        const char* what;
        std::string fault, prefer;
        int status;
        int64_t atMostMs;
    } cases[] = {
        {"a quick replay, decided within the server's wait", "", "", 200, 1000},
        {"a slow replay the client waits for", "slow:1500", "wait=5", 200, 5000},
        {"a slow replay, past the server's wait", "slow:3000", "", 202, 2500},
        {"no wait asked for (behind the slow replay)", "", "respond-async, wait=0", 202, 500},
    };
    for (const Case& c : cases) {
        auto headers = bearer(ann.session);
        if (!c.prefer.empty()) headers["Prefer"] = c.prefer;
        auto t0 = std::chrono::steady_clock::now();
        Reply r = waiting->post("/v1/leaderboards/classic/scores",
                                json{{"score", 20}, {"recording", recordingOf("classic", 20, c.fault)}}.dump(), headers);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_EQ(json::parse(r.body)["status"], c.status == 200 ? "accepted" : "queued") << c.what;
        EXPECT_LT(ms, c.atMostMs) << c.what;
    }
}

TEST_P(VerifiedBoards, APostRetriedWithItsIdempotencyKeyIsQueuedOnce) {
    Player ann = signUp(*server, "Ann");
    std::string body = json{{"score", 64}, {"recording", recordingOf("classic", 64)}}.dump();
    auto headers = bearer(ann.session);
    headers["Idempotency-Key"] = "game-over-1";
    Reply first = server->post("/v1/leaderboards/classic/scores", body, headers);
    ASSERT_EQ(first.status, 200) << first.body;
    json answer = json::parse(first.body);
    EXPECT_EQ(answer["status"], "accepted");
    // The retry is told the post it made, and that post's outcome is the first answer's.
    Reply again = server->post("/v1/leaderboards/classic/scores", body, headers);
    EXPECT_EQ(again.status, 202) << again.body;
    EXPECT_EQ(again.header("idempotent-replayed"), "true");
    json replayed = json::parse(again.body);
    EXPECT_EQ(replayed["postId"], answer["postId"]);
    EXPECT_EQ(json::parse(server->get("/v1/leaderboards/scores/" + answer["postId"].get<std::string>(), bearer(ann.session)).body),
              answer);
    EXPECT_EQ(server->server().boards().waiting(), 0);
}

TEST_P(VerifiedBoards, AFailingVerifierIsRestartedAndItsPostIsNeverAccepted) {
    Player ann = signUp(*server, "Ann");
    // Dies on the post twice: refused after the second attempt.
    json crashed = json::parse(postScore(ann, "classic", 50, recordingOf("classic", 50, "crash")).body);
    EXPECT_EQ(crashed["status"], "refused");
    EXPECT_EQ(crashed["reason"], "the recording could not be replayed");
    json hung = json::parse(postScore(ann, "classic", 50, recordingOf("classic", 50, "hang")).body);
    EXPECT_EQ(hung["status"], "refused");
    EXPECT_EQ(hung["reason"], "the replay took longer than 1000 ms");
    json garbled = json::parse(postScore(ann, "classic", 50, recordingOf("classic", 50, "garbage")).body);
    EXPECT_EQ(garbled["status"], "refused");
    EXPECT_TRUE(board("/v1/leaderboards/classic")["entries"].empty());
    // A fresh process replays the next post.
    EXPECT_EQ(json::parse(postScore(ann, "classic", 40, recordingOf("classic", 40)).body)["status"], "accepted");
    // A process that dies once: the post's second replay decides it.
    json once = json::parse(
        postScore(ann, "classic", 45, recordingOf("classic", 45, "crash-once:" + (server->dir() / "crashed").string())).body);
    EXPECT_EQ(once["status"], "accepted") << once.dump();
    EXPECT_EQ(rows(board("/v1/leaderboards/classic")["entries"]), (Rows{{"Ann", 1, 45}}));
}

// A server that stopped while replaying leaves its claim: once it is stale another worker takes the
// post, and the first worker's late verdict changes nothing.
TEST_P(VerifiedBoards, AStaleClaimIsTakenOverAndTheLateVerdictIgnored) {
    auto idle = start([](GameServerOptions& o) { o.verifier.processes = 0; });
    Player ann = signUp(*idle, "Ann");
    Boards& boards = idle->server().boards();
    ScorePost post;
    post.id = "p_stale";
    post.userId = ann.userId;
    post.board = "classic";
    post.day = today();
    post.score = 12;
    post.recording = recordingOf("classic", 12).dump();
    post.createdAtMs = now();
    ASSERT_EQ(boards.enqueue(post, 10, 5), Boards::Queued::Yes);
    auto first = boards.claim("gone.0", now(), now() - 60000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->attempts, 1);
    EXPECT_FALSE(boards.claim("other.0", now() + 1000, now() + 1000 - 60000)) << "a fresh claim is not taken";
    auto second = boards.claim("other.0", now() + 61000, now() + 1000);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, "p_stale");
    EXPECT_EQ(second->attempts, 2);
    boards.refuse(first->id, "gone.0", "the replay ended with another score", now());  // too late: ignored
    EXPECT_EQ(boards.post("p_stale")->state, "running");
    boards.accept(*second, "other.0", "classic", now());
    EXPECT_EQ(boards.post("p_stale")->state, "accepted");
    EXPECT_EQ(rows(board("/v1/leaderboards/classic", nullptr, idle.get())["entries"]), (Rows{{"Ann", 1, 12}}));
    EXPECT_EQ(boards.waiting(), 0);
}

// Posts waiting for their replay hold no thread of the server: with every thread's connections
// waiting on posts, other requests are answered at once.
TEST_P(VerifiedBoards, PostsWaitingForTheirReplayHoldNoRequestThread) {
    auto small = start([](GameServerOptions& o) {
        o.http.threads = 2;
        o.verifier.answerWaitMs = 6000;
    });
    Player ann = signUp(*small, "Ann");
    std::string body = json{{"score", 9}, {"recording", recordingOf("classic", 9, "hang")}}.dump();
    std::vector<std::thread> posts;
    std::atomic<int> answered{0};
    for (int i = 0; i < 5; ++i)  // as many as one player may have waiting
        posts.emplace_back([&] {
            if (small->post("/v1/leaderboards/classic/scores", body, bearer(ann.session)).status != 0) ++answered;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(small->get("/v1/health").status, 200);
    EXPECT_EQ(small->get("/v1/leaderboards/classic").status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(3000));
    EXPECT_EQ(answered.load(), 0) << "the posts were still waiting";
    for (auto& t : posts) t.join();
    EXPECT_EQ(answered.load(), 5);
}

TEST_P(VerifiedBoards, AFullQueueRefusesNewPostsForAWhile) {
    // No verifier here: posts wait for a server that has one.
    auto idle = start([](GameServerOptions& o) {
        o.verifier.processes = 0;
        o.verifier.maxWaiting = 2;
        o.verifier.maxWaitingPerPlayer = 1;
        o.verifier.answerWaitMs = 0;
    });
    Player ann = signUp(*idle, "Ann"), bob = signUp(*idle, "Bob"), cid = signUp(*idle, "Cid");
    std::string body = json{{"score", 5}, {"recording", recordingOf("classic", 5)}}.dump();
    EXPECT_EQ(idle->post("/v1/leaderboards/classic/scores", body, bearer(ann.session)).status, 202);
    // One player cannot fill the queue: a post of theirs waits before the next.
    Reply mine = idle->post("/v1/leaderboards/classic/scores", body, bearer(ann.session));
    EXPECT_EQ(mine.status, 429);
    EXPECT_EQ(json::parse(mine.body)["error"], "too many of your scores wait for their replay");
    EXPECT_EQ(idle->post("/v1/leaderboards/classic/scores", body, bearer(bob.session)).status, 202);
    Reply full = idle->post("/v1/leaderboards/classic/scores", body, bearer(cid.session));
    EXPECT_EQ(full.status, 503);
    EXPECT_EQ(full.header("retry-after"), "10");
    EXPECT_EQ(idle->server().boards().waiting(), 2);
}

TEST_P(VerifiedBoards, TheRedisCacheAnswersWhenCompleteAndIsRebuiltWhenLost) {
    Redis redis;
    if (!redis.ready()) GTEST_SKIP() << "redis-server is not installed (scripts/install-deps installs it)";
    auto cached = start([&](GameServerOptions& o) { o.redisUrl = redis.url(); });
    std::vector<Player> p;
    for (const char* name : {"Ann", "Bob", "Cid", "Dee"}) p.push_back(signUp(*cached, name));
    for (size_t i = 0; i < p.size(); ++i) verified(p[i], "classic", 10 * static_cast<int64_t>(i + 1), cached.get());
    auto rankOf = [&](const Player& who) { return board("/v1/leaderboards/classic", &who, cached.get())["me"]["rank"].get<int>(); };
    auto settle = [&] {
        // The first question of a lost set starts its rebuild; the database answers meanwhile.
        cached->server().boards().rankOf("classic", "all", 0);
        for (int i = 0; i < 500 && redis.cli("EXISTS zest:rank:classic:all:ready") != "1"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    EXPECT_EQ(rankOf(p[0]), 4);
    settle();
    EXPECT_EQ(redis.cli("ZCARD zest:rank:classic:all"), "4");
    // The cache is what answers now: a member only the cache has moves Ann down one place.
    redis.cli("ZADD zest:rank:classic:all 1000 ghost");
    EXPECT_EQ(rankOf(p[0]), 5);
    // Flushed: right at once from the database, and the set is rebuilt from it (no ghost).
    redis.cli("FLUSHALL");
    EXPECT_EQ(rankOf(p[0]), 4);
    settle();
    EXPECT_EQ(redis.cli("ZCARD zest:rank:classic:all"), "4");
    EXPECT_EQ(redis.cli("ZSCORE zest:rank:classic:all " + p[3].userId), "40");
    // Killed: new scores and ranks go on from the database; started again empty, it is rebuilt.
    redis.stop();
    verified(p[0], "classic", 35, cached.get());
    EXPECT_EQ(rankOf(p[0]), 2);
    EXPECT_EQ(rankOf(p[1]), 4);
    redis.start();
    ASSERT_TRUE(redis.ready());
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the cache tries again after a second
    EXPECT_EQ(rankOf(p[1]), 4);
    settle();
    EXPECT_EQ(redis.cli("ZSCORE zest:rank:classic:all " + p[0].userId), "35");
    redis.cli("ZADD zest:rank:classic:all 1000 ghost");
    EXPECT_EQ(rankOf(p[1]), 5);  // answered by the rebuilt set
}

// Several servers on one PostgreSQL share the queue: a post made at a server that replays nothing
// is replayed by another, once, and its request learns the outcome from the database.
TEST_P(VerifiedBoards, APostQueuedAtOneServerIsReplayedByAnother) {
    if (GetParam() != "postgresql") GTEST_SKIP() << "servers share a database on PostgreSQL";
    auto front = beside(0), replayer = beside(2);
    Player ann = signUp(*front, "Ann");
    auto t0 = std::chrono::steady_clock::now();
    Reply r = front->post("/v1/leaderboards/classic/scores", json{{"score", 70}, {"recording", recordingOf("classic", 70)}}.dump(),
                          bearer(ann.session));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(json::parse(r.body)["status"], "accepted");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(4000));  // not the whole 5 s wait
    for (auto* s : {front.get(), replayer.get(), server.get()})
        EXPECT_EQ(rows(board("/v1/leaderboards/classic", nullptr, s)["entries"]), (Rows{{"Ann", 1, 70}}));
}

// Without notices (SQLite) a server learns what another one sharing its database did by looking as
// often as it is told: a post queued at a server that replays nothing is replayed by the other and
// its request told, within the request's wait when they look often, not when they look seldom.
TEST_P(VerifiedBoards, WithoutNoticesServersLookForEachOthersPostsAsOftenAsTheyAreTold) {
    if (GetParam() != "sqlite") GTEST_SKIP() << "servers on PostgreSQL hear of each other's posts";
    for (int64_t look : {50, 10000}) {
        auto front = start([&](GameServerOptions& o) {
            o.verifier.processes = 0;
            o.verifier.lookMs = look;
            o.verifier.answerWaitMs = 3000;
        });
        auto replayer = start([&](GameServerOptions& o) {
            o.dataDir = front->options().dataDir;
            o.verifier.lookMs = look;
        });
        Player ann = signUp(*front, "Ann");
        Reply r = front->post("/v1/leaderboards/classic/scores",
                              json{{"score", 70}, {"recording", recordingOf("classic", 70)}}.dump(), bearer(ann.session));
        EXPECT_EQ(json::parse(r.body)["status"], look == 50 ? "accepted" : "queued") << "looking every " << look << " ms";
    }
}

// The servers tell each other (PostgreSQL's notices): the idle replayer hears of a post queued at
// a server that replays nothing, and the request waiting there hears its outcome, at once rather than at the next look
// (seconds apart while the notices arrive).
TEST_P(VerifiedBoards, ServersHearOfPostsAndTheirOutcomesAtOnce) {
    if (GetParam() != "postgresql") GTEST_SKIP() << "servers share a database on PostgreSQL";
    auto front = beside(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the listeners are connected
    Player ann = signUp(*front, "Ann");
    for (int64_t score : {10, 20, 30}) {
        auto t0 = std::chrono::steady_clock::now();
        Reply r = front->post("/v1/leaderboards/classic/scores", json{{"score", score}, {"recording", recordingOf("classic", score)}}.dump(),
                              bearer(ann.session));
        auto took = std::chrono::steady_clock::now() - t0;
        ASSERT_EQ(r.status, 200) << r.body;
        EXPECT_EQ(json::parse(r.body)["status"], "accepted");
        EXPECT_LT(took, std::chrono::milliseconds(1000)) << "score " << score;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, VerifiedBoards, ::testing::Values("sqlite", "postgresql"), engineName);

}  // namespace
}  // namespace zest::testing
