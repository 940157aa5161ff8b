#pragma once
// The online services a front end hands to the game. The default set is offline: every online call
// fails as it would without a connection, and the game plays fully.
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

struct Services {
    GameService* game = nullptr;
    AuthService* auth = nullptr;
    CloudDatabase* cloud = nullptr;
    RemoteConfig* config = nullptr;
    Analytics* analytics = nullptr;
    PushMessaging* push = nullptr;
    /// Only with a game server that keeps accounts: recovery codes and restoring on a new device.
    AccountRecovery* recovery = nullptr;
    /// Boards the game draws itself (a game server's); null where the game service shows its own.
    Leaderboards* boards = nullptr;
    FirstAdNetwork* firstAds = nullptr;
    SecondAdNetwork* secondAds = nullptr;
    /// Simulated networks only: their placeholder ads, shown by the game as a card.
    AdDriver* placeholderAds = nullptr;
    /// Delivers the results that are due; called once per frame by the app, on the frame loop.
    std::function<void()> poll;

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
