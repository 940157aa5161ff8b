#pragma once
// The leaderboards the game shows on its own screen: read from a game server that keeps them (the
// online services only; the offline and simulated sets have none and the game keeps the game
// service's own screen, or its popup, as before). Results arrive on the frame loop.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/GameService.hpp"

namespace zest::services {

struct BoardEntry {
    int64_t rank = 0;
    std::string name;
    int64_t score = 0;
    std::string recording;  ///< the id of its kept game, "" when none is kept
};

struct BoardPage {
    std::vector<BoardEntry> entries;  ///< the top of the board, best first
    std::optional<BoardEntry> me;     ///< the player's own entry, when signed in and ranked
    std::vector<BoardEntry> around;   ///< the entries next to the player's own (it included or not)
};

class Leaderboards {
public:
    virtual ~Leaderboards() = default;
    /// One board ("classic", "arcade") over one period ("all", "daily"): its top `limit` entries,
    /// and the player's own with those around it. `error` is "" when the page came.
    virtual void fetch(const std::string& board, const std::string& period, int limit,
                       std::function<void(const BoardPage& page, const std::string& error)> done) = 0;
    /// The kept game of a board entry, as its JSON text. `error` is "" when it came.
    virtual void fetchRecording(
        const std::string& id,
        std::function<void(const std::string& recordingJson, const std::string& error)> done) = 0;
    /// What became of a score post the server queued for its replay (its `postId`): "queued" while
    /// it waits, then "accepted" or "refused"; no status, with the reason, when the server could not say.
    virtual void askOutcome(const std::string& postId, std::function<void(const ScoreOutcome&)> done) = 0;
};

}  // namespace zest::services
