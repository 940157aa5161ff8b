#pragma once
// A whole set of online services as a front end holds it: the services the game reaches, the HTTP
// its connectivity check goes through, and the placeholder ads. Three sets stand behind it:
// offline (the default), simulated (a scenario file) and online (the game server).
#include <cstdint>
#include <functional>

#include "platform/Http.hpp"
#include "platform/services/Ads.hpp"
#include "platform/services/Services.hpp"

namespace zest {
class Trace;
}

namespace zest::services {

class ServiceSet {
public:
    virtual ~ServiceSet() = default;
    virtual Services& services() = 0;
    /// What the game's connectivity check goes through: the network only for the online set.
    virtual Http& http() = 0;
    virtual AdDriver& ads() = 0;
    /// Where service calls are reported ("cloud", "leaderboard", "ad" events); may be null.
    virtual void setTrace(Trace* trace) = 0;
    /// UTC clock (microseconds) for fetch times and token expiry; defaults to 2024-01-01T00:00:00Z.
    virtual void setClock(std::function<int64_t()> utcMicros) = 0;
};

}  // namespace zest::services
