#pragma once
// The authentication service: a prerequisites check of the online services, and sign-in with a
// credential made from the game service's server authorisation code.
#include <functional>
#include <string>

#include "platform/services/Task.hpp"

namespace zest::services {

enum class DependencyStatus : uint8_t {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* dependencyStatusName(DependencyStatus s);
bool parseDependencyStatus(const std::string& name, DependencyStatus& out);

struct AuthUser {
    std::string displayName;
    std::string userId;
};

struct AuthResult {
    TaskStatus status = TaskStatus::Faulted;
    std::string error;
    AuthUser user;
};

class AuthService {
public:
    virtual ~AuthService() = default;
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    /// Signs in with a credential made from `serverAuthCode`; the code is used for this call only.
    virtual void signInWithServerAuthCode(const std::string& serverAuthCode, std::function<void(const AuthResult&)> done) = 0;
    /// The signed-in user's id, or "" outside a session.
    virtual std::string currentUserId() const = 0;
    /// A readable text form of the service (never holds a credential or token).
    virtual std::string describe() const = 0;
};

}  // namespace zest::services
