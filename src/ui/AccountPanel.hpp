#pragma once
// The player's account on the game server, on screen: the recovery code (asked for from the
// settings, shown once in the popup) and the restore screen of a new device, where the player types
// a display name and a recovery code on the game's own keyboard (touch, mouse, or the arrows and
// Enter) or on a real one (Input::textWanted while the screen is open), and the account's cloud
// entry comes down as the record. The start screen offers the
// restore with a button while the device may take a player (PlayConsoleManager::canRestore).
// One per scene, reached through `instance`. It describes no fields of its own (the state's `ui`
// shows the screen), so the recorded games' hashes stay as they were.
#include <string>
#include <vector>

#include "engine/core/Behaviour.hpp"

namespace zest {

class Text;

class AccountPanel : public Behaviour {
    ZEST_COMPONENT(AccountPanel)
public:
    static AccountPanel* instance;
    static constexpr size_t kMaxName = 40;  ///< characters the name field takes
    static constexpr size_t kMaxCode = 14;  ///< XXXX-XXXX-XXXX

    ~AccountPanel() override;

    // ---- filled in by the layout
    GameObject* RestoreUI = nullptr;       ///< the restore screen
    GameObject* RestoreButton = nullptr;   ///< the start screen's offer
    GameObject* StartMenu = nullptr;       ///< the start screen's menu: the offer shows while it rests
    Text* NameValue = nullptr;
    Text* CodeValue = nullptr;
    GameObject* NameFrame = nullptr;       ///< drawn round the field that takes the keys
    GameObject* CodeFrame = nullptr;
    Text* Status = nullptr;
    std::vector<Text*> LetterKeys;         ///< the letter keys' labels, for the shift
    Text* ShiftLabel = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void OpenRestore();
    void CloseRestore();
    bool isOpen() const;
    /// The back key while the screen is open closes it; false when it is not open.
    bool backKey();
    /// 0: the name field takes the keys, 1: the code field.
    void selectField(int field);
    void type(char c);
    void erase();
    void shift();
    void submit();
    /// The settings' button: a new recovery code, shown once.
    void ShowRecoveryCode();

    std::string name, code;
    int field = 0;
    bool lowerCase = false;

private:
    /// Adds one byte of what was typed to the field that takes the keys, within its limit.
    void append(char c);
    void show();
    void showStatus();
    bool refusing_ = false;  // the character being typed is past the field's limit
};

}  // namespace zest
