// The do-nothing services: what the game reaches where a set has no service of a kind.
#include "platform/services/Services.hpp"

#include "platform/Platform.hpp"
#include "platform/services/Analytics.hpp"
#include "platform/services/AuthService.hpp"
#include "platform/services/CloudDatabase.hpp"
#include "platform/services/GameService.hpp"
#include "platform/services/PushMessaging.hpp"
#include "platform/services/RemoteConfig.hpp"

namespace zest::services {

namespace {

// Stands in for a missing game service. Callbacks run inside the call itself, before it returns,
// so a caller must have its own state ready before it calls.
class NoGameService final : public GameService {
public:
    void configure(bool, bool, bool) override {}
    bool isAuthenticated() const override { return false; }
    void activate() override {}
    void authenticate(std::function<void(bool)> done) override { done(false); }
    std::string serverAuthCode() const override { return ""; }
    std::string displayName() const override { return ""; }
    std::string userId() const override { return ""; }
    void reportScore(const ScoreReport&, std::function<void(const ScoreOutcome&)> done) override {
        ScoreOutcome none;
        // `success` stays false and `status` stays "", which marks a report that could not be sent
        // rather than one the server refused.
        none.reason = "no game service";
        done(none);
    }
    void showLeaderboards() override {}
};

// Keeps the default Faulted status of the result and adds only the reason, so a sign-in never
// yields a user id.
class NoAuthService final : public AuthService {
public:
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        done(DependencyStatus::UnavailableMissing);
    }
    void signInWithServerAuthCode(const std::string&, std::function<void(const AuthResult&)> done) override {
        AuthResult none;
        none.error = "no authentication service";
        done(none);
    }
    std::string currentUserId() const override { return ""; }
    std::string describe() const override { return "none"; }
};

// A read ends as Faulted with `exists` false, so a caller that looks only at `exists` can't tell
// this failure from an empty node; the status makes the difference.
class NoCloudDatabase final : public CloudDatabase {
public:
    void read(const std::string&, std::function<void(const DbRead&)> done) override {
        DbRead none;
        none.error = "no cloud database";
        done(none);
    }
    void write(const std::string&, const std::string&,
               std::function<void(TaskStatus, const std::string&)> done) override {
        done(TaskStatus::Faulted, "no cloud database");
    }
    std::string describe(const std::string&) const override { return "none"; }
};

class NoRemoteConfig final : public RemoteConfig {
public:
    // The defaults are dropped, yet `done` is still called so that a start-up chained on it goes
    // on. A key whose default was true therefore reads false from `getBool`.
    void setDefaults(const std::map<std::string, ConfigValue>&, std::function<void()> done) override { done(); }
    void fetch(double, std::function<void(TaskStatus)> done) override { done(TaskStatus::Faulted); }
    // Says Failure rather than the struct's default Pending, so that nobody waits for a fetch that
    // isn't running.
    FetchInfo lastFetchInfo() const override { return {LastFetchStatus::Failure, FetchFailureReason::Other, 0, 0}; }
    void activate(std::function<void(bool)> done) override { done(false); }
    bool getBool(const std::string&) const override { return false; }
    std::string getString(const std::string&) const override { return ""; }
};

class NoAnalytics final : public Analytics {
public:
    void logEvent(const std::string&) override {}
};

class NoPushMessaging final : public PushMessaging {
public:
    // Neither callback is kept or called.
    void subscribe(std::function<void(const std::string&)>, std::function<void(const std::string&)>) override {}
};

}  // namespace

// The instance is made on the first call, not at program start, so a `Services` built during
// static initialisation in another source file can already point to it. The other accessors below
// work the same way.
GameService& noGameService() {
    static NoGameService service;
    return service;
}

AuthService& noAuthService() {
    static NoAuthService service;
    return service;
}

CloudDatabase& noCloudDatabase() {
    static NoCloudDatabase service;
    return service;
}

RemoteConfig& noRemoteConfig() {
    static NoRemoteConfig service;
    return service;
}

Analytics& noAnalytics() {
    static NoAnalytics service;
    return service;
}

PushMessaging& noPushMessaging() {
    static NoPushMessaging service;
    return service;
}

// The set with only the do-nothing services: the platform's until a front end hands it one.
Services& noServices() {
    // One object for the whole program, handed out by non-const reference: a change made through
    // it is seen by everyone who holds it. Its default members fetch the six instances above.
    static Services none;
    return none;
}

}  // namespace zest::services
