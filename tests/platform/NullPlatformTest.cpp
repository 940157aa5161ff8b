// A world no front end has given a platform reaches do-nothing kinds, never null ones: a store,
// HTTP, a vibrator, a clock and the online services.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/World.hpp"
#include "platform/Platform.hpp"
#include "platform/services/Analytics.hpp"
#include "platform/services/AuthService.hpp"
#include "platform/services/CloudDatabase.hpp"
#include "platform/services/GameService.hpp"
#include "platform/services/PushMessaging.hpp"
#include "platform/services/RemoteConfig.hpp"
#include "platform/services/Services.hpp"

using namespace zest;

TEST(NullPlatform, AWorldWithoutAFrontEndKeepsNothingAndHasNoConnection) {
    World w(1);
    ASSERT_NE(w.platform, nullptr);
    KeyValueStore& store = *w.platform->store;
    EXPECT_FALSE(store.set("k", "v"));
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.get("k").has_value());
    EXPECT_TRUE(store.keys().empty());

    int answers = 0;
    w.platform->http->get("https://example.test/", [&](const HttpResult& r) {
        ++answers;
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "no connection");
    });
    EXPECT_EQ(answers, 1);  // at once, not on a later poll

    w.platform->vibration->vibrate(200);
    const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_LT(std::abs(w.platform->clock->utcMicros() - now), 5'000'000);

    // No online services: each call fails at once, nothing is signed in, nothing is offered beyond
    // the six every set has.
    services::Services& online = *w.platform->services;
    online.poll();
    std::vector<std::string> heard;
    online.game->authenticate([&](bool ok) { heard.push_back(ok ? "signed in" : "no sign-in"); });
    online.game->reportScore({}, [&](const services::ScoreOutcome& o) { heard.push_back(o.success ? "sent" : o.reason); });
    online.auth->checkAndFixDependencies([&](services::DependencyStatus s) { heard.push_back(services::dependencyStatusName(s)); });
    online.cloud->read("users/x", [&](const services::DbRead& r) { heard.push_back(r.exists ? "read" : r.error); });
    online.config->fetch(0, [&](services::TaskStatus s) { heard.push_back(services::taskStatusName(s)); });
    online.push->subscribe([&](const std::string&) { heard.push_back("token"); }, [&](const std::string&) { heard.push_back("message"); });
    online.analytics->logEvent("GamePause");
    EXPECT_EQ(heard, (std::vector<std::string>{"no sign-in", "no game service", "UnavailableMissing", "no cloud database", "Faulted"}));
    EXPECT_FALSE(online.game->isAuthenticated());
    EXPECT_EQ(online.config->lastFetchInfo().status, services::LastFetchStatus::Failure);
    EXPECT_EQ(online.boards, nullptr);
    EXPECT_EQ(online.recovery, nullptr);
    EXPECT_EQ(online.firstAds, nullptr);
}
