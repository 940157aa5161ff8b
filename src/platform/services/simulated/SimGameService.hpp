/*
 * Holds the player's sign-in state and the server authorisation code that the authentication
 * service compares against. Authentication is answered through the shared queue, and its delivery
 * changes the state; score reports are decided and traced at once, with only the callback delayed.
 * A session can also begin signed in, straight from the scenario.
 */
#pragma once
// The game service: sign-in, the server authorisation code, leaderboards.
#include <functional>
#include <string>

#include "platform/services/GameService.hpp"
#include "platform/services/simulated/Delivery.hpp"

namespace zest::services::sim {

class SimGameService : public GameService {
public:
    explicit SimGameService(Shared& s) : s_(s) {}
    void configure(bool, bool, bool) override { configured_ = true; }
    // Both are needed: a session that starts signed in still reads as unauthenticated until
    // configure has run.
    bool isAuthenticated() const override { return configured_ && signedIn_; }
    void activate() override {}
    void authenticate(std::function<void(bool)> done) override {
        Plan p = s_.sc.gameSignIn;
        s_.queue.post(p.frames, [this, p, done = std::move(done)] {
            signedIn_ = p.result == "ok";
            // The code is copied only on success; a later failed attempt clears signedIn_ but
            // keeps the old code.
            if (signedIn_) code_ = s_.sc.authCode;
            done(signedIn_);
        });
    }
    std::string serverAuthCode() const override { return code_; }
    std::string displayName() const override { return signedIn_ ? s_.sc.displayName : ""; }
    std::string userId() const override { return signedIn_ ? s_.sc.gameUserId : ""; }
    void reportScore(const ScoreReport& report, std::function<void(const ScoreOutcome&)> done) override {
        Plan p = s_.sc.reportScore;
        ScoreOutcome outcome;
        // Settled now, so a sign-in delivered while the callback waits does not rescue this
        // report.
        outcome.success = signedIn_ && p.result == "ok";
        if (outcome.success) outcome.status = "accepted";
        s_.emit("leaderboard", {{"id", report.leaderboardId},
                                {"score", report.score},
                                {"ok", outcome.success},
                                {"board", report.board},
                                {"recordingBytes", int64_t(report.recording.size())}});
        s_.queue.post(p.frames, [outcome, done = std::move(done)] { done(outcome); });
    }
    void showLeaderboards() override { s_.emit("leaderboard", {{"action", "show"}}); }
    // Leaves code_ empty: serverAuthCode returns nothing until authenticate has succeeded once.
    // The scenario must be in the shared state before this runs.
    void startSignedIn() { signedIn_ = s_.sc.gameSignedIn; }

private:
    Shared& s_;
    bool configured_ = false;
    bool signedIn_ = false;
    std::string code_;
};
}  // namespace zest::services::sim
