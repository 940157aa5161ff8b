#pragma once
// The phone's game service: sign-in with server authorisation codes, the player's display name,
// score reporting and its own leaderboard screen.
#include <cstdint>
#include <functional>
#include <string>

namespace zest::services {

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
    virtual void reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool success)> done) = 0;
    virtual void showLeaderboards() = 0;
};

}  // namespace zest::services
