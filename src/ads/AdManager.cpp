#include "ads/AdManager.hpp"

#include "engine/Inspect.hpp"
#include "engine/World.hpp"
#include "game/GameManager.hpp"

namespace zest {

AdManager* AdManager::instance = nullptr;

AdManager::~AdManager() {
    if (instance == this) instance = nullptr;
}

void AdManager::Awake() {
    if (instance && instance != this) {
        world().Destroy(gameObject());
        return;
    }
    instance = this;
    world().DontDestroyOnLoad(gameObject());
}

void AdManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void AdManager::RequestInterstitialAd() {
    if (GameManager::instance) GameManager::instance->requestedInterstitialAd = true;
}

void AdManager::DisplayInterstitialAd() {
    if (!INTER_AD_LOADED) return;
    INTER_AD_LOADED = false;
}

void AdManager::RequestRewardAd() {
    if (GameManager::instance) GameManager::instance->requestedRewardAd = true;
}

void AdManager::DisplayRewardAd() {
    if (!REWARD_AD_LOADED) return;
    world().trace.emit("ad", {{"kind", "rewarded"}, {"event", "show"}});
}

bool AdManager::inspect(Inspector& in) const {
    in.field("USE_ADMOB", USE_ADMOB);
    in.field("INTER_AD_CLOSED", INTER_AD_CLOSED);
    in.field("INTER_AD_LOADED", INTER_AD_LOADED);
    in.field("REWARD_AD_LOADED", REWARD_AD_LOADED);
    return true;
}

}  // namespace zest
