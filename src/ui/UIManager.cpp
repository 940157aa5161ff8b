#include "ui/UIManager.hpp"

#include <cmath>
#include <cstdio>

#include "audio/SoundManager.hpp"
#include "engine/Inspect.hpp"
#include "engine/Text.hpp"
#include "engine/World.hpp"
#include "game/GameManager.hpp"
#include "progress/Analytics.hpp"
#include "progress/User.hpp"

namespace zest {

namespace {

void setActive(GameObject* obj, bool on) {
    if (obj) obj->SetActive(on);
}

std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

UIManager::UIManager() {
    // Operations the game schedules by name (delayFunctionCall) or binds to buttons.
    RegisterInvoke("ContinueGame", &UIManager::ContinueGame);
    RegisterInvoke("EnableGameoverScreen", &UIManager::EnableGameoverScreen);
    RegisterInvoke("GameStartUIExit", &UIManager::GameStartUIExit);
    RegisterInvoke("GameStartUIEnter", &UIManager::GameStartUIEnter);
    RegisterInvoke("ClosePopUp", &UIManager::ClosePopUp);
}

void UIManager::Update() {
    World& w = world();
    if (w.input.backKeyDown()) {
        if (GameStartUI && GameStartUI->activeInHierarchy()) {
            w.log.line("On home screen, show exit pop up");
            ShowPopUp(true, "Are you sure you want to exit?");
        } else if (GeneralGameModeUI && GeneralGameModeUI->activeInHierarchy()) {
            if (GameManager::instance) GameManager::instance->PauseGame();
        }
    }
    if (continueTimerEnabled) {
        if (continueShowTime_ > 0) {
            continueShowTime_ -= w.time.deltaTime;
            continueTimerText = twoDigits(int(std::lround(std::max(continueShowTime_, 0.0f))) % 60);
        } else if (ContinueGameUI && ContinueGameUI->activeInHierarchy()) {
            continueTimerEnabled = false;
            DisableContinueUI();
            delayFunctionCall("EnableGameoverScreen", 0.5f);
        }
    }
}

// ---- screens

void UIManager::loading(bool isLoading) {
    setActive(GameStartUI, false);
    setActive(LoadingScreen, isLoading);
}

void UIManager::GameStartUIEnter() { setActive(GameStartUI, true); }

void UIManager::GameStartUIExit() { StartCoroutine(DisableStartUIDelay()); }

Routine UIManager::DisableStartUIDelay() {
    co_await WaitForSeconds{1.0f};
    setActive(GameStartUI, false);
}

void UIManager::delayFunctionCall(std::string_view functionName, float delay) {
    if (!HasInvokable(functionName)) {
        world().log.line("No interface operation named " + std::string(functionName));
        return;
    }
    Invoke(functionName, delay);
}

void UIManager::EnableGameoverScreen() {
    setActive(GameOverUI, true);
    GameManager* gm = GameManager::instance;
    if (gm) {
        DisplayGameOverDetails("Fruits Cut", std::to_string(gm->FRUITS_CUT_IN_1GAME), true);
        DisplayGameOverDetails("Coins earned", std::to_string(gm->COINS_IN_1GAME), false);
        DisplayGameOverDetails("Critical", std::to_string(gm->CRITICAL_FRUIT_SLICED_1GAME), false);
    }
    setActive(GeneralGameModeUI, false);
}

void UIManager::DisableGameOverScreen() { setActive(GameOverUI, false); }

void UIManager::ClearGameOverDetails() { gameOverDetails.clear(); }

void UIManager::DisplayGameOverDetails(std::string detailName, std::string detail, bool /*showX*/) {
    gameOverDetails.push_back(std::move(detailName) + " " + std::move(detail));
}

void UIManager::EnablePauseMenu() {
    setActive(GamePauseUI, true);
    world().time.timeScale = 0;
}

void UIManager::DisablePauseMenu() { setActive(GamePauseUI, false); }

void UIManager::ContinueGame() {
    setActive(ContinueGameUI, true);
    continueShowTime_ = 5;
    continueTimerText = "05";
    continueTimerEnabled = true;
}

void UIManager::DisableContinueUI() { setActive(ContinueGameUI, false); }

void UIManager::ShowPopUp(bool showOptions, std::string popUpText) {
    setActive(PopUpLayer, true);
    setActive(PopUpButtons, showOptions);
    PopUpText = std::move(popUpText);
}

void UIManager::ClosePopUp() {
    Analytics::Log(world(), "PopUpClose");
    setActive(PopUpLayer, false);
}

// ---- HUD and messages

void UIManager::EnableGameModeUI(int gameModeIndex) {
    setActive(GeneralGameModeUI, true);
    setActive(CurrentLivesGO, gameModeIndex == 0);
    setActive(bestScorePanel, gameModeIndex == 0 || gameModeIndex == 1);
    setActive(GameModeTimer, false);
    GameManager* gm = GameManager::instance;
    if (gm && gm->currentLocalUser)
        bestGameScore = std::to_string(gameModeIndex == 0 ? gm->currentLocalUser->bestClassicScore
                                                          : gm->currentLocalUser->bestArcadeScore);
}

void UIManager::DisableGeneralGameModeUI() { StartCoroutine(HideAfter(GeneralGameModeUI, 3.0f)); }

Routine UIManager::HideAfter(GameObject* target, float seconds) {
    co_await WaitForSeconds{seconds};
    setActive(target, false);
}

void UIManager::EnableGameModeStartText(std::string name, float seconds) {
    gameModeStartText = std::move(name);
    setActive(GameModeStartText, true);
    StopCoroutine(titleRoutine_);
    titleRoutine_ = StartCoroutine(GameModeStartTextDelay(seconds));
}

Routine UIManager::GameModeStartTextDelay(float seconds) {
    co_await WaitForSeconds{seconds};
    setActive(GameModeStartText, false);
    if (gameModeStartText == "gameOver" && SoundManager::Instance)
        SoundManager::Instance->PlaySound("Game-Over", 1, false);
    gameModeStartText.clear();
}

void UIManager::EnableGameModeName(int gameModeIndex, Vec2 position) {
    if (gameModeIndex < 0 || size_t(gameModeIndex) >= GameModeTitles.size()) return;
    GameObject* title = GameModeTitles[size_t(gameModeIndex)];
    if (!title) return;
    title->transform().setPosition(position);
    title->SetActive(true);
}

void UIManager::DisableGameModeNames(float seconds) { StartCoroutine(HideGameModeNames(seconds)); }

Routine UIManager::HideGameModeNames(float seconds) {
    co_await WaitForSeconds{seconds};
    for (GameObject* t : GameModeTitles) setActive(t, false);
}

void UIManager::GameModeSelectionEnd(int gameModeIndex) {
    for (size_t i = 0; i < GameModeTitles.size(); ++i)
        if (int(i) != gameModeIndex) setActive(GameModeTitles[i], false);
}

void UIManager::SpecialFruitNameSelector(int index) {
    if (index < 0 || size_t(index) >= SpecialFruitNames.size()) return;
    setActive(SpecialFruitNames[size_t(index)], true);
    StartCoroutine(HideAfter(SpecialFruitNames[size_t(index)], 2.0f));
}

void UIManager::UpdateFruitCutCount(int count) { FRUIT_CUT_COUNT = std::to_string(count); }

void UIManager::UpdateLivesUI(int missed) { livesCrossed_ = missed; }

void UIManager::GameTimerUpdate(std::string minutes, std::string seconds) {
    Minutes = std::move(minutes);
    Seconds = std::move(seconds);
}

void UIManager::setUserCoins(int coins) { userCoins = std::to_string(coins); }

void UIManager::ScoreMessageGenerator(std::string ScoreText, Vec2 MessagePosition, Color textColor) {
    World& w = world();
    float r = w.random.Range(-0.5f, 0.6f);
    if (!ScoreText.empty() && ScoreText.front() == '-') textColor = Color{1, 0, 0, 1};
    lastScorePosition_ = {MessagePosition.x + r, MessagePosition.y + 0.4f};
    lastScoreColor_ = textColor;
    lastScoreText_ = ScoreText;
    ++scoreMessages_;
    if (!FruitCutScoreIndicator) return;
    GameObject& message = w.Instantiate(*FruitCutScoreIndicator, lastScorePosition_, 0, ScoreOnFruit);
    if (Text* label = message.GetComponentInChildren<Text>(true)) {
        label->text = std::move(ScoreText);
        label->color = textColor;
    }
    w.Destroy(message, 2.3f);
}

void UIManager::ComboGenerator(int comboNumber) {
    setActive(FruitComboParent, true);
    StartCoroutine(FruitComboDeactivator());
    if (SoundManager::Instance) SoundManager::Instance->PlayRandomSound({"Combo", "combo-3"}, 0.8f, false);
    lastCombo_ = comboNumber;
}

Routine UIManager::FruitComboDeactivator() {
    co_await WaitForSeconds{1.0f};
    setActive(FruitComboParent, false);
}

void UIManager::ResetLivesUI() { livesCrossed_ = 0; }

bool UIManager::inspect(Inspector& in) const {
    in.field("LoadingScreen", LoadingScreen);
    in.field("GameStartUI", GameStartUI);
    in.field("GamePauseUI", GamePauseUI);
    in.field("GameOverUI", GameOverUI);
    in.field("ContinueGameUI", ContinueGameUI);
    in.field("GeneralGameModeUI", GeneralGameModeUI);
    in.field("GameModeTimer", GameModeTimer);
    in.field("userCoins", userCoins);
    in.field("FRUIT_CUT_COUNT", FRUIT_CUT_COUNT);
    in.field("bestGameScore", bestGameScore);
    in.field("Minutes", Minutes);
    in.field("Seconds", Seconds);
    in.field("gameModeStartText", gameModeStartText);
    in.field("continueTimerText", continueTimerText);
    in.field("continueTimerEnabled", continueTimerEnabled);
    in.field("PopUpText", PopUpText);
    in.field("closePopUp", closePopUp);
    in.field("gameOverDetails", gameOverDetails);
    in.field("lastScoreMessage", lastScoreText_);
    in.field("lastCombo", lastCombo_);
    return true;
}

}  // namespace zest
