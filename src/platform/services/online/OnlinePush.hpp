#pragma once
// Push messaging with the game server: the subscriptions are taken, but without a push service
// nothing ever arrives; the log says so once.
#include <functional>
#include <string>

#include "platform/services/PushMessaging.hpp"
#include "platform/services/online/ServerClient.hpp"

namespace zest::services::online {

class OnlinePush : public PushMessaging {
public:
    explicit OnlinePush(ServerClient& server) : s_(server) {}
    void subscribe(std::function<void(const std::string&)> onToken, std::function<void(const std::string&)> onMessage) override {
        onToken_ = std::move(onToken);
        onMessage_ = std::move(onMessage);
        if (said_) return;
        said_ = true;
        s_.log("Push messaging: there is no push service here, so no token or message will arrive");
    }

private:
    ServerClient& s_;
    bool said_ = false;
    std::function<void(const std::string&)> onToken_, onMessage_;
};

}  // namespace zest::services::online
