#pragma once
// The two ad networks, as wide as the game uses them.
//
// The first network may deliver its events on another thread: handlers must only set flags and log,
// and hand anything that changes the game to `runOnFrameLoop`, which runs it in the next frame.
// The second network delivers every event and completion on the frame loop. Objects a network
// returns stay valid as long as the network does.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zest::services {

struct AdSize {
    int width = 320;
    int height = 50;
    static AdSize fullBanner() { return {468, 60}; }
};
enum class AdPosition : uint8_t { Bottom, Top };

// [SECTION] first network

class FirstAdInterstitial {
public:
    virtual ~FirstAdInterstitial() = default;
    std::function<void()> onLoaded;
    std::function<void()> onClosed;
    std::function<void(const std::string& error)> onFailedToLoad;
    virtual void load() = 0;  ///< with a default ad request
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class FirstAdRewarded {
public:
    virtual ~FirstAdRewarded() = default;
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onFailedToLoad;
    std::function<void()> onClosed;
    std::function<void()> onUserEarnedReward;
    virtual void load() = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class FirstAdBanner {
public:
    virtual ~FirstAdBanner() = default;
    virtual void load() = 0;
    virtual void destroy() = 0;
    virtual bool destroyed() const = 0;
};

class FirstAdNetwork {
public:
    virtual ~FirstAdNetwork() = default;
    virtual void initialize(std::function<void(const std::string& status)> done) = 0;
    virtual AdSize adaptiveBannerSize(int screenWidthPixels) const = 0;
    virtual std::shared_ptr<FirstAdBanner> createBanner(const std::string& unitId, AdSize size, AdPosition pos) = 0;
    virtual std::shared_ptr<FirstAdInterstitial> createInterstitial(const std::string& unitId) = 0;
    virtual std::shared_ptr<FirstAdRewarded> createRewarded(const std::string& unitId) = 0;
    /// Thread-safe: runs `action` on the frame loop in the next frame.
    virtual void runOnFrameLoop(std::function<void()> action) = 0;
};

// [SECTION] second network

class SecondAdInterstitial {
public:
    virtual ~SecondAdInterstitial() = default;
    std::function<void()> onLoaded;
    std::function<void()> onClosed;
    std::function<void(const std::string& message)> onFailedToLoad;
    virtual bool isLoaded() const = 0;
};

class SecondAdRewarded {
public:
    virtual ~SecondAdRewarded() = default;
    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    virtual bool isLoaded() const = 0;
};

class SecondAdNetwork {
public:
    virtual ~SecondAdNetwork() = default;
    virtual void initialize(bool installTracking) = 0;
    /// Creates a banner only when there is none.
    virtual void loadBanner(const std::string& unitId, AdSize size, AdPosition pos) = 0;
    virtual bool hasBanner() const = 0;
    virtual void destroyBanner() = 0;
    /// Replaces the current interstitial with a new one and loads it.
    virtual SecondAdInterstitial* loadInterstitial(const std::string& unitId) = 0;
    virtual SecondAdInterstitial* interstitial() = 0;
    virtual void showInterstitial() = 0;  ///< only if one exists and is loaded
    virtual SecondAdRewarded* loadRewarded(const std::string& unitId) = 0;
    /// The current rewarded advertisement is loaded and not yet shown.
    virtual bool rewardedLoaded() const = 0;
    /// Shows the rewarded ad if one is loaded; `done(earned)` runs when it closes. Without a loaded
    /// one nothing is shown and `done` never runs.
    virtual void showRewarded(std::function<void(bool earned)> done) = 0;
};

// [SECTION] placeholder ads

/// Shows and ends placeholder advertisements of simulated networks: the game's placeholder card,
/// the simulator's `ad` command and tests drive it.
class AdDriver {
public:
    virtual ~AdDriver() = default;
    /// "loaded" / "failed": finish every pending ad load that way now; "shown": only checks that
    /// one shows; "watched": the showing ad was watched to the end (reward earned) and closes;
    /// "closed": it closes without the reward. False with `error` when the event does not apply.
    virtual bool drive(std::string_view event, std::string& error) = 0;
    /// Kind of the ad on screen ("interstitial", "rewarded") or "" when none shows.
    virtual std::string showing() const = 0;
    /// Called when a placeholder ad opens (true) or closes (false), with its kind.
    std::function<void(bool open, const std::string& kind)> onPresentation;
};

}  // namespace zest::services
