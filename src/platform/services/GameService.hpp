#pragma once
// The phone's game service: sign-in with server authorisation codes, the player's display name,
// score reporting and its own leaderboard screen.
#include <cstdint>
#include <functional>
#include <string>

namespace zest::services {

/// A score for a leaderboard, with the recording of the game that made it.
struct ScoreReport {
    int64_t score = 0;
    std::string leaderboardId;  ///< the installation's identifier of the board (settings)
    std::string board;          ///< the game server's board: "classic", "arcade" or "daily"
    std::string recording;      ///< the game's recording, JSON text ("" when there is none)
};

/// What became of a score report.
struct ScoreOutcome {
    bool success = false;  ///< the service took the score (accepted or queued for verification)
    std::string status;    ///< the server's word: "accepted", "refused" or "queued"; "" when none came
    std::string reason;    ///< why a score was refused, or why it could not be sent (no status)
    int64_t rank = 0;      ///< the rank an accepted score took (0: not told)
    std::string postId;    ///< a queued post, to ask about later
};

class GameService {
public:
    virtual ~GameService() = default;
    /// Client configuration: ask for a server authorisation code (without forcing a refresh) and
    /// whether the service writes its own debug log.
    virtual void configure(bool requestServerAuthCode, bool forceRefresh, bool debugLog) = 0;
    /// The player is already signed in (known at once after `configure`).
    virtual bool isAuthenticated() const = 0;
    /// Makes this service the active provider for sign-in and leaderboards.
    virtual void activate() = 0;
    virtual void authenticate(std::function<void(bool success)> done) = 0;
    /// The server authorisation code offered after a sign-in ("" when there is none).
    virtual std::string serverAuthCode() const = 0;
    virtual std::string displayName() const = 0;
    virtual std::string userId() const = 0;
    virtual void reportScore(const ScoreReport& report, std::function<void(const ScoreOutcome&)> done) = 0;
    virtual void showLeaderboards() = 0;
};

}  // namespace zest::services
