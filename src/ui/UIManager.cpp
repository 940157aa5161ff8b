#include "ui/UIManager.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/Sound.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/core/TweenSystem.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Animator.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UITweens.hpp"
#include "engine/core/World.hpp"
#include "platform/Platform.hpp"
#include "game/DailyChallenge.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "platform/Platform.hpp"
#include "play/BladeManager.hpp"
#include "progress/Analytics.hpp"
#include "game/PlayConsoleManager.hpp"
#include "progress/User.hpp"
#include "ui/LeaderboardScreen.hpp"
#include "ui/RotationUpdate.hpp"
#include "ui/AccountPanel.hpp"
#include "ui/SettingsManager.hpp"
#include "ui/Texts.hpp"

namespace zest {

namespace {

constexpr float kHudShownY = 0;
constexpr float kHudHiddenY = 300;
constexpr const char* kGoodbye = "Thanks for playing! You can close this page now.";

void setActive(GameObject* obj, bool on) {
    if (obj) obj->SetActive(on);
}

void setText(Text* label, std::string text) {
    if (label) label->text = std::move(text);
}

std::string twoDigits(long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02ld", v);
    return buf;
}

GameObject* childNamed(GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (GameObject* c : parent->children())
        if (c->name() == name) return c;
    return nullptr;
}

}  // namespace

UIManager::UIManager() {
    // Operations scheduled by name (delayFunctionCall) or bound to buttons of the layout.
    RegisterInvoke("ContinueGame", &UIManager::ContinueGame);
    RegisterInvoke("EnableGameoverScreen", &UIManager::EnableGameoverScreen);
    RegisterInvoke("GameStartUIExit", &UIManager::GameStartUIExit);
    RegisterInvoke("GameStartUIEnter", &UIManager::GameStartUIEnter);
    RegisterInvoke("ClosePopUp", &UIManager::ClosePopUp);
    RegisterInvoke("ExitGame", &UIManager::ExitGame);
}

void UIManager::Awake() { setActive(NewHighScoreTitle, false); }

void UIManager::Update() {
    World& w = world();
    const bool settingsOpen = SettingsManager::instance && SettingsManager::instance->isOpen();
    const bool restoreOpen = AccountPanel::instance && AccountPanel::instance->isOpen();
    if (w.input.backKeyDown() && restoreOpen) {
        AccountPanel::instance->CloseRestore();  // the restore screen lies over the settings
    } else if (w.input.backKeyDown() && settingsOpen) {
        SettingsManager::instance->CloseSettings();  // the back key leaves the settings first
    } else if (w.input.backKeyDown() && LeaderboardScreen::instance && LeaderboardScreen::instance->backKey()) {
        // the back key closes the leaderboards, as their close button does
    } else if (w.input.backKeyDown() && !shopBackKey()) {
        if (GameStartUI->activeInHierarchy()) {
            w.log.line("On home screen, show exit pop up");
            ShowPopUp(true, "Are you sure you want to exit?");
        } else if (GamePauseUI->activeInHierarchy()) {
            // The pause menu's back key resumes, as its resume button does.
            GameManager::instance->resumeClick();
            GameManager::instance->ResumeGame();
        } else if (GeneralGameModeUI->activeInHierarchy()) {
            GameManager::instance->PauseGame();
        }
    }
    if (continueTimerEnabled) {
        if (continueShowTime_ > 0) {
            continueShowTime_ -= w.time.deltaTime;
            // Rounded to the nearest second, never below 0: 05 for the first half second, 00 for the last.
            long shown = std::lround(std::max(continueShowTime_, 0.0f)) % 60;
            setText(continueTimerText, twoDigits(shown));
        } else if (ContinueGameUI->activeInHierarchy()) {
            continueTimerEnabled = false;
            DisableContinueUI();
            delayFunctionCall("EnableGameoverScreen", 0.5f);
        }
    }
}

// [SECTION] score, lives, timer

void UIManager::UpdateFruitCutCount(int fruitCutCount) { setText(FRUIT_CUT_COUNT, std::to_string(fruitCutCount)); }

void UIManager::UpdateLivesUI(int LivesCount) {
    if (LivesCount > 2 || LivesCount < 0) return;
    if (GameManager::instance->GAMEOVER) return;
    if (size_t(LivesCount) >= Lives.size() || !Lives[size_t(LivesCount)]) return;
    // An animator that is switched off (the HUD is off while a game is set up) ignores the trigger.
    if (auto* anim = Lives[size_t(LivesCount)]->GetComponent<Animator>()) anim->SetTrigger("LifeCross");
}

void UIManager::GameTimerUpdate(std::string minutes, std::string seconds) {
    setText(Minutes, std::move(minutes) + ":");
    setText(Seconds, std::move(seconds));
}

void UIManager::ResetLivesUI() {
    GeneralGameModeUI->SetActive(false);
    if (auto* rt = RectTransform::find(*GeneralGameModeUI)) rt->setAnchoredPositionY(kHudHiddenY);
}

// [SECTION] messages over the play field

void UIManager::ComboGenerator(int comboNumber) {
    setActive(FruitComboParent, true);
    StartCoroutine(FruitComboDeactivator());
    Sound::PlayRandom({"Combo", "combo-3"}, 0.8f, false);
    if (comboNumber >= 3 && comboNumber <= 5 && size_t(comboNumber - 3) < ComboNumbers.size())
        FruitCutCombo->sprite = ComboNumbers[size_t(comboNumber - 3)];
    // The badge pops again for every further fruit of the swipe (the layout's own animation).
    if (auto* anim = FruitComboParent->GetComponent<Animator>()) anim->Play("ComboEnter");
}

void UIManager::ShowSaveProblem(std::string text) {
    setText(SaveProblemText, std::move(text));
    setActive(SaveProblem, true);
    StopCoroutine(saveProblemHide_);
    saveProblemHide_ = StartCoroutine(SaveProblemHideDelay());
}

void UIManager::HideSaveProblem() {
    StopCoroutine(saveProblemHide_);
    setActive(SaveProblem, false);
}

Routine UIManager::SaveProblemHideDelay() {
    co_await WaitForSecondsRealtime{kSaveProblemSeconds};
    setActive(SaveProblem, false);
}

Routine UIManager::FruitComboDeactivator() {
    co_await WaitForSeconds{1.0f};
    setActive(FruitComboParent, false);
}

void UIManager::ScoreMessageGenerator(std::string ScoreText, Vec2 MessagePosition, Color textColor) {
    World& w = world();
    float r = w.random.Range(-0.5f, 0.6f);
    GameObject& message =
        w.Instantiate(*FruitCutScoreIndicator, Vec2{MessagePosition.x + r, MessagePosition.y + 0.4f}, 0, ScoreOnFruit);
    localFruitCutScoreIndicator_ = message.id();
    keepClearOfHud(message);
    if (Text* label = message.GetComponentInChildren<Text>(true)) {
        bool loss = ScoreText.starts_with("-");
        label->color = loss ? Color{1, 0, 0, 1} : textColor;
        if (loss) {
            // Red on a light edge and a dark shadow reads on wood, slate and night alike; bigger.
            label->fontSize = label->fontSize * 5 / 4;
            label->outline.color = Color{1, 0.96f, 0.9f, 1};
            label->shadow.color = Color{0.1f, 0, 0, 0.85f};
        }
        label->text = std::move(ScoreText);
    }
    w.Destroy(message, 2.3f);
}

void UIManager::keepClearOfHud(GameObject& message) const {
    if (!GeneralGameModeUI->activeInHierarchy()) return;
    const RectTransform* layer = RectTransform::find(*ScoreOnFruit);
    if (!layer) return;
    // As the message's template and its float: 300 × 120, rising 120.
    constexpr float kHalfWidth = 150, kHalfHeight = 60, kRise = 120;
    Vec2& at = message.transform().localPosition;
    float ceiling = INFINITY;
    for (const GameObject* plate : GeneralGameModeUI->children()) {
        const RectTransform* rt = plate->activeInHierarchy() ? RectTransform::find(*plate) : nullptr;
        if (!rt) continue;
        Vec2 corners[4];
        rt->screenCorners(corners);
        float left = INFINITY, right = -INFINITY, bottom = INFINITY;
        for (Vec2 c : corners) {
            Vec2 p = layer->screenToLocal(c);
            left = std::min(left, p.x), right = std::max(right, p.x), bottom = std::min(bottom, p.y);
        }
        if (right >= at.x - kHalfWidth && left <= at.x + kHalfWidth) ceiling = std::min(ceiling, bottom);
    }
    at.y = std::min(at.y, ceiling - kRise - kHalfHeight);
}

GameObject* UIManager::localFruitCutScoreIndicator() const { return world().find(localFruitCutScoreIndicator_); }

int UIManager::scoreMessages() const {
    int n = 0;
    for (const GameObject* m : ScoreOnFruit->children()) n += m->activeSelf() && !m->destroyed();
    return n;
}

std::string UIManager::lastScoreMessage() const {
    GameObject* m = localFruitCutScoreIndicator();
    Text* label = m ? m->GetComponentInChildren<Text>(true) : nullptr;
    return label ? label->text : std::string();
}

Color UIManager::lastScoreMessageColor() const {
    GameObject* m = localFruitCutScoreIndicator();
    Text* label = m ? m->GetComponentInChildren<Text>(true) : nullptr;
    return label ? label->color : Color::clear();
}

void UIManager::SpecialFruitNameSelector(int index) {
    setActive(SpecialFruitNameParent, true);
    if (index >= 0 && size_t(index) < SpecialFruitNames.size())
        SpecialFruitName->sprite = SpecialFruitNames[size_t(index)];
    SpecialModeFruitAnim->Play("SpecialFruitNameEnter");
    StartCoroutine(DisableSpecialFruitName());
}

Routine UIManager::DisableSpecialFruitName() {
    co_await WaitForSeconds{2.0f};
    setActive(SpecialFruitNameParent, false);
}

// [SECTION] mode titles

void UIManager::EnableGameModeName(int GameModeIndex, Vec2 positionToEnableAt) {
    setActive(GameModeTitlesParent, true);
    if (GameModeIndex < 0 || GameModeIndex >= GameMode::Count || size_t(GameModeIndex) >= GameModeTitles.size()) return;
    GameObject* title = GameModeTitles[size_t(GameModeIndex)];
    if (!title) return;
    title->SetActive(true);
    title->transform().setPosition(positionToEnableAt);
}

void UIManager::GameModeSelectionEnd(int index) {
    TweenSystem& tw = world().tweens();
    if (index >= 0 && size_t(index) < GameModeTitles.size() && GameModeTitles[size_t(index)]) {
        GameObject* title = GameModeTitles[size_t(index)];
        GameObject* ring = title->child(0);
        RotationUpdate* spin = ring ? ring->GetComponent<RotationUpdate>() : nullptr;
        if (spin) spin->setEnabled(false);
        if (ring) tw.localRotate(*ring, 0, 0.2f).shortestRotation();
        CanvasGroup* layer = GameModeTitlesParent ? GameModeTitlesParent->GetComponent<CanvasGroup>() : nullptr;
        anchorMoveY(tw, RectTransform::of(*title), 0, 1.0f).onComplete([&tw, title, spin, layer] {
            if (spin) {
                spin->setEnabled(true);
                spin->RotationSpeed = 300;
            }
            tw.scale(*title, 10, 1.4f).ease(Ease::InCirc);
            if (layer) fade(tw, *layer, 0, 1.0f).delay(0.5f);
        });
    }
    for (size_t i = 0; i < GameModeTitles.size(); ++i)
        if (int(i) != index) setActive(GameModeTitles[i], false);
}

void UIManager::DisableGameModeNames(float delay) { StartCoroutine(GameModeNameDisableDelay(delay)); }

Routine UIManager::GameModeNameDisableDelay(float delay) {
    co_await WaitForSeconds{delay};
    setActive(GameModeTitlesParent, false);
}

// [SECTION] HUD in and out

void UIManager::EnableGameModeUI(int GameModeIndex) {
    setText(bestGameScore, "0");
    StartCoroutine(GeneralGameModeUIEnableDelay());
    GameObject* bestPanel = bestGameScore ? bestGameScore->gameObject().parent() : nullptr;
    User* user = GameManager::instance->currentLocalUser;
    switch (GameModeIndex) {
    case GameMode::Classic:
        setActive(CurrentLivesGO, true);
        setActive(bestPanel, true);
        // A daily game races the best of its day, not the classic best.
        if (DailyChallenge* daily = DailyChallenge::instance; daily && daily->playing())
            setText(bestGameScore, std::to_string(daily->bestOfDay()));
        else if (user)
            setText(bestGameScore, std::to_string(user->bestClassicScore));
        setActive(GameModeTimer, false);
        break;
    case GameMode::Arcade:
        setActive(CurrentLivesGO, false);
        setActive(bestPanel, true);
        if (user) setText(bestGameScore, std::to_string(user->bestArcadeScore));
        break;
    case GameMode::Zen:
        setActive(bestPanel, false);
        setActive(CurrentLivesGO, false);
        break;
    default:
        break;
    }
}

Routine UIManager::GeneralGameModeUIEnableDelay() {
    co_await WaitForSeconds{2.5f};
    GeneralGameModeUI->SetActive(true);
    anchorMoveY(world().tweens(), RectTransform::of(*GeneralGameModeUI), kHudShownY, 1.0f);
}

void UIManager::DisableGeneralGameModeUI() { StartCoroutine(GeneralGameModeUIDisableDelay()); }

Routine UIManager::GeneralGameModeUIDisableDelay() {
    anchorMoveY(world().tweens(), RectTransform::of(*GeneralGameModeUI), kHudHiddenY, 0.5f).delay(1.0f);
    co_await WaitForSeconds{3.0f};
    setActive(GeneralGameModeUI, false);
}

// [SECTION] large titles

void UIManager::EnableGameModeStartText(std::string GameModeName, float delay) {
    StartCoroutine(GameModeStartTextDelay(delay, std::move(GameModeName)));
}

Routine UIManager::GameModeStartTextDelay(float delay, std::string GameModeName) {
    GameObject* title = childNamed(GameModeTitle, GameModeName);
    if (!title) {
        world().log.line("No large title named " + GameModeName);
        co_return;
    }
    title->SetActive(true);
    TweenSystem& tw = world().tweens();
    tw.scale(*title, 1, 0.5f).from(Vec2{0, 0}).ease(Ease::OutBack).onComplete([&tw, title] {
        tw.scale(*title, 0, 0.5f).delay(1.0f).ease(Ease::InBack);
    });
    co_await WaitForSeconds{delay};
    if (GameModeName == "gameOver") Sound::Play("Game-Over", 1, false);
    title->SetActive(false);
}

// [SECTION] loading and start screens

void UIManager::loading(bool isLoading) {
    setActive(GameStartUI, false);
    setActive(LoadingScreen, isLoading);
}

void UIManager::GameStartUIEnter() {
    GameStartUI->SetActive(true);
    TweenSystem& tw = world().tweens();
    if (GameObject* menu = childNamed(GameStartUI, "StartMenuOptions")) tw.scale(*menu, 10, 0.3f).from(Vec2{12, 12});
    if (GameObject* title = childNamed(GameStartUI, "GameTitle")) {
        tw.localRotate(*title, 0, 0.4f);
        tw.scale(*title, 10, 0.2f).from(Vec2{20, 20}).onComplete([&tw, title] { tw.localRotate(*title, 3, 0.5f); });
    }
}

void UIManager::GameStartUIExit() { StartCoroutine(DisableStartUIDelay()); }

Routine UIManager::DisableStartUIDelay() {
    TweenSystem& tw = world().tweens();
    if (GameObject* title = childNamed(GameStartUI, "GameTitle")) tw.localMoveY(*title, 1000, 0.7f);
    if (GameObject* menu = childNamed(GameStartUI, "StartMenuOptions"))
        tw.localMoveY(*menu, 700, 0.2f).onComplete([&tw, menu] { tw.localMoveY(*menu, -1500, 0.5f); });
    co_await WaitForSeconds{1.0f};
    setActive(GameStartUI, false);
}

void UIManager::setUserCoins(int coins) {
    setText(userCoins, std::to_string(coins));
    setText(ShopCoins, std::to_string(coins));
}

// [SECTION] game-over screen

void UIManager::EnableGameoverScreen() {
    World& w = world();
    GameManager* gm = GameManager::instance;
    GameOverUI->transform().localPosition.y = -1600;
    TweenSystem& tw = w.tweens();
    GameObject* screen = GameOverUI;
    tw.localMoveY(*screen, 200, 0.5f).onComplete([&tw, screen] { tw.localMoveY(*screen, 0, 0.2f); });
    screen->SetActive(true);
    UpdateBestScore(gm->TTL_FRUITS_CUT, true);
    destroyRows();  // the rows are built afresh on every showing of the screen
    DisplayGameOverDetails("Fruits Cut", std::to_string(gm->FRUITS_CUT_IN_1GAME), true);
    DisplayGameOverDetails("Coins earned", std::to_string(gm->COINS_IN_1GAME), false);
    DisplayGameOverDetails("Critical", std::to_string(gm->CRITICAL_FRUIT_SLICED_1GAME), false);
    setActive(GeneralGameModeUI, false);
    setText(Final_Score_Text, std::to_string(gm->TTL_FRUITS_CUT));
    // Every finished game is reported once, also when the screen shows again for it (an advertisement
    // took the focus); arcade and zen scores share the arcade board.
    DailyChallenge* daily = DailyChallenge::instance && DailyChallenge::instance->playing() ? DailyChallenge::instance : nullptr;
    if (daily) daily->gameOverScreen(*this);
    if (!scorePosted_ && PlayConsoleManager::instance) {
        scorePosted_ = true;
        const int board = daily ? PlayConsoleManager::kDailyBoard : gm->GMM->ClassicModeEnabled ? 0 : 1;
        PlayConsoleManager::instance->postScore(gm->TTL_FRUITS_CUT, board);
    }
    // Only what this game earned since the last showing is added.
    int owed = gm->COINS_IN_1GAME - coinsCredited_;
    if (owed > 0 && gm->currentLocalUser) {
        coinsCredited_ += owed;
        gm->currentLocalUser->updateCoins(User::coinsAfter(gm->currentLocalUser->coins, owed));
    }
}

void UIManager::UpdateBestScore(int /*scoreToUpdate*/, bool newBestEffect) {
    World& w = world();
    GameManager* gm = GameManager::instance;
    if (!gm->currentLocalUser) return;
    User& user = *gm->currentLocalUser;
    int score = gm->TTL_FRUITS_CUT;
    if (gm->GMM->ClassicModeEnabled) {
        // A best needs a score: a game that cut nothing is no new best, even against a best of 0.
        if (score < user.bestClassicScore || score <= 0) {
            w.log.line("You did not make a high score in classic mode");
            setActive(NewHighScoreTitle, false);
            return;
        }
        w.log.line("You made a new high score in classic mode");
        user.bestClassicScore = score;
    } else if (gm->GMM->ArcadeModeEnabled) {
        if (score < user.bestArcadeScore || score <= 0) {
            w.log.line("You did not make a high score in arcade mode");
            setActive(NewHighScoreTitle, false);
            return;
        }
        w.log.line("You made a new high score in arcade mode");
        user.bestArcadeScore = score;
        w.log.line("new arcode high score = " + std::to_string(user.bestArcadeScore));
    } else {
        return;  // the zen mode keeps no best score
    }
    NewHighScoreTitle->SetActive(true);
    TweenSystem& tw = w.tweens();
    tw.killTarget(NewHighScoreTitle->id());  // one wobble, however often the best is shown
    NewHighScoreTitle->transform().localRotation = 0;
    if (!w.renderables().reducedMotion)  // an endless wobble is motion the player asked to be spared
        tw.localRotate(*NewHighScoreTitle, 5, 0.5f).from(0.0f).shortestRotation().loops(-1, LoopType::Yoyo);
    if (newBestEffect) newHighScoreEffect->Play();
    if (PlayConsoleManager::instance) PlayConsoleManager::instance->SaveDataLocally();
}

void UIManager::DisplayGameOverDetails(std::string detailName, std::string detail, bool showX) {
    GameObject& row = world().Instantiate(*gameOverDetailsPref, &GameOverDetailsParent->gameObject());
    row.setName(detailName);  // rows read by name, "Fruits Cut", "Coins earned", "Critical"
    if (auto* label = row.GetComponent<Text>()) label->text = Texts::tr(detailName);
    setActive(childNamed(&row, "Image"), showX);
    if (GameObject* value = row.child(1))
        if (auto* label = value->GetComponent<Text>()) label->text = std::move(detail);
}

void UIManager::destroyRows() {
    World& w = world();
    for (GameObject* row : GameOverDetailsParent->gameObject().children()) {
        row->SetActive(false);  // gone from the layout and the tools at once, destroyed at the frame's end
        w.Destroy(*row);
    }
}

void UIManager::ShowScoreOutcome(const std::string& status, const std::string& reason, int64_t rank) {
    if (!ScoreOutcome || !scorePosted_) return;
    // The reason is the server's text: one short line of it.
    std::string why;
    for (char c : reason.substr(0, 160)) why += (unsigned char)c < 0x20 ? ' ' : c;
    std::string line;
    Color colour{0.36f, 0.2f, 0.09f, 1};
    if (status == "accepted") {
        line = Texts::tr("Score accepted");
        if (rank > 0) line += " (" + Texts::tr("Rank") + " " + std::to_string(rank) + ")";
        colour = Color{0.1f, 0.45f, 0.12f, 1};
    } else if (status == "refused") {
        line = Texts::tr("Score refused") + (why.empty() ? "" : ": " + why);
        colour = Color{0.72f, 0.12f, 0.08f, 1};
    } else if (status == "queued") {
        line = Texts::tr("Score queued: it is checked soon");
    } else {
        line = Texts::tr("Score not sent") + (why.empty() ? "" : ": " + why);
    }
    ScoreOutcome->text = line;
    ScoreOutcome->color = colour;
    ScoreOutcome->gameObject().SetActive(true);
}

void UIManager::ClearGameOverDetails() {
    destroyRows();
    if (ScoreOutcome) ScoreOutcome->gameObject().SetActive(false);
    // Called at the set-up of every game, after the game controller has set its counters: a new
    // game's coins start again at 0 and so does the count already added; a continued game keeps both.
    coinsCredited_ = std::min(coinsCredited_, GameManager::instance->COINS_IN_1GAME);
    scorePosted_ = false;
}

void UIManager::DisableGameOverScreen() { setActive(GameOverUI, false); }

// [SECTION] pause menu

void UIManager::EnablePauseMenu() {
    setActive(GamePauseUI, true);
    PauseMenuButtons->interactable = true;
    world().time.timeScale = 0;
    setText(PAUSE_MENU_SCORE, FRUIT_CUT_COUNT ? FRUIT_CUT_COUNT->text : std::string("0"));
    // The menu's panel pops in on real time: game time stands still while it shows.
    if (GameObject* panel = childNamed(GamePauseUI, "PausePanel"))
        world().tweens().scale(*panel, 1, 0.25f).from(Vec2{0.6f, 0.6f}).ease(Ease::OutBack).setUpdate(true);
}

void UIManager::DisablePauseMenu() {
    PauseMenuButtons->interactable = false;
    setActive(GamePauseUI, false);
}

// [SECTION] continue screen

void UIManager::ContinueGame() {
    setActive(ContinueGameUI, true);
    ContinueGameAnim->Play("ContinueScreenEnter");
    continueTimerEnabled = true;
    continueShowTime_ = 5;
    setText(continueTimerText, "05");
    UpdateBestScore(GameManager::instance->TTL_FRUITS_CUT, false);
}

void UIManager::DisableContinueUI() {
    setActive(ContinueGameUI, false);
    ContinueGameAnim->SetTrigger("ContinueExit");
}

// [SECTION] popup

void UIManager::ShowPopUp(bool showOptions, std::string popUpText) {
    setText(PopUpText, Texts::tr(popUpText));
    setActive(PopUpButtons, showOptions);
    GameObject* layer = PopUp->gameObject().parent();
    setActive(layer, true);
    // The popup opens and closes on real time, so it works over the paused game too. A popup asked
    // for while an earlier one closes stays open: the earlier close is cut short.
    TweenSystem& tw = world().tweens();
    tw.killTarget(PopUp->objectId());
    tw.killTarget(PopUpBack->objectId());
    GameObject& panel = PopUp->gameObject();
    Sequence seq = tw.sequence();
    if (!closePopUp) {
        GameManager::instance->BM->pressing = false;
        seq.append(fade(tw, *PopUpBack, 0.5f, 0.1f)).append(tw.scale(panel, 1.4f, 0.2f).ease(Ease::OutBack));
    } else {
        closePopUp = false;
        seq.append(tw.scale(panel, 0, 0.1f))
            .append(fade(tw, *PopUpBack, 0, 0.1f))
            .append(tw.scale(panel, 0, 0.2f))
            .appendCallback([layer] { setActive(layer, false); });
    }
    seq.target(panel.id()).setUpdate(true);
}

void UIManager::ClosePopUp() {
    Analytics::Log(world(), "PopUpClose");
    closePopUp = true;
    ShowPopUp(false, PopUpText ? PopUpText->text : std::string());
}

void UIManager::ExitGame() {
    World& w = world();
    w.Quit();
    w.log.line("Quitting game");
    // A page cannot close its own tab: where the application cannot end (the web), the exit
    // question turns into a goodbye, and its close button brings the player back.
    if (!w.platform->settings.getBool("appCanQuit")) ShowPopUp(false, kGoodbye);
}

void UIManager::delayFunctionCall(std::string_view functionName, float delay) {
    if (!HasInvokable(functionName)) {
        world().log.line("No interface operation named " + std::string(functionName));
        return;
    }
    Invoke(functionName, delay);
}

// [SECTION] tools

void UIManager::fields(FieldVisitor& in) {
    auto text = [&](const char* name, const Text* label) {
        if (label) in.field(name, std::string_view(label->text));
        else in.field(name, static_cast<const GameObject*>(nullptr));
    };
    auto list = [&](const char* name, const std::vector<GameObject*>& objects) {
        std::vector<std::string> names;
        for (const GameObject* o : objects) names.push_back(o ? o->name() : std::string());
        in.field(name, names);
    };
    auto sprites = [&](const char* name, const std::vector<const Sprite*>& pictures) { in.field(name, int(pictures.size())); };
    in.ref("GeneralGameModeUI", GeneralGameModeUI);
    text("FRUIT_CUT_COUNT", FRUIT_CUT_COUNT);
    text("bestGameScore", bestGameScore);
    in.ref("CurrentLivesGO", CurrentLivesGO);
    list("Lives", Lives);
    in.ref("GameModeTimer", GameModeTimer);
    text("Minutes", Minutes);
    text("Seconds", Seconds);
    in.ref("FruitComboParent", FruitComboParent);
    in.ref("FruitCutCombo", FruitCutCombo);
    sprites("ComboNumbers", ComboNumbers);
    in.ref("ScoreOnFruit", ScoreOnFruit);
    in.ref("FruitCutScoreIndicator", FruitCutScoreIndicator);
    in.ref("SpecialFruitNameParent", SpecialFruitNameParent);
    in.ref("SpecialFruitName", SpecialFruitName);
    sprites("SpecialFruitNames", SpecialFruitNames);
    in.ref("SpecialModeFruitAnim", SpecialModeFruitAnim);
    in.ref("GameModeTitlesParent", GameModeTitlesParent);
    list("GameModeTitles", GameModeTitles);
    in.ref("GameModeTitle", GameModeTitle);
    in.ref("GameStartUI", GameStartUI);
    in.ref("LoadingScreen", LoadingScreen);
    text("userCoins", userCoins);
    in.ref("GamePauseUI", GamePauseUI);
    in.ref("PauseMenuButtons", PauseMenuButtons);
    text("PAUSE_MENU_SCORE", PAUSE_MENU_SCORE);
    in.ref("GameOverUI", GameOverUI);
    text("Final_Score_Text", Final_Score_Text);
    in.ref("gameOverDetailsPref", gameOverDetailsPref);
    in.ref("GameOverDetailsParent", GameOverDetailsParent);
    in.ref("NewHighScoreTitle", NewHighScoreTitle);
    in.ref("newHighScoreEffect", newHighScoreEffect);
    in.ref("ContinueGameUI", ContinueGameUI);
    in.ref("ContinueGameAnim", ContinueGameAnim);
    text("continueTimerText", continueTimerText);
    in.field("continueTimerEnabled", continueTimerEnabled);
    in.ref("PopUp", PopUp);
    in.ref("PopUpBack", PopUpBack);
    in.ref("PopUpButtons", PopUpButtons);
    text("PopUpText", PopUpText);
    in.field("closePopUp", closePopUp);
    shopFields(in);
}

}  // namespace zest
