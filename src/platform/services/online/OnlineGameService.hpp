#pragma once
// The game service on the game server. The first sign-in of a device makes its account: a random
// device id and secret, kept in the store before they are sent, so an answer lost on the way is
// made good by the next sign-in. Each sign-in gives a game session (kept for this launch only) and
// a single-use server authorisation code; later scene loads of the same launch find the player
// signed in while the session lasts.
#include <functional>
#include <string>

#include "platform/services/GameService.hpp"
#include "platform/services/online/ServerClient.hpp"

namespace zest::services::online {

class OnlineGameService : public GameService {
public:
    /// `preferredName`: the display name asked for when the account is made ("" lets the server name
    /// the player).
    OnlineGameService(ServerClient& server, std::string preferredName)
        : s_(server), preferredName_(std::move(preferredName)) {}

    void configure(bool requestServerAuthCode, bool forceRefresh, bool debugLog) override { configured_ = true; }
    bool isAuthenticated() const override;
    void activate() override {}
    void authenticate(std::function<void(bool success)> done) override;
    std::string serverAuthCode() const override { return code_; }
    std::string displayName() const override { return signedIn() ? displayName_ : ""; }
    std::string userId() const override { return signedIn() ? userId_ : ""; }
    /// Posts the score with its game's recording to the board (POST /v1/leaderboards/<board>/scores)
    /// and hands on the server's status ("accepted", "refused", "queued") and reason.
    void reportScore(const ScoreReport& report, std::function<void(const ScoreOutcome&)> done) override;
    void showLeaderboards() override;

    /// A score post's answer (the post's or a later question's) as its outcome.
    static ScoreOutcome outcomeOf(const HttpResult& r);

private:
    bool signedIn() const { return !s_.gameSession.empty(); }
    void makeAccount(const std::string& name, std::function<void(bool)> done);
    void openSession(std::function<void(bool)> done);
    void post(const ScoreReport& report, std::function<void(const ScoreOutcome&)> done);
    void notPosted(const ScoreReport& report, std::function<void(const ScoreOutcome&)> done, bool now);

    ServerClient& s_;
    std::string preferredName_;
    bool configured_ = false;
    std::string code_;
    std::string displayName_;
    std::string userId_;
};

}  // namespace zest::services::online
