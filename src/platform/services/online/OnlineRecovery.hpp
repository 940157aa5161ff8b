#pragma once
// Recovery codes and restoring an account on the game server (POST /v1/recovery,
// POST /v1/accounts/restore). A restore makes this device new credentials for the account it joins;
// once the server has taken them they replace the device's own in the store, and this launch's
// sessions end, so the next sign-in is the restored player's.
#include "platform/services/AccountRecovery.hpp"
#include "platform/services/online/ServerClient.hpp"

namespace zest::services::online {

class OnlineRecovery : public AccountRecovery {
public:
    explicit OnlineRecovery(ServerClient& server) : s_(server) {}
    void makeCode(std::function<void(const RecoveryResult&)> done) override;
    void restore(const std::string& displayName, const std::string& code,
                 std::function<void(const RecoveryResult&)> done) override;

private:
    ServerClient& s_;
};

}  // namespace zest::services::online
