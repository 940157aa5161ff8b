#pragma once
// Authentication on the game server: the server authorisation code, exchanged once, gives an auth
// session for the cloud record. The prerequisites are always there: the game brings them itself.
#include <functional>
#include <string>

#include "platform/services/AuthService.hpp"
#include "platform/services/online/ServerClient.hpp"

namespace zest::services::online {

class OnlineAuth : public AuthService {
public:
    explicit OnlineAuth(ServerClient& server) : s_(server) {}
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        s_.next.post([done = std::move(done)] { done(DependencyStatus::Available); });
    }
    void signInWithServerAuthCode(const std::string& serverAuthCode, std::function<void(const AuthResult&)> done) override;
    std::string currentUserId() const override { return s_.authUserId; }
    std::string describe() const override {
        return s_.authUserId.empty() ? "AuthService(no user)" : "AuthService(user " + s_.authUserId + ")";
    }

private:
    ServerClient& s_;
};

}  // namespace zest::services::online
