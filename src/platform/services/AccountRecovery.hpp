#pragma once
// Restoring a player's account on another device. The player asks, while signed in to the game
// service, for a recovery code (a short code to write down; a new one replaces the old) and types
// it with the display name on the new device, whose own credentials then join that account: its
// next sign-in is the restored player's. Results arrive on the frame loop. Sets without a server
// to hold accounts have none of this (`Services::recovery` is null).
#include <functional>
#include <string>

#include "platform/services/Task.hpp"

namespace zest::services {

struct RecoveryResult {
    /// Why a restore failed, for the player: a wrong name or code (the server does not say which),
    /// too many tries for now, or anything else (no server, a refusal, an unreadable answer).
    enum class Problem { None, WrongCode, TooManyTries, Other };
    TaskStatus status = TaskStatus::Faulted;
    Problem problem = Problem::Other;
    std::string code;         ///< a new recovery code, as XXXX-XXXX-XXXX (never logged)
    std::string displayName;  ///< the account's display name
    std::string error;        ///< for the log and the player: why it did not work
};

class AccountRecovery {
public:
    virtual ~AccountRecovery() = default;
    /// A new recovery code for the signed-in player; the one made before stops working.
    virtual void makeCode(std::function<void(const RecoveryResult&)> done) = 0;
    /// Joins this device to the account of `displayName` with its recovery code, typed as the player
    /// wrote it down. On success this launch's sessions end: the next sign-in is that account's.
    virtual void restore(const std::string& displayName, const std::string& code,
                         std::function<void(const RecoveryResult&)> done) = 0;
};

}  // namespace zest::services
