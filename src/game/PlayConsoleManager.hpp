#pragma once
// Brings the player record into play and keeps it saved. The local store holds the master copy:
// every change is saved at once, read straight back into the record and handed again to the game
// controller. After the local load the connectivity check runs; the online side follows a
// connection:
//
//   connection -> game-service configuration -> already signed in, or sign-in -> prerequisites
//   check -> remote configuration (defaults, fetch, activation: the ad network and its units) and,
//   after a sign-in, the authentication service with the server authorisation code -> the cloud
//   entry `users` / display name, written once when missing. Leaderboards need the game service.
//
// Every online result arrives on the frame loop (the services' poll); a result that arrives after
// this manager is gone (the scene was reloaded) is dropped. The cloud is read and written only
// inside an authentication-service session: a player already signed in to the game service at
// launch has none, so that branch reads nothing. Credentials, server authorisation codes and tokens
// never reach the log: their place in a line holds `kRedacted`. The authorisation code is used by
// one sign-in and cleared.
//
// Bad saves lose nothing: a stored text that cannot be read is kept aside (KeptAside: the last few
// copies, each under "saveData.corrupt.<time>") and a new record is started; a record with fields that cannot be read is kept aside too, and its
// other fields are used; a refused write keeps the record in memory for this play, tries again at
// the next save point and tells the player once ("Progress could not be saved: storage is full")
// until a save works again; both lists of
// owned entries always hold the free entry 0, and a stored selection that names no owned blade or
// background falls back to it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Behaviour.hpp"
#include "platform/services/AuthService.hpp"
#include "platform/services/GameService.hpp"
#include "platform/services/Task.hpp"
#include "progress/User.hpp"

namespace zest {

namespace services {
class CloudDatabase;
}

class PlayConsoleManager : public Behaviour, public RecordKeeper {
    ZEST_COMPONENT(PlayConsoleManager)
public:
    static constexpr const char* kSaveKey = "saveData";

    /// Stands in a log line where a credential, code or token would be.
    static constexpr const char* kRedacted = "[redacted]";
    static constexpr const char* kNoLeaderboardsText = "No leaderbaords, try again after sometime.";

    static PlayConsoleManager* instance;

    PlayConsoleManager() = default;
    ~PlayConsoleManager() override;

    services::CloudDatabase* dbRef = nullptr;  ///< the cloud database (its root) once the services are ready
    bool internetAvailable = false;
    bool isConnected = false;
    bool userDataLoaded = false;
    bool localDataLoaded = false;
    bool authenticated = false;
    std::string authCode;  ///< a credential: never logged or shown; cleared by the sign-in that uses it
    bool useAdMob = false;
    bool NO_SAVE = false;
    services::AuthService* auth = nullptr;
    std::optional<services::AuthUser> newUser;  ///< the authentication service's signed-in user
    User currentUser;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;

    void LoadLocalData();
    void SaveDataLocally();
    /// The record's keeper: shows the coins on the coins label, then saves the record locally.
    void CoinsUpdated(User& user) override;
    /// Logs the player name, then as `CoinsUpdated`.
    void UserValuesUpdated(User& user) override;

    // ---- sign-in and cloud entry
    void GooglePlaySignIn();
    void InitFirebase();
    void furtherSignIn();
    void CheckAndLoadUserData();
    void LoadUserData(const std::string& userName);
    void SaveUserData(const std::string& displayname);

    // ---- remote configuration and leaderboards
    void FetchDataAsync();
    void FetchComplete(services::TaskStatus fetchTask);
    /// Posts a finished game's score with its recording: mode 0 to the classic leaderboard,
    /// kDailyBoard (a daily-challenge game) to the daily board, any other to the arcade one.
    void postScore(int32_t score, int32_t GameModeIndex);
    static constexpr int32_t kDailyBoard = 3;
    /// What became of the last score posted: its status stays "" until the service answers.
    services::ScoreOutcome lastScoreOutcome;
    /// Told when the service answers a post (the game-over screen shows the outcome); may be empty.
    std::function<void(const services::ScoreOutcome&)> onScoreOutcome;
    void ShowLeaderboard();

    // ---- a new device, same player
    /// The store key that names a restored player whose cloud entry is still to come down as the
    /// record (kept across launches until it came, or could not).
    static constexpr const char* kRestoredKey = "restoredPlayer";
    enum class RestoreState { Idle, Working, Restored, Failed };
    /// Whether this device may take a player's account with its recovery code now: a game server
    /// that keeps accounts answered, and the local record is untouched (User::untouched). A record
    /// that play has marked is never replaced by a cloud entry.
    bool canRestore() const;
    /// Asks the server for a new recovery code and shows it once, in the popup (never in the log).
    void ShowRecoveryCode();
    /// Joins this device to the account of `displayName` with its recovery code, signs in as that
    /// player and brings the account's cloud entry down as the local record.
    void RestoreAccount(const std::string& displayName, const std::string& code);
    RestoreState restoreState = RestoreState::Idle;
    std::string restoreStatus;  ///< what the restore screen says of the last restore, in English

    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override;

private:
    /// The path of `name`'s cloud entry while a session can have it `use`d ("looked up", "read",
    /// "written"); none, said in the log, when the name has no path or there is no session.
    std::optional<std::string> entryPath(const std::string& name, const char* use);
    void finishRestore(RestoreState state, const std::string& status);
    /// The restored player's cloud entry becomes the record, while the local one is untouched.
    void applyRestoredEntry(const std::string& name, const std::string& json);
    Routine CheckInternetConnection();
    /// Logs what became of a score post (the post's own lines).
    void logScoreOutcome(const services::ScoreOutcome& outcome);
    /// What the service said of the last post, told to the log, `onScoreOutcome` and the game-over screen.
    void scoreOutcome(const services::ScoreOutcome& outcome);
    /// A post the server queued for its replay is asked after every second until it is decided or
    /// the next game begins (the game-over screen's line goes from queued to the verdict).
    Routine askAfterQueuedPost(std::string postId);
    void connectivityResult(bool available);
    void signInResult(bool success);
    void dependencyResult(services::DependencyStatus status);
    void SetRemoteConfigDefaults();
    void applyRemoteSettings();
    void subscribePushMessaging();
    /// Wraps a service callback so that it does nothing once this manager is gone.
    template <class F>
    auto whileAlive(F fn);
    /// Both lists own entry 0; a selection that names no owned entry falls back to it.
    void fixRecord();
    void handOverUnsaved();
    /// Shows "Progress could not be saved: <why>" unless the player was `told` since the last save
    /// that worked.
    void tellSaveProblem(const std::string& why, bool told);
    /// Keeps a damaged saved text aside (once) and logs `problem`; when it cannot be kept aside,
    /// the text is never overwritten in this play.
    void keepAside(const std::string& text, const std::string& problem, const std::string& then = "");

    std::string queuedPost_;  // the post asked after, "" when none
    bool keepStoredText_ = false;
    bool saveProblemShown_ = false;  // an unreadable save could not be kept aside: never overwrite it
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zest
