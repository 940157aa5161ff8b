#pragma once
#include <string>

namespace zest::services {

/// Named events without parameters. Never waited on; may be called before sign-in or offline.
class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void logEvent(const std::string& name) = 0;
};

}  // namespace zest::services
