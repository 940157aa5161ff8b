#pragma once
// A test against a real zest-server of its own: the built program on a free loopback port, its data
// in a temporary directory of the test's, started before the test (with the options its suite's
// fixture gives) and stopped after it. A suite names it for itself: `using OnlineGame = StartedServer;`.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../online/ZestServer.hpp"
#include "../platform/TempDir.hpp"

namespace zest::testing {

class StartedServer : public ::testing::Test {
protected:
    explicit StartedServer(std::vector<std::string> options = {}) { server.options = std::move(options); }
    void SetUp() override { ASSERT_TRUE(server.start(why)) << why; }

    TempDir dir;
    ZestServer server{dir};
    std::string why;  ///< why the last start failed
};

}  // namespace zest::testing
