/*
 * Requests banner, interstitial and rewarded advertisements and shows them, picking the network by
 * USE_ADMOB at every call. A request creates the advertisement and attaches its handlers, the
 * handlers set the ready flags, and a later display call checks both the flag and the
 * advertisement itself before showing it. Handlers of the first network wait in first_ until
 * Update drains them, while those of the second write the flags directly. What became of a
 * rewarded advertisement goes to AdOutcomes::current(). Awake has to run first, as it fetches the
 * ids, both networks and the overlay.
 */
#include "ads/AdManager.hpp"

#include "ads/AdOutcomes.hpp"
#include "ads/AdOverlay.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/core/World.hpp"
#include "platform/Platform.hpp"
#include "platform/services/Ads.hpp"
#include "platform/services/Services.hpp"
#include "progress/Analytics.hpp"

namespace zest {

AdManager* AdManager::instance = nullptr;

namespace {
const char* trueFalse(bool v) { return v ? "True" : "False"; }
}  // namespace

// Clears the shared pointer only when it points here, so that destroying a duplicate leaves the
// surviving manager reachable.
AdManager::~AdManager() {
    if (instance == this) instance = nullptr;
}

void AdManager::Awake() {
    // A later scene may bring its own manager. The one already running holds the flags and loaded
    // advertisements, so the newcomer removes itself before it touches a network or builds an
    // overlay.
    if (instance && instance != this) {
        world().Destroy(gameObject());
        return;
    }
    instance = this;
    Platform* p = world().platform;
    ADM_BANNER_AD_ID = p->settings.get("secondBanner");
    ADM_INTER_AD_ID = p->settings.get("secondInterstitial");
    ADM_REWARD_AD_ID = p->settings.get("secondRewarded");
    // An id already set on the component wins; the settings only fill in an empty one.
    if (ADMOB_BANNER.empty()) ADMOB_BANNER = p->settings.get("admobBanner");
    if (ADMOB_INTER.empty()) ADMOB_INTER = p->settings.get("admobInterstitial");
    if (ADMOB_REWARD.empty()) ADMOB_REWARD = p->settings.get("admobRewarded");
    // May be null, so each later use checks it first.
    GGAds = p->services->secondAds;
    first_.attach(p->services->firstAds);
    if (first_.available()) {
        World* w = &world();
        // The status arrives through the adapter's queue, so the line is logged on the frame loop.
        first_.network()->initialize(first_.onFrameLoopWithText([w](const std::string& status) {
            w->log.line("the init status for the mobile ads sdk is = " + status);
        }));
    }
    // Without this a scene load would destroy the manager, and its flags and handlers with it.
    world().DontDestroyOnLoad(gameObject());
    // The card shows the simulated networks' placeholders and the game's own house advertisement.
    overlay_ = &AdOverlay::build(world(), gameObject());
}

void AdManager::Start() {
    // A duplicate left Awake before GGAds was set, so it initializes nothing here.
    if (GGAds) GGAds->initialize(true);
}

// Runs the first network's queued handlers. Until this call a load, close or reward it reported
// has not reached the flags.
void AdManager::Update() { first_.drain(); }

void AdManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void AdManager::setCanContinue(bool v) {
    // Looks up the current game on each call instead of keeping a reference, because the manager
    // outlives the scene's controller.
    AdOutcomes::current().continueAllowed(v);
}

// [SECTION] banner

void AdManager::updateAdMobBool(bool useAdMob) {
    // Set before the banner is displayed, since DisplayBannerAd reads it to decide which network's
    // banner goes and which one comes.
    USE_ADMOB = useAdMob;
    if (instance) instance->DisplayBannerAd();
}

void AdManager::DisplayBannerAd() {
    if (USE_ADMOB) {
        if (GGAds && GGAds->hasBanner()) GGAds->destroyBanner();
        world().log.line("using ad mob banner ad");
        if (!first_.available()) return;
        // A banner created on an earlier return to the start screen goes first: banners never stack.
        if (AdMobBanner) AdMobBanner->destroy();
        auto size = first_.network()->adaptiveBannerSize(world().screen.width);
        AdMobBanner = first_.network()->createBanner(ADMOB_BANNER, size, services::AdPosition::Bottom);
        AdMobBanner->load();
    } else {
        // Takes down the first network's banner before the second loads its own, the mirror of the
        // branch above.
        if (AdMobBanner) AdMobBanner->destroy();
        world().log.line("using gg banner ad");
        if (GGAds) GGAds->loadBanner(ADM_BANNER_AD_ID, services::AdSize::fullBanner(), services::AdPosition::Bottom);
    }
}

// [SECTION] interstitial

void AdManager::RequestInterstitialAd() {
    // The game hears of the request before any early return, so it is told even when no network is
    // available.
    AdOutcomes::current().interstitialRequested();
    if (USE_ADMOB) {
        world().log.line("Requesting Admob interstitial");
        if (!first_.available()) return;
        // Each request replaces the former advertisement, even a loaded one; the second network's
        // path below keeps a loaded one instead.
        AdMobInter = first_.network()->createInterstitial(ADMOB_INTER);
        World* w = &world();
        // The handlers are attached before load() so that an event raised during loading finds
        // them in place.
        AdMobInter->onLoaded = first_.onFrameLoop([this] { HandleAdMobInterLoad(); });
        AdMobInter->onClosed = first_.onFrameLoop([this, w] {
            w->log.line("The admob inter has been closed");
            INTER_AD_CLOSED = true;
        });
        AdMobInter->onFailedToLoad = first_.onFrameLoopWithText(
            [w](const std::string& error) { w->log.line("admob inter failed to load =" + error); });
        AdMobInter->load();
        bool loaded = AdMobInter->isLoaded();
        world().log.line(std::string("IS ADMOB INTER LOADED = ") + trueFalse(loaded));
        // An advertisement that is ready at once sets the flag here, without waiting for the
        // queued handler to run in the next Update.
        if (loaded) INTER_AD_LOADED = true;
        return;
    }
    if (INTER_AD_LOADED || !GGAds) return;
    services::SecondAdInterstitial* ad = GGAds->loadInterstitial(ADM_INTER_AD_ID);
    World* w = &world();
    ad->onLoaded = [this] { INTER_AD_LOADED = true; };
    ad->onClosed = [this] { INTER_AD_CLOSED = true; };
    ad->onFailedToLoad = [w](const std::string& message) { w->log.line("Ad failed to load: " + message); };
}

void AdManager::HandleAdMobInterLoad() {
    world().log.line("The admob inter add loaded successfully");
    INTER_AD_LOADED = true;
}

void AdManager::DisplayInterstitialAd() {
    // With the flag set but no advertisement of the chosen network to show (a network switch between
    // load and show), nothing is shown and the flag is cleared, as for one that was not loaded.
    bool present = USE_ADMOB ? AdMobInter && AdMobInter->isLoaded()
                             : GGAds && GGAds->interstitial() && GGAds->interstitial()->isLoaded();
    if (!INTER_AD_LOADED || !present) {
        INTER_AD_LOADED = false;
        world().log.line("Inter ad not loaded");
        return;
    }
    world().log.line("INER AD DISPLAYED");
    if (USE_ADMOB)
        AdMobInter->show();
    else
        GGAds->showInterstitial();
    // Cleared once shown, since the second network's request returns early while the flag is set
    // and would load no successor.
    INTER_AD_LOADED = false;
}

// [SECTION] rewarded

void AdManager::RequestRewardAd() {
    AdOutcomes::current().rewardRequested();
    // REWARD_AD_LOADED starts true, so the very first request ends here with nothing loaded and
    // still allows the continue. DisplayRewardAd then finds no advertisement present and turns to
    // the house advertisement.
    if (REWARD_AD_LOADED) {
        world().log.line("Using already loaded reward ad");
        setCanContinue(true);
        return;
    }
    if (USE_ADMOB) {
        if (!first_.available()) return;
        AdMobReward = first_.network()->createRewarded(ADMOB_REWARD);
        AdMobReward->onLoaded = first_.onFrameLoop([this] { AdMobReward_OnAdLoaded(); });
        AdMobReward->onClosed = first_.onFrameLoop([this] { AdMobReward_OnAdClosed(); });
        AdMobReward->onFailedToLoad =
            first_.onFrameLoopWithText([this](const std::string& e) { AdMobReward_OnAdFailedToLoad(e); });
        AdMobReward->onUserEarnedReward = first_.onFrameLoop([this] { AdMobReward_OnUserEarnedReward(); });
        AdMobReward->load();
        world().log.line(std::string("The ad mob reward has been loaded ? = ") + trueFalse(AdMobReward->isLoaded()));
        return;
    }
    if (!GGAds) return;
    services::SecondAdRewarded* ad = GGAds->loadRewarded(ADM_REWARD_AD_ID);
    World* w = &world();
    // The flag and the game's permission to continue change together: both on after a load, both
    // off after a failure.
    ad->onLoaded = [this] {
        REWARD_AD_LOADED = true;
        setCanContinue(true);
    };
    ad->onFailedToLoad = [this, w](const std::string& message) {
        REWARD_AD_LOADED = false;
        w->log.line("On ad Failed to load: " + message);
        setCanContinue(false);
    };
}

void AdManager::DisplayRewardAd() {
    // The flag starts true before any advertisement object exists; showing then takes the
    // "not loaded" branch instead of showing nothing while promising a continue.
    bool present = USE_ADMOB ? AdMobReward && AdMobReward->isLoaded() : GGAds && GGAds->rewardedLoaded();
    // Offered, but no network has one to show (none loaded yet, offline): the house advertisement
    // plays instead, so an offered continue always works.
    if (REWARD_AD_LOADED && !present && showHouseAd()) {
        // The house advertisement is now on screen; its closing calls GiveReward, which settles
        // the outcome and clears the flag.
        setCanContinue(true);
        return;
    }
    // Reached with the flag still true when the house advertisement could not be shown either,
    // because there is no overlay or it is already showing something.
    if (!REWARD_AD_LOADED || !present) {
        world().log.line("The reward ad failed to load");
        setCanContinue(false);
        REWARD_AD_LOADED = false;
        return;
    }
    if (USE_ADMOB)
        AdMobReward->show();
    else
        GGAds->showRewarded([this](bool earned) { GiveReward(earned); });
    setCanContinue(true);
}

// Ends a rewarded advertisement of the second network or the house; the first network goes through
// AdMobReward_OnAdClosed. Both outcomes clear the flag, so that the next request loads a fresh
// advertisement.
void AdManager::GiveReward(bool canReward) {
    if (!canReward) {
        world().log.line("bhak choo");
        Analytics::Log(world(), "AdRewardClose");
        REWARD_AD_LOADED = false;
        AdOutcomes::current().DidNotContinue();
        return;
    }
    world().log.line("The reward has been given successfully");
    Analytics::Log(world(), "AdRewardGranted");
    AdOutcomes::current().continueAfterReward();
    REWARD_AD_LOADED = false;
}

void AdManager::AdMobReward_OnAdLoaded() {
    world().log.line("The ad mob reward has been loaded");
    REWARD_AD_LOADED = true;
    setCanContinue(true);
}

void AdManager::AdMobReward_OnAdFailedToLoad(const std::string& error) {
    REWARD_AD_LOADED = false;
    world().log.line("Ad mob reward failed to load = " + error);
    setCanContinue(false);
}

void AdManager::AdMobReward_OnUserEarnedReward() {
    world().log.line("Ad mob reward can be given now");
    // Only remembers that the reward was earned. The game continues when the advertisement closes,
    // not while it still covers the screen.
    AdMob_canReward = true;
}

void AdManager::AdMobReward_OnAdClosed() {
    if (!AdMob_canReward) {
        REWARD_AD_LOADED = false;
        return;
    }
    // Reset before the continuation, so the reward counts once and the next advertisement starts
    // unearned.
    AdMob_canReward = false;
    World* w = &world();
    // The continuation is handed to the network's own executor, and the ready flag stays set until
    // that has run.
    first_.network()->runOnFrameLoop([this, w] {
        w->log.line("The reward has been given successfully");
        AdOutcomes::current().continueAfterReward();
        REWARD_AD_LOADED = false;
    });
}

// [SECTION] the house advertisement

bool AdManager::showHouseAd() {
    // One card at a time: a refusal here sends DisplayRewardAd to its "not loaded" branch.
    if (!overlay_ || overlay_->showing()) return false;
    // A blade of the shop other than the first, a different one each time.
    std::string item = "Ember";
    int index = 1;
    const AdOutcomes& game = AdOutcomes::current();
    if (int blades = game.shopBlades(); blades > 1) {
        // Cycles through the indices 1 to blades - 1. With 4 blades, successive advertisements use
        // 1, 2, 3 and then 1 again. With one blade or none, index 1 and the name "Ember" remain.
        index = 1 + houseAdsShown_ % (blades - 1);
        if (const GameObject* blade = game.shopBlade(index)) item = blade->name();
    }
    // Counts advertisements shown, whether or not they are watched to the end; the count picks the
    // next blade.
    ++houseAdsShown_;
    world().log.line("Showing the house ad");
    world().trace.emit("ad", {{"network", "house"}, {"kind", "rewarded"}, {"action", "show"}});
    World* w = &world();
    overlay_->showHouse(item, "blade_icon_" + std::to_string(index), [this, w](bool earned) {
        w->trace.emit("ad", {{"network", "house"}, {"kind", "rewarded"}, {"action", earned ? "watched" : "closed"}});
        GiveReward(earned);
    });
    return true;
}

bool AdManager::adOnScreen() const { return overlay_ && overlay_->showing(); }

bool AdManager::houseAdShowing() const { return overlay_ && overlay_->showingHouse(); }

bool AdManager::driveHouseAd(std::string_view event, std::string& error) {
    if (!overlay_) return error = "no ad is showing", false;
    return overlay_->driveHouse(event, error);
}

// The order is a contract with resume, which reads the values back by position: five flags as 0 or
// 1, then the count of house advertisements.
std::vector<int64_t> AdManager::carried() const {
    return {USE_ADMOB, INTER_AD_CLOSED, INTER_AD_LOADED, REWARD_AD_LOADED, AdMob_canReward, houseAdsShown_};
}

bool AdManager::resume(const std::vector<int64_t>& c) {
    // Everything is checked before the first assignment, so a refused list changes nothing. The
    // upper bound keeps the count within int for the cast below.
    if (c.size() != 6 || c[5] < 0 || c[5] > INT32_MAX) return false;
    for (size_t i = 0; i < 5; ++i)
        if (c[i] != 0 && c[i] != 1) return false;
    USE_ADMOB = c[0];
    INTER_AD_CLOSED = c[1];
    INTER_AD_LOADED = c[2];
    REWARD_AD_LOADED = c[3];
    AdMob_canReward = c[4];
    houseAdsShown_ = int(c[5]);
    return true;
}

// Offers the visitor the network choice, the first network's ids and the ready flags.
// AdMob_canReward and houseAdsShown_ are left out and travel through carried() instead.
void AdManager::fields(FieldVisitor& in) {
    in.field("USE_ADMOB", USE_ADMOB);
    in.field("ADMOB_BANNER", ADMOB_BANNER);
    in.field("ADMOB_INTER", ADMOB_INTER);
    in.field("ADMOB_REWARD", ADMOB_REWARD);
    in.field("INTER_AD_CLOSED", INTER_AD_CLOSED);
    in.field("INTER_AD_LOADED", INTER_AD_LOADED);
    in.field("REWARD_AD_LOADED", REWARD_AD_LOADED);
}

}  // namespace zest
