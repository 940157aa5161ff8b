// The desktop game signing in to a local zest-server in a real window under Xvfb: the device's
// account is made, the cloud entry written, and the log says so. Skipped without Xvfb or a build of
// the desktop game or the server.
#include <gtest/gtest.h>

#if defined(ZEST_DESKTOP_PATH) && defined(ZEST_SERVER_PATH)
#include <nlohmann/json.hpp>

#include "../online/ZestServer.hpp"
#include "VirtualDisplay.hpp"

using namespace zest::testing;

TEST(DesktopOnline, TheDesktopGameSignsInAgainstALocalServer) {
    if (!VirtualDisplay::get().ok()) GTEST_SKIP() << "no Xvfb here";
    TempDir dir;
    ZestServer server(dir);
    std::string why;
    ASSERT_TRUE(server.start(why)) << why;
    std::filesystem::create_directories(dir.file("home"));
    std::string cmd = "env DISPLAY=" + VirtualDisplay::get().name() + " XDG_DATA_HOME='" + dir.file("home") +
                      "' SDL_AUDIODRIVER=dummy '" + ZEST_DESKTOP_PATH + "' --server " + server.url() +
                      " --quit-after 6 > /dev/null 2> '" + dir.file("log.txt") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.read("log.txt");
    std::string log = dir.read("log.txt");
    EXPECT_NE(log.find("Google play sign in success"), std::string::npos) << log;
    std::vector<std::string> names = server.displayNames();
    ASSERT_EQ(names.size(), 1u) << log;
    EXPECT_NE(log.find("The cloud entry users/" + names[0] + " was written"), std::string::npos) << log;
    EXPECT_EQ(server.cloudVersions(), std::vector<std::string>{"users/" + names[0] + "=1"});
    // The device's secret is in the game's store and never in its log.
    auto store = nlohmann::json::parse(dir.read("home/Zest/Zest/store.json"), nullptr, false);
    ASSERT_TRUE(store.is_object() && store.contains("online.deviceSecret")) << store.dump();
    std::string secret = store["online.deviceSecret"].get<std::string>();
    ASSERT_GE(secret.size(), 32u);
    EXPECT_EQ(log.find(secret), std::string::npos);
}
#endif
