#pragma once
// The interface controller: the loading, start, pause, continue and game-over screens, the popup,
// the HUD (score, lives, mode timer) and the large titles. Reached through the game controller's
// `UIM`; it has no shared instance.
//
// The screens are objects switched on and off. Until the interface widgets carry them, the texts of
// the labels are kept here under the labels' names (`userCoins`, `FRUIT_CUT_COUNT`, `Minutes`,
// `Seconds`, ...), which is what the HUD and the tools read.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/Math.hpp"

namespace zest {

class UIManager : public Behaviour {
    ZEST_COMPONENT(UIManager)
public:
    UIManager();

    // ---- screens and groups (scene objects)
    GameObject* LoadingScreen = nullptr;
    GameObject* GameStartUI = nullptr;
    GameObject* GamePauseUI = nullptr;
    GameObject* GameOverUI = nullptr;
    GameObject* ContinueGameUI = nullptr;
    GameObject* GeneralGameModeUI = nullptr;  ///< the HUD root
    GameObject* CurrentLivesGO = nullptr;
    GameObject* bestScorePanel = nullptr;
    GameObject* GameModeTimer = nullptr;
    GameObject* GameModeStartText = nullptr;  ///< the large title
    GameObject* PopUpLayer = nullptr;
    GameObject* PopUpButtons = nullptr;
    std::vector<GameObject*> GameModeTitles;       ///< one per mode, in mode index order
    std::vector<GameObject*> SpecialFruitNames;    ///< 0 freeze, 1 frenzy
    std::vector<GameObject*> Lives;                ///< the three life markers
    GameObject* FruitCutScoreIndicator = nullptr;  ///< template of a floating score message
    GameObject* ScoreOnFruit = nullptr;            ///< parent of the score messages
    GameObject* FruitComboParent = nullptr;        ///< the combo badge

    // ---- label texts
    std::string userCoins;
    std::string FRUIT_CUT_COUNT = "0";
    std::string bestGameScore = "0";
    std::string Minutes = "00";
    std::string Seconds = "00";
    std::string gameModeStartText;  ///< the large title's name while one shows
    std::string continueTimerText = "05";
    std::string PopUpText;
    std::vector<std::string> gameOverDetails;  ///< rows of the game-over list: "name value"

    bool continueTimerEnabled = false;
    bool closePopUp = false;

    void Update() override;

    // ---- screens
    void loading(bool isLoading);
    void GameStartUIEnter();
    void GameStartUIExit();
    void delayFunctionCall(std::string_view functionName, float delay);
    void EnableGameoverScreen();
    void DisableGameOverScreen();
    void ClearGameOverDetails();
    void DisplayGameOverDetails(std::string detailName, std::string detail, bool showX);
    void EnablePauseMenu();
    void DisablePauseMenu();
    void ContinueGame();
    void DisableContinueUI();
    void ShowPopUp(bool showOptions, std::string popUpText);
    void ClosePopUp();

    // ---- HUD and messages
    void EnableGameModeUI(int gameModeIndex);
    void DisableGeneralGameModeUI();
    void EnableGameModeStartText(std::string name, float seconds);
    void EnableGameModeName(int gameModeIndex, Vec2 position);
    void DisableGameModeNames(float seconds);
    void GameModeSelectionEnd(int gameModeIndex);
    void SpecialFruitNameSelector(int index);
    void UpdateFruitCutCount(int count);
    void UpdateLivesUI(int missed);
    void GameTimerUpdate(std::string minutes, std::string seconds);
    void setUserCoins(int coins);
    /// A floating message (such as "+1") near a world position; texts beginning with "-" are red.
    void ScoreMessageGenerator(std::string ScoreText, Vec2 MessagePosition, Color textColor);
    /// The combo badge for the n-th fruit of one swipe (n ≥ 3), shown for 1 s, with its sound.
    void ComboGenerator(int comboNumber);
    /// Every life marker uncrossed (a new game set up over a running one).
    void ResetLivesUI();

    float continueShowTime() const { return continueShowTime_; }
    int livesCrossed() const { return livesCrossed_; }
    /// The last score message: its text, where it was placed and its colour.
    const std::string& lastScoreMessage() const { return lastScoreText_; }
    Vec2 lastScoreMessagePosition() const { return lastScorePosition_; }
    Color lastScoreMessageColor() const { return lastScoreColor_; }
    int scoreMessages() const { return scoreMessages_; }
    int lastCombo() const { return lastCombo_; }

    bool inspect(Inspector& in) const override;

private:
    void registerOperations();
    Routine GameModeStartTextDelay(float seconds);
    Routine DisableStartUIDelay();
    Routine HideAfter(GameObject* target, float seconds);
    Routine HideGameModeNames(float seconds);
    Routine FruitComboDeactivator();

    float continueShowTime_ = 5;
    int livesCrossed_ = 0;
    RoutineId titleRoutine_{};
    std::string lastScoreText_;
    Vec2 lastScorePosition_{};
    Color lastScoreColor_{};
    int scoreMessages_ = 0;
    int lastCombo_ = 0;
};

}  // namespace zest
