// A world no front end has given a platform reaches do-nothing kinds, never null ones.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/World.hpp"
#include "platform/Platform.hpp"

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
    EXPECT_EQ(w.platform->services, nullptr);  // the online services stay the front end's choice
}
