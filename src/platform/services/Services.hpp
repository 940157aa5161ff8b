#pragma once
// The online services a front end hands to the game. The default set is offline: every online call
// fails as it would without a connection, and the game plays fully. The six services every set has
// start as do-nothing ones, and so does the platform's set until a front end hands it one, so game
// code never tests for them: each of their calls fails at once (not on the frame loop), each
// question finds nothing.
#include <functional>
#include <memory>

namespace zest::services {

class GameService;
class AuthService;
class CloudDatabase;
class RemoteConfig;
class Analytics;
class PushMessaging;
class FirstAdNetwork;
class SecondAdNetwork;
class AdDriver;
class AccountRecovery;
class Leaderboards;

/// No game service: nobody is signed in, a sign-in and a score report fail at once.
GameService& noGameService();
/// No authentication service: the prerequisites are missing, a sign-in fails at once.
AuthService& noAuthService();
/// No cloud database: every read and write fails at once.
CloudDatabase& noCloudDatabase();
/// No remote configuration: defaults are taken and not kept, every fetch fails at once, every value
/// is false or "".
RemoteConfig& noRemoteConfig();
/// No analytics: events go nowhere.
Analytics& noAnalytics();
/// No push messaging: nothing ever arrives.
PushMessaging& noPushMessaging();

struct Services {
    GameService* game = &noGameService();
    AuthService* auth = &noAuthService();
    CloudDatabase* cloud = &noCloudDatabase();
    RemoteConfig* config = &noRemoteConfig();
    Analytics* analytics = &noAnalytics();
    PushMessaging* push = &noPushMessaging();
    /// Only with a game server that keeps accounts: recovery codes and restoring on a new device.
    AccountRecovery* recovery = nullptr;
    /// Boards the game draws itself (a game server's); null where the game service shows its own.
    Leaderboards* boards = nullptr;
    FirstAdNetwork* firstAds = nullptr;
    SecondAdNetwork* secondAds = nullptr;
    /// Simulated networks only: their placeholder ads, shown by the game as a card.
    AdDriver* placeholderAds = nullptr;
    /// Delivers the results that are due; called once per frame by the app, on the frame loop.
    std::function<void()> poll = [] {};

    /// Sets the six services every set has, in one call so that no set leaves one out.
    void setCommon(GameService& g, AuthService& a, CloudDatabase& c, RemoteConfig& rc, Analytics& an, PushMessaging& p) {
        game = &g;
        auth = &a;
        cloud = &c;
        config = &rc;
        analytics = &an;
        push = &p;
    }
};

}  // namespace zest::services
