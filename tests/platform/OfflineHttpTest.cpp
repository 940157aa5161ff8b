/*
 * Checks that the offline client only queues a request in get and answers it in poll, with status
 * 0 and the error "no connection", while requested keeps the addresses in call order.
 */
#include "platform/headless/OfflineHttp.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace zest;

TEST(OfflineHttp, FailsEveryGetInPollNeverInsideGet) {
    OfflineHttp http;
    std::vector<HttpResult> results;
    http.get("https://example.test/a", [&](const HttpResult& r) {
        results.push_back(r);
        http.get("https://example.test/b", [&](const HttpResult& r2) { results.push_back(r2); });
    });
    EXPECT_TRUE(results.empty());
    http.poll();
    ASSERT_EQ(results.size(), 1u) << "a request made by a callback waits for the next poll";
    EXPECT_FALSE(results[0].ok);
    EXPECT_EQ(results[0].status, 0);
    EXPECT_EQ(results[0].error, "no connection");
    http.poll();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].error, "no connection");
    // Nothing is queued any more, so a third poll must not answer an old request twice.
    http.poll();
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(http.requested(), (std::vector<std::string>{"https://example.test/a", "https://example.test/b"}));
}
