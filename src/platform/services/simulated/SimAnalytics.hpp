#pragma once
// Analytics and push messaging: the game traces its analytics events itself; no message ever comes.
#include <functional>
#include <string>

#include "platform/services/Analytics.hpp"
#include "platform/services/PushMessaging.hpp"

namespace zest::services::sim {

class SimAnalytics : public Analytics {
public:
    void logEvent(const std::string&) override {}  // the game traces its events itself
};

class SimPush : public PushMessaging {
public:
    void subscribe(std::function<void(const std::string&)> onToken,
                   std::function<void(const std::string&)> onMessage) override {
        onToken_ = std::move(onToken);
        onMessage_ = std::move(onMessage);
    }

private:
    std::function<void(const std::string&)> onToken_, onMessage_;
};
}  // namespace zest::services::sim
