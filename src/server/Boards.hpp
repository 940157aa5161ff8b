#pragma once
// The verified leaderboards over either database engine: each player's best score per board
// ("classic", "arcade", "daily") and period ("all" or a UTC day), ranks counted from the number
// of players at each score (kept beside the entries in the same transaction), the recordings of
// top games, and the queue of score posts waiting for their replay, which any server sharing the
// database may take. An optional rank cache (Redis) answers the counts when it is complete.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Database.hpp"

namespace zest::server {

class RankCache;

/// "classic", "arcade" or "daily"; nothing for any other text.
std::optional<std::string> boardName(std::string_view text);
/// The period of all time.
inline constexpr const char* kAllTime = "all";

struct BoardEntry {
    int64_t rank = 0;  ///< 1 + the players with a higher score: equal scores share a rank
    std::string userId;
    std::string name;
    int64_t score = 0;
    int64_t atMs = 0;
    std::string recordingId;  ///< "" when none was kept
};

struct BoardView {
    std::vector<BoardEntry> entries;  ///< the top, best first (equal scores: the earlier first)
    std::optional<BoardEntry> me;     ///< the asking player's entry, when ranked
    std::vector<BoardEntry> around;   ///< the entries next to `me`, `me` included, best first
};

/// A score post and where it stands: "queued", "running", "accepted" or "refused".
struct ScorePost {
    std::string id;
    std::string userId;
    std::string board;
    std::string day;  ///< the UTC day of the post: the day period it counts for
    int64_t score = 0;
    std::string recording;  ///< the recording's JSON text while it waits
    std::string state;
    std::string reason;
    std::string mode;
    int64_t rank = 0;
    int64_t attempts = 0;
    int64_t createdAtMs = 0;
};

class Boards {
public:
    /// The top this many of a period keep the recording of their game.
    static constexpr int kKeptTop = 100;
    static constexpr int kAround = 3;  ///< entries above and below the player in `around`

    /// `reads`: where the boards are read (a standby), or null for `db`.
    Boards(Database& db, RankCache* cache, Database* reads = nullptr) : db_(db), reads_(reads ? *reads : db), cache_(cache) {}

    /// The periods a verified score of `board` counts in: all time and its day, or only the day
    /// of the daily board.
    static std::vector<std::string> periodsOf(const std::string& board, const std::string& day);

    /// The top `limit`, and with `userId` the player's entry and neighbours.
    BoardView view(const std::string& board, const std::string& period, int limit,
                   const std::optional<std::string>& userId);
    /// 1 + the number of players with a score above `score` in the period.
    int64_t rankOf(const std::string& board, const std::string& period, int64_t score);
    /// The JSON text of a kept recording.
    std::optional<std::string> recording(const std::string& id);

    // [SECTION] The queue of score posts

    enum class Queued { Yes, Full, PlayerFull };
    /// Queues a post, unless `maxWaiting` posts already wait (Full) or `perPlayer` of its player's
    /// do (PlayerFull): then nothing is queued.
    Queued enqueue(const ScorePost& post, int64_t maxWaiting, int64_t perPlayer);
    /// Takes the oldest waiting post for `worker`: one queued, or one running whose claim is older
    /// than `staleBeforeMs` (its server stopped). Its attempts are counted.
    std::optional<ScorePost> claim(const std::string& worker, int64_t nowMs, int64_t staleBeforeMs);
    /// Puts a claimed post back in the queue (its verifier failed; another attempt may replay it).
    void requeue(const std::string& id, const std::string& worker);
    /// Ends a post as refused, with the reason (unless another worker took it since).
    void refuse(const std::string& id, const std::string& worker, const std::string& reason, int64_t nowMs);
    /// Ends a post as accepted: the score enters its board's periods as the player's best where
    /// it is higher, its recording is kept when it ranks in the top, and the post's rank is the
    /// one in the first period. Returns the rank.
    int64_t accept(const ScorePost& post, const std::string& worker, const std::string& mode, int64_t nowMs);
    std::optional<ScorePost> post(const std::string& id);
    int64_t waiting();
    /// Hears what happens to the queue at every server sharing the database (null where they
    /// share no notices): "" when a post is queued, a post's id when it is decided.
    std::unique_ptr<NoticeListener> listen() { return db_.listen(kPostsChannel); }

    /// Adds a verified score as `accept` does, without a post (the benchmark fills boards so, and
    /// the tests set up boards with it).
    int64_t add(const std::string& userId, const std::string& board, const std::string& day, int64_t score,
                const std::string& mode, const std::string& recording, int64_t nowMs);

    /// The players of a period in pages, for rebuilding the rank cache: (user, score) after
    /// `afterUser`, by user.
    std::vector<std::pair<std::string, int64_t>> page(const std::string& board, const std::string& period,
                                                      const std::string& afterUser, int count);

private:
    static constexpr const char* kPostsChannel = "zest_score_posts";
    /// Tells the listening servers `payload` when the write of `c` commits.
    void notice(SqlConnection& c, const std::string& payload);
    int64_t addIn(SqlConnection& c, const std::string& userId, const std::string& board, const std::string& day,
                  int64_t score, const std::string& mode, const std::string& recording, int64_t nowMs,
                  std::vector<std::pair<std::string, int64_t>>& raised);
    int64_t rankIn(SqlConnection& c, const std::string& board, const std::string& period, int64_t score);
    int64_t countedRank(SqlConnection& c, const std::string& board, const std::string& period, int64_t score);
    void dropIfUnshown(SqlConnection& c, const std::string& recordingId);
    void raiseCache(const std::string& userId, const std::vector<std::pair<std::string, int64_t>>& raised,
                    const std::string& board);

    Database& db_;
    Database& reads_;
    RankCache* cache_;
};

}  // namespace zest::server
