// The ad manager in the game scene with simulated ad networks: rewarded ads watched or closed,
// the start value of the reward flag, banners switched between networks, and first-network events
// delivered from another thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads/AdManager.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "platform/Platform.hpp"
#include "platform/headless/FixedClock.hpp"
#include "platform/headless/MemoryLogSink.hpp"
#include "platform/headless/MemoryStore.hpp"
#include "platform/services/simulated/SimulatedServices.hpp"
#include "app/App.hpp"

using namespace zest;

namespace {

// Runs the whole app on the Game scene with in-memory storage and log, a fixed clock and ad
// networks scripted by a JSON scenario. The platform holds plain pointers to the members above it,
// and the app is declared last so that it is destroyed first, while those are still alive. Tests
// act through ads() and drive(), advance time with steps(), and read the outcome from flags, the
// log and the trace.
struct Game {
    MemoryStore store;
    MemoryLogSink log;
    FixedClock clock{1704067200LL * 1000000};
    std::unique_ptr<services::SimulatedServices> sim;
    Platform platform;
    std::unique_ptr<App> app;

    explicit Game(const char* scenario) {
        std::string error;
        sim = services::SimulatedServices::fromJson(scenario, error);
        EXPECT_TRUE(sim) << error;
        platform.store = &store;
        platform.log = &log;
        platform.clock = &clock;
        platform.http = &sim->http();
        platform.services = &sim->services();
        AppOptions o;
        o.scene = "Game";
        o.width = 1920;
        o.height = 1080;
        // The trace is switched on and given to the simulated networks as soon as the world
        // exists, since adEvents counts from it.
        o.onWorldCreated = [this](World& w) {
            w.trace.setEnabled(true);
            sim->setTrace(&w.trace);
        };
        app = std::make_unique<App>(platform, o);
        // Half a second of game time passes before a test gets control.
        steps(30);
    }
    // Frames have a fixed length, so 60 steps are one second of game time however long they really
    // take.
    void steps(int n) {
        for (int i = 0; i < n; ++i) app->frame(1 / 60.0f);
    }
    AdManager& ads() { return *AdManager::instance; }
    GameManager& gm() { return *GameManager::instance; }
    bool logged(std::string_view text) const { return log.contains(text); }
    // Counts over all pending events, not since the last call. A test interested in one step
    // compares the totals before and after it. Events without an action or kind are passed over.
    int adEvents(std::string_view action, std::string_view kind) {
        int n = 0;
        for (auto& e : app->world().trace.pending())
            if (e.type == "ad" && e.find("action") && e.find("action")->s == action && e.find("kind") &&
                e.find("kind")->s == kind)
                ++n;
        return n;
    }
    // A failed ASSERT returns from this helper only; the calling test carries on.
    void drive(const char* event) {
        std::string error;
        ASSERT_TRUE(sim->ads().drive(event, error)) << error;
    }
};

TEST(AdManager, RewardFlagStartsTrueAndShowingWithNoNetworkAdPlaysTheHouseAd) {
    Game g(R"({"secondAds": {"load": {"result": "manual"}}})");
    ASSERT_NE(AdManager::instance, nullptr);
    EXPECT_TRUE(g.ads().REWARD_AD_LOADED);
    // With the flag already set, the request is answered from it and the continue is offered,
    // though no network has delivered an advertisement.
    g.ads().RequestRewardAd();
    EXPECT_TRUE(g.logged("Using already loaded reward ad"));
    EXPECT_TRUE(g.gm().canContinueGame);
    g.ads().DisplayRewardAd();
    EXPECT_TRUE(g.logged("Showing the house ad"));
    EXPECT_FALSE(g.logged("The reward ad failed to load"));
    EXPECT_TRUE(g.gm().canContinueGame) << "the offered continue still works";
    EXPECT_TRUE(g.ads().houseAdShowing());
    EXPECT_TRUE(g.ads().adOnScreen());
    EXPECT_EQ(g.sim->ads().showing(), "") << "no network's advertisement";
}

TEST(AdManager, TheHouseAdsPartsLieOnItsCardApartAndItsBarFillsTowardsTheReward) {
    Game g(R"({"secondAds": {"load": {"result": "manual"}}})");
    g.ads().DisplayRewardAd();
    ASSERT_TRUE(g.ads().houseAdShowing());
    World& w = g.app->world();
    // An empty path asks for the card itself. A missing part is reported as a failure and yields
    // an empty rectangle, so the test can go on to the other parts.
    auto rect = [&](const char* path) {
        GameObject* o = w.findPath(std::string("AdManager/AdOverlay/Card/") + path);
        EXPECT_TRUE(o && o->activeInHierarchy()) << path;
        return o ? RectTransform::of(*o).screenRect() : Rect{};
    };
    auto fill = [&] { return w.findPath("AdManager/AdOverlay/Card/HouseItem/Progress/Fill")->GetComponent<Image>()->fillAmount; };
    g.steps(60);
    const float early = fill();
    const char* parts[] = {"Title", "HouseItem/ShopCard", "HouseItem/Name", "Countdown", "HouseItem/Progress", "CloseButton"};
    const Rect card = rect("");
    for (size_t i = 0; i < std::size(parts); ++i) {
        const char* a = parts[i];
        Rect r = rect(a);
        EXPECT_TRUE(r.x >= card.x && r.y >= card.y && r.x + r.w <= card.x + card.w && r.y + r.h <= card.y + card.h) << a;
        // Starting at i + 1 compares each pair once: six parts make 15 pairs.
        for (size_t j = i + 1; j < std::size(parts); ++j) {
            const char* b = parts[j];
            Rect q = rect(b);
            // Two rectangles are apart when one lies wholly beyond the other on at least one axis.
            // Touching edges count as apart: a part ending at x = 100 and another starting at 100
            // pass.
            bool apart = r.x >= q.x + q.w || q.x >= r.x + r.w || r.y >= q.y + q.h || q.y >= r.y + r.h;
            EXPECT_TRUE(apart) << a << " overlaps " << b;
        }
    }
    // Three more seconds must add over 0.4 to the bar. One filling evenly over T seconds manages
    // that only if 3 / T > 0.4, so T has to be under 7.5.
    g.steps(3 * 60);
    EXPECT_GT(early, 0.1f);
    EXPECT_GT(fill(), early + 0.4f);
}

// The counterpart of the house ad case: with the flag clear, no card of any kind comes up and the
// continue is withdrawn.
TEST(AdManager, ShowingWithTheFlagClearTakesTheNotLoadedBranch) {
    Game g(R"({"secondAds": {"load": {"result": "manual"}}})");
    g.ads().REWARD_AD_LOADED = false;
    g.ads().DisplayRewardAd();
    EXPECT_TRUE(g.logged("The reward ad failed to load"));
    EXPECT_FALSE(g.gm().canContinueGame);
    EXPECT_FALSE(g.ads().REWARD_AD_LOADED);
    EXPECT_FALSE(g.ads().adOnScreen());
}

TEST(AdManager, SecondNetworkRewardWatchedContinuesAndClosedDeclines) {
    for (bool watch : {true, false}) {
        // Each pass needs its own game, because the log is searched as a whole and lines from the
        // watched pass would spoil the checks of the closed one.
        Game g(R"({"secondAds": {"load": {"result": "ok", "frames": 2}}})");
        // The flag starts true, and a request made then would count as already loaded and never
        // reach the network.
        g.ads().REWARD_AD_LOADED = false;
        g.ads().RequestRewardAd();
        EXPECT_TRUE(g.gm().requestedRewardAd);
        // The load is scripted to take two frames; the third is a spare.
        g.steps(3);
        ASSERT_TRUE(g.ads().REWARD_AD_LOADED);
        EXPECT_TRUE(g.gm().canContinueGame);
        g.ads().DisplayRewardAd();
        ASSERT_EQ(g.sim->ads().showing(), "rewarded");
        // No frame is stepped after this, so the checks below also require the second network's
        // callbacks to act within the call.
        g.drive(watch ? "watched" : "closed");
        EXPECT_FALSE(g.ads().REWARD_AD_LOADED);
        if (watch) {
            EXPECT_TRUE(g.logged("The reward has been given successfully"));
            EXPECT_TRUE(g.logged("You continued your game")) << "PlayAgain set up a continued game";
            EXPECT_FALSE(g.gm().CONTINUED_GAME) << "the continued set-up consumes the flag";
        } else {
            EXPECT_TRUE(g.logged("bhak choo"));
            EXPECT_FALSE(g.gm().canContinueGame);
            EXPECT_FALSE(g.logged("You continued your game"));
        }
    }
}

TEST(AdManager, SwitchingNetworksNeverStacksBanners) {
    Game g("{}");
    g.ads().updateAdMobBool(false);
    g.ads().updateAdMobBool(true);
    g.ads().updateAdMobBool(true);  // a second return to the start screen
    g.ads().updateAdMobBool(false);
    // Every call loads a new banner, even the repeated one for the same network. Four loads less
    // three destroys leave one banner alive.
    EXPECT_EQ(g.adEvents("load", "banner"), 4);
    // second banner, then first (second destroyed), first again (the earlier first destroyed), then
    // the second again (the first destroyed): three destroys, never two banners at once.
    EXPECT_EQ(g.adEvents("destroy", "banner"), 3);
    EXPECT_TRUE(g.logged("using gg banner ad"));
    EXPECT_TRUE(g.logged("using ad mob banner ad"));
}

TEST(AdManager, SecondNetworkLoadsNoNewInterstitialWhileOneIsReady) {
    Game g(R"({"secondAds": {"load": {"result": "ok", "frames": 1}}})");
    g.ads().RequestInterstitialAd();
    g.steps(2);
    ASSERT_TRUE(g.ads().INTER_AD_LOADED);
    // The count is taken after the first load and compared afterwards, so the test does not depend
    // on how many loads came before.
    int loads = g.adEvents("load", "interstitial");
    g.ads().RequestInterstitialAd();
    EXPECT_EQ(g.adEvents("load", "interstitial"), loads);
    g.ads().DisplayInterstitialAd();
    EXPECT_TRUE(g.logged("INER AD DISPLAYED"));
    // Showing uses up the loaded flag at once; the closed flag follows only when the network
    // reports the close. A second show then finds nothing loaded.
    EXPECT_FALSE(g.ads().INTER_AD_LOADED);
    g.drive("closed");
    EXPECT_TRUE(g.ads().INTER_AD_CLOSED);
    g.ads().DisplayInterstitialAd();
    EXPECT_TRUE(g.logged("Inter ad not loaded"));
}

TEST(AdManager, FirstNetworkCallbacksFromAnotherThreadContinueTheGameOnTheFrameLoop) {
    Game g(R"({"firstAds": {"threaded": true, "load": {"result": "ok"}}})");
    // Set directly to choose the first network, without the banner load that updateAdMobBool
    // brings.
    g.ads().USE_ADMOB = true;
    g.ads().REWARD_AD_LOADED = false;
    g.ads().RequestRewardAd();
    // The callback needs real time to arrive from its thread and frames to take effect, so each
    // round gives both. The limit of 200 rounds turns a lost callback into a failed check instead
    // of a hang.
    for (int i = 0; i < 200 && !g.ads().REWARD_AD_LOADED; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        g.steps(1);
    }
    ASSERT_TRUE(g.ads().REWARD_AD_LOADED);
    EXPECT_TRUE(g.gm().canContinueGame);
    g.ads().DisplayRewardAd();
    ASSERT_EQ(g.sim->ads().showing(), "rewarded");
    g.drive("watched");
    // Waits for the last visible effect, the continued set-up, so the checks below do not run
    // while the reward is still on its way.
    for (int i = 0; i < 200 && !g.logged("You continued your game"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        g.steps(1);
    }
    EXPECT_TRUE(g.logged("Ad mob reward can be given now"));
    EXPECT_TRUE(g.logged("You continued your game"));
    EXPECT_FALSE(g.ads().REWARD_AD_LOADED);
}

TEST(AdManager, PlaceholderCardTakesTheFocusAndItsCloseButtonDecidesTheReward) {
    for (bool waitForReward : {true, false}) {
        Game g(R"({"secondAds": {"load": {"result": "ok", "frames": 1}}})");
        g.ads().REWARD_AD_LOADED = false;
        g.ads().RequestRewardAd();
        g.steps(2);
        g.ads().DisplayRewardAd();
        GameObject* card = g.app->world().findPath("AdManager/AdOverlay");
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->activeInHierarchy());
        // Six seconds outlast the card's countdown and one second does not. That wait is the only
        // difference between the two passes.
        g.steps(waitForReward ? 6 * 60 : 60);
        GameObject* close = g.app->world().findPath("AdManager/AdOverlay/Card/CloseButton");
        ASSERT_NE(close, nullptr);
        std::string error;
        // The press goes through the UI system to the card's own button, not through drive(), so
        // the overlay itself must tell watched from closed.
        ASSERT_TRUE(g.app->world().ui().press(*close, &error)) << error;
        g.steps(1);
        EXPECT_FALSE(card->activeInHierarchy());
        EXPECT_EQ(g.sim->ads().showing(), "");
        EXPECT_EQ(g.logged("You continued your game"), waitForReward);
        EXPECT_EQ(g.logged("bhak choo"), !waitForReward);
    }
}

TEST(AdManager, SurvivesASceneReloadWithItsFlags) {
    Game g("{}");
    AdManager* before = AdManager::instance;
    g.ads().INTER_AD_CLOSED = true;
    g.app->world().LoadScene("Game");
    g.steps(2);
    // Comparing pointers shows that the same manager lived through the reload, not a new one with
    // equal flags.
    EXPECT_EQ(AdManager::instance, before);
    EXPECT_TRUE(AdManager::instance->INTER_AD_CLOSED);
}

}  // namespace
