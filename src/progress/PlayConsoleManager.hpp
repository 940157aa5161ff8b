#pragma once
// Brings the player record into play and keeps it saved. The local store holds the master copy:
// every change is saved at once, read straight back into the record and handed again to the game
// controller. After the local load the connectivity check runs; the online side follows a
// connection.
//
// Bad saves lose nothing: a stored text that cannot be read is kept aside under "saveData.corrupt"
// and a new record is started; a refused write keeps the record in memory for this play; a stored
// selection that names no owned blade or background falls back to the first one.
#include <string>

#include "engine/Behaviour.hpp"
#include "progress/User.hpp"

namespace zest {

class PlayConsoleManager : public Behaviour {
    ZEST_COMPONENT(PlayConsoleManager)
public:
    static constexpr const char* kSaveKey = "saveData";
    static constexpr const char* kCorruptKey = "saveData.corrupt";

    static PlayConsoleManager* instance;

    PlayConsoleManager() = default;
    ~PlayConsoleManager() override;

    bool internetAvailable = false;
    bool isConnected = false;
    bool userDataLoaded = false;
    bool localDataLoaded = false;
    bool authenticated = false;
    std::string authCode;  ///< a credential: never logged or shown
    bool useAdMob = false;
    bool NO_SAVE = false;
    User currentUser;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void LoadLocalData();
    void SaveDataLocally();

    bool inspect(Inspector& in) const override;

private:
    Routine CheckInternetConnection();
    void connectivityResult(bool available);
    void fixSelection();
    void handOverUnsaved();

    bool keepStoredText_ = false;  // an unreadable save could not be kept aside: never overwrite it
};

}  // namespace zest
