/*
 * Plays the dependency check and sign-in from the scenario, each answer going through the shared
 * queue after its planned frames. A sign-in succeeds only if the plan says ok and the code equals
 * the one the game service holds, so that service has to authenticate first. Success puts the user
 * into the shared state, where the cloud database finds who is asking.
 */
#pragma once
// Authentication: the prerequisites check and sign-in with the game service's current code.
#include <functional>
#include <string>

#include "platform/services/AuthService.hpp"
#include "platform/services/simulated/Delivery.hpp"
#include "platform/services/simulated/SimGameService.hpp"

namespace zest::services::sim {

class SimAuth : public AuthService {
public:
    SimAuth(Shared& s, SimGameService& game) : s_(s), game_(game) {}
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        DependencyStatus st = s_.sc.dependencies;
        s_.queue.post(s_.sc.dependencyFrames, [st, done = std::move(done)] { done(st); });
    }
    void signInWithServerAuthCode(const std::string& code, std::function<void(const AuthResult&)> done) override {
        Plan p = s_.sc.authSignIn;
        // A credential is only as good as its code: the game service's current one.
        bool validCode = !code.empty() && code == game_.serverAuthCode();
        // The plan and the code check are settled at the call; a code replaced while the answer
        // waits does not change it.
        s_.queue.post(p.frames, [this, p, validCode, done = std::move(done)] {
            AuthResult r;
            if (p.result == "cancelled") {
                r.status = TaskStatus::Canceled;
            } else if (p.result != "ok" || !validCode) {
                r.status = TaskStatus::Faulted;
                // An invalid code outranks the planned error: an empty code with a planned
                // "timeout" reports "invalid credential".
                r.error = !validCode ? "invalid credential" : (p.error.empty() ? "sign-in failed" : p.error);
            } else {
                r.status = TaskStatus::Succeeded;
                r.user.userId = s_.sc.authUserId;
                r.user.displayName = s_.sc.authDisplayName.empty() ? s_.sc.displayName : s_.sc.authDisplayName;
                // Reached on success alone, so a failed or cancelled attempt leaves the earlier
                // user signed in.
                s_.authUser = r.user.userId;
            }
            done(r);
        });
    }
    std::string currentUserId() const override { return s_.authUser; }
    std::string describe() const override {
        return s_.authUser.empty() ? "AuthService(no user)" : "AuthService(user " + s_.authUser + ")";
    }

private:
    Shared& s_;
    SimGameService& game_;
};
}  // namespace zest::services::sim
