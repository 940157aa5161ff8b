#include "platform/services/simulated/SimulatedServices.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/Trace.hpp"
#include "platform/services/Ads.hpp"
#include "platform/services/Analytics.hpp"
#include "platform/services/AuthService.hpp"
#include "platform/services/CloudDatabase.hpp"
#include "platform/services/GameService.hpp"
#include "platform/services/PushMessaging.hpp"
#include "platform/services/RemoteConfig.hpp"

namespace zest::services {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// [SECTION] the scenario

namespace {

/// How one kind of call is answered.
struct Plan {
    std::string result = "ok";
    int frames = 1;
    std::string error;
};

struct Scenario {
    Plan connectivity;
    bool gameSignedIn = false;
    Plan gameSignIn;
    std::string displayName = "Player";
    std::string gameUserId = "g-0001";
    std::string authCode = "sim-auth-code";
    Plan reportScore;
    DependencyStatus dependencies = DependencyStatus::Available;
    int dependencyFrames = 1;
    Plan authSignIn;
    std::string authUserId = "u-0001";
    std::string authDisplayName;  // empty: the game service's display name
    struct Node {
        std::string owner;
        std::string json;
    };
    std::map<std::string, Node> nodes;
    Plan cloudRead, cloudWrite;
    int configDefaultsFrames = 1;
    Plan fetch;
    std::map<std::string, ConfigValue> remoteValues;
    int activateFrames = 1;
    std::string firstInitStatus = "Ready";
    Plan firstLoad;
    bool firstThreaded = false;
    Plan secondLoad;
};

const char* const kResults[] = {"ok", "failed", "cancelled", "throttled", "pending", "manual"};

bool readPlan(const json& j, const char* key, Plan& plan, std::string& error) {
    if (!j.contains(key)) return true;
    const json& p = j[key];
    if (!p.is_object()) {
        error = std::string("\"") + key + "\" must be an object";
        return false;
    }
    if (p.contains("result")) {
        if (!p["result"].is_string()) {
            error = std::string("\"") + key + ".result\" must be a string";
            return false;
        }
        plan.result = p["result"].get<std::string>();
        bool known = false;
        for (const char* r : kResults) known |= plan.result == r;
        if (!known) {
            error = std::string("\"") + key + ".result\" is not one of ok, failed, cancelled, throttled, pending, manual";
            return false;
        }
    }
    if (p.contains("frames")) {
        if (!p["frames"].is_number_integer() || p["frames"].get<int64_t>() < 0 || p["frames"].get<int64_t>() > 1000000) {
            error = std::string("\"") + key + ".frames\" must be a whole number from 0";
            return false;
        }
        plan.frames = p["frames"].get<int>();
    }
    if (p.contains("error")) {
        if (!p["error"].is_string()) {
            error = std::string("\"") + key + ".error\" must be a string";
            return false;
        }
        plan.error = p["error"].get<std::string>();
    }
    return true;
}

bool readString(const json& j, const char* key, std::string& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) {
        error = std::string("\"") + key + "\" must be a string";
        return false;
    }
    out = j[key].get<std::string>();
    return true;
}

bool section(const json& root, const char* key, const json*& out, std::string& error) {
    static const json empty = json::object();
    out = &empty;
    if (!root.contains(key)) return true;
    if (!root[key].is_object()) {
        error = std::string("\"") + key + "\" must be an object";
        return false;
    }
    out = &root[key];
    return true;
}

bool parseScenario(const json& root, Scenario& s, std::string& error) {
    if (!root.is_object()) {
        error = "a services scenario is a JSON object";
        return false;
    }
    const json* sec;
    if (!readPlan(root, "connectivity", s.connectivity, error)) return false;

    if (!section(root, "gameService", sec, error)) return false;
    if (sec->contains("signedIn")) {
        if (!(*sec)["signedIn"].is_boolean()) return error = "\"gameService.signedIn\" must be true or false", false;
        s.gameSignedIn = (*sec)["signedIn"].get<bool>();
    }
    if (!readPlan(*sec, "signIn", s.gameSignIn, error) || !readPlan(*sec, "reportScore", s.reportScore, error) ||
        !readString(*sec, "displayName", s.displayName, error) || !readString(*sec, "userId", s.gameUserId, error) ||
        !readString(*sec, "authCode", s.authCode, error))
        return false;

    if (!section(root, "dependencies", sec, error)) return false;
    if (sec->contains("status")) {
        if (!(*sec)["status"].is_string() || !parseDependencyStatus((*sec)["status"].get<std::string>(), s.dependencies))
            return error = "\"dependencies.status\" must name a dependency status (e.g. Available)", false;
    }
    if (sec->contains("frames")) {
        if (!(*sec)["frames"].is_number_integer() || (*sec)["frames"].get<int64_t>() < 0)
            return error = "\"dependencies.frames\" must be a whole number from 0", false;
        s.dependencyFrames = (*sec)["frames"].get<int>();
    }

    if (!section(root, "auth", sec, error)) return false;
    if (!readPlan(*sec, "signIn", s.authSignIn, error) || !readString(*sec, "userId", s.authUserId, error) ||
        !readString(*sec, "displayName", s.authDisplayName, error))
        return false;

    if (!section(root, "cloud", sec, error)) return false;
    if (!readPlan(*sec, "read", s.cloudRead, error) || !readPlan(*sec, "write", s.cloudWrite, error)) return false;
    if (sec->contains("nodes")) {
        const json& nodes = (*sec)["nodes"];
        if (!nodes.is_object()) return error = "\"cloud.nodes\" must be an object of paths", false;
        for (auto& [path, node] : nodes.items()) {
            if (!node.is_object() || !node.contains("value"))
                return error = "cloud node \"" + path + "\" needs an object with \"value\"", false;
            Scenario::Node n;
            if (node.contains("owner")) {
                if (!node["owner"].is_string()) return error = "cloud node \"" + path + "\": owner must be a string", false;
                n.owner = node["owner"].get<std::string>();
            }
            n.json = node["value"].dump();
            s.nodes[path] = std::move(n);
        }
    }

    if (!section(root, "remoteConfig", sec, error)) return false;
    if (!readPlan(*sec, "fetch", s.fetch, error)) return false;
    Plan p;
    if (!readPlan(*sec, "defaults", p, error)) return false;
    s.configDefaultsFrames = p.frames;
    p = Plan{};
    if (!readPlan(*sec, "activate", p, error)) return false;
    s.activateFrames = p.frames;
    if (sec->contains("values")) {
        const json& values = (*sec)["values"];
        if (!values.is_object()) return error = "\"remoteConfig.values\" must be an object", false;
        for (auto& [k, v] : values.items()) {
            if (v.is_boolean())
                s.remoteValues[k] = ConfigValue::boolean(v.get<bool>());
            else if (v.is_string())
                s.remoteValues[k] = ConfigValue::string(v.get<std::string>());
            else
                return error = "remote value \"" + k + "\" must be a boolean or a string", false;
        }
    }

    if (!section(root, "firstAds", sec, error)) return false;
    if (!readPlan(*sec, "load", s.firstLoad, error) || !readString(*sec, "initStatus", s.firstInitStatus, error))
        return false;
    if (sec->contains("threaded")) {
        if (!(*sec)["threaded"].is_boolean()) return error = "\"firstAds.threaded\" must be true or false", false;
        s.firstThreaded = (*sec)["threaded"].get<bool>();
    }
    if (!section(root, "secondAds", sec, error)) return false;
    if (!readPlan(*sec, "load", s.secondLoad, error)) return false;
    return true;
}

Scenario offlineScenario() {
    Scenario s;
    Plan fail{"failed", 1, "no connection"};
    s.connectivity = fail;
    s.gameSignIn = fail;
    s.reportScore = fail;
    s.dependencies = DependencyStatus::Available;
    s.authSignIn = fail;
    s.cloudRead = fail;
    s.cloudWrite = fail;
    s.fetch = fail;
    s.firstInitStatus = "Offline";
    s.firstLoad = fail;
    s.secondLoad = fail;
    return s;
}

}  // namespace

const char* dependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

bool parseDependencyStatus(const std::string& name, DependencyStatus& out) {
    for (int i = 0; i <= int(DependencyStatus::UnavailableOther); ++i)
        if (name == dependencyStatusName(DependencyStatus(i))) {
            out = DependencyStatus(i);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] the services

namespace {

/// Results waiting for their frame. `post` may be called from any thread.
class FrameQueue {
public:
    void post(int frames, std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(m_);
        items_.push_back({frames, std::move(fn)});
    }
    void poll() {
        std::vector<std::function<void()>> due;
        {
            std::lock_guard<std::mutex> lock(m_);
            for (auto it = items_.begin(); it != items_.end();) {
                if (--it->frames <= 0) {
                    due.push_back(std::move(it->fn));
                    it = items_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& fn : due) fn();
    }

private:
    struct Item {
        int frames;
        std::function<void()> fn;
    };
    std::mutex m_;
    std::deque<Item> items_;
};

/// Runs actions on one thread of its own, like a network library's callback thread.
class Worker {
public:
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        if (t_.joinable()) t_.join();
    }
    void post(std::function<void()> fn) {
        {
            std::lock_guard<std::mutex> lock(m_);
            q_.push_back(std::move(fn));
            if (!t_.joinable()) t_ = std::thread([this] { run(); });
        }
        cv_.notify_all();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return stop_ || !q_.empty(); });
            if (q_.empty()) return;
            auto fn = std::move(q_.front());
            q_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> q_;
    std::thread t_;
    bool stop_ = false;
};

struct Shared {
    Scenario sc;
    FrameQueue queue;
    Trace* trace = nullptr;
    std::function<int64_t()> clock = [] { return int64_t(1704067200) * 1000000; };
    std::string authUser;  // signed-in user id of the authentication service
    void emit(std::string_view type, std::initializer_list<TraceField> fields) {
        if (trace) trace->emit(type, fields);
    }
};

class SimHttp : public Http {
public:
    explicit SimHttp(Shared& s) : s_(s) {}
    void get(const std::string& url, std::function<void(const HttpResult&)> done) override {
        Plan p = s_.sc.connectivity;
        pending_.push_back({p.frames, [p, done = std::move(done)] {
                                HttpResult r;
                                if (p.result == "ok") {
                                    r.ok = true;
                                    r.status = 204;
                                } else {
                                    r.error = p.error.empty() ? "no connection" : p.error;
                                }
                                done(r);
                            }});
        (void)url;
    }
    void poll() override {
        for (size_t i = 0; i < pending_.size();) {
            if (--pending_[i].frames <= 0) {
                auto fn = std::move(pending_[i].fn);
                pending_.erase(pending_.begin() + long(i));
                fn();
            } else {
                ++i;
            }
        }
    }

private:
    struct Item {
        int frames;
        std::function<void()> fn;
    };
    Shared& s_;
    std::vector<Item> pending_;
};

class SimGameService : public GameService {
public:
    explicit SimGameService(Shared& s) : s_(s) {}
    void configure(bool, bool, bool) override { configured_ = true; }
    bool isAuthenticated() const override { return configured_ && signedIn_; }
    void activate() override {}
    void authenticate(std::function<void(bool)> done) override {
        Plan p = s_.sc.gameSignIn;
        s_.queue.post(p.frames, [this, p, done = std::move(done)] {
            signedIn_ = p.result == "ok";
            if (signedIn_) code_ = s_.sc.authCode;
            done(signedIn_);
        });
    }
    std::string serverAuthCode() const override { return code_; }
    std::string displayName() const override { return signedIn_ ? s_.sc.displayName : ""; }
    std::string userId() const override { return signedIn_ ? s_.sc.gameUserId : ""; }
    void reportScore(int64_t score, const std::string& id, std::function<void(bool)> done) override {
        Plan p = s_.sc.reportScore;
        bool ok = signedIn_ && p.result == "ok";
        s_.emit("leaderboard", {{"id", id}, {"score", score}, {"ok", ok}});
        s_.queue.post(p.frames, [ok, done = std::move(done)] { done(ok); });
    }
    void showLeaderboards() override { s_.emit("leaderboard", {{"action", "show"}}); }
    void startSignedIn() { signedIn_ = s_.sc.gameSignedIn; }

private:
    Shared& s_;
    bool configured_ = false;
    bool signedIn_ = false;
    std::string code_;
};

class SimAuth : public AuthService {
public:
    SimAuth(Shared& s, SimGameService& game) : s_(s), game_(game) {}
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        DependencyStatus st = s_.sc.dependencies;
        s_.queue.post(s_.sc.dependencyFrames, [st, done = std::move(done)] { done(st); });
    }
    void signInWithServerAuthCode(const std::string& code, std::function<void(const AuthResult&)> done) override {
        Plan p = s_.sc.authSignIn;
        // A credential is only as good as its code: the game service's current one.
        bool validCode = !code.empty() && code == game_.serverAuthCode();
        s_.queue.post(p.frames, [this, p, validCode, done = std::move(done)] {
            AuthResult r;
            if (p.result == "cancelled") {
                r.status = TaskStatus::Canceled;
            } else if (p.result != "ok" || !validCode) {
                r.status = TaskStatus::Faulted;
                r.error = !validCode ? "invalid credential" : (p.error.empty() ? "sign-in failed" : p.error);
            } else {
                r.status = TaskStatus::Succeeded;
                r.user.userId = s_.sc.authUserId;
                r.user.displayName = s_.sc.authDisplayName.empty() ? s_.sc.displayName : s_.sc.authDisplayName;
                s_.authUser = r.user.userId;
            }
            done(r);
        });
    }
    std::string currentUserId() const override { return s_.authUser; }
    std::string describe() const override {
        return s_.authUser.empty() ? "AuthService(no user)" : "AuthService(user " + s_.authUser + ")";
    }

private:
    Shared& s_;
    SimGameService& game_;
};

class SimCloud : public CloudDatabase {
public:
    explicit SimCloud(Shared& s) : s_(s) {}
    void read(const std::string& path, std::function<void(const DbRead&)> done) override {
        Plan p = s_.sc.cloudRead;
        std::string user = s_.authUser;
        s_.queue.post(p.frames, [this, p, path, user, done = std::move(done)] {
            DbRead r;
            if (p.result == "cancelled") {
                r.status = TaskStatus::Canceled;
            } else if (p.result != "ok") {
                r.status = TaskStatus::Faulted;
                r.error = p.error.empty() ? "read failed" : p.error;
            } else if (user.empty()) {
                r.status = TaskStatus::Faulted;
                r.error = "permission denied: not signed in";
            } else {
                auto it = s_.sc.nodes.find(path);
                if (it != s_.sc.nodes.end() && !it->second.owner.empty() && it->second.owner != user) {
                    r.status = TaskStatus::Faulted;
                    r.error = "permission denied: not the owner";
                } else {
                    r.status = TaskStatus::Succeeded;
                    r.exists = it != s_.sc.nodes.end();
                    if (r.exists) r.json = it->second.json;
                }
            }
            s_.emit("cloud", {{"action", "read"}, {"path", path}, {"status", taskStatusName(r.status)}});
            done(r);
        });
    }
    void write(const std::string& path, const std::string& raw, std::function<void(TaskStatus, const std::string&)> done) override {
        Plan p = s_.sc.cloudWrite;
        std::string user = s_.authUser;
        s_.queue.post(p.frames, [this, p, path, raw, user, done = std::move(done)] {
            TaskStatus st = TaskStatus::Succeeded;
            std::string err;
            auto it = s_.sc.nodes.find(path);
            if (p.result == "cancelled") {
                st = TaskStatus::Canceled;
            } else if (p.result != "ok") {
                st = TaskStatus::Faulted;
                err = p.error.empty() ? "write failed" : p.error;
            } else if (user.empty() || (it != s_.sc.nodes.end() && !it->second.owner.empty() && it->second.owner != user)) {
                st = TaskStatus::Faulted;
                err = "permission denied";
            } else if (json::parse(raw, nullptr, false).is_discarded()) {
                st = TaskStatus::Faulted;
                err = "not JSON";
            } else {
                s_.sc.nodes[path] = Scenario::Node{user, raw};
            }
            s_.emit("cloud", {{"action", "write"}, {"path", path}, {"status", taskStatusName(st)}});
            if (done) done(st, err);
        });
    }
    std::string describe(const std::string& path) const override {
        return "https://zest-sim.firebaseio.test/" + path;
    }

private:
    Shared& s_;
};

class SimRemoteConfig : public RemoteConfig {
public:
    explicit SimRemoteConfig(Shared& s) : s_(s) {}
    void setDefaults(const std::map<std::string, ConfigValue>& d, std::function<void()> done) override {
        defaults_ = d;
        s_.queue.post(s_.sc.configDefaultsFrames, std::move(done));
    }
    void fetch(double, std::function<void(TaskStatus)> done) override {
        Plan p = s_.sc.fetch;
        info_.status = LastFetchStatus::Pending;
        s_.queue.post(p.frames, [this, p, done = std::move(done)] {
            TaskStatus st = TaskStatus::Succeeded;
            if (p.result == "ok") {
                info_ = {LastFetchStatus::Success, FetchFailureReason::None, s_.clock(), 0};
                fetched_ = s_.sc.remoteValues;
            } else if (p.result == "throttled") {
                st = TaskStatus::Faulted;
                info_ = {LastFetchStatus::Failure, FetchFailureReason::Throttled, info_.fetchTimeMicros,
                         s_.clock() + int64_t(3600) * 1000000};
            } else if (p.result == "pending") {
                st = TaskStatus::Faulted;
                info_.status = LastFetchStatus::Pending;
            } else if (p.result == "cancelled") {
                st = TaskStatus::Canceled;
                info_ = {LastFetchStatus::Failure, FetchFailureReason::Other, info_.fetchTimeMicros, 0};
            } else {
                st = TaskStatus::Faulted;
                info_ = {LastFetchStatus::Failure, FetchFailureReason::Error, info_.fetchTimeMicros, 0};
            }
            done(st);
        });
    }
    FetchInfo lastFetchInfo() const override { return info_; }
    void activate(std::function<void(bool)> done) override {
        s_.queue.post(s_.sc.activateFrames, [this, done = std::move(done)] {
            bool changed = !fetched_.empty() || !active_.empty();
            active_ = fetched_;
            done(changed);
        });
    }
    bool getBool(const std::string& key) const override {
        const ConfigValue* v = find(key);
        return v && v->b;
    }
    std::string getString(const std::string& key) const override {
        const ConfigValue* v = find(key);
        return v ? v->text : "";
    }

private:
    const ConfigValue* find(const std::string& key) const {
        auto it = active_.find(key);
        if (it != active_.end()) return &it->second;
        it = defaults_.find(key);
        return it != defaults_.end() ? &it->second : nullptr;
    }
    Shared& s_;
    std::map<std::string, ConfigValue> defaults_, fetched_, active_;
    FetchInfo info_;
};

class SimAnalytics : public Analytics {
public:
    void logEvent(const std::string&) override {}  // the game traces its events itself
};

class SimPush : public PushMessaging {
public:
    void subscribe(std::function<void(const std::string&)> onToken, std::function<void(const std::string&)> onMessage) override {
        onToken_ = std::move(onToken);
        onMessage_ = std::move(onMessage);
    }

private:
    std::function<void(const std::string&)> onToken_, onMessage_;
};

// ---- ads

struct AdsState;

/// One pending load of either network, finished by its plan or by the driver.
struct PendingLoad {
    std::function<void(bool ok, const std::string& error)> finish;
};

class SimAds;

// The game owns the first network's ad objects and may drop one while its load or its showing is
// still under way (a scene load, a new ad made in its place): what comes back then finds it gone.
class SimFirstInterstitial : public FirstAdInterstitial, public std::enable_shared_from_this<SimFirstInterstitial> {
public:
    SimFirstInterstitial(SimAds& ads, std::string unit) : ads_(ads), unit_(std::move(unit)) {}
    void load() override;
    bool isLoaded() const override { return loaded_; }
    void show() override;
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

class SimFirstBanner : public FirstAdBanner {
public:
    SimFirstBanner(Shared& s, std::string unit) : s_(s), unit_(std::move(unit)) {}
    void load() override { s_.emit("ad", {{"network", "first"}, {"kind", "banner"}, {"action", "load"}, {"unit", unit_}}); }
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

class SimAds : public FirstAdNetwork, public SecondAdNetwork, public AdDriver {
public:
    explicit SimAds(Shared& s) : s_(s) {}

    // -- first network
    void initialize(std::function<void(const std::string&)> done) override {
        std::string status = s_.sc.firstInitStatus;
        deliverFirst(1, [status, done = std::move(done)] { done(status); });
    }
    AdSize adaptiveBannerSize(int screenWidthPixels) const override {
        int w = screenWidthPixels > 0 ? screenWidthPixels : 320;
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
    void runOnFrameLoop(std::function<void()> action) override { s_.queue.post(1, std::move(action)); }

    // -- second network
    void initialize(bool) override {}
    void loadBanner(const std::string& unit, AdSize, AdPosition) override {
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
        secondInter_ = std::make_unique<SimSecondInterstitial>();
        SimSecondInterstitial* ad = secondInter_.get();
        startLoad("second", "interstitial", unit, s_.sc.secondLoad, [this, ad](bool ok, const std::string& err) {
            if (secondInter_.get() != ad) return;  // replaced meanwhile
            ad->loaded_ = ok;
            if (ok && ad->onLoaded) ad->onLoaded();
            if (!ok && ad->onFailedToLoad) ad->onFailedToLoad(err);
        }, false);
        return ad;
    }
    SecondAdInterstitial* interstitial() override { return secondInter_.get(); }
    void showInterstitial() override {
        if (!secondInter_ || !secondInter_->loaded_) return;
        open("second", "interstitial", [this] {
            if (!secondInter_) return;
            secondInter_->loaded_ = false;
            if (secondInter_->onClosed) secondInter_->onClosed();
        }, nullptr);
    }
    SecondAdRewarded* loadRewarded(const std::string& unit) override {
        secondRewards_.push_back(std::make_unique<SimSecondRewarded>());
        SimSecondRewarded* ad = secondRewards_.back().get();
        currentSecondReward_ = ad;
        startLoad("second", "rewarded", unit, s_.sc.secondLoad, [ad](bool ok, const std::string& err) {
            ad->loaded_ = ok;
            if (ok && ad->onLoaded) ad->onLoaded();
            if (!ok && ad->onFailedToLoad) ad->onFailedToLoad(err);
        }, false);
        return ad;
    }
    bool rewardedLoaded() const override { return currentSecondReward_ && currentSecondReward_->loaded_; }
    void showRewarded(std::function<void(bool)> done) override {
        SimSecondRewarded* ad = currentSecondReward_;
        if (!ad || !ad->loaded_) return;
        ad->loaded_ = false;
        auto earned = std::make_shared<bool>(false);
        open("second", "rewarded", [earned, done = std::move(done)] { done(*earned); }, [earned] { *earned = true; });
    }

    // -- driver
    bool drive(std::string_view event, std::string& error) override {
        if (event == "loaded" || event == "failed") {
            if (pending_.empty()) return error = "no ad is loading", false;
            auto list = std::move(pending_);
            pending_.clear();
            for (auto& p : list) p.finish(event == "loaded", event == "loaded" ? "" : "No fill");
            return true;
        }
        if (event == "shown") {
            if (showing_.empty()) return error = "no ad is showing", false;
            return true;
        }
        if (event == "watched" || event == "closed") {
            if (showing_.empty()) return error = "no ad is showing", false;
            if (event == "watched" && showingKind_ != "rewarded") return error = "only a rewarded ad can be watched for a reward", false;
            close(event == "watched");
            return true;
        }
        error = "unknown ad event \"" + std::string(event) + "\" (loaded, failed, shown, watched, closed)";
        return false;
    }
    std::string showing() const override { return showingKind_; }

    // -- shared by the ad objects
    void startLoad(const char* network, const char* kind, const std::string& unit, const Plan& plan,
                   std::function<void(bool, const std::string&)> finish, bool first) {
        s_.emit("ad", {{"network", network}, {"kind", kind}, {"action", "load"}, {"unit", unit}});
        bool offLoop = first && s_.sc.firstThreaded;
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
        if (plan.result == "manual") {
            pending_.push_back({report});
            return;
        }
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
        worker_.post(std::move(fn));
    }
    void open(const char* network, const std::string& kind, std::function<void()> onClose, std::function<void()> onEarn) {
        showing_ = network;
        showingKind_ = kind;
        closeAction_ = std::move(onClose);
        earnAction_ = std::move(onEarn);
        s_.emit("ad", {{"network", network}, {"kind", kind}, {"action", "show"}});
        if (onPresentation) onPresentation(true, kind);
    }
    void close(bool earned) {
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
    std::string showing_, showingKind_;
    std::function<void()> closeAction_, earnAction_;
    bool secondBanner_ = false;
    std::unique_ptr<SimSecondInterstitial> secondInter_;
    std::vector<std::unique_ptr<SimSecondRewarded>> secondRewards_;
    SimSecondRewarded* currentSecondReward_ = nullptr;
};

/// Finishes a first-network load on its ad object, if the game still holds it.
template <class Ad>
std::function<void(bool, const std::string&)> finishFirstLoad(std::weak_ptr<Ad> self) {
    return [self](bool ok, const std::string& err) {
        auto ad = self.lock();
        if (!ad) return;
        ad->loaded_ = ok;
        if (ok && ad->onLoaded) ad->onLoaded();
        if (!ok && ad->onFailedToLoad) ad->onFailedToLoad(err);
    };
}

void SimFirstInterstitial::load() {
    loaded_ = false;
    ads_.startLoad("first", "interstitial", unit_, ads_.firstPlan(), finishFirstLoad(weak_from_this()), true);
}
void SimFirstInterstitial::show() {
    if (!loaded_) return;
    std::weak_ptr<SimFirstInterstitial> self = weak_from_this();
    ads_.open("first", "interstitial", [self] {
        if (auto ad = self.lock()) ad->closed();
    }, nullptr);
}
void SimFirstRewarded::load() {
    loaded_ = false;
    ads_.startLoad("first", "rewarded", unit_, ads_.firstPlan(), finishFirstLoad(weak_from_this()), true);
}
void SimFirstRewarded::show() {
    if (!loaded_) return;
    loaded_ = false;
    std::weak_ptr<SimFirstRewarded> self = weak_from_this();
    ads_.open("first", "rewarded", [self] {
        if (auto ad = self.lock(); ad && ad->onClosed) ad->onClosed();
    }, [self] {
        if (auto ad = self.lock(); ad && ad->onUserEarnedReward) ad->onUserEarnedReward();
    });
}

class Impl : public SimulatedServices {
public:
    explicit Impl(Scenario sc) : http_(shared_), game_(shared_), auth_(shared_, game_), cloud_(shared_), config_(shared_), ads_(shared_) {
        shared_.sc = std::move(sc);
        game_.startSignedIn();
        services_.game = &game_;
        services_.auth = &auth_;
        services_.cloud = &cloud_;
        services_.config = &config_;
        services_.analytics = &analytics_;
        services_.push = &push_;
        services_.firstAds = &ads_;
        services_.secondAds = &ads_;
        services_.placeholderAds = &ads_;
        services_.poll = [this] { shared_.queue.poll(); };
    }
    Services& services() override { return services_; }
    Http& http() override { return http_; }
    AdDriver& ads() override { return ads_; }
    void setTrace(Trace* t) override { shared_.trace = t; }
    void setClock(std::function<int64_t()> c) override { shared_.clock = std::move(c); }

private:
    Shared shared_;
    SimHttp http_;
    SimGameService game_;
    SimAuth auth_;
    SimCloud cloud_;
    SimRemoteConfig config_;
    SimAnalytics analytics_;
    SimPush push_;
    SimAds ads_;
    Services services_;
};

}  // namespace

std::unique_ptr<SimulatedServices> SimulatedServices::fromJson(std::string_view text, std::string& error) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "the services scenario is not valid JSON";
        return nullptr;
    }
    Scenario sc;
    if (!parseScenario(j, sc, error)) return nullptr;
    return std::make_unique<Impl>(std::move(sc));
}

std::unique_ptr<SimulatedServices> SimulatedServices::fromFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read services scenario " + path;
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    auto s = fromJson(ss.str(), error);
    if (!s) error = path + ": " + error;
    return s;
}

std::unique_ptr<SimulatedServices> SimulatedServices::offline() { return std::make_unique<Impl>(offlineScenario()); }

}  // namespace zest::services
