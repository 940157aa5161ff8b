#pragma once
#include <string>

namespace zest::services {

/// Named events without parameters. Never waited on; may be called before sign-in or offline.
class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void logEvent(const std::string& name) = 0;
    /// Sends what waits now, where events wait to be sent (the game loses focus).
    virtual void flush() {}
};

}  // namespace zest::services
