/*
 * Keeps the player's record on the device and ties it to the online services: sign-in, cloud
 * entry, remote ad settings, leaderboards and account recovery. Start loads the local record
 * first, then a connection check leads through the game-service sign-in to the dependency check,
 * which obtains the authentication and cloud objects and starts remote configuration. Local and
 * cloud paths share the record in currentUser; a save writes it to the store, reads it back and
 * hands it to the game manager. Service answers come later through callbacks guarded by alive_, so
 * one arriving after OnDestroy does not touch this object.
 */
#include "game/PlayConsoleManager.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "ads/AdManager.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "game/GameRecorder.hpp"
#include "platform/Platform.hpp"
#include "platform/services/AccountRecovery.hpp"
#include "platform/services/Analytics.hpp"
#include "platform/services/AuthService.hpp"
#include "platform/services/CloudDatabase.hpp"
#include "platform/services/GameService.hpp"
#include "platform/services/Leaderboards.hpp"
#include "platform/services/PushMessaging.hpp"
#include "platform/services/RemoteConfig.hpp"
#include "platform/services/Services.hpp"
#include "progress/Analytics.hpp"
#include "progress/CloudPath.hpp"
#include "progress/KeptAside.hpp"
#include "shop/BackgroundShopManager.hpp"
#include "shop/BasicBladeShopManager.hpp"
#include "ui/Texts.hpp"
#include "ui/LeaderboardScreen.hpp"
#include "ui/UIManager.hpp"

namespace zest {

// Registered in Awake and cleared by OnDestroy or the destructor, in both cases by the registered
// manager alone, so a rejected duplicate cannot unregister the first one.
PlayConsoleManager* PlayConsoleManager::instance = nullptr;

namespace {

// Null while there is no game manager, or while that one has no UI manager; callers test the
// result before use.
UIManager* interfaceController() {
    return GameManager::instance ? GameManager::instance->UIM : nullptr;
}

bool owns(const std::vector<int>& list, int index) {
    return std::find(list.begin(), list.end(), index) != list.end();
}

const char* trueFalse(bool v) { return v ? "True" : "False"; }

/// A restore whose record could not come down yet: the next launch brings it.
constexpr const char* kRecordAtNextStart = "Restored. Your record comes at the next start.";

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

/// The date-and-time text of the log lines that carry a time: "2024-01-01 00:00:00 UTC".
std::string dateTimeText(int64_t utcMicros) {
    // Integer division rounds toward zero, so a negative remainder takes one more off to round
    // down. For -1 microsecond the quotient is 0 and the result is second -1, not second 0.
    int64_t secs = utcMicros / 1000000 - (utcMicros % 1000000 < 0 ? 1 : 0);
    // The same rounding down for days: second -1 gives day -1, and rest becomes -1 + 86400 =
    // 86399, which prints as 23:59:59 of the day before 1970-01-01.
    int64_t days = secs / 86400 - (secs % 86400 < 0 ? 1 : 0);
    int64_t rest = secs - days * 86400;
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    int64_t z = days + 719468;
    // Days are now counted from 1 March of year 0, so that a leap day falls at the end of a
    // counted year. An era is 400 years or 146097 days; the offset for negative z again rounds
    // down. For 2024-01-01, days is 19723, z is 739191 and era is 5.
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, which gives the year within the era, 0 to
    // 399. With doe = 8706 this is (8706 - 5 + 0 - 0) / 365 = 23.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // Day of the year counted from 1 March, starting at 0: 8706 - (8395 + 5 - 0) = 306 in the same
    // example.
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March as 0: five months in a row from March have 153 days together, which this
    // formula spreads over them. Day 306 gives 1532 / 153 = 10, which is January.
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the counted year that began in the previous March, so they belong
    // to the next calendar year: 23 + 2000 + 1 = 2024.
    int64_t y = yoe + era * 400 + (m <= 2);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld UTC", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    return buf;
}

int64_t nowMicros(World& w) { return w.platform->clock->utcMicros(); }

services::Services* onlineServices(World& w) { return w.platform->services; }

// Dereferences both pointers without a test, so the platform has to provide its services and a
// game service before any caller gets here.
services::GameService& gameService(World& w) { return *onlineServices(w)->game; }

}  // namespace

// Repeats what OnDestroy does for the registration, so the static pointer does not dangle when the
// object goes without that call.
PlayConsoleManager::~PlayConsoleManager() {
    if (instance == this) instance = nullptr;
}

void PlayConsoleManager::Awake() {
    if (instance && instance != this) {
        // The first manager stays registered; a later one goes before it touches the screens.
        world().Destroy(gameObject());
        // Leaving here keeps the duplicate from taking over the registration or resetting anything
        // below.
        return;
    }
    // A build that goes straight into a game shows no loading screen.
    if (UIManager* ui = interfaceController(); ui && world().sceneEntry().empty()) ui->loading(true);
    instance = this;
    currentUser = User{};
    // The assignment above replaced the whole record, so its pointer back to this manager is set
    // after it. applyRestoredEntry carries the pointer over for the same reason.
    currentUser.keeper = this;
    // A build that goes straight into a game is signed in as the one before it was (the game
    // service's session outlives the scene): its score is sent even before this build's connection
    // check answers.
    if (!world().sceneEntry().empty()) isConnected = gameService(world()).isAuthenticated();
}

// The record's operations: its coins on the coins label, then the record saved on the device.
void PlayConsoleManager::CoinsUpdated(User& user) {
    // The label shows the coins of the record passed in, while the save below writes currentUser.
    // The two agree as long as the caller passes that same record.
    if (GameManager::instance && GameManager::instance->UIM) GameManager::instance->UIM->setUserCoins(user.coins);
    SaveDataLocally();
}

// Despite the wording of the log line, the update goes to the label and the local store through
// CoinsUpdated; the cloud entry is not written here.
void PlayConsoleManager::UserValuesUpdated(User& user) {
    world().log.line("Updating the user values on the db = " + user.userName);
    CoinsUpdated(user);
}

void PlayConsoleManager::OnApplicationFocus(bool hasFocus) {
    // Waiting analytics leave before the game may be closed in the background.
    if (instance != this || hasFocus) return;
    onlineServices(world())->analytics->flush();
}

void PlayConsoleManager::OnDestroy() {
    if (instance == this) instance = nullptr;
    // Releasing the flag makes the weak pointers held by pending callbacks expire, which turns
    // those callbacks into no-ops.
    alive_.reset();
}

template <class F>
auto PlayConsoleManager::whileAlive(F fn) {
    // The wrapper holds a weak pointer, so a pending callback does not itself keep the flag alive.
    // The test is made once, just before fn runs, which is what lets the wrapped lambdas capture
    // this.
    std::weak_ptr<bool> alive = alive_;
    return [alive, fn = std::move(fn)](auto&&... args) {
        if (alive.expired()) return;
        fn(std::forward<decltype(args)>(args)...);
    };
}

void PlayConsoleManager::Start() {
    // A manager that Awake turned away neither loads a record nor starts a connection check, even
    // if Start still reaches it.
    if (instance != this) return;
    // The local record comes before the network, so play does not wait for an answer. It also
    // means that connectivityResult has not run yet, and a missing record is replaced by a new one
    // at once.
    LoadLocalData();
    StartCoroutine(CheckInternetConnection());
}

// Serves three callers: Start, the read-back after a successful save, and a failed game-service
// sign-in. A readable record is repaired and handed to the game manager; a missing or unreadable
// one leads to a new record unless the connection check has already succeeded.
void PlayConsoleManager::LoadLocalData() {
    World& w = world();
    w.log.line("Loading the last saved local data....");
    std::optional<std::string> saved = w.platform->store->get(kSaveKey);
    if (saved) {
        std::string error;
        std::vector<std::string> dropped;
        // Fills currentUser in place. A false result means the text as a whole was unusable, while
        // single bad fields are listed in dropped and still count as success.
        if (currentUser.readJson(*saved, error, &dropped)) {
            // Fields that could not be taken keep their values; the text as found is kept aside.
            if (!dropped.empty()) keepAside(*saved, "has fields that could not be read: " + joined(dropped) +
                                                        "; they keep their values and the rest was read");
            Analytics::Log(w, "LocalDataLoad");
            // Runs before the hand-over below, so the game manager does not receive a selection
            // the player does not own. The repairs are in memory and reach the store with the next
            // save.
            fixRecord();
            w.log.line("loaded local data successfully");
            if (UIManager* ui = interfaceController()) ui->loading(false);
            if (GameManager::instance) GameManager::instance->updateCurrentUser(currentUser);
            w.log.line("The data that is saved is = " + currentUser.toJson());
            localDataLoaded = true;
            return;
        }
        // Unreadable: keep the text aside before anything may overwrite it, then start afresh.
        keepAside(*saved, "could not be read (" + error + ")", "a new record is started");
    }
    // Once connectivityResult has set this flag, a missing record is not replaced here and
    // currentUser stays as it is. That case arises when the game-service sign-in fails after a
    // successful check.
    if (internetAvailable) return;
    w.log.line("Could not find any saved data...., getting data from remote for user = " +
               gameService(w).displayName());
    Analytics::Log(w, "NoSaveLocal");
    currentUser.localAddUser();
    // A successful save calls this method again for the read-back. That inner call finds the text
    // just stored and returns through the branch above, so the nesting ends there.
    SaveDataLocally();
    NO_SAVE = true;
    // Set after the save, because a successful one has just turned this flag to true. Here it has
    // to say that no earlier record was found.
    localDataLoaded = false;
}

// Each way out of this method hands the record to the game manager: LoadLocalData does so after a
// successful save, handOverUnsaved after a refused one. Callers therefore need no hand-over of
// their own.
void PlayConsoleManager::SaveDataLocally() {
    World& w = world();
    Analytics::Log(w, "LocalDataSave");
    w.log.line("Saving the data locally first.....");
    // Stamped before toJson below, so the stored text carries the time of this save.
    currentUser.dataTimeStamp = User::localSaveStamp(nowMicros(w));
    KeyValueStore& store = *w.platform->store;
    // Set by keepAside when the old text has no second copy, so writing would destroy it.
    // Returning here also avoids the read-back, which would meet the same unreadable text and try
    // to save once more.
    if (keepStoredText_) {
        w.log.line("The record is not saved: the unreadable saved record in the store is left untouched");
        tellSaveProblem("the old save could not be kept aside", saveProblemShown_);
        handOverUnsaved();
        return;
    }
    // The player has been told already when the store's last flush was refused too: the store lives
    // through scene loads, this manager does not.
    bool told = saveProblemShown_ || !store.failure().empty();
    // The store's earlier failure was read into told before this point, because it describes the
    // last flush and this write may replace it.
    bool saved = store.set(kSaveKey, currentUser.toJson());
    // A record counts as saved when the store has taken it and the flush has succeeded too; after
    // a refused set the flush is not tried.
    saved = saved && store.flush();
    if (!saved) {
        // No read-back: the store did not take the record, and going round again would never end.
        // The record stays in memory (and in the store's own memory): the next save point tries again.
        std::string why = store.failure();
        if (why.empty()) why = "storage is not available";
        w.log.line("The record could not be saved on this device (" + why +
                   "); play goes on with the record in memory");
        tellSaveProblem(why, told);
        handOverUnsaved();
        return;
    }
    // The notice may come from this manager or from one in an earlier scene, which told covers.
    // Either way a successful save takes it down.
    if (saveProblemShown_ || told)
        if (UIManager* ui = interfaceController()) ui->HideSaveProblem();
    saveProblemShown_ = false;
    // Set before the read-back, which sets it again when the stored text can be read.
    localDataLoaded = true;
    LoadLocalData();
}

void PlayConsoleManager::tellSaveProblem(const std::string& why, bool told) {
    // Set even when the player was told earlier. After a scene load, for example, told comes from
    // the store's failure while this flag belongs to a new manager; setting it lets the next
    // successful save remove the notice without showing a second one now.
    saveProblemShown_ = true;
    if (told) return;
    if (UIManager* ui = interfaceController()) ui->ShowSaveProblem("Progress could not be saved: " + why);
}

// Takes the place of the read-back when nothing was stored: the same repair, the same end of the
// loading screen and the same hand-over, but from memory. localDataLoaded is left as it was.
void PlayConsoleManager::handOverUnsaved() {
    fixRecord();
    if (UIManager* ui = interfaceController()) ui->loading(false);
    if (GameManager::instance) GameManager::instance->updateCurrentUser(currentUser);
}

// Copies a damaged record to a key of its own before a later save overwrites it. The arguments
// problem and then are pieces of the log sentence: an unreadable record gives "The saved record
// could not be read (...); it was kept aside under ... and a new record is started".
void PlayConsoleManager::keepAside(const std::string& text, const std::string& problem, const std::string& then) {
    World& w = world();
    KeyValueStore& store = *w.platform->store;
    std::string rest = then.empty() ? "" : " and " + then;
    KeptAside::Result kept = KeptAside::keep(store, kSaveKey, text, nowMicros(w));
    // When the same text is already kept aside, kept.already changes the wording of the line. Any
    // older copies that had to make room are listed by key.
    if (kept.kept) {
        std::string made;
        for (const std::string& k : kept.removed) made += (made.empty() ? "" : ", ") + ("\"" + k + "\"");
        w.log.line("The saved record " + problem + "; it " + (kept.already ? "is already" : "was") +
                   " kept aside under \"" + kept.key + "\"" +
                   (made.empty() ? "" : " (the oldest copy kept aside, " + made + ", made room for it)") + rest);
    } else {
        // From here on SaveDataLocally leaves the store alone and play goes on in memory. This
        // also holds for a record that was read with some fields dropped, since saving it would
        // lose those fields' original text.
        keepStoredText_ = true;
        w.log.line("The saved record " + problem +
                   " and could not be kept aside; it stays in the store and this play is not saved");
    }
}

// Restores two rules on the record: item 0 is owned in both lists, and each selected index is one
// the player owns. A record that already keeps them passes through unchanged.
void PlayConsoleManager::fixRecord() {
    // The first blade and the first background are free and always owned.
    auto ownFirst = [&](std::vector<int>& owned, const char* what) {
        if (owns(owned, 0)) return;
        owned.push_back(0);
        world().log.line(std::string("The owned ") + what + "s did not hold the free " + what + " 0; it is added");
    };
    // Both lists get their item 0 before the selections are checked, because the fix further down
    // falls back to index 0 and relies on its being owned.
    ownFirst(currentUser.unlockedBladeIndexes, "blade");
    ownFirst(currentUser.unlockedBgIndexes, "background");
    GameManager* gm = GameManager::instance;
    // A count of -1 means that the shop is not there to ask; the upper bound is then skipped, and
    // ownership still decides.
    int blades = gm && gm->BBSM ? gm->BBSM->bladeCount() : -1;
    int backgrounds = gm && gm->BGM ? gm->BGM->backgroundCount() : -1;
    auto fix = [&](int& index, const std::vector<int>& owned, int count, const char* what) {
        // With 5 blades a selected 7 is out of range and becomes 0, even if the list holds 7. With
        // an unknown count an owned 7 stays. An index of 3 that is in range but not owned also
        // becomes 0.
        bool inRange = index >= 0 && (count < 0 || index < count);
        if (inRange && owns(owned, index)) return;
        world().log.line(std::string("The selected ") + what + " " + std::to_string(index) +
                         " is not an owned " + what + "; the first one is used");
        index = 0;  // owned: see above
    };
    fix(currentUser.selectedBladeIndex, currentUser.unlockedBladeIndexes, blades, "blade");
    fix(currentUser.selectedBackgroundIndex, currentUser.unlockedBgIndexes, backgrounds, "background");
}

Routine PlayConsoleManager::CheckInternetConnection() {
    World& w = world();
    // Shared with the callback, so an answer that comes after this coroutine has ended still has a
    // place to go. The empty optional means no answer yet, which is different from an answer of
    // false.
    auto result = std::make_shared<std::optional<bool>>();
    // With the game server its health answers; without one the front end's HTTP is the offline (or
    // simulated) set's, which never reaches the network.
    const Settings& settings = w.platform->settings;
    std::string server = settings.get("serverUrl");
    while (!server.empty() && server.back() == '/') server.pop_back();
    HttpRequest request;
    // Trailing slashes were taken off above, so the health path is joined with a single slash.
    // Without a server address the configured connectivity address is asked instead.
    request.url = server.empty() ? settings.get("connectivityUrl") : server + "/v1/health";
    // The HTTP client's own limit: the one every request to the game server has.
    double limit = std::atof(settings.get("serverTimeoutSeconds").c_str());
    // An empty or non-numeric setting becomes 0 through atof and falls outside the range, so the
    // request keeps its own default. A value of 15 is used; 0.05 and 200 are not.
    if (limit >= 0.1 && limit <= 120) request.timeoutSeconds = limit;
    // A transport failure and a status of 400 or more both count as offline. A redirect such as
    // 302 counts as available.
    w.platform->http->send(request, [result](const HttpResult& r) {
        *result = r.ok && r.status < 400;
    });
    while (!result->has_value()) co_await NextFrame{};
    // The first star goes through the shared pointer and the second through the optional, which
    // the loop above has waited to see filled.
    bool available = **result;
    w.log.line(available ? "Success" : "Error");
    connectivityResult(available);
}

// [SECTION] connection and game-service sign-in

void PlayConsoleManager::connectivityResult(bool available) {
    World& w = world();
    // Offline, the chain ends here: no sign-in, no dependency check and no remote configuration
    // are started, and play goes on with the local record.
    if (!available) {
        Analytics::Log(w, "offlinePlay");
        return;
    }
    w.log.line("Internet Available!");
    internetAvailable = true;
    services::GameService& game = gameService(w);
    // The service's own debug log is a setting, off unless an installation asks for it.
    game.configure(true, false, w.platform->settings.getBool("gameServiceDebugLog"));
    // True when the game service already had a session before this launch step asked for one.
    // dependencyResult uses it later to decide whether an authentication sign-in follows.
    authenticated = game.isAuthenticated();
    w.log.line(std::string("AUTHENTICATION STATUS = ") + trueFalse(authenticated));
    if (authenticated) {
        // An open session needs no sign-in, so the dependency check starts directly. No server
        // code is fetched on this path.
        InitFirebase();
        isConnected = true;
        return;
    }
    // Activated before authenticate is called in the next step.
    game.activate();
    GooglePlaySignIn();
}

void PlayConsoleManager::GooglePlaySignIn() {
    gameService(world()).authenticate(whileAlive([this](bool success) { signInResult(success); }));
}

void PlayConsoleManager::signInResult(bool success) {
    World& w = world();
    if (success) {
        isConnected = true;
        w.log.line("Google play sign in success");
        Analytics::Log(w, "GooglePlaySignIn");
        // Fetched here because furtherSignIn, reached through InitFirebase, needs it to open an
        // authentication session.
        authCode = gameService(w).serverAuthCode();
    } else {
        w.log.line("Could not connect to google play sign in");
        // Falls back on the stored record. authCode is not filled on this branch.
        LoadLocalData();
    }
    // Follows a failed sign-in as well: remote configuration and push messaging do not depend on a
    // player being signed in.
    InitFirebase();
}

// [SECTION] prerequisites, authentication and the cloud entry

void PlayConsoleManager::InitFirebase() {
    onlineServices(world())->auth->checkAndFixDependencies(
        whileAlive([this](services::DependencyStatus status) { dependencyResult(status); }));
}

void PlayConsoleManager::dependencyResult(services::DependencyStatus status) {
    World& w = world();
    services::Services* s = onlineServices(w);
    w.log.line(std::string("DEPENDENCY STATUS = ") + services::dependencyStatusName(status));
    // In this case auth and dbRef are not set, so the methods that use them leave early and the
    // record stays local.
    if (status != services::DependencyStatus::Available) {
        w.log.line("THE DEPENDENCIES ARE FUCKED");
    } else {
        w.log.line("Getting into dependeciess......");
        auth = s->auth;
        // The line's label names an authorisation code: whatever the service object shows, the line
        // carries the redaction mark.
        w.log.line(std::string("Dependencies are available, got auth code as = ") + kRedacted);
        dbRef = s->cloud;
        w.log.line("The db ref is = " + (dbRef ? dbRef->describe("") : std::string("none")));
        w.log.line("Loading the data for android");
        // Comes before the sign-in branch, so the ad settings are fetched whether or not the
        // player gets a cloud session.
        SetRemoteConfigDefaults();
        if (authenticated) {
            w.log.line("GETTING THE ALREADY EXISTING DATA XXXXXXXXXXXXXXXXXXXXX");
            // Display names are not unique: reading the entry of one without a session could show
            // another player's record. The cloud is only read inside an authentication session.
            w.log.line("The cloud entry is not read: signed in to the game service at launch, there is no "
                       "authentication-service session");
        } else {
            furtherSignIn();
        }
    }
    // Outside the branches above, so the subscription is made whatever the dependency status was.
    subscribePushMessaging();
}

// Exchanges the game service's server code for an authentication session, then looks up the cloud
// entry. It is reached from dependencyResult at launch and from RestoreAccount after a device has
// joined an account.
void PlayConsoleManager::furtherSignIn() {
    World& w = world();
    if (!auth) return;
    if (authCode.empty()) {
        w.log.line("No server authorisation code from the game service: the authentication-service sign-in "
                   "is skipped and the record stays local");
        return;
    }
    // The code serves this one sign-in only.
    std::string code = std::move(authCode);
    // A moved-from string has unspecified contents. Clearing it makes the test for an empty code
    // above reliable, so a second call without a new code is skipped.
    authCode.clear();
    auth->signInWithServerAuthCode(code, whileAlive([this](const services::AuthResult& result) {
        World& w = world();
        w.log.line(std::string("Trying to sign in to firebase Credentials are = ") + kRedacted);
        if (result.status == services::TaskStatus::Canceled) {
            w.log.error("SignInWithCredentialAsync was canceled.");
            // During an ordinary sign-in finishRestore ignores this outcome. During a restore the
            // marker under kRestoredKey stays in the store, so a later lookup of the entry can
            // still apply it.
            finishRestore(RestoreState::Restored, kRecordAtNextStart);
            return;
        }
        if (result.status == services::TaskStatus::Faulted) {
            w.log.error("SignInWithCredentialAsync encountered an error: " + result.error);
            finishRestore(RestoreState::Restored, kRecordAtNextStart);
            return;
        }
        // Set before the lookup below, which returns at once when there is no user.
        newUser = result.user;
        CheckAndLoadUserData();
        w.log.line("User signed in successfully: " + newUser->displayName + " (" + newUser->userId + ")");
    }));
}

// Reads the player's cloud entry and picks one of three ways: apply it when this device is waiting
// for a restored record, log it when it merely exists, or create it from currentUser when there is
// none.
void PlayConsoleManager::CheckAndLoadUserData() {
    World& w = world();
    if (!newUser || !dbRef) {
        w.log.line("The cloud entry is not looked up: there is no authentication-service session");
        return;
    }
    std::string name = newUser->displayName;
    std::optional<std::string> path = entryPath(name, "looked up");
    if (!path) return;
    // The callback takes copies of the name and the path, because both locals are gone by the time
    // the answer arrives.
    dbRef->read(*path, whileAlive([this, name, path = *path](const services::DbRead& read) {
        World& w = world();
        w.log.line("dbRef.Child(\"users\").Child(newUser.DisplayName)" + dbRef->describe(path));
        if (read.status == services::TaskStatus::Canceled) {
            w.log.line("THE TASK GOT CANCELLED");
            finishRestore(RestoreState::Restored, kRecordAtNextStart);
            return;
        }
        if (read.status == services::TaskStatus::Faulted) {
            w.log.line("The cloud entry could not be read: " + read.error);
            finishRestore(RestoreState::Restored, kRecordAtNextStart);
            return;
        }
        // The flag is logged inverted: "True" stands for no entry, "False" for an existing one.
        w.log.line(std::string("CURRENT DATA SNAPSHOT VALUE = ") + trueFalse(!read.exists));
        std::optional<std::string> restored = w.platform->store->get(kRestoredKey);
        // The marker holds the name of the player whose restore is still waiting. It is compared
        // with the signed-in name, so a marker for somebody else does not replace this record.
        if (restored && *restored == name) {
            if (read.exists) {
                applyRestoredEntry(name, read.json);
                return;
            }
            // With no entry to wait for, the marker has served its purpose. There is no return in
            // this case: control goes on to the branch below, which writes this device's record as
            // the player's first entry.
            w.platform->store->remove(kRestoredKey);
            w.platform->store->flush();
            w.log.line("The restored player " + name + " has no cloud entry: the record on this device stays");
            finishRestore(RestoreState::Restored, "The restored player has no record in the cloud yet.");
        }
        if (read.exists) {
            w.log.line("USER ALREADY EXISTS, LOADING USER DATA");
            // This second read logs the entry and leaves currentUser alone. Only the restore
            // branch above replaces the record on the device.
            LoadUserData(name);
        } else {
            w.log.line("DID NOT FIND THE USER, ADDING NEW USER TO DB");
            SaveUserData(name);
        }
    }));
}

// The common gate of cloud lookup, read and write: it yields a path when the name can form one and
// a session exists. The argument use is the verb of the log line, as in "is not written". The name
// is checked first, so an unusable one is reported even without a session.
std::optional<std::string> PlayConsoleManager::entryPath(const std::string& name, const char* use) {
    World& w = world();
    std::string why;
    std::optional<std::string> path = CloudPath::forUser(name, why);
    if (!path) {
        w.log.line("The cloud entry is skipped: " + why + "; the record stays on this device");
        return std::nullopt;
    }
    if (!newUser || !dbRef) {
        w.log.line(std::string("The cloud entry is not ") + use + ": there is no authentication-service session");
        return std::nullopt;
    }
    return path;
}

void PlayConsoleManager::LoadUserData(const std::string& userName) {
    std::optional<std::string> path = entryPath(userName, "read");
    if (!path) return;
    dbRef->read(*path, whileAlive([this](const services::DbRead& read) {
        // A cancelled read ends without a log line; success and failure are both noted.
        if (read.status == services::TaskStatus::Succeeded)
            world().log.line("THE SNAP THAT WE GOT IS " + (read.exists ? read.json : std::string("null")));
        else if (read.status == services::TaskStatus::Faulted)
            world().log.line("The cloud entry could not be read: " + read.error);
    }));
}

void PlayConsoleManager::SaveUserData(const std::string& displayname) {
    World& w = world();
    std::optional<std::string> path = entryPath(displayname, "written");
    if (!path) return;
    Analytics::Log(w, "FirebaseSaveData");
    w.log.line("did not find the user, adding the user to db");
    // The record is turned into text now, so later changes in play are not part of this write. A
    // failure is only logged; the next lookup that finds no entry comes back to this method.
    dbRef->write(*path, currentUser.toJson(),
                 whileAlive([this, path = *path](services::TaskStatus status, const std::string& error) {
                     World& w = world();
                     if (status == services::TaskStatus::Succeeded)
                         w.log.line("The cloud entry " + path + " was written");
                     else if (status == services::TaskStatus::Canceled)
                         w.log.line("The cloud write of " + path + " was cancelled; the entry is written at a later sign-in");
                     else
                         w.log.line("The cloud entry " + path + " could not be written (" + error +
                                    "); it is written at a later sign-in");
                 }));
}

// [SECTION] a new device, same player

bool PlayConsoleManager::canRestore() const {
    services::Services* s = onlineServices(world());
    // Restoring replaces the whole record, so it is offered only while that record is untouched.
    // The recovery service may be absent, and a restore under way blocks a second one.
    return s->recovery && internetAvailable && restoreState != RestoreState::Working && currentUser.untouched();
}

void PlayConsoleManager::ShowRecoveryCode() {
    World& w = world();
    services::Services* s = onlineServices(w);
    UIManager* ui = interfaceController();
    // Needs both the recovery service, which may be null, and a game-service sign-in; reachability
    // of the network alone is not enough.
    if (!s->recovery || !isConnected) {
        if (ui) ui->ShowPopUp(false, Texts::tr("A recovery code needs a connection to the game server."));
        return;
    }
    s->recovery->makeCode(whileAlive([this](const services::RecoveryResult& r) {
        World& w = world();
        // Looked up again instead of captured, because the controller may have changed or gone
        // between the request and its answer.
        UIManager* ui = interfaceController();
        if (r.status != services::TaskStatus::Succeeded) {
            w.log.line("The recovery code could not be made: " + r.error);
            if (ui) ui->ShowPopUp(false, Texts::tr("The game server could not be reached. Try again later."));
            return;
        }
        // The code is shown, never logged.
        w.log.line("A recovery code was made for " + r.displayName + " and shown");
        // The record as it is now goes to the cloud entry, so that the code restores what the player
        // has when writing it down, not the record of the first sign-in.
        std::string why;
        // Without an authentication session, or with a name that cannot form a path, the upload is
        // left out and the code is still shown.
        std::optional<std::string> path = newUser ? CloudPath::forUser(newUser->displayName, why) : std::nullopt;
        if (path && dbRef)
            dbRef->write(*path, currentUser.toJson(),
                         whileAlive([this, path = *path](services::TaskStatus status, const std::string& error) {
                             world().log.line(status == services::TaskStatus::Succeeded
                                                  ? "The cloud entry " + path + " now holds the record of this device"
                                                  : "The cloud entry " + path + " could not be brought up to date (" +
                                                        error + ")");
                         }));
        // Does not wait for the upload started above, whose result goes to the log alone.
        if (ui)
            ui->ShowPopUp(false, Texts::tr("Your recovery code") + ": " + r.code + "\n" + r.displayName + "\n" +
                                     Texts::tr("Write it down with your name. It restores your player on a new device "
                                               "and is shown only this once."));
    }));
}

// Moves an account to this device in a chain of callbacks: the recovery service checks name and
// code, the name is stored as a marker, the game service signs in again, and furtherSignIn leads
// to the cloud lookup that applies the entry. finishRestore reports the result to whoever shows
// restoreStatus.
void PlayConsoleManager::RestoreAccount(const std::string& displayName, const std::string& code) {
    World& w = world();
    if (!canRestore()) {
        finishRestore(RestoreState::Failed, "Restoring needs the game server and a new device without a record of its own.");
        return;
    }
    if (displayName.empty() || code.empty()) {
        finishRestore(RestoreState::Failed, "Type your name and your recovery code");
        return;
    }
    // While this state lasts, canRestore refuses another attempt and finishRestore accepts a
    // Restored outcome. It is therefore set before the request goes out.
    restoreState = RestoreState::Working;
    restoreStatus = "Restoring ...";
    w.log.line("Restoring the player " + displayName + " on this device");
    onlineServices(w)->recovery->restore(displayName, code, whileAlive([this](const services::RecoveryResult& r) {
        World& w = world();
        using Problem = services::RecoveryResult::Problem;
        if (r.status != services::TaskStatus::Succeeded) {
            w.log.line("The player could not be restored: " + r.error);
            // Wrong details and too many tries get texts of their own; any other problem is shown
            // as an unreachable server.
            finishRestore(RestoreState::Failed, r.problem == Problem::WrongCode      ? "The name or the recovery code is wrong"
                                                : r.problem == Problem::TooManyTries ? "Too many tries: wait a few minutes"
                                                        : "The game server could not be reached. Try again later.");
            return;
        }
        w.log.line("This device joined the account of " + r.displayName);
        // Kept until the entry came down, so a launch that ends first brings it at the next one.
        w.platform->store->set(kRestoredKey, r.displayName);
        w.platform->store->flush();
        // Signed in anew, as the restored player: then the authentication, and the cloud entry.
        gameService(w).authenticate(whileAlive([this](bool success) {
            World& w = world();
            // The device has already joined the account at this point, so a failed sign-in ends as
            // Restored, not Failed. auth is missing when the dependency check has not yet
            // succeeded.
            if (!success || !auth) {
                w.log.line("The restored player could not sign in yet: the record comes at the next launch");
                return finishRestore(RestoreState::Restored, kRecordAtNextStart);
            }
            w.log.line("Google play sign in success");
            isConnected = true;
            // The flag stands for a session found at launch, for which no cloud entry is read.
            // This sign-in is a new one with a code of its own.
            authenticated = false;
            authCode = gameService(w).serverAuthCode();
            // Called directly, without InitFirebase: auth was tested above, so the dependency
            // check has been passed, and remote configuration and push messaging need no second
            // start.
            furtherSignIn();
        }));
    }));
}

// Replaces the device's record with the cloud entry of a restored player, provided the device's
// record is still untouched and the entry can be read. In the other cases the device's record
// stays and the restore still ends.
void PlayConsoleManager::applyRestoredEntry(const std::string& name, const std::string& json) {
    World& w = world();
    KeyValueStore& store = *w.platform->store;
    // Removed before the outcome is known, so each return below is final and later sign-ins no
    // longer treat this player as waiting for a restore.
    store.remove(kRestoredKey);
    store.flush();
    // canRestore made the same test, but the player may have begun to play while the answers were
    // out, or the marker may stem from an earlier launch.
    if (!currentUser.untouched()) {
        w.log.line("The cloud entry of " + name + " is not applied: the record on this device has been played since");
        return finishRestore(RestoreState::Restored, "Your record stays: this device has been played since.");
    }
    // Read into a separate record, so an entry that fails halfway leaves currentUser as it was.
    User restored;
    std::string error;
    std::vector<std::string> dropped;
    if (!restored.readJson(json, error, &dropped)) {
        w.log.line("The cloud entry of " + name + " could not be read (" + error + "): the record on this device stays");
        return finishRestore(RestoreState::Restored, "The restored player has no record in the cloud yet.");
    }
    if (!dropped.empty()) w.log.line("The cloud entry of " + name + " has fields that could not be read: " + joined(dropped));
    // The entry's text describes a player, not the manager in charge, so this pointer is taken
    // from the old record before the assignment replaces it.
    restored.keeper = currentUser.keeper;
    currentUser = restored;
    w.log.line("The cloud entry of " + name + " is now the record on this device");
    SaveDataLocally();  // saved, read back and handed to the game controller
    finishRestore(RestoreState::Restored, "Welcome back! Your record is on this device now.");
}

// The sign-in and lookup paths call this on ordinary launches too, so a Restored outcome outside a
// running restore is dropped. A Failed one passes from any state: RestoreAccount reports an empty
// code before it has set Working.
void PlayConsoleManager::finishRestore(RestoreState state, const std::string& status) {
    if (restoreState != RestoreState::Working && state == RestoreState::Restored) return;  // not restoring now
    restoreState = state;
    restoreStatus = status;
}

// [SECTION] remote configuration

void PlayConsoleManager::SetRemoteConfigDefaults() {
    World& w = world();
    const Settings& settings = w.platform->settings;
    // These hold until a fetched configuration is activated: AdMob is off, and the ad ids come
    // from the installation's settings.
    std::map<std::string, services::ConfigValue> defaults = {
        {"useAdMob", services::ConfigValue::boolean(false)},
        {"ADMOB_BANNER", services::ConfigValue::string(settings.get("admobBanner"))},
        {"ADMOB_INTER", services::ConfigValue::string(settings.get("admobInterstitial"))},
        {"ADMOB_REWARD", services::ConfigValue::string(settings.get("admobRewarded"))},
    };
    // The fetch starts in the callback, so the defaults are in place before any fetched value can
    // be activated.
    onlineServices(w)->config->setDefaults(defaults, whileAlive([this] {
        world().log.line("RemoteConfig configured and ready!");
        FetchDataAsync();
    }));
}

void PlayConsoleManager::FetchDataAsync() {
    World& w = world();
    w.log.line("Fetching data...");
    // A cache expiry of zero: the service asks its server every time unless it throttles itself.
    onlineServices(w)->config->fetch(0.0, whileAlive([this](services::TaskStatus status) { FetchComplete(status); }));
}

// The task's status only chooses a log line. What happens next depends on lastFetchInfo, which
// also tells a throttled fetch from a failed one.
void PlayConsoleManager::FetchComplete(services::TaskStatus fetchTask) {
    World& w = world();
    if (fetchTask == services::TaskStatus::Canceled)
        w.log.line("Fetch canceled.");
    else if (fetchTask == services::TaskStatus::Faulted)
        w.log.line("Fetch encountered an error.");
    else
        w.log.line("Fetch completed successfully!");
    services::RemoteConfig& config = *onlineServices(w)->config;
    services::FetchInfo info = config.lastFetchInfo();
    switch (info.status) {
        case services::LastFetchStatus::Success:
            // Fetched values take effect through activation, so they are read in its callback. The
            // bool it passes is ignored, and the settings are applied either way.
            config.activate(whileAlive([this](bool) { applyRemoteSettings(); }));
            break;
        case services::LastFetchStatus::Failure:
            if (info.reason == services::FetchFailureReason::Throttled) {
                // Throttling changes nothing but the log: the ad manager keeps the settings it
                // has.
                w.log.line("Fetch throttled until " + dateTimeText(info.throttledEndMicros));
            } else if (info.reason == services::FetchFailureReason::Error) {
                w.log.line("Fetch failed for unknown reason");
                // For this failure reason the ad manager is told outright that AdMob is off.
                if (AdManager::instance) AdManager::instance->updateAdMobBool(false);
            }
            break;
        case services::LastFetchStatus::Pending:
            w.log.line("Latest Fetch call still pending.");
            break;
    }
}

void PlayConsoleManager::applyRemoteSettings() {
    World& w = world();
    services::RemoteConfig* config = onlineServices(w)->config;
    w.log.line("Remote data loaded and ready (last fetch time " + dateTimeText(config->lastFetchInfo().fetchTimeMicros) +
               ").");
    AdManager* ads = AdManager::instance;
    if (!ads) return;
    // Updated first, because the test below reads the ad manager's resulting flag and not the
    // fetched value. With AdMob off, the three ids keep their earlier values.
    ads->updateAdMobBool(config->getBool("useAdMob"));
    if (!ads->USE_ADMOB) return;
    w.log.line("GETTING ADMOB AD IDSSSS");
    ads->ADMOB_BANNER = config->getString("ADMOB_BANNER");
    w.log.line("Got ADmob Banner id as = " + ads->ADMOB_BANNER);
    ads->ADMOB_INTER = config->getString("ADMOB_INTER");
    w.log.line("Got ADmob Iter id as = " + ads->ADMOB_INTER);
    ads->ADMOB_REWARD = config->getString("ADMOB_REWARD");
    w.log.line("Got ADmob Reward id as = " + ads->ADMOB_REWARD);
}

// [SECTION] leaderboards and push messaging

void PlayConsoleManager::postScore(int32_t score, int32_t GameModeIndex) {
    World& w = world();
    // The game over: its recording is written whether or not the score can be sent.
    GameRecorder* recorder = GameRecorder::of(w);
    if (recorder) recorder->scoreReported(w, score);
    // Cleared before any return below, so an offline game does not leave the previous game's
    // outcome standing.
    lastScoreOutcome = {};
    if (!isConnected) return;
    Analytics::Log(w, "PostedScoreLeaderBoard");
    if (recorder && recorder->tooled()) {
        // A game a tool changed (a screenshot moment) is not sent: no replay could make it again.
        services::ScoreOutcome notSent;
        notSent.reason = "a tool changed this game";
        // Reported through the usual path, so the listener and the screen learn the reason
        // although nothing was sent.
        scoreOutcome(notSent);
        return;
    }
    services::ScoreReport report;
    report.score = score;
    const bool daily = GameModeIndex == kDailyBoard;
    // The leaderboard id and the board name are chosen by the same test: the daily index first,
    // then Classic, and any other mode counts as arcade.
    report.leaderboardId = w.platform->settings.get(daily                               ? "leaderboardDaily"
                                                    : GameModeIndex == GameMode::Classic ? "leaderboardClassic"
                                                                                         : "leaderboardArcade");
    report.board = daily ? "daily" : GameModeIndex == GameMode::Classic ? "classic" : "arcade";
    if (recorder) {
        report.recording = recorder->lastRecording();
        // A recorder in a daily game overrides the board name alone; the leaderboard id keeps the
        // choice made from GameModeIndex.
        if (recorder->daily()) report.board = "daily";
    }
    // Ends the questions about an earlier post: the loop in askAfterQueuedPost runs only while
    // this still equals its own id.
    queuedPost_.clear();
    std::weak_ptr<bool> alive = alive_;
    // Uses the weak pointer directly, not whileAlive, because a late answer is still to be logged
    // by the current manager. Nothing of this object is used before the expiry test.
    gameService(w).reportScore(report, [this, alive](const services::ScoreOutcome& outcome) {
        if (alive.expired()) {
            // The scene that posted is gone (the next game's scene was built meanwhile): the one
            // there now logs the answer.
            if (instance) instance->logScoreOutcome(outcome);
            return;
        }
        scoreOutcome(outcome);
        services::Services* s = onlineServices(world());
        if (outcome.status == "queued" && !outcome.postId.empty() && s->boards) {
            // Set before the coroutine starts, since its loop compares this value with the id it
            // was given.
            queuedPost_ = outcome.postId;
            StartCoroutine(askAfterQueuedPost(outcome.postId));
        }
    });
}

// Writes to the log and changes no state, which is why the manager of a newer scene can call it
// for a post it did not make.
void PlayConsoleManager::logScoreOutcome(const services::ScoreOutcome& outcome) {
    World& w = world();
    w.log.line(std::string("The status for posting the score is = ") + trueFalse(outcome.success));
    if (outcome.status == "refused")
        w.log.line("The score was refused: " + (outcome.reason.empty() ? std::string("no reason given") : outcome.reason));
}

void PlayConsoleManager::scoreOutcome(const services::ScoreOutcome& outcome) {
    World& w = world();
    logScoreOutcome(outcome);
    // Stored before the listener runs, so a listener that reads lastScoreOutcome sees the same
    // result it was passed.
    lastScoreOutcome = outcome;
    if (onScoreOutcome) onScoreOutcome(outcome);
    // Boards the game shows itself (a game server's): the game-over screen tells what became of it.
    services::Services* s = onlineServices(w);
    // An outcome without a status is shown as "failed"; the stored and the logged outcome keep the
    // empty text.
    if (UIManager* ui = interfaceController(); ui && s->boards)
        ui->ShowScoreOutcome(outcome.status.empty() ? "failed" : outcome.status, outcome.reason, outcome.rank);
}

// Asks about once a second what became of a queued score until it is accepted or refused, a newer
// post takes its place, or the screen no longer shows it. The id is taken by value because a
// reference could dangle across the waits.
Routine PlayConsoleManager::askAfterQueuedPost(std::string postId) {
    bool asking = false;
    auto alive = std::make_shared<bool>(true);  // the answer of a question still out when this ends is dropped
    while (queuedPost_ == postId) {
        co_await WaitForSecondsRealtime{1};
        UIManager* ui = interfaceController();
        services::Services* s = onlineServices(world());
        // The next game's set-up takes the last one's line away: its post is no longer asked after.
        if (queuedPost_ != postId || !ui || !ui->scorePosted() || !s->boards) break;
        // One question at a time: if an answer takes five seconds, the rounds in between are
        // skipped and no further requests pile up.
        if (asking) continue;
        asking = true;
        std::weak_ptr<bool> still = alive;
        s->boards->askOutcome(postId, whileAlive([this, postId, still, &asking](const services::ScoreOutcome& o) {
            // This must come before asking is touched: the reference points into the coroutine's
            // frame, and the local flag expires when the coroutine ends. whileAlive covers the
            // manager but not this shorter life.
            if (still.expired()) return;
            asking = false;
            // An answer for a replaced post is ignored. One that is still undecided is ignored
            // too, and the loop asks again after the next wait.
            if (queuedPost_ != postId || (o.status != "accepted" && o.status != "refused")) return;
            // Cleared first, so the loop stops at its next test and this outcome is reported once.
            queuedPost_.clear();
            scoreOutcome(o);
        }));
    }
    // Reached after a break with the id still in place. The comparison protects the id of a newer
    // post that may have been stored meanwhile.
    if (queuedPost_ == postId) queuedPost_.clear();
}

void PlayConsoleManager::ShowLeaderboard() {
    World& w = world();
    Analytics::Log(w, "Leaderboard");
    if (isConnected) {
        // The game service is asked in either case; where it also offers boards to draw, the
        // game's own screen opens as well.
        gameService(w).showLeaderboards();
        // Boards the game draws itself (a game server's) open on its own screen.
        services::Services* s = onlineServices(w);
        if (s->boards && LeaderboardScreen::instance) LeaderboardScreen::instance->OpenBoards();
        return;
    }
    if (UIManager* ui = interfaceController()) ui->ShowPopUp(false, kNoLeaderboardsText);
}

void PlayConsoleManager::subscribePushMessaging() {
    services::PushMessaging& push = *onlineServices(world())->push;
    // Nothing in the game uses a token or a message: the token is neither kept nor sent, and only
    // the arrival of either is noted, never its content.
    World* w = &world();
    // The lambdas capture the world and not this, as logging is all they do. whileAlive still
    // silences them once this manager is destroyed.
    push.subscribe(whileAlive([w](const std::string&) { w->log.line("Push messaging token received"); }),
                   whileAlive([w](const std::string&) { w->log.line("Push message received"); }));
}

// Lists the state for a visitor in readable form. Service objects and the user become descriptive
// text, with an empty string for a null pointer, and the sign-in code appears as a mark that shows
// merely whether one is held.
void PlayConsoleManager::fields(FieldVisitor& in) {
    in.field("dbRef", dbRef ? dbRef->describe("") : std::string());
    in.field("internetAvailable", internetAvailable);
    in.field("isConnected", isConnected);
    in.field("userDataLoaded", userDataLoaded);
    in.field("localDataLoaded", localDataLoaded);
    in.field("authenticated", authenticated);
    in.field("authCode", authCode.empty() ? "" : kRedacted);
    in.field("useAdMob", useAdMob);
    in.field("NO_SAVE", NO_SAVE);
    in.field("auth", auth ? auth->describe() : std::string());
    in.field("newUser", newUser ? newUser->displayName + " (" + newUser->userId + ")" : std::string());
    in.field("currentUser", currentUser.toJson());
}

}  // namespace zest
