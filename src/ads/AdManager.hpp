#pragma once
// The ad manager: loads an advertisement when the game controller asks (once per game), keeps one
// flag per kind saying whether one is ready and shows it when asked. It keeps itself alive across
// scene loads, with its flags.
#include "engine/Behaviour.hpp"

namespace zest {

class AdManager : public Behaviour {
    ZEST_COMPONENT(AdManager)
public:
    static AdManager* instance;

    ~AdManager() override;

    bool USE_ADMOB = false;
    bool INTER_AD_CLOSED = false;
    bool INTER_AD_LOADED = false;
    bool REWARD_AD_LOADED = true;

    void Awake() override;
    void OnDestroy() override;

    void RequestInterstitialAd();
    void DisplayInterstitialAd();
    void RequestRewardAd();
    void DisplayRewardAd();

    bool inspect(Inspector& in) const override;
};

}  // namespace zest
