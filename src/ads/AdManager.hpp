#pragma once
// The ad manager: banner, interstitial and rewarded advertisements from one of two ad networks
// (the first when USE_ADMOB is true). It loads an advertisement when the game controller asks (once
// per game), keeps one flag per kind saying whether one is ready, shows it when asked, and after a
// rewarded advertisement continues the game or declines the continue. It keeps itself alive across
// scene loads, with its flags and loaded advertisements.
//
// The first network may call back from another thread. Its events are queued by its adapter and
// handled here on the frame loop, at the start of the next Update, so every flag is only ever
// touched by the frame loop; the continuation after an earned reward goes through the network's
// own executor as well.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/FirstNetworkAdapter.hpp"
#include "engine/core/Behaviour.hpp"

namespace zest {

class AdOverlay;

namespace services {
class SecondAdNetwork;
class FirstAdBanner;
class FirstAdInterstitial;
class FirstAdRewarded;
}  // namespace services

class AdManager : public Behaviour {
    ZEST_COMPONENT(AdManager)
public:
    static AdManager* instance;

    ~AdManager() override;

    bool USE_ADMOB = false;
    std::string ADMOB_BANNER;
    std::string ADMOB_INTER;
    std::string ADMOB_REWARD;
    bool INTER_AD_CLOSED = false;
    bool INTER_AD_LOADED = false;
    bool REWARD_AD_LOADED = true;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void updateAdMobBool(bool useAdMob);
    void DisplayBannerAd();
    void RequestInterstitialAd();
    void HandleAdMobInterLoad();
    void DisplayInterstitialAd();
    void RequestRewardAd();
    void DisplayRewardAd();
    void GiveReward(bool canReward);

    /// An advertisement covers the game (a network's placeholder card or the house ad): the game
    /// waits with a new game's lead-in until it closes.
    bool adOnScreen() const;
    /// The house advertisement is on screen, and how a tool ends it ("watched", "closed").
    bool houseAdShowing() const;
    bool driveHouseAd(std::string_view event, std::string& error);

    /// What it keeps across scene loads that play depends on (its flags, the house ads shown), for a
    /// recording that starts at a later build of the game scene; `resume` takes it back (false for
    /// values that are not one).
    std::vector<int64_t> carried() const;
    bool resume(const std::vector<int64_t>& carried);

    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override;

private:
    bool showHouseAd();
    void AdMobReward_OnAdLoaded();
    void AdMobReward_OnAdFailedToLoad(const std::string& error);
    void AdMobReward_OnAdClosed();
    void AdMobReward_OnUserEarnedReward();
    void setCanContinue(bool v);

    services::SecondAdNetwork* GGAds = nullptr;
    FirstNetworkAdapter first_;
    std::shared_ptr<services::FirstAdBanner> AdMobBanner;
    std::shared_ptr<services::FirstAdInterstitial> AdMobInter;
    std::shared_ptr<services::FirstAdRewarded> AdMobReward;
    std::string ADM_BANNER_AD_ID;
    std::string ADM_INTER_AD_ID;
    std::string ADM_REWARD_AD_ID;
    bool AdMob_canReward = false;
    AdOverlay* overlay_ = nullptr;
    int houseAdsShown_ = 0;
};

}  // namespace zest
