// The desktop game in a real window under a virtual X server (or, without Xvfb, SDL's off-screen
// driver): it renders and writes what it drew. Skipped when the desktop game is not built.
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "VirtualDisplay.hpp"
#include "desktop/DesktopOptions.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    const unsigned char* at(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

/// Runs the game for a screenshot; the picture, or an empty one with the reason in `error`.
Picture screenshot(const std::string& args, std::string& error) {
#ifndef ZEST_DESKTOP_PATH
    (void)args;
    error = "the desktop game is not built";
    return {};
#else
    fs::path file = fs::temp_directory_path() / ("zest-shot-" + std::to_string(getpid()) + ".png");
    fs::path home = fs::temp_directory_path() / ("zest-home-" + std::to_string(getpid()));
    fs::create_directories(home);
    // A real window under the virtual X server; without one, SDL's off-screen driver (EGL).
    std::string display = zest::testing::VirtualDisplay::get().ok() ? "env DISPLAY=" + zest::testing::VirtualDisplay::get().name()
                                                     : std::string("env -u DISPLAY SDL_VIDEODRIVER=offscreen");
    std::string cmd = display + " XDG_DATA_HOME=" + home.string() + " SDL_AUDIODRIVER=dummy '" + ZEST_DESKTOP_PATH + "' " +
                      args + " --screenshot '" + file.string() + "' > /dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    Picture p;
    int n = 0;
    unsigned char* data = rc == 0 ? stbi_load(file.c_str(), &p.w, &p.h, &n, 4) : nullptr;
    if (!data) {
        error = "the game exited with " + std::to_string(rc) + " and wrote no picture";
        return {};
    }
    p.px.assign(data, data + size_t(p.w) * size_t(p.h) * 4);
    stbi_image_free(data);
    fs::remove(file);
    fs::remove_all(home);
    return p;
#endif
}

int distinctColours(const Picture& p) {
    std::set<unsigned> seen;
    for (size_t i = 0; i < p.px.size(); i += 4) seen.insert(unsigned(p.px[i] >> 2) << 12 | unsigned(p.px[i + 1] >> 2) << 6 | (p.px[i + 2] >> 2));
    return int(seen.size());
}

/// Share of the pixels of a box (fractions of the picture, y from the top) that pass `test`.
template <class Test>
float share(const Picture& p, float x0, float y0, float x1, float y1, Test test) {
    int hit = 0, all = 0;
    for (int y = int(y0 * p.h); y < int(y1 * p.h); ++y)
        for (int x = int(x0 * p.w); x < int(x1 * p.w); ++x, ++all) hit += test(p.at(x, y));
    return all ? float(hit) / float(all) : 0.0f;
}

void requireDisplay() {
#ifndef ZEST_DESKTOP_PATH
    GTEST_SKIP() << "the desktop game is not built";
#endif
}

}  // namespace

TEST(DesktopScreenshot, TheShowcaseDrawsArtTextAndEffects) {
    requireDisplay();
    if (testing::Test::IsSkipped()) return;
    std::string error;
    Picture p = screenshot("--scene Showcase --seed 3 --after 1.3", error);
    ASSERT_FALSE(p.px.empty()) << error;
    EXPECT_EQ(p.w, 1280);
    EXPECT_EQ(p.h, 720);
    EXPECT_GT(distinctColours(p), 3000);  // shaded art, not flat fills
    // The wooden background: warm browns fill the middle of the screen.
    auto brown = [](const unsigned char* c) { return c[0] > c[1] && c[1] > c[2] && c[0] > 60 && c[0] < 230; };
    EXPECT_GT(share(p, 0.05f, 0.3f, 0.95f, 0.9f, brown), 0.4f);
    // The logo's orange letters and their white inner outline, top centre.
    auto orange = [](const unsigned char* c) { return c[0] > 230 && c[1] > 110 && c[1] < 235 && c[2] < 120; };
    auto white = [](const unsigned char* c) { return c[0] > 240 && c[1] > 240 && c[2] > 230; };
    EXPECT_GT(share(p, 0.42f, 0.17f, 0.58f, 0.33f, orange), 0.1f);
    EXPECT_GT(share(p, 0.42f, 0.17f, 0.58f, 0.33f, white), 0.03f);
    // The score's yellow digits in the dark panel, top left.
    auto yellow = [](const unsigned char* c) { return c[0] > 220 && c[1] > 200 && c[2] < 140; };
    EXPECT_GT(share(p, 0.08f, 0.05f, 0.15f, 0.13f, yellow), 0.1f);
    // The green play button, bottom centre.
    auto green = [](const unsigned char* c) { return c[1] > 150 && c[1] > c[0] + 40 && c[1] > c[2] + 40; };
    EXPECT_GT(share(p, 0.33f, 0.78f, 0.48f, 0.86f, green), 0.5f);
}

TEST(DesktopScreenshot, TheGameStartsAndRendersItsStartScreen) {
    requireDisplay();
    if (testing::Test::IsSkipped()) return;
    std::string error;
    Picture p = screenshot("--seed 5 --after 1.5 --size 960x540", error);
    ASSERT_FALSE(p.px.empty()) << error;
    EXPECT_EQ(p.w, 960);
    EXPECT_EQ(p.h, 540);
    // The start fruit waits in the middle of the screen: a shaded fruit, not an empty frame.
    Picture middle;
    middle.w = p.w / 5, middle.h = p.h / 3;
    for (int y = p.h / 3; y < p.h / 3 + middle.h; ++y)
        for (int x = 2 * p.w / 5; x < 2 * p.w / 5 + middle.w; ++x)
            middle.px.insert(middle.px.end(), p.at(x, y), p.at(x, y) + 4);
    auto lit = [](const unsigned char* c) { return c[0] + c[1] + c[2] > 90; };
    EXPECT_GT(share(middle, 0, 0, 1, 1, lit), 0.04f);
    EXPECT_GT(distinctColours(middle), 150);
}

TEST(DesktopScreenshot, TheRestoreScreenFitsTwentyOneNineWithItsKeys) {
    requireDisplay();
    if (testing::Test::IsSkipped()) return;
    std::string error;
    Picture p = screenshot("--seed 5 --moment restore@1 --after 1.6 --size 1260x540", error);
    ASSERT_FALSE(p.px.empty()) << error;
    // The cream panel reaches down its left side, past the keys' rows.
    auto cream = [](const unsigned char* c) { return c[0] > 225 && c[1] > 205 && c[2] > 165; };
    EXPECT_GT(share(p, 0.175f, 0.45f, 0.215f, 0.8f, cream), 0.8f);
    // The green Restore key at the bottom right of the keys.
    auto green = [](const unsigned char* c) { return c[1] > 150 && c[1] > c[0] + 40 && c[1] > c[2] + 40; };
    EXPECT_GT(share(p, 0.64f, 0.835f, 0.77f, 0.89f, green), 0.5f);
    // The gold frame round the name field, which takes the keys; none round the code field.
    auto gold = [](const unsigned char* c) { return c[0] > 220 && c[1] > 190 && c[2] < 120; };
    EXPECT_GT(share(p, 0.19f, 0.23f, 0.5f, 0.345f, gold), 0.02f);
    EXPECT_LT(share(p, 0.505f, 0.23f, 0.81f, 0.345f, gold), 0.002f);
}

TEST(DesktopOptions, BadCommandLinesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "12x"}, "--seed wants a whole number"},
        {{"--after", "-1"}, "--after wants seconds"},
        {{"--size", "100"}, "--size wants WxH"},
        {{"--size", "10x10"}, "--size wants WxH"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const Case& c : cases) {
        zest::DesktopOptions o;
        std::string error;
        EXPECT_FALSE(zest::DesktopOptions::parse(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    zest::DesktopOptions o;
    std::string error;
    ASSERT_TRUE(zest::DesktopOptions::parse({"--fullscreen", "--seed", "42", "--size", "800x600", "--scene", "Showcase",
                                             "--screenshot", "a.png", "--after", "2.5", "--watch", "game.json"},
                                            o, error))
        << error;
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.scene, "Showcase");
    EXPECT_EQ(o.screenshotPath, "a.png");
    EXPECT_FLOAT_EQ(o.screenshotAfter, 2.5f);
    EXPECT_EQ(o.watchPath, "game.json");
}
