/*
 * Simulates two ad networks in one object that is also the driver ending loads and showings on
 * command. A load passes through `startLoad`, which reports it by its plan or parks it in
 * `pending_` until `drive` settles it. A showing starts in `open` and ends in `close`, which runs
 * the actions the ad left there. When the scenario is threaded, first-network callbacks can arrive
 * on the worker thread, and the game returns to the frame loop through `runOnFrameLoop`.
 */
#pragma once
// The two ad networks and the driver of their placeholder ads: loads finish by the scenario's plan or
// when the driver says so; one ad is on screen at a time until the driver closes or watches it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Ads.hpp"
#include "platform/services/simulated/Delivery.hpp"

namespace zest::services::sim {

// [SECTION] ads

struct AdsState;

/// One pending load of either network, finished by its plan or by the driver.
struct PendingLoad {
    // Holds the `report` wrapper made in `startLoad`, so calling it writes the trace event as well
    // as telling the ad.
    std::function<void(bool ok, const std::string& error)> finish;
};

class SimAds;

// The game owns the first network's ad objects and may drop one while its load or its showing is
// still under way (a scene load, a new ad made in its place): what comes back then finds it gone.
class SimFirstInterstitial : public FirstAdInterstitial, public std::enable_shared_from_this<SimFirstInterstitial> {
public:
    // The object has to be owned by a shared pointer, as `createInterstitial` makes it; otherwise
    // `weak_from_this` would give an empty pointer and results would be dropped.
    SimFirstInterstitial(SimAds& ads, std::string unit) : ads_(ads), unit_(std::move(unit)) {}
    void load() override;
    bool isLoaded() const override { return loaded_; }
    void show() override;
    // The flag is cleared before the handler runs, so `onClosed` already sees the ad as used up.
    void closed() {
        loaded_ = false;
        if (onClosed) onClosed();
    }
    SimAds& ads_;
    std::string unit_;
    bool loaded_ = false;
};

class SimFirstRewarded : public FirstAdRewarded, public std::enable_shared_from_this<SimFirstRewarded> {
public:
    SimFirstRewarded(SimAds& ads, std::string unit) : ads_(ads), unit_(std::move(unit)) {}
    void load() override;
    bool isLoaded() const override { return loaded_; }
    void show() override;
    SimAds& ads_;
    std::string unit_;
    bool loaded_ = false;
};

// Leaves only trace events: a load delivers no result, and a repeated `destroy` is ignored, so
// each banner traces its destruction at most once.
class SimFirstBanner : public FirstAdBanner {
public:
    SimFirstBanner(Shared& s, std::string unit) : s_(s), unit_(std::move(unit)) {}
    void load() override {
        s_.emit("ad", {{"network", "first"}, {"kind", "banner"}, {"action", "load"}, {"unit", unit_}});
    }
    void destroy() override {
        if (destroyed_) return;
        destroyed_ = true;
        s_.emit("ad", {{"network", "first"}, {"kind", "banner"}, {"action", "destroy"}, {"unit", unit_}});
    }
    bool destroyed() const override { return destroyed_; }

private:
    Shared& s_;
    std::string unit_;
    bool destroyed_ = false;
};

// The second network's ads hold just their state; `SimAds` sets the flag and calls their handlers.
class SimSecondInterstitial : public SecondAdInterstitial {
public:
    bool isLoaded() const override { return loaded_; }
    bool loaded_ = false;
};
class SimSecondRewarded : public SecondAdRewarded {
public:
    bool isLoaded() const override { return loaded_; }
    bool loaded_ = false;
};

// Ownership differs between the networks: first-network ads are shared pointers handed to the
// game, while second-network ads stay owned here and the game gets raw pointers. First-network ads
// keep a reference to this object or to the shared state, so both must outlive them.
class SimAds : public FirstAdNetwork, public SecondAdNetwork, public AdDriver {
public:
    explicit SimAds(Shared& s) : s_(s) {}

    // -- first network
    void initialize(std::function<void(const std::string&)> done) override {
        // Copied now, so the callback does not read the scenario when it runs on the worker
        // thread.
        std::string status = s_.sc.firstInitStatus;
        deliverFirst(1, [status, done = std::move(done)] { done(status); });
    }
    AdSize adaptiveBannerSize(int screenWidthPixels) const override {
        int w = screenWidthPixels > 0 ? screenWidthPixels : 320;
        // The height is an eighth of the width, kept from 50 to 90: 1080 gives 135 and is cut to
        // 90, 480 gives 60, and 320 gives 40 and is raised to 50.
        return {w, std::max(50, std::min(90, w / 8))};
    }
    std::shared_ptr<FirstAdBanner> createBanner(const std::string& unit, AdSize, AdPosition) override {
        return std::make_shared<SimFirstBanner>(s_, unit);
    }
    std::shared_ptr<FirstAdInterstitial> createInterstitial(const std::string& unit) override {
        return std::make_shared<SimFirstInterstitial>(*this, unit);
    }
    std::shared_ptr<FirstAdRewarded> createRewarded(const std::string& unit) override {
        return std::make_shared<SimFirstRewarded>(*this, unit);
    }
    // The queue has its own lock, so a callback on the worker thread may call this; the action
    // runs at the next poll.
    void runOnFrameLoop(std::function<void()> action) override { s_.queue.post(1, std::move(action)); }

    // -- second network
    void initialize(bool) override {}
    void loadBanner(const std::string& unit, AdSize, AdPosition) override {
        // The network holds one banner: another load is ignored, without a trace event, until
        // `destroyBanner`.
        if (secondBanner_) return;
        secondBanner_ = true;
        s_.emit("ad", {{"network", "second"}, {"kind", "banner"}, {"action", "load"}, {"unit", unit}});
    }
    bool hasBanner() const override { return secondBanner_; }
    void destroyBanner() override {
        if (!secondBanner_) return;
        secondBanner_ = false;
        s_.emit("ad", {{"network", "second"}, {"kind", "banner"}, {"action", "destroy"}});
    }
    SecondAdInterstitial* loadInterstitial(const std::string& unit) override {
        // The previous interstitial is destroyed here, so a pointer returned by an earlier call
        // must not be used after this.
        secondInter_ = std::make_unique<SimSecondInterstitial>();
        SimSecondInterstitial* ad = secondInter_.get();
        startLoad(
            "second", "interstitial", unit, s_.sc.secondLoad,
            [this, ad](bool ok, const std::string& err) {
                if (secondInter_.get() != ad) return;  // replaced meanwhile
                ad->loaded_ = ok;
                if (ok && ad->onLoaded) ad->onLoaded();
                if (!ok && ad->onFailedToLoad) ad->onFailedToLoad(err);
            },
            false);
        return ad;
    }
    SecondAdInterstitial* interstitial() override { return secondInter_.get(); }
    void showInterstitial() override {
        if (!secondInter_ || !secondInter_->loaded_) return;
        open(
            "second", "interstitial",
            [this] {
                if (!secondInter_) return;
                secondInter_->loaded_ = false;
                if (secondInter_->onClosed) secondInter_->onClosed();
            },
            nullptr);
    }
    SecondAdRewarded* loadRewarded(const std::string& unit) override {
        // Earlier rewarded ads stay in the list, so a late result can still be written through its
        // `ad` pointer; only the newest one can be shown.
        secondRewards_.push_back(std::make_unique<SimSecondRewarded>());
        SimSecondRewarded* ad = secondRewards_.back().get();
        currentSecondReward_ = ad;
        startLoad(
            "second", "rewarded", unit, s_.sc.secondLoad,
            [ad](bool ok, const std::string& err) {
                ad->loaded_ = ok;
                if (ok && ad->onLoaded) ad->onLoaded();
                if (!ok && ad->onFailedToLoad) ad->onFailedToLoad(err);
            },
            false);
        return ad;
    }
    bool rewardedLoaded() const override { return currentSecondReward_ && currentSecondReward_->loaded_; }
    void showRewarded(std::function<void(bool)> done) override {
        SimSecondRewarded* ad = currentSecondReward_;
        if (!ad || !ad->loaded_) return;
        ad->loaded_ = false;
        // Shared by the two actions below. `close` runs the earn action before the close action,
        // so `done` receives true after "watched" and false after "closed".
        auto earned = std::make_shared<bool>(false);
        open(
            "second", "rewarded", [earned, done = std::move(done)] { done(*earned); }, [earned] { *earned = true; });
    }

    // -- driver
    bool drive(std::string_view event, std::string& error) override {
        if (event == "loaded" || event == "failed") {
            if (pending_.empty()) return error = "no ad is loading", false;
            // Taken out before the handlers run, because a handler may start another manual load.
            // That one lands in the emptied `pending_` and waits for the next event instead of
            // changing the list being walked.
            auto list = std::move(pending_);
            pending_.clear();
            for (auto& p : list) p.finish(event == "loaded", event == "loaded" ? "" : "No fill");
            return true;
        }
        // Changes nothing; it only tells whether an ad is on screen.
        if (event == "shown") {
            if (showing_.empty()) return error = "no ad is showing", false;
            return true;
        }
        if (event == "watched" || event == "closed") {
            if (showing_.empty()) return error = "no ad is showing", false;
            if (event == "watched" && showingKind_ != "rewarded")
                return error = "only a rewarded ad can be watched for a reward", false;
            close(event == "watched");
            return true;
        }
        error = "unknown ad event \"" + std::string(event) + "\" (loaded, failed, shown, watched, closed)";
        return false;
    }
    // Gives the kind, such as "rewarded", and not the network kept in `showing_`; it is empty when
    // no ad is on screen.
    std::string showing() const override { return showingKind_; }

    // -- shared by the ad objects
    void startLoad(const char* network, const char* kind, const std::string& unit, const Plan& plan,
                   std::function<void(bool, const std::string&)> finish, bool first) {
        s_.emit("ad", {{"network", network}, {"kind", kind}, {"action", "load"}, {"unit", unit}});
        bool offLoop = first && s_.sc.firstThreaded;
        // Both the plan and the driver end a load through this wrapper, so the trace looks the
        // same either way. With `offLoop` the event appears at the next poll, while `finish` runs
        // at once on the calling thread.
        auto report = [this, network, kind, offLoop, finish = std::move(finish)](bool ok, const std::string& err) {
            // The trace belongs to the frame loop: from another thread the event is handed over.
            if (offLoop)
                s_.queue.post(0, [this, network, kind, ok] {
                    s_.emit("ad", {{"network", network}, {"kind", kind}, {"action", ok ? "loaded" : "failed"}});
                });
            else
                s_.emit("ad", {{"network", network}, {"kind", kind}, {"action", ok ? "loaded" : "failed"}});
            finish(ok, err);
        };
        // The plan's frames and error text play no part here; `drive` supplies the outcome.
        if (plan.result == "manual") {
            pending_.push_back({report});
            return;
        }
        // Results other than "ok", for instance "cancelled", are reported as a failed load, with
        // "No fill" when the plan has no error text.
        bool ok = plan.result == "ok";
        std::string err = plan.error.empty() ? "No fill" : plan.error;
        if (first)
            deliverFirst(plan.frames, [report, ok, err] { report(ok, err); });
        else
            s_.queue.post(plan.frames, [report, ok, err] { report(ok, err); });
    }
    /// First-network events: on the frame loop, or from another thread when the scenario says so.
    void deliverFirst(int frames, std::function<void()> fn) {
        if (!s_.sc.firstThreaded) {
            s_.queue.post(frames, std::move(fn));
            return;
        }
        // The frame count is not used on this path: the worker runs actions in the order they were
        // posted, as soon as it gets to them.
        worker_.post(std::move(fn));
    }
    void open(const char* network, const std::string& kind, std::function<void()> onClose,
              std::function<void()> onEarn) {
        // State and actions are in place before `onPresentation` is called, so a listener can
        // already ask `showing`.
        showing_ = network;
        showingKind_ = kind;
        closeAction_ = std::move(onClose);
        earnAction_ = std::move(onEarn);
        s_.emit("ad", {{"network", network}, {"kind", kind}, {"action", "show"}});
        if (onPresentation) onPresentation(true, kind);
    }
    void close(bool earned) {
        // Everything is taken out and cleared before any callback runs, so a handler can open the
        // next ad without this call wiping its state.
        std::string network = showing_, kind = showingKind_;
        auto closeAction = std::move(closeAction_);
        auto earnAction = std::move(earnAction_);
        showing_.clear();
        showingKind_.clear();
        s_.emit("ad", {{"network", network}, {"kind", kind}, {"action", earned ? "watched" : "closed"}});
        if (onPresentation) onPresentation(false, kind);
        auto finish = [earned, earnAction = std::move(earnAction), closeAction = std::move(closeAction)] {
            if (earned && earnAction) earnAction();
            if (closeAction) closeAction();
        };
        if (network == "first" && s_.sc.firstThreaded)
            worker_.post(std::move(finish));
        else
            finish();
    }

    Shared& s_;
    const Plan& firstPlan() const { return s_.sc.firstLoad; }

private:
    std::vector<PendingLoad> pending_;
    Worker worker_;
    // Network and kind of the ad on screen; `open` sets them together and `close` empties both.
    std::string showing_, showingKind_;
    std::function<void()> closeAction_, earnAction_;
    bool secondBanner_ = false;
    std::unique_ptr<SimSecondInterstitial> secondInter_;
    std::vector<std::unique_ptr<SimSecondRewarded>> secondRewards_;
    // Points at an ad owned by `secondRewards_`, where growing the list does not move the ads
    // themselves; null until the first rewarded load.
    SimSecondRewarded* currentSecondReward_ = nullptr;
};
}  // namespace zest::services::sim
