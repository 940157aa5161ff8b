#pragma once
// The online set: the services on the game server (`zest-server`, its API in docs/server.md),
// reached through the front end's HTTP client. The ads stay with the placeholder networks of the set
// it is given (the simulated ones: a card with a countdown).
//
// `choose` is how every front end picks its set: online when the settings name a server
// (`serverUrl`), otherwise the offline set (or a scenario's simulated one), whose HTTP never reaches
// the network, so a game without a server makes no request at all.
#include <memory>
#include <string>

#include "platform/Http.hpp"
#include "platform/KeyValueStore.hpp"
#include "platform/LogSink.hpp"
#include "platform/Settings.hpp"
#include "platform/services/ServiceSet.hpp"

namespace zest::services {

struct OnlineOptions {
    std::string serverUrl;        ///< "http://host:port", no path
    Http* http = nullptr;         ///< the network
    KeyValueStore* store = nullptr;
    LogSink* log = nullptr;
    std::string playerName;       ///< asked for when the device's account is made ("" = the server's choice)
    double timeoutSeconds = 10;   ///< each request, connection included
    std::unique_ptr<ServiceSet> placeholders;  ///< gives the ad networks
};

class OnlineServices {
public:
    static std::unique_ptr<ServiceSet> create(OnlineOptions options);

    /// A server address as the settings give it, made plain ("http://h:p" without a trailing "/"),
    /// or "" with the reason in `error` when it is not an http or https address. The device's secret
    /// and the session tokens travel in every sign-in: plain http is taken only for this machine
    /// (localhost, 127.x.x.x, [::1]) unless `anyHttp` (the web build, whose page came that way).
    static std::string normalUrl(const std::string& url, std::string& error, bool anyHttp = false);

    /// The front ends' choice. With a usable `serverUrl` setting: the online set over `network`, its
    /// ads from `scenario` when one is given, else placeholder ads that load. Without one: `scenario`,
    /// or the offline set. A `serverUrl` that cannot be used is said in the log and the game plays
    /// as without one.
    static std::unique_ptr<ServiceSet> choose(const Settings& settings, std::unique_ptr<ServiceSet> scenario,
                                              Http& network, KeyValueStore& store, LogSink* log, bool anyHttp = false);
};

}  // namespace zest::services
