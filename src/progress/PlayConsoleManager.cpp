/*
 * Loads the player's record at start, saves it, and finds out whether the network can be reached.
 * Start loads from the store first and then starts the connection check, so local play does not
 * wait for an answer. Loading and saving call each other: a missing or unreadable record leads to
 * a new one being saved, and a successful save ends by reading the record back. Both ways out
 * repair the selected items, end the loading display and hand currentUser to the game manager. One
 * registered instance does this work; later ones withdraw in Awake.
 */
#include "progress/PlayConsoleManager.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "engine/Inspect.hpp"
#include "engine/World.hpp"
#include "game/GameManager.hpp"
#include "platform/Platform.hpp"
#include "platform/services/GameService.hpp"
#include "platform/services/Services.hpp"
#include "progress/Analytics.hpp"
#include "shop/BackgroundShopManager.hpp"
#include "shop/BasicBladeShopManager.hpp"
#include "ui/UIManager.hpp"

namespace zest {

PlayConsoleManager* PlayConsoleManager::instance = nullptr;

namespace {

UIManager* interfaceController() {
    // Looked up on each call and null while there is no game manager, so callers test the result.
    return GameManager::instance ? GameManager::instance->UIM : nullptr;
}

bool owns(const std::vector<int>& list, int index) {
    return std::find(list.begin(), list.end(), index) != list.end();
}

}  // namespace

PlayConsoleManager::~PlayConsoleManager() {
    // The comparison keeps a withdrawn duplicate from clearing the registration of the first
    // manager; OnDestroy does the same.
    if (instance == this) instance = nullptr;
}

void PlayConsoleManager::Awake() {
    if (instance && instance != this) {
        // The first manager stays registered; a later one goes before it touches the screens.
        world().Destroy(gameObject());
        return;
    }
    // The loading display stays on until LoadLocalData or handOverUnsaved turns it off.
    if (UIManager* ui = interfaceController()) ui->loading(true);
    instance = this;
    currentUser = User{};
}

void PlayConsoleManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void PlayConsoleManager::Start() {
    // A duplicate turned away in Awake must neither load the record nor start a second connection
    // check.
    if (instance != this) return;
    LoadLocalData();
    StartCoroutine(CheckInternetConnection());
}

void PlayConsoleManager::LoadLocalData() {
    World& w = world();
    w.log.line("Loading the last saved local data....");
    KeyValueStore* store = w.platform ? w.platform->store : nullptr;
    // Having no platform or no store is treated like having nothing saved.
    std::optional<std::string> saved = store ? store->get(kSaveKey) : std::nullopt;
    if (saved) {
        std::string error;
        if (currentUser.readJson(*saved, error)) {
            Analytics::Log(w, "LocalDataLoad");
            // Comes before the hand-over, so the game manager never receives a selection the
            // player does not own.
            fixSelection();
            w.log.line("loaded local data successfully");
            if (UIManager* ui = interfaceController()) ui->loading(false);
            if (GameManager::instance) GameManager::instance->updateCurrentUser(currentUser);
            w.log.line("The data that is saved is = " + currentUser.toJson());
            localDataLoaded = true;
            return;
        }
        // Unreadable: keep the text aside before anything may overwrite it, then start afresh.
        bool keptAside = store->set(kCorruptKey, *saved) && store->flush();
        if (keptAside) {
            w.log.line("The saved record could not be read (" + error + "); it was kept aside under \"" +
                       kCorruptKey + "\" and a new record is started");
        } else {
            // From here on SaveDataLocally leaves the store alone, since writing would destroy the
            // only copy of the unreadable text. Nothing in this class resets the flag.
            keepStoredText_ = true;
            w.log.line("The saved record could not be read (" + error +
                       ") and could not be kept aside; it stays in the store and this play is not saved");
        }
    }
    if (internetAvailable) return;
    std::string displayName;
    if (w.platform && w.platform->services && w.platform->services->game)
        displayName = w.platform->services->game->displayName();
    w.log.line("Could not find any saved data...., getting data from remote for user = " + displayName);
    Analytics::Log(w, "NoSaveLocal");
    currentUser.localAddUser();
    // Normally comes back through LoadLocalData: the new record is written, read again and handed
    // to the game before the next line runs.
    SaveDataLocally();
    NO_SAVE = true;
    // Set after the save on purpose of order: the nested load has just set it to true, and a fresh
    // record has to end up as not loaded, with NO_SAVE set.
    localDataLoaded = false;
}

void PlayConsoleManager::SaveDataLocally() {
    World& w = world();
    Analytics::Log(w, "LocalDataSave");
    w.log.line("Saving the data locally first.....");
    int64_t now = w.platform && w.platform->clock
                      ? w.platform->clock->utcMicros()
                      : std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Stamped before the check below, so the record in memory carries the time of this attempt
    // even when nothing is written.
    currentUser.dataTimeStamp = User::localSaveStamp(now);
    if (keepStoredText_) {
        w.log.line("The record is not saved: the unreadable saved record in the store is left untouched");
        handOverUnsaved();
        return;
    }
    KeyValueStore* store = w.platform ? w.platform->store : nullptr;
    bool saved = store && store->set(kSaveKey, currentUser.toJson());
    // A record that was set but not flushed counts as not saved.
    saved = saved && store->flush();
    if (!saved) {
        // No read-back: the store did not take the record, and going round again would never end.
        w.log.line("The record could not be saved on this device; play goes on with the record in memory");
        handOverUnsaved();
        return;
    }
    localDataLoaded = true;
    // Reading back goes through the normal loading path, which repairs the selection, ends the
    // loading display and updates the game manager.
    LoadLocalData();
}

void PlayConsoleManager::handOverUnsaved() {
    fixSelection();
    if (UIManager* ui = interfaceController()) ui->loading(false);
    if (GameManager::instance) GameManager::instance->updateCurrentUser(currentUser);
}

void PlayConsoleManager::fixSelection() {
    GameManager* gm = GameManager::instance;
    // -1 means the number of items is unknown because the shop is not there; the upper limit is
    // then not checked, but ownership still is.
    int blades = gm && gm->BBSM ? gm->BBSM->bladeCount() : -1;
    int backgrounds = gm && gm->BGM ? gm->BGM->backgroundCount() : -1;
    auto fix = [&](int& index, const std::vector<int>& owned, int count, const char* what) {
        // With 10 blades, index 12 falls back to 0 even if the record lists it as owned; with an
        // unknown count an owned 12 is kept.
        bool inRange = index >= 0 && (count < 0 || index < count);
        if (inRange && owns(owned, index)) return;
        world().log.line(std::string("The selected ") + what + " " + std::to_string(index) +
                         " is not an owned " + what + "; the first one is used");
        // Index 0 is set without looking at the owned list, so there is a selection even when that
        // list is empty.
        index = 0;
    };
    fix(currentUser.selectedBladeIndex, currentUser.unlockedBladeIndexes, blades, "blade");
    fix(currentUser.selectedBackgroundIndex, currentUser.unlockedBgIndexes, backgrounds, "background");
}

Routine PlayConsoleManager::CheckInternetConnection() {
    World& w = world();
    // Shared with the callback, which holds its own reference, so the value outlives this
    // coroutine if the answer comes later. Empty means no answer yet.
    auto result = std::make_shared<std::optional<bool>>();
    Http* http = w.platform ? w.platform->http : nullptr;
    if (http) {
        // An answer with a status below 400 counts as online, redirects included; a failed request
        // or an error status counts as offline.
        http->get(w.platform->settings.get("connectivityUrl"), [result](const HttpResult& r) {
            *result = r.ok && r.status < 400;
        });
    } else {
        *result = false;
    }
    while (!result->has_value()) co_await NextFrame{};
    bool available = **result;
    w.log.line(available ? "Success" : "Error");
    connectivityResult(available);
}

void PlayConsoleManager::connectivityResult(bool available) {
    // Offline play needs no further step here: Start has already loaded the local record, and
    // internetAvailable keeps its value.
    if (!available) {
        Analytics::Log(world(), "offlinePlay");
        return;
    }
    world().log.line("Internet Available!");
    internetAvailable = true;
    // Sign-in to the game service and the authentication service continues from here.
}

bool PlayConsoleManager::inspect(Inspector& in) const {
    in.field("internetAvailable", internetAvailable);
    in.field("isConnected", isConnected);
    in.field("userDataLoaded", userDataLoaded);
    in.field("localDataLoaded", localDataLoaded);
    in.field("authenticated", authenticated);
    in.field("useAdMob", useAdMob);
    in.field("NO_SAVE", NO_SAVE);
    in.field("currentUser", currentUser.toJson());
    return true;
}

}  // namespace zest
