// zest-board-bench: fills one board with a million players (once per database) and times the
// rank queries the game asks: a player's rank alone, and a player's board answer (the top 100, the
// player's entry and neighbours), with p50 and p99 in milliseconds. scripts/bench-boards runs it
// on SQLite, on PostgreSQL and with the Redis rank cache.
//   zest-board-bench (--data DIR | --db URL) [--redis URL] [--players N] [--queries N]
//                    [--tokens FILE]   also writes game-session tokens of 1000 random players,
//                                      one a line, for a load run over HTTP (board-read.lua)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/Boards.hpp"
#include "server/Crypto.hpp"
#include "server/Database.hpp"
#include "server/GameStore.hpp"
#include "server/RankCache.hpp"
#include "server/Tokens.hpp"

using namespace zest::server;

namespace {

// Takes the samples by value, so sorting leaves the caller's order alone. The index is p times the
// count, rounded down and held to the last element: of 2000 samples, p50 reads index 1000 and p99
// index 1980.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Scores spread over 0 to 20010, a few hundred scores above what long games reach, each player's
// the same on every engine.
void fill(Database& db, int64_t players) {
    // The engines differ in how they make a run of numbers, so the query for n = 1 to players is
    // chosen here and reused by both inserts below.
    const bool pg = std::strcmp(db.engine(), "postgresql") == 0;
    const std::string n = std::to_string(players);
    // The cast to bigint matters: at a million players n * 7919 reaches 7,919,000,000, beyond a
    // 32-bit integer.
    std::string numbers = pg ? "SELECT n::bigint AS n FROM generate_series(1, " + n + ") AS s(n)"
                             : "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " + n +
                                   ") SELECT n FROM seq";
    db.write([&](SqlConnection& c) {
        c.script("INSERT INTO accounts (user_id, device_id, secret_hash, display_name, created_at) "
                 "SELECT 'u' || n, 'device-' || n, 'x', 'Player ' || n, 0 FROM (" + numbers + ") AS nums");
        // 7919 and 20011 share no factor, so any 20011 players in a row take each score once, and
        // a million players put 49 or 50 on a score. Player 3 gets 23757 - 20011 = 3746. The time
        // is n itself, so players with equal scores still differ in time.
        c.script("INSERT INTO board_entries (board, period, user_id, score, at_ms, recording_id) "
                 "SELECT 'classic', 'all', 'u' || n, (n * 7919) % 20011, n, NULL FROM (" + numbers + ") AS nums");
        // Both count tables are summed from the entries just inserted, so this must follow them
        // and the totals agree with the board.
        c.script("INSERT INTO board_counts (board, period, score, players) SELECT board, period, score, COUNT(*) "
                 "FROM board_entries WHERE board = 'classic' AND period = 'all' GROUP BY board, period, score");
        // Integer division groups 1024 scores to a bucket: 3746 falls in bucket 3, and the top
        // score 20010 in bucket 19.
        c.script("INSERT INTO board_bucket_counts (board, period, bucket, players) SELECT board, period, score / 1024, COUNT(*) "
                 "FROM board_entries WHERE board = 'classic' AND period = 'all' GROUP BY board, period, score / 1024");
    });
    // Refreshes the planner's statistics after the bulk load, so the queries are planned for the
    // full tables. SQLite stores them in tables of its own, hence the write.
    if (pg) db.read([](SqlConnection& c) { c.script("ANALYZE"); });
    else db.write([](SqlConnection& c) { c.script("ANALYZE"); });
}

}  // namespace

int main(int argc, char** argv) {
    std::string data, url, redis, tokensFile;
    int64_t players = 1000000;
    int queries = 2000;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the option's value, so the loop's own step then passes over it. A missing
        // value ends the program with status 2, as the other usage errors do.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zest-board-bench: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--data") data = value();
        else if (a == "--db") url = value();
        else if (a == "--redis") redis = value();
        else if (a == "--players") players = std::stoll(value());
        else if (a == "--queries") queries = std::stoi(value());
        else if (a == "--tokens") tokensFile = value();
        else {
            std::fprintf(stderr, "zest-board-bench: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    // True when both are given or neither is: exactly one database must be named.
    if (data.empty() == url.empty()) {
        std::fprintf(stderr, "zest-board-bench: give --data DIR or --db URL\n");
        return 2;
    }
    try {
        Crypto::init();
        auto db = Database::open(url, data, 4);
        GameStore store(*db);
        // Runs before the count below, which needs the tables. The returned key is what the tokens
        // are issued with.
        std::string key = store.migrate();
        int64_t have = 0;
        db->read([&](SqlConnection& c) {
            have = c.run("SELECT COUNT(*) FROM board_entries WHERE board = 'classic' AND period = 'all'")[0].integer(0);
        });
        // Only an empty board is filled. On a later run --players has no effect and the number
        // found sets the range of players drawn.
        if (have == 0) {
            auto t0 = std::chrono::steady_clock::now();
            fill(*db, players);
            have = players;
            std::printf("filled %lld players in %.1f s\n", static_cast<long long>(players),
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        if (!tokensFile.empty()) {
            std::FILE* out = std::fopen(tokensFile.c_str(), "w");
            if (!out) throw std::runtime_error("cannot write " + tokensFile);
            Tokens tokens(key);
            std::mt19937_64 pickPlayers(11);
            // Relies on the players being named u1 to uN without gaps, as fill() names them. A
            // player may be drawn more than once.
            std::uniform_int_distribution<int64_t> anyone(1, have);
            // In Unix seconds, one hour ahead, so a load run has to use the file within that hour.
            int64_t expires = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch()).count() + 3600;
            for (int i = 0; i < 1000; ++i)
                std::fprintf(out, "%s\n", tokens.issue(TokenKind::Game, "u" + std::to_string(anyone(pickPlayers)), expires).c_str());
            std::fclose(out);
        }
        // The cache's callback holds a reference to this pointer, which is still null when the
        // cache is made, so nothing may ask for a page until boards is set below. Being declared
        // first, boards also outlives the cache.
        std::unique_ptr<Boards> boards;
        std::unique_ptr<RankCache> cache;
        if (!redis.empty()) {
            cache = std::make_unique<RankCache>(redis, [&](const std::string& b, const std::string& p, const std::string& after, int n) {
                return boards->page(b, p, after, n);
            });
        }
        boards = std::make_unique<Boards>(*db, cache.get());
        if (cache) {
            auto t0 = std::chrono::steady_clock::now();
            boards->rankOf("classic", "all", 0);  // starts the rebuild
            // Waits for the rebuild, which keeps its cost out of the query times below.
            cache->settle();
            std::printf("rank cache built from the database in %.1f s\n",
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        // A fixed seed, so runs over boards of the same size ask for the same players in the same
        // order.
        std::mt19937_64 rng(7);
        std::uniform_int_distribution<int64_t> pick(1, have);
        std::vector<double> rank, view;
        int64_t checksum = 0;
        for (int q = 0; q < queries; ++q) {
            int64_t who = pick(rng);
            // Must stay the same formula as in fill(). Working the score out here keeps a lookup
            // out of the rank timing.
            int64_t score = (who * 7919) % 20011;
            auto t0 = std::chrono::steady_clock::now();
            checksum += boards->rankOf("classic", "all", score);
            auto t1 = std::chrono::steady_clock::now();
            BoardView v = boards->view("classic", "all", 100, "u" + std::to_string(who));
            auto t2 = std::chrono::steady_clock::now();
            // Summing the ranks uses the results, and gives runs with equal data and options a
            // number to compare across engines.
            checksum += v.me ? v.me->rank : 0;
            rank.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            view.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
        const char* where = cache ? (url.empty() ? "SQLite + Redis" : "PostgreSQL + Redis") : (url.empty() ? "SQLite" : "PostgreSQL");
        std::printf("%-20s %lld players, %d queries: rank p50 %.3f ms p99 %.3f ms | rank + top 100 + neighbours p50 %.3f ms p99 %.3f ms (target p99 < 10 ms; checksum %lld)\n",
                    where, static_cast<long long>(have), queries, percentile(rank, 0.5), percentile(rank, 0.99),
                    percentile(view, 0.5), percentile(view, 0.99), static_cast<long long>(checksum));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zest-board-bench: %s\n", e.what());
        return 1;
    }
}
