/*
 * Builds the service set that talks to a game server and decides whether that set is used.
 * `choose` checks the configured address with `normalUrl`, fills the options and hands them to
 * `create`; `Impl` then gives one `ServerClient` to the online services and takes its ads from a
 * second service set that it owns. Each frame the `poll` hook runs that second set, then the
 * answers due without a request, then the analytics tick. The trace and the clock go to both
 * halves, so their events share one time line.
 */
#include "platform/services/online/OnlineServices.hpp"

#include <cstdlib>

#include "platform/services/offline/OfflineServices.hpp"
#include "platform/services/online/OnlineAnalytics.hpp"
#include "platform/services/online/OnlineAuth.hpp"
#include "platform/services/online/OnlineCloud.hpp"
#include "platform/services/online/OnlineGameService.hpp"
#include "platform/services/online/OnlineLeaderboards.hpp"
#include "platform/services/online/OnlinePush.hpp"
#include "platform/services/online/OnlineRecovery.hpp"
#include "platform/services/online/OnlineRemoteConfig.hpp"
#include "platform/services/online/ServerClient.hpp"
#include "platform/services/simulated/Scenario.hpp"
#include "platform/services/simulated/SimulatedServices.hpp"

namespace zest::services {

using namespace online;

namespace {

class Impl : public ServiceSet {
public:
    // Members are built in the order they are declared, so `server_` exists before the services
    // that receive it. `http` and `store` are dereferenced unchecked here, because `create` has
    // already turned null ones away.
    explicit Impl(OnlineOptions o)
        : placeholders_(std::move(o.placeholders)),
          server_(o.serverUrl, *o.http, *o.store, o.log),
          game_(server_, o.playerName),
          auth_(server_),
          cloud_(server_),
          config_(server_),
          analytics_(server_),
          push_(server_),
          recovery_(server_),
          boards_(server_) {
        server_.timeoutSeconds = o.timeoutSeconds;
        Services& ads = placeholders_->services();
        services_.setCommon(game_, auth_, cloud_, config_, analytics_, push_);
        services_.recovery = &recovery_;
        services_.boards = &boards_;
        services_.firstAds = ads.firstAds;
        services_.secondAds = ads.secondAds;
        services_.placeholderAds = ads.placeholderAds;
        services_.poll = [this] {
            if (placeholders_->services().poll) placeholders_->services().poll();
            server_.next.poll();
            analytics_.tick();
        };
    }
    Services& services() override { return services_; }
    Http& http() override { return server_.http(); }
    AdDriver& ads() override { return placeholders_->ads(); }
    void setTrace(Trace* t) override {
        server_.trace = t;
        placeholders_->setTrace(t);
    }
    void setClock(std::function<int64_t()> c) override {
        // Copied here and moved only in the next step; the other way round `server_` would receive
        // a moved-from function.
        server_.clock = c;
        placeholders_->setClock(std::move(c));
    }

private:
    // Declared first and so destroyed last: `services_` refers to ad networks taken from this set.
    std::unique_ptr<ServiceSet> placeholders_;
    ServerClient server_;
    OnlineGameService game_;
    OnlineAuth auth_;
    OnlineCloud cloud_;
    OnlineRemoteConfig config_;
    OnlineAnalytics analytics_;
    OnlinePush push_;
    OnlineRecovery recovery_;
    OnlineLeaderboards boards_;
    Services services_;
};

}  // namespace

std::unique_ptr<ServiceSet> OnlineServices::create(OnlineOptions options) {
    if (!options.http || !options.store || !options.placeholders) return nullptr;
    return std::make_unique<Impl>(std::move(options));
}

std::string OnlineServices::normalUrl(const std::string& url, std::string& error, bool anyHttp) {
    std::string u = url;
    while (!u.empty() && u.back() == '/') u.pop_back();
    size_t scheme = u.find("://");
    std::string s = scheme == std::string::npos ? "" : u.substr(0, scheme);
    bool plain = u.find_first_of(" \t\r\n\"'<>\\?#") == std::string::npos;
    std::string host = scheme == std::string::npos ? "" : u.substr(scheme + 3);
    if ((s != "http" && s != "https") || host.empty() || host.find('/') != std::string::npos || !plain) {
        error = "the server address \"" + url + "\" is not an http:// or https:// address without a path";
        return "";
    }
    // Cuts the port at the last colon: "localhost:8080" gives "localhost" and "[::1]:80" gives
    // "[::1]". A host ending in "]" has no port, and its colons belong to the address, so it stays
    // whole.
    std::string name = host.substr(0, host.rfind(':') == std::string::npos || host.back() == ']' ? host.size() : host.rfind(':'));
    bool local = name == "localhost" || name.rfind("127.", 0) == 0 || name == "[::1]";
    if (s == "http" && !local && !anyHttp) {
        error = "the server address \"" + url + "\" is plain http to another machine: the device's secret would travel "
                "unencrypted (use https://)";
        return "";
    }
    return u;
}

std::unique_ptr<ServiceSet> OnlineServices::choose(const Settings& settings, std::unique_ptr<ServiceSet> scenario,
                                                   Http& network, KeyValueStore& store, LogSink* log, bool anyHttp) {
    // Moves `scenario` out, so it can serve only one call; the callers below return its result at
    // once.
    auto local = [&]() -> std::unique_ptr<ServiceSet> {
        if (scenario) return std::move(scenario);
        return offlineServices();
    };
    const std::string& wanted = settings.get("serverUrl");
    if (wanted.empty()) return local();
    std::string error;
    std::string url = normalUrl(wanted, error, anyHttp);
    if (url.empty()) {
        if (log) log->write("Playing without the game server: " + error, true);
        return local();
    }
    OnlineOptions o;
    o.serverUrl = url;
    o.http = &network;
    o.store = &store;
    o.log = log;
    o.playerName = settings.get("playerName");
    const std::string& timeout = settings.get("serverTimeoutSeconds");
    char* end = nullptr;
    double t = std::strtod(timeout.c_str(), &end);
    // The setting counts only if the whole text is a number from 0.1 to 120. "15" is taken; "15s"
    // stops `end` at the "s", and the default stays.
    if (!timeout.empty() && end && *end == '\0' && t >= 0.1 && t <= 120) o.timeoutSeconds = t;
    o.placeholders = scenario ? std::move(scenario) : SimulatedServices::fromScenario(sim::Scenario{});
    return create(std::move(o));
}

}  // namespace zest::services
