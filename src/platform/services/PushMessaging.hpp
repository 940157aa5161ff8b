#pragma once
#include <functional>
#include <string>

namespace zest::services {

/// Push messaging: token-received and message-received notifications.
class PushMessaging {
public:
    virtual ~PushMessaging() = default;
    virtual void subscribe(std::function<void(const std::string& token)> onToken,
                           std::function<void(const std::string& message)> onMessage) = 0;
};

}  // namespace zest::services
