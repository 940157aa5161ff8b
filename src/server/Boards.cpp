/*
 * Keeps the score boards and the queue of posted scores in SQL tables. A post enters through
 * `enqueue`, a worker takes it with `claim` and ends its turn with `requeue`, `refuse` or
 * `accept`, which change the post only while that worker still holds it. `accept` and `add` both
 * go through `addIn`, which changes the entries, the counts and the kept recordings inside one
 * write, and only then is the optional rank cache raised. Ranks come from that cache or from the
 * counts per score and per bucket, so those counts must move with every change of an entry's
 * score.
 */
#include "server/Boards.hpp"

#include <cstring>
#include <functional>
#include <map>

#include "server/Crypto.hpp"
#include "server/RankCache.hpp"

namespace zest::server {

namespace {

/// Ranks are counted per score and per this many scores, so a count reads at most a bucket's
/// scores and the buckets above it, however many players there are.
constexpr int kBucketBits = 10;

// The order is fixed by `toPost`, which reads by position. COALESCE covers the columns that can be
// NULL, such as the recording of a finished post, so they read as an empty text or 0.
const char* const kPostColumns =
    "id, user_id, board, day, score, COALESCE(recording, ''), state, COALESCE(reason, ''), COALESCE(mode, ''), "
    "COALESCE(rank, 0), attempts, created_at_ms";

// Serves both the RETURNING row in `claim` and the SELECT in `post`. A column added to
// `kPostColumns` anywhere but at the end shifts every index after it.
ScorePost toPost(const SqlRow& r) {
    ScorePost p;
    p.id = r.text(0);
    p.userId = r.text(1);
    p.board = r.text(2);
    p.day = r.text(3);
    p.score = r.integer(4);
    p.recording = r.text(5);
    p.state = r.text(6);
    p.reason = r.text(7);
    p.mode = r.text(8);
    p.rank = r.integer(9);
    p.attempts = r.integer(10);
    p.createdAtMs = r.integer(11);
    return p;
}

// The entries of one board and period, with the columns `toEntry` reads.
constexpr const char* kEntries =
    "SELECT e.user_id, a.display_name, e.score, e.at_ms, COALESCE(e.recording_id, '') FROM board_entries e "
    "JOIN accounts a ON a.user_id = e.user_id WHERE e.board = ? AND e.period = ?";

// The leading 0 is the rank, which the row doesn't carry; `view` fills it in afterwards.
BoardEntry toEntry(const SqlRow& r) {
    // user_id, display_name, score, at_ms, recording_id
    return {0, r.text(0), r.text(1), r.integer(2), r.integer(3), r.text(4)};
}

/// Up to `Boards::kAround` entries next to `me` on one side of it in the board's order (score
/// descending, time, user), nearest first: those with its score, then those beyond it. Each query
/// walks the index one way or the other from the player's place. The texts are made once: a
/// statement is prepared once per connection, known by where its text lies.
SqlRows neighbours(SqlConnection& c, const std::string& board, const std::string& period, const BoardEntry& me,
                   bool above) {
    // `tied` finds entries with the same score that come before or after in time and user order;
    // `beyond` finds strictly higher or lower scores.
    struct Queries {
        std::string tied, beyond;
    };
    static const auto make = [](bool up) {
        // Upwards the whole board order is turned round, so LIMIT keeps the entries closest to the
        // player and not the top of the board.
        const std::string order = up ? " ORDER BY e.score, e.at_ms DESC, e.user_id DESC LIMIT ?"
                                     : " ORDER BY e.score DESC, e.at_ms, e.user_id LIMIT ?";
        const std::string toward = up ? "<" : ">";
        return Queries{std::string(kEntries) + " AND e.score = ? AND (e.at_ms " + toward +
                           " ? OR (e.at_ms = ? AND e.user_id " + toward + " ?))" + order,
                       std::string(kEntries) + " AND e.score " + (up ? ">" : "<") + " ?" + order};
    };
    static const Queries up = make(true), down = make(false);
    const Queries& q = above ? up : down;
    const int64_t n = Boards::kAround;
    SqlRows rows = c.run(q.tied.c_str(), {board, period, me.score, me.atMs, me.atMs, me.userId, n});
    // Only the places left over are asked for: if `tied` gave 2 rows, `beyond` is limited to
    // `kAround` - 2. Tied rows stay in front because they are nearer.
    if (static_cast<int64_t>(rows.size()) < n) {
        SqlRows more = c.run(q.beyond.c_str(), {board, period, me.score, n - static_cast<int64_t>(rows.size())});
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

}  // namespace

// The match is exact and case-sensitive, so "Daily" gives no board.
std::optional<std::string> boardName(std::string_view text) {
    for (const char* b : {"classic", "arcade", "daily"})
        if (text == b) return std::string(b);
    return std::nullopt;
}

// The order matters: `addIn` returns the rank in the first period, which is the all-time one for
// every board except "daily", whose only period is the day itself.
std::vector<std::string> Boards::periodsOf(const std::string& board, const std::string& day) {
    if (board == "daily") return {day};
    return {kAllTime, day};
}

// [SECTION] Ranks

int64_t Boards::countedRank(SqlConnection& c, const std::string& board, const std::string& period, int64_t score) {
    // Score 2500 falls in bucket 2, which spans 2048 to 3071. The first query sums the players in
    // buckets 3 and up, the second those with scores 2501 to 3071.
    int64_t bucket = score >> kBucketBits;
    int64_t above = 0;
    auto a = c.run("SELECT COALESCE(SUM(players), 0) FROM board_bucket_counts WHERE board = ? AND period = ? AND bucket > ?",
                   {board, period, bucket});
    if (!a.empty()) above += a[0].integer(0);
    auto b = c.run("SELECT COALESCE(SUM(players), 0) FROM board_counts WHERE board = ? AND period = ? AND score > ? AND score < ?",
                   {board, period, score, (bucket + 1) << kBucketBits});
    if (!b.empty()) above += b[0].integer(0);
    // Only strictly higher scores were counted, so equal scores share a rank, and an empty board
    // gives rank 1.
    return 1 + above;
}

// The cache answers with the number of players above the score, hence the 1 added. When it has no
// answer for this board and period, the counts in the database decide.
int64_t Boards::rankIn(SqlConnection& c, const std::string& board, const std::string& period, int64_t score) {
    if (cache_)
        if (auto above = cache_->above(board, period, score)) return 1 + *above;
    return countedRank(c, board, period, score);
}

// The score need not belong to an entry: the result is the rank such a score has among the stored
// ones.
int64_t Boards::rankOf(const std::string& board, const std::string& period, int64_t score) {
    int64_t rank = 0;
    reads_.read([&](SqlConnection& c) { rank = rankIn(c, board, period, score); });
    return rank;
}

BoardView Boards::view(const std::string& board, const std::string& period, int limit,
                       const std::optional<std::string>& userId) {
    static const std::string topQuery = std::string(kEntries) + " ORDER BY e.score DESC, e.at_ms, e.user_id LIMIT ?";
    static const std::string mineQuery = std::string(kEntries) + " AND e.user_id = ?";
    BoardView v;
    reads_.read([&](SqlConnection& c) {
        v = BoardView{};  // read again on the primary when the standby failed midway
        auto top = c.run(topQuery.c_str(), {board, period, static_cast<int64_t>(limit)});
        // The list starts at the top, so a rank is the place of the first entry with that score.
        for (size_t i = 0; i < top.size(); ++i) {
            BoardEntry e = toEntry(top[i]);
            // Ties take the rank of the entry before them and the next lower score skips ahead:
            // 900, 700, 700, 500 rank 1, 2, 2, 4.
            e.rank = i > 0 && e.score == v.entries.back().score ? v.entries.back().rank : static_cast<int64_t>(i) + 1;
            v.entries.push_back(std::move(e));
        }
        // Without a user, or when the user has no entry in this period, only the top list is
        // filled and `around` stays empty.
        if (!userId) return;
        auto mine = c.run(mineQuery.c_str(), {board, period, *userId});
        if (mine.empty()) return;
        BoardEntry me = toEntry(mine[0]);
        SqlRows above = neighbours(c, board, period, me, true), below = neighbours(c, board, period, me, false);
        // `neighbours` returns the nearest first, so the upper side is added backwards to make
        // `around` run from best to worst.
        for (auto it = above.rbegin(); it != above.rend(); ++it) v.around.push_back(toEntry(*it));
        v.around.push_back(me);
        // Taken before the lower side is added, while the player is still the last element.
        size_t mineAt = v.around.size() - 1;
        for (auto& r : below) v.around.push_back(toEntry(r));
        // One rank counted, for the highest score shown; the others follow from the players at
        // each score down to the lowest shown (no player's score lies between two neighbours).
        int64_t highest = v.around.front().score, lowest = v.around.back().score;
        int64_t rank = rankIn(c, board, period, highest);
        // Sorted from the highest score down, because the ranks below are built by adding up
        // players in that order.
        std::map<int64_t, int64_t, std::greater<>> players;
        for (auto& r : c.run("SELECT score, players FROM board_counts WHERE board = ? AND period = ? AND score >= ? AND score <= ? "
                             "AND players > 0",
                             {board, period, lowest, highest}))
            players[r.integer(0)] = r.integer(1);
        std::map<int64_t, int64_t> rankAt;
        // Each score's rank is the previous rank plus the players at the previous score. If 900
        // has rank 5 and 2 players, and 880 has 3 players, then 880 ranks 7 and the next score 10.
        for (auto& [score, n] : players) {
            rankAt[score] = rank;
            rank += n;
        }
        // A score with no row in `board_counts` gets its rank counted on its own.
        for (auto& e : v.around) e.rank = rankAt.count(e.score) ? rankAt[e.score] : rankIn(c, board, period, e.score);
        // Copied only now, so that `me` carries the rank just set.
        v.me = v.around[mineAt];
    });
    return v;
}

// An unknown id, or one whose recording has since been dropped, gives nullopt.
std::optional<std::string> Boards::recording(const std::string& id) {
    std::optional<std::string> out;
    reads_.read([&](SqlConnection& c) {
        auto rows = c.run("SELECT body FROM recordings WHERE id = ?", {id});
        if (!rows.empty()) out = rows[0].text(0);
    });
    return out;
}

// Walks a board in user order: the caller passes the last user it received to get the next page.
// As the order doesn't depend on scores, a score raised between two calls neither repeats nor
// skips a player.
std::vector<std::pair<std::string, int64_t>> Boards::page(const std::string& board, const std::string& period,
                                                          const std::string& afterUser, int count) {
    std::vector<std::pair<std::string, int64_t>> out;
    db_.read([&](SqlConnection& c) {
        for (auto& r : c.run("SELECT user_id, score FROM board_entries WHERE board = ? AND period = ? AND user_id > ? "
                             "ORDER BY user_id LIMIT ?",
                             {board, period, afterUser, static_cast<int64_t>(count)}))
            out.emplace_back(r.text(0), r.integer(1));
    });
    return out;
}

// [SECTION] Adding verified scores

int64_t Boards::addIn(SqlConnection& c, const std::string& userId, const std::string& board, const std::string& day,
                      int64_t score, const std::string& mode, const std::string& recording, int64_t nowMs,
                      std::vector<std::pair<std::string, int64_t>>& raised) {
    // 0 means not set yet, since ranks start at 1. Only the first period's rank is kept and
    // returned.
    int64_t firstRank = 0;
    std::string keptId;
    for (const std::string& period : periodsOf(board, day)) {
        auto old = c.run("SELECT score, COALESCE(recording_id, '') FROM board_entries WHERE board = ? AND period = ? AND user_id = ?",
                         {board, period, userId});
        // An equal score changes nothing either, so the player keeps the earlier time, which
        // places them ahead of later ties.
        if (!old.empty() && old[0].integer(0) >= score) {
            // Not a new best: the player stands where the best stands.
            if (firstRank == 0) firstRank = countedRank(c, board, period, old[0].integer(0));
            continue;
        }
        // Takes the player out of the counts of the old best before the new one is added;
        // otherwise they would be counted twice. Going from 2500 to 3100 moves them from bucket 2
        // to bucket 3.
        if (!old.empty()) {
            int64_t was = old[0].integer(0);
            c.run("UPDATE board_counts SET players = players - 1 WHERE board = ? AND period = ? AND score = ?", {board, period, was});
            c.run("DELETE FROM board_counts WHERE board = ? AND period = ? AND score = ? AND players <= 0", {board, period, was});
            c.run("UPDATE board_bucket_counts SET players = players - 1 WHERE board = ? AND period = ? AND bucket = ?",
                  {board, period, was >> kBucketBits});
        }
        c.run("INSERT INTO board_counts (board, period, score, players) VALUES (?, ?, ?, 1) "
              "ON CONFLICT (board, period, score) DO UPDATE SET players = board_counts.players + 1",
              {board, period, score});
        c.run("INSERT INTO board_bucket_counts (board, period, bucket, players) VALUES (?, ?, ?, 1) "
              "ON CONFLICT (board, period, bucket) DO UPDATE SET players = board_bucket_counts.players + 1",
              {board, period, score >> kBucketBits});
        // The player's own new score is already counted here, but doesn't affect the result, as
        // only higher scores count.
        int64_t rank = countedRank(c, board, period, score);
        if (firstRank == 0) firstRank = rank;
        SqlValue recordingId;
        if (rank <= kKeptTop && !recording.empty()) {
            // `keptId` outlives the loop's turn, so a game that ranks high enough in both periods
            // stores its body once and both entries are given the same id.
            if (keptId.empty()) {
                keptId = "r_" + Crypto::randomText(12);
                c.run("INSERT INTO recordings (id, board, user_id, score, mode, body, at_ms) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      {keptId, board, userId, score, mode, recording, nowMs});
            }
            recordingId = keptId;
        }
        c.run("INSERT INTO board_entries (board, period, user_id, score, at_ms, recording_id) VALUES (?, ?, ?, ?, ?, ?) "
              "ON CONFLICT (board, period, user_id) DO UPDATE SET score = excluded.score, at_ms = excluded.at_ms, "
              "recording_id = excluded.recording_id",
              {board, period, userId, score, nowMs, recordingId});
        // The recording of the best it replaces goes when no entry shows it any more.
        if (!old.empty() && !old[0].text(1).empty()) dropIfUnshown(c, old[0].text(1));
        // Holds a string only if this entry was given a recording, the one case in which the
        // number of kept games can grow. OFFSET skips the best `kKeptTop` entries with a
        // recording, and the next one, if any, loses its own.
        if (std::holds_alternative<std::string>(recordingId)) {
            // Only the top keep their games: the entry this one pushed out of it lets its recording go.
            auto out = c.run("SELECT user_id, recording_id FROM board_entries WHERE board = ? AND period = ? "
                             "AND recording_id IS NOT NULL ORDER BY score DESC, at_ms, user_id LIMIT 1 OFFSET ?",
                             {board, period, static_cast<int64_t>(kKeptTop)});
            if (!out.empty()) {
                c.run("UPDATE board_entries SET recording_id = NULL WHERE board = ? AND period = ? AND user_id = ?",
                      {board, period, out[0].text(0)});
                dropIfUnshown(c, out[0].text(1));
            }
        }
        // Reached only for a new best, so the cache later hears of just the periods that changed.
        raised.emplace_back(period, score);
    }
    return firstRank;
}

// The same recording can be shown by entries of several periods, so it is deleted only once none
// refers to it. Callers must change or clear the entry first.
void Boards::dropIfUnshown(SqlConnection& c, const std::string& recordingId) {
    c.run("DELETE FROM recordings WHERE id = ? AND NOT EXISTS (SELECT 1 FROM board_entries WHERE recording_id = ?)",
          {recordingId, recordingId});
}

// Called after the write has returned, so the cache isn't raised for a write that threw.
void Boards::raiseCache(const std::string& userId, const std::vector<std::pair<std::string, int64_t>>& raised,
                        const std::string& board) {
    if (!cache_) return;
    for (auto& [period, score] : raised) cache_->raise(board, period, userId, score);
}

int64_t Boards::add(const std::string& userId, const std::string& board, const std::string& day, int64_t score,
                    const std::string& mode, const std::string& recording, int64_t nowMs) {
    std::vector<std::pair<std::string, int64_t>> raised;
    int64_t rank = 0;
    db_.write([&](SqlConnection& c) {
        // Starts each run of the body with an empty list, so that a repeated run can't report a
        // period twice.
        raised.clear();
        rank = addIn(c, userId, board, day, score, mode, recording, nowMs, raised);
    });
    raiseCache(userId, raised, board);
    return rank;
}

// [SECTION] The queue

void Boards::notice(SqlConnection& c, const std::string& payload) {
    if (std::strcmp(db_.engine(), "postgresql") == 0)
        c.run("SELECT pg_notify(?, ?)", {std::string(kPostsChannel), payload});
}

Boards::Queued Boards::enqueue(const ScorePost& p, int64_t maxWaiting, int64_t perPlayer) {
    // `Full` is the answer unless a later step changes it, which is why the first early return
    // sets nothing.
    Queued queued = Queued::Full;
    db_.write([&](SqlConnection& c) {
        // One query gives both numbers: all unfinished posts and those of this player. Running
        // posts count too, so a claim doesn't free a place.
        auto n = c.run("SELECT COUNT(*), COALESCE(SUM(CASE WHEN user_id = ? THEN 1 ELSE 0 END), 0) FROM score_posts "
                       "WHERE state IN ('queued', 'running')",
                       {p.userId});
        // The limits are exclusive: with `maxWaiting` 100, a post is taken while 99 wait and
        // turned away at 100. The whole queue is checked before the player's share.
        if (!n.empty() && n[0].integer(0) >= maxWaiting) return;
        if (!n.empty() && n[0].integer(1) >= perPlayer) {
            queued = Queued::PlayerFull;
            return;
        }
        c.run("INSERT INTO score_posts (id, user_id, board, day, score, recording, state, created_at_ms) "
              "VALUES (?, ?, ?, ?, ?, ?, 'queued', ?)",
              {p.id, p.userId, p.board, p.day, p.score, p.recording, p.createdAtMs});
        notice(c, "");
        queued = Queued::Yes;
    });
    return queued;
}

// Gives the oldest queued post, or failing that a running one claimed before `staleBeforeMs`,
// whose worker is taken to be gone. With `staleBeforeMs` 700000, a claim made at 650000 is taken
// over and one made at 700000 is not.
std::optional<ScorePost> Boards::claim(const std::string& worker, int64_t nowMs, int64_t staleBeforeMs) {
    // On PostgreSQL another server's transaction may hold the oldest post: skip it rather than wait.
    const bool pg = std::strcmp(db_.engine(), "postgresql") == 0;
    std::optional<ScorePost> out;
    // Workers look often; a read tells whether there is anything to take before a write is begun.
    bool any = false;
    db_.read([&](SqlConnection& c) {
        any = !c.run("SELECT 1 FROM score_posts WHERE state = 'queued' LIMIT 1").empty() ||
              !c.run("SELECT 1 FROM score_posts WHERE state = 'running' AND claimed_at_ms < ? LIMIT 1", {staleBeforeMs}).empty();
    });
    if (!any) return out;
    db_.write([&](SqlConnection& c) {
        auto rows = pg ? c.run("SELECT id FROM score_posts WHERE state = 'queued' ORDER BY created_at_ms LIMIT 1 "
                               "FOR UPDATE SKIP LOCKED")
                       : c.run("SELECT id FROM score_posts WHERE state = 'queued' ORDER BY created_at_ms LIMIT 1");
        if (rows.empty())
            rows = pg ? c.run("SELECT id FROM score_posts WHERE state = 'running' AND claimed_at_ms < ? "
                              "ORDER BY created_at_ms LIMIT 1 FOR UPDATE SKIP LOCKED",
                              {staleBeforeMs})
                      : c.run("SELECT id FROM score_posts WHERE state = 'running' AND claimed_at_ms < ? "
                              "ORDER BY created_at_ms LIMIT 1",
                              {staleBeforeMs});
        // The earlier read was only a hint: another worker may have taken the post in between, and
        // the caller then gets nullopt.
        if (rows.empty()) return;
        std::string id = rows[0].text(0);
        static const std::string claimSql =
            std::string("UPDATE score_posts SET state = 'running', claimed_by = ?, claimed_at_ms = ?, attempts = attempts + 1 "
                        "WHERE id = ? RETURNING ") + kPostColumns;
        // The row comes back as updated, so `attempts` already includes this claim and is 1 for a
        // post whose count started at 0.
        auto claimed = c.run(claimSql.c_str(), {worker, nowMs, id});
        if (!claimed.empty()) out = toPost(claimed[0]);
    });
    return out;
}

// The check on `claimed_by` keeps a worker that lost its claim from putting back a post another
// one is running. `attempts` and `created_at_ms` are kept, so the post returns to its old place in
// the order with its tries still counted.
void Boards::requeue(const std::string& id, const std::string& worker) {
    db_.write([&](SqlConnection& c) {
        c.run("UPDATE score_posts SET state = 'queued', claimed_by = NULL WHERE id = ? AND state = 'running' AND claimed_by = ?",
              {id, worker});
        notice(c, "");
    });
}

// Changes the post only while this worker holds it, and drops the recording, as a refused game
// isn't needed any more. The reason stays for `post` to return.
void Boards::refuse(const std::string& id, const std::string& worker, const std::string& reason, int64_t nowMs) {
    db_.write([&](SqlConnection& c) {
        c.run("UPDATE score_posts SET state = 'refused', reason = ?, recording = NULL, finished_at_ms = ? "
              "WHERE id = ? AND state = 'running' AND claimed_by = ?",
              {reason, nowMs, id, worker});
        notice(c, id);
        // Outcomes are kept a day for the clients that ask later.
        c.run("DELETE FROM score_posts WHERE finished_at_ms < ?", {nowMs - 86400000});
    });
}

// Returns 0, which is never a rank, when the worker no longer holds the post. The score and the
// post's new state are written in the same write, and an accepted post fails the check for
// 'running', so accepting it again adds nothing.
int64_t Boards::accept(const ScorePost& p, const std::string& worker, const std::string& mode, int64_t nowMs) {
    std::vector<std::pair<std::string, int64_t>> raised;
    int64_t rank = 0;
    db_.write([&](SqlConnection& c) {
        raised.clear();
        auto mine = c.run("SELECT 1 FROM score_posts WHERE id = ? AND state = 'running' AND claimed_by = ?", {p.id, worker});
        if (mine.empty()) return;  // another worker took it over and decides it
        rank = addIn(c, p.userId, p.board, p.day, p.score, mode, p.recording, nowMs, raised);
        // The rank is stored with the post so that `post` can report it later. The body is cleared
        // here because `addIn` has already copied it to `recordings` if it was worth keeping.
        c.run("UPDATE score_posts SET state = 'accepted', mode = ?, rank = ?, recording = NULL, finished_at_ms = ? WHERE id = ?",
              {mode, rank, nowMs, p.id});
        notice(c, p.id);
        // `finished_at_ms` is NULL until a post is decided, and NULL never compares as smaller, so
        // queued and running posts aren't touched however old they are.
        c.run("DELETE FROM score_posts WHERE finished_at_ms < ?", {nowMs - 86400000});
    });
    // With a lost claim `raised` is empty and this does nothing.
    raiseCache(p.userId, raised, p.board);
    return rank;
}

// Reads through `db_` and not through `reads_`, which may answer from a standby. An id that is
// unknown or already cleared away gives nullopt.
std::optional<ScorePost> Boards::post(const std::string& id) {
    static const std::string sql = std::string("SELECT ") + kPostColumns + " FROM score_posts WHERE id = ?";
    std::optional<ScorePost> out;
    db_.read([&](SqlConnection& c) {
        auto rows = c.run(sql.c_str(), {id});
        if (!rows.empty()) out = toPost(rows[0]);
    });
    return out;
}

// Counts the same two states as the limit in `enqueue`, so the number can be compared with
// `maxWaiting`.
int64_t Boards::waiting() {
    int64_t n = 0;
    db_.read([&](SqlConnection& c) {
        auto rows = c.run("SELECT COUNT(*) FROM score_posts WHERE state IN ('queued', 'running')");
        if (!rows.empty()) n = rows[0].integer(0);
    });
    return n;
}

}  // namespace zest::server
