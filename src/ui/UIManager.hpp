#pragma once
// The interface controller: the HUD and the messages over the play field (score, best score, lives,
// mode timer, combo badge, floating score messages, special-fruit banner, mode titles, large
// titles), the screens (loading, start, pause, continue, game over) and the one popup. Reached
// through the game controller's `UIM`; it has no shared instance.
//
// Every element is an object of the layout (src/scene/InterfaceObjects.cpp) switched on and off and
// moved by tweens and animator states; only the floating score messages and the game-over rows are
// copies of templates. Waits, scheduled calls and tweens count game time, except the tweens of the
// popup, which also open and close it while the game is paused (time scale 0).
//
// A game's coins are added to the player's record once: the number already added is kept per game,
// and each showing of the game-over screen adds only what the game earned since (a focus change
// while the continue screen shows, then a decline, shows the screen twice; a continued game keeps
// its coins and shows it again at its end).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Tween.hpp"

namespace zest {

class Animator;
class Button;
class CanvasGroup;
class Image;
class ParticleSystem;
class RectTransform;
class Scrollbar;
class Sprite;
class Text;

class UIManager : public Behaviour {
    ZEST_COMPONENT(UIManager)
public:
    UIManager();

    // ---- HUD and messages
    GameObject* GeneralGameModeUI = nullptr;  ///< root of the HUD: anchored y 0 shown, 300 above
    Text* FRUIT_CUT_COUNT = nullptr;          ///< the running score
    Text* bestGameScore = nullptr;            ///< best score of the mode; its parent is the best-score panel
    GameObject* CurrentLivesGO = nullptr;
    std::vector<GameObject*> Lives;  ///< life markers, each with an Animator and its trigger "LifeCross"
    GameObject* GameModeTimer = nullptr;
    Text* Minutes = nullptr;
    Text* Seconds = nullptr;
    GameObject* FruitComboParent = nullptr;        ///< the combo badge
    Image* FruitCutCombo = nullptr;                ///< the badge's number picture
    std::vector<const Sprite*> ComboNumbers;       ///< pictures for combos of 3, 4 and 5
    GameObject* ScoreOnFruit = nullptr;            ///< parent of the floating score messages
    GameObject* FruitCutScoreIndicator = nullptr;  ///< template of one floating score message
    GameObject* SpecialFruitNameParent = nullptr;  ///< the special-fruit banner
    Image* SpecialFruitName = nullptr;
    std::vector<const Sprite*> SpecialFruitNames;  ///< 0 freeze, 1 frenzy
    Animator* SpecialModeFruitAnim = nullptr;      ///< state "SpecialFruitNameEnter"
    GameObject* GameModeTitlesParent = nullptr;    ///< layer of the mode titles, with a CanvasGroup
    std::vector<GameObject*> GameModeTitles;       ///< by mode index; first child: the spinning ring
    GameObject* GameModeTitle = nullptr;           ///< the large titles "start", "continue", "gameOver"

    // ---- screens and the popup
    GameObject* GameStartUI = nullptr;  ///< children "GameTitle" and "StartMenuOptions" are animated
    GameObject* LoadingScreen = nullptr;
    Text* userCoins = nullptr;
    GameObject* GamePauseUI = nullptr;
    CanvasGroup* PauseMenuButtons = nullptr;  ///< takes input only while the pause menu is up
    Text* PAUSE_MENU_SCORE = nullptr;
    GameObject* GameOverUI = nullptr;
    Text* Final_Score_Text = nullptr;
    GameObject* gameOverDetailsPref = nullptr;  ///< row template: own label, child "Image", value label at child 1
    RectTransform* GameOverDetailsParent = nullptr;
    GameObject* NewHighScoreTitle = nullptr;
    ParticleSystem* newHighScoreEffect = nullptr;
    GameObject* ContinueGameUI = nullptr;
    Animator* ContinueGameAnim = nullptr;  ///< state "ContinueScreenEnter", trigger "ContinueExit"
    Text* continueTimerText = nullptr;
    bool continueTimerEnabled = false;
    RectTransform* PopUp = nullptr;  ///< the popup panel; its parent is the popup layer
    Image* PopUpBack = nullptr;
    GameObject* PopUpButtons = nullptr;
    Text* PopUpText = nullptr;
    GameObject* SaveProblem = nullptr;  ///< the line that says the record could not be saved
    Text* SaveProblemText = nullptr;
    Text* ScoreOutcome = nullptr;  ///< the game-over screen's line on what became of the score post
    bool closePopUp = false;
    static constexpr float kSaveProblemSeconds = 6.0f;

    void Awake() override;
    void Update() override;

    // ---- HUD and messages
    void UpdateFruitCutCount(int fruitCutCount);
    void UpdateLivesUI(int LivesCount);
    void GameTimerUpdate(std::string minutes, std::string seconds);
    void ComboGenerator(int comboNumber);
    void ScoreMessageGenerator(std::string ScoreText, Vec2 MessagePosition, Color textColor);
    void SpecialFruitNameSelector(int index);
    void EnableGameModeName(int GameModeIndex, Vec2 positionToEnableAt);
    void GameModeSelectionEnd(int index);
    void DisableGameModeNames(float delay);
    void EnableGameModeUI(int GameModeIndex);
    void DisableGeneralGameModeUI();
    void EnableGameModeStartText(std::string GameModeName, float delay);
    /// A restart over a running game (from the pause menu): the HUD goes off, so that the new game
    /// sets it up as every other one does, with its life markers uncrossed.
    void ResetLivesUI();

    // ---- screens and the popup
    void loading(bool isLoading);
    void GameStartUIEnter();
    void GameStartUIExit();
    void EnableGameoverScreen();
    void UpdateBestScore(int scoreToUpdate, bool newBestEffect);
    void DisplayGameOverDetails(std::string detailName, std::string detail, bool showX);
    void ClearGameOverDetails();
    void DisableGameOverScreen();
    void EnablePauseMenu();
    void DisablePauseMenu();
    void ContinueGame();
    void DisableContinueUI();
    void ShowPopUp(bool showOptions, std::string popUpText);
    void ClosePopUp();
    /// Shows `text` on the save-problem line for a few seconds (real time); hidden again by
    /// HideSaveProblem.
    void ShowSaveProblem(std::string text);
    void HideSaveProblem();
    /// The game-over screen tells what became of its score post: `status` "accepted" (with the rank
    /// it took, 0 when not told), "refused" (with the reason), "queued" or "failed" (with the reason).
    /// An answer that comes once the next game has begun shows nothing.
    void ShowScoreOutcome(const std::string& status, const std::string& reason, int64_t rank);
    /// This game's score went to its leaderboard (until the next game's set-up).
    bool scorePosted() const { return scorePosted_; }
    void ExitGame();
    /// Runs the operation named `functionName` once, `delay` seconds of game time later.
    void delayFunctionCall(std::string_view functionName, float delay);

    /// The coins label shows `coins` (the player record and the shop write it).
    void setUserCoins(int coins);

    float continueShowTime() const { return continueShowTime_; }
    /// Coins of the current game already added to the player's record.
    int coinsCredited() const { return coinsCredited_; }
    /// The floating score message created last (null once it is gone).
    GameObject* localFruitCutScoreIndicator() const;
    /// Floating score messages on the field now.
    int scoreMessages() const;
    /// Text and colour of the message created last ("" and clear once it is gone).
    std::string lastScoreMessage() const;
    Color lastScoreMessageColor() const;

    // ---- shop panel (UIManagerShop.cpp): tabs over one page per shop, the player's coins
    GameObject* ShopBg = nullptr;     ///< the dimming backdrop behind the panel (with an Image)
    RectTransform* ShopUI = nullptr;  ///< the panel: anchored y -1700 closed, 5 open
    GameObject* shopSpaces = nullptr; ///< the pages, in tab order
    std::vector<Button*> ShopButtons; ///< the tabs, in page order
    Scrollbar* ShopScrollBar = nullptr;
    Text* ShopCoins = nullptr;        ///< the panel's own coins label, beside `userCoins`

    void showShop();
    void closeShop();
    /// A tab press: `pressed` is the tab's button. A press that is none of `ShopButtons` (or no
    /// button) keeps the page and leaves every tab but the first interactable.
    void ScrollIncrement(Button* pressed);
    void updateShopSpace(int shopIndex);
    /// Whether the panel is open (between showShop and closeShop).
    bool shopOpen() const { return shopOpen_; }
    /// The celebration after a purchase.
    void playNewHighScoreEffect();

    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override;

private:
    /// Lowers a score message just made where its rise would reach the HUD's plates above it.
    void keepClearOfHud(GameObject& message) const;

    void shopFields(FieldVisitor& in);
    /// The back key while the shop is open closes it; false when the shop is not open.
    bool shopBackKey();
    bool shopOpen_ = false;
    TweenRef shopBackdrop_;
    TweenRef shopSlide_;

    Routine FruitComboDeactivator();

    Routine SaveProblemHideDelay();
    Routine DisableSpecialFruitName();
    Routine GameModeNameDisableDelay(float delay);
    Routine GeneralGameModeUIEnableDelay();
    Routine GeneralGameModeUIDisableDelay();
    Routine GameModeStartTextDelay(float delay, std::string GameModeName);
    Routine DisableStartUIDelay();
    void destroyRows();

    float continueShowTime_ = 5;
    ObjectId localFruitCutScoreIndicator_{};
    int coinsCredited_ = 0;
    RoutineId saveProblemHide_{};
    bool scorePosted_ = false;  // this game's score went to its leaderboard
};

}  // namespace zest
