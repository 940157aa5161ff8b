/*
 * Gives the first network's interstitial and rewarded ads their loading and showing by passing
 * callbacks to the `SimAds` that made them. The callbacks hold weak pointers, so a result for an
 * ad the game has dropped does nothing.
 */
#include "platform/services/simulated/SimAds.hpp"

#include <algorithm>

namespace zest::services::sim {

namespace {

/// Finishes a first-network load on its ad object, if the game still holds it.
template <class Ad>
std::function<void(bool, const std::string&)> finishFirstLoad(std::weak_ptr<Ad> self) {
    return [self](bool ok, const std::string& err) {
        auto ad = self.lock();
        if (!ad) return;
        // Set before the handlers run, so the game can call `show` from inside `onLoaded`.
        ad->loaded_ = ok;
        if (ok && ad->onLoaded) ad->onLoaded();
        if (!ok && ad->onFailedToLoad) ad->onFailedToLoad(err);
    };
}

}  // namespace

void SimFirstInterstitial::load() {
    loaded_ = false;
    ads_.startLoad("first", "interstitial", unit_, ads_.firstPlan(), finishFirstLoad(weak_from_this()), true);
}
void SimFirstInterstitial::show() {
    if (!loaded_) return;
    std::weak_ptr<SimFirstInterstitial> self = weak_from_this();
    ads_.open(
        "first", "interstitial",
        [self] {
            if (auto ad = self.lock()) ad->closed();
        },
        nullptr);
}
void SimFirstRewarded::load() {
    loaded_ = false;
    ads_.startLoad("first", "rewarded", unit_, ads_.firstPlan(), finishFirstLoad(weak_from_this()), true);
}
void SimFirstRewarded::show() {
    if (!loaded_) return;
    // Used up as soon as it is shown, whereas the interstitial stays loaded until `closed` runs.
    loaded_ = false;
    std::weak_ptr<SimFirstRewarded> self = weak_from_this();
    ads_.open(
        "first", "rewarded",
        [self] {
            if (auto ad = self.lock(); ad && ad->onClosed) ad->onClosed();
        },
        [self] {
            if (auto ad = self.lock(); ad && ad->onUserEarnedReward) ad->onUserEarnedReward();
        });
}
}  // namespace zest::services::sim
