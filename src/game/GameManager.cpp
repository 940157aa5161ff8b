/*
 * Steers a game from the start screen to its end: it sets up lives, pace and timer, applies the
 * score rules, and handles misses, bombs, pauses, advertisements and special fruits. Awake claims
 * the single instance, updateCurrentUser finishes the start-up once the user is there, and
 * GameModeFruitSliced sets up a game. GameOver stops what runs, and PlayAgain then either goes on
 * with the same game or has the scene built afresh. CONTINUED_GAME decides between those two paths
 * and InitData uses it up, so it must be set before PlayAgain and read before InitData. Time
 * scale, fixed step and camera position are shared with the world, so whatever cuts a freeze or
 * shake short has to put them back.
 */
#include "game/GameManager.hpp"

#include <cmath>
#include <cstdio>

#include "ads/AdManager.hpp"
#include "audio/Sound.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/ui/Toggle.hpp"
#include "engine/core/World.hpp"
#include "game/DailyChallenge.hpp"
#include "game/GameModemanager.hpp"
#include "game/GameRecorder.hpp"
#include "game/Haptics.hpp"
#include "play/BladeManager.hpp"
#include "play/BombSpawner.hpp"
#include "play/FruitSpawner.hpp"
#include "progress/Analytics.hpp"
#include "progress/User.hpp"
#include "shop/BackgroundShopManager.hpp"
#include "shop/BasicBladeShopManager.hpp"
#include "shop/ItemHolder.hpp"
#include "ui/UIManager.hpp"

namespace zest {

GameManager* GameManager::instance = nullptr;

namespace {

constexpr float kFreezeScale = 0.55f;
constexpr float kFixedStep = 0.02f;
constexpr int kButtonVibration = 200;

std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

GameManager::GameManager() {
    // Operations that on-screen controls trigger by name.
    RegisterInvoke("PauseGame", &GameManager::PauseGame);
    // The text is the key a control triggers the method by, so it has to stay the same when a
    // method is renamed.
    RegisterInvoke("ResumeGame", &GameManager::ResumeGame);
    RegisterInvoke("resumeClick", &GameManager::resumeClick);
    RegisterInvoke("PlayAgain", &GameManager::PlayAgain);
    RegisterInvoke("RestartGame", &GameManager::RestartGame);
    RegisterInvoke("ContinueGame", &GameManager::ContinueGame);
    RegisterInvoke("DidNotContinue", &GameManager::DidNotContinue);
    RegisterInvoke("ExitGameToHome", &GameManager::ExitGameToHome);
    RegisterInvoke("MuteAllSound", &GameManager::MuteAllSound);
    RegisterInvoke("GameStart", &GameManager::GameStart);
}

GameManager::~GameManager() {
    // The comparison keeps a second controller, on its way out, from clearing the pointer to the
    // first one.
    if (instance == this) instance = nullptr;
    Referee::withdraw(*this);
    AdOutcomes::withdraw(*this);
    ShopHost::withdraw(*this);
}

// [SECTION] start-up

void GameManager::Awake() {
    World& w = world();
    canMuteInteract = false;
    MuteCheck();
    if (!instance) {
        instance = this;
        Referee::serve(*this);
        AdOutcomes::serve(*this);
        ShopHost::serve(*this);
    } else if (instance != this) {
        w.Destroy(gameObject());  // the remaining steps still run for this one
    }
    w.time.targetFrameRate = 60;
    Vec2 corner = w.camera.ScreenToWorldPoint({float(w.screen.width), float(w.screen.height)});
    ScreenBounds = corner;
    if (!MainCamera) MainCamera = &w.camera;
    // Noted before any shake, so there is a resting place to go back to.
    cameraRest_ = MainCamera->position;
    canMuteInteract = true;
    // A build that goes straight into a game shows no loading screen: the game comes in its first frame.
    entering_ = !w.sceneEntry().empty();
    if (UIM) UIM->loading(!entering_);  // a second controller, which destroys its own object, is wired to nothing
}

void GameManager::Start() {
    // When the scene goes straight into a game, the start fruit and menu music are left out;
    // updateCurrentUser starts the game instead.
    if (instance != this || entering_) return;
    StartCoroutine(StartFruitSpawnDelay());
    MainMenuSound->Play();
}

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
    Referee::withdraw(*this);
    AdOutcomes::withdraw(*this);
    ShopHost::withdraw(*this);
}

// [SECTION] the referee of play

bool GameManager::missCounts() const {
    // Counts at 0, 1 and 2 misses; the third one, in FruitMiss, ends the game.
    return GMM->ClassicModeEnabled && MISSED_FRUITS <= 2 && !GAMEOVER;
}

void GameManager::showScoreMessage(std::string text, Vec2 at, Color color) {
    UIM->ScoreMessageGenerator(std::move(text), at, color);
}

void GameManager::vibrate(int milliseconds) { Haptics::Vibrate(world(), milliseconds); }

// [SECTION] what the ad manager tells

void GameManager::continueAfterReward() {
    // Set ahead of PlayAgain, which would otherwise treat the press as a new game and leave the
    // scene.
    CONTINUED_GAME = true;
    if (GameRecorder* recorder = GameRecorder::of(world())) recorder->gameContinued();
    PlayAgain();
}

// Without an item holder the count is 0. shopBlade makes no such test, so ask it only for an index
// from 0 to below this count.
int GameManager::shopBlades() const { return BBSM->itemHolder ? int(BBSM->itemHolder->listOfBlades.size()) : 0; }

const GameObject* GameManager::shopBlade(int index) const { return BBSM->itemHolder->listOfBlades[size_t(index)]; }

// [SECTION] what the shops reach

void GameManager::ShowPopUp(bool showOptions, std::string popUpText) { UIM->ShowPopUp(showOptions, std::move(popUpText)); }

void GameManager::playNewHighScoreEffect() { UIM->playNewHighScoreEffect(); }

// Setting the toggle runs its change action (MuteAllSound) when the value changes; at creation that
// action leaves the audio alone because canMuteInteract is still false.
void GameManager::MuteCheck() {
    if (MuteToggle) MuteToggle->setIsOn(world().audio().paused());
}

Routine GameManager::StartFruitSpawnDelay() {
    co_await WaitForSeconds{0.4f};
    FS->startGameFruitSpawn(StartFruitGameOption->transform().position());
}

Routine GameManager::GameModeFruitsSpawnDelay() {
    co_await WaitForSeconds{1.2f};
    FS->SpawnGamemodeFruits(GMM->noOfGameModes);
}

void GameManager::updateCurrentUser(User& user) {
    UIM->loading(false);
    if (!entering_) UIM->GameStartUIEnter();
    UIM->setUserCoins(user.coins);
    // Keeps a pointer to the caller's object, so the user must outlive its use here.
    currentLocalUser = &user;
    BGM->UpdateBgData();
    BGM->updateBackground(user.selectedBackgroundIndex);
    BBSM->UpdateBladeData();
    BBSM->updateBladeFx(user.selectedBladeIndex);
    if (!entering_) return;
    // Cleared before the game is entered, so a later user update shows the start screen's UI as
    // usual and does not start the game a second time.
    entering_ = false;
    enterGame(world().sceneEntry());
}

void GameManager::enterGame(const std::string& entry) {
    if (entry == "daily" && DailyChallenge::instance) return DailyChallenge::instance->playAgain();
    const int mode = GameMode::named(entry);
    // A negative index stands for a name that is no mode; no game starts then.
    if (mode < 0) return;
    FS->GameModeSelected();
    GameModeFruitSliced(mode);
}

// [SECTION] setting up a game

void GameManager::InitData() {
    World& w = world();
    // A continued game keeps its total and its throwing pace, and gets one life and, in the timed
    // modes, 20 seconds. A new game starts from zero with three lives and 60 seconds. What follows
    // the two branches holds for both.
    if (CONTINUED_GAME) {
        w.log.line("You continued your game");
        UIM->EnableGameModeStartText("continue", 3);
        Sound::Play("continued-game", 1, true);
        UIM->continueTimerEnabled = false;
        MAIN_LIVES = 1;
        requestedInterstitialAd = false;
        totalGameModeTime = 20;
        // The continue is used up here: the next PlayAgain is a new game unless another reward
        // sets the flag again.
        CONTINUED_GAME = false;
        canContinueGame = false;
    } else {
        w.log.line("PLAYED AGAIN");
        // Goes through ResumeGame because a pause also changed the menu, the music and the
        // thrower; clearing GAME_PAUSED below would not bring those back.
        if (GAME_PAUSED) ResumeGame();
        UIM->EnableGameModeStartText("start", 3);
        requestedInterstitialAd = requestedRewardAd = false;
        SINGLE_SLASH_FRUIT_CUT = 0;
        MAIN_LIVES = 3;
        MAX_FRUIT_SPAWN_DELAY = 1.0f;
        totalGameModeTime = 60;
        MIN_BOMBS_TO_SPAWN = 1;
        MAX_BOMBS_TO_SPAWN = 6;
        SCORE = 0;
        TTL_FRUITS_CUT = 0;
        UIM->UpdateFruitCutCount(0);
        FRUITS_CUT_IN_1GAME = COINS_IN_1GAME = CRITICAL_FRUIT_SLICED_1GAME = 0;
    }
    MISSED_FRUITS = 0;
    GAMEOVER = false;
    GAME_PAUSED = false;
    // GameOver switched the blade off; this is where it comes back.
    BM->gameObject().SetActive(true);
    UIM->UpdateLivesUI(MISSED_FRUITS);
    UIM->ClearGameOverDetails();
    CURRENT_LIVES = MAIN_LIVES;
}

void GameManager::GameStart() {
    InitData();
    StartCoroutine(StartFruitSpawnDelay());
}

// Only logs the event; it starts no game itself.
void GameManager::RestartGame() { Analytics::Log(world(), "RestartedTheGame"); }

void GameManager::StartFruitSliced() {
    // The start screen is told to leave after 0.5 seconds, ahead of the mode fruits, which come
    // after 1.2.
    UIM->delayFunctionCall("GameStartUIExit", 0.5f);
    StartCoroutine(GameModeFruitsSpawnDelay());
}

void GameManager::EnableGameModeName(int GameModeIndex, Vec2 positionToEnableAt) {
    UIM->EnableGameModeName(GameModeIndex, positionToEnableAt);
}

void GameManager::GameModeFruitSliced(int gameModeIndex) {
    // Must be read before InitData, which clears the flag. A continued game is not announced to
    // the recorder as a new one.
    if (!CONTINUED_GAME) {
        if (GameRecorder* recorder = GameRecorder::of(world())) recorder->gameStarted(world(), gameModeIndex);
        Sound::Play("Game-Mode-Select", 1, true);
    }
    InitData();
    UIM->EnableGameModeUI(gameModeIndex);
    UIM->DisableGameModeNames(3);
    UIM->GameModeSelectionEnd(gameModeIndex);
    MainMenuSound->Stop();
    switch (gameModeIndex) {
    case GameMode::Zen:
        GMM->enableZenMode();
        // Only loads the time. It starts to run when FruitSpawnerEnableDelay sets
        // GameModeTimerEnabled, after InitData has chosen 60 or 20 seconds.
        currentGameModeTime_ = totalGameModeTime;
        CONTINUED_GAME = false;
        // GameOver offers a continue only while this is true, and scoreRules does nothing in Zen
        // that would set it.
        canContinueGame = false;
        break;
    case GameMode::Arcade:
        GMM->enableAracedMode();
        ArcadeModeMusic->volume = 1;
        ArcadeModeMusic->PlayDelayed(1.2f);
        currentGameModeTime_ = totalGameModeTime;
        break;
    case GameMode::Classic:
        GMM->enableClassicMode();
        // Classic ends by the third miss or a bomb, not by time.
        GameModeTimerEnabled = false;
        break;
    default:
        break;
    }
}

void GameManager::StartFruitSpawnerDelay(float startDelay) {
    // The lead-in can be asked for after the game has ended; the throwers must then stay off.
    if (GAMEOVER) {
        DeactivateFruitSpawner();
        return;
    }
    // The handle is kept so that endRunningGame can stop a lead-in that is still waiting.
    leadIn_ = StartCoroutine(FruitSpawnerEnableDelay(startDelay));
}

Routine GameManager::FruitSpawnerEnableDelay(float delay) {
    // Nothing is thrown during the wait, and the timer starts only after it, so the title does not
    // eat into the time of play.
    DeactivateFruitSpawner();
    co_await WaitForSeconds{delay};
    RequestInterAd();
    ActivateFruitSpawner();
    if (GMM->ArcadeModeEnabled || GMM->ZenModeEnabled) {
        UIM->GameModeTimer->SetActive(true);
        GameModeTimerEnabled = true;
    }
}

// [SECTION] the mode timer

void GameManager::Update() {
    // Without an ad manager no advertisement counts as on screen, so a waiting step goes ahead at
    // once.
    const bool adOnScreen = AdManager::instance && AdManager::instance->adOnScreen();
    if (waitingForAd_ && !adOnScreen) {
        // Cleared before the step it waited for, so that step runs once and not in each following
        // frame.
        waitingForAd_ = false;
        startNextGame();
    }
    if (leavingAfterAd_ && !adOnScreen) {
        leavingAfterAd_ = false;
        buildAgain();
    }
    modeTimer();
}

void GameManager::modeTimer() {
    if (!GameModeTimerEnabled) return;
    // The frame that takes the time to zero or below only shows it; the next one ends the game. If
    // the game is over with time left, neither branch runs and the display stays as it was.
    if (currentGameModeTime_ > 0 && !GAMEOVER) {
        currentGameModeTime_ -= world().time.deltaTime;
        // Under 15 seconds the requests repeat each frame, and pass only while their requested
        // flags are still false.
        if (currentGameModeTime_ < 15) {
            RequestInterAd();
            RequestRewardAd();
        }
        auto [minutes, seconds] = timerText(currentGameModeTime_);
        UIM->GameTimerUpdate(std::move(minutes), std::move(seconds));
    } else if (currentGameModeTime_ <= 0) {
        GameOver();
        UIM->GameTimerUpdate("00", "00");
        GameModeTimerEnabled = false;
    }
}

// Fractions are cut off, not rounded: 75.4 seconds gives "01" and "15", and 0.9 gives "00" and
// "00". The last frame can overshoot zero, so negative values count as zero.
std::pair<std::string, std::string> GameManager::timerText(float secondsLeft) {
    if (secondsLeft < 0) secondsLeft = 0;
    int minutes = int(secondsLeft / 60);
    int seconds = int(std::fmod(secondsLeft, 60.0f));
    return {twoDigits(minutes), twoDigits(seconds)};
}

void GameManager::RequestInterAd() {
    if (!requestedInterstitialAd && AdManager::instance) AdManager::instance->RequestInterstitialAd();
}

void GameManager::RequestRewardAd() {
    if (!requestedRewardAd && AdManager::instance) AdManager::instance->RequestRewardAd();
}

// [SECTION] the end of a game

void GameManager::GameOver() {
    // The timer, a third miss and a bomb can all end the same game; only the first call does the
    // work and queues a screen.
    if (GAMEOVER) return;
    // A continue costs a reward advertisement, so it is offered only when one is already loaded.
    bool offerContinue = canContinueGame && AdManager::instance && AdManager::instance->REWARD_AD_LOADED;
    UIM->delayFunctionCall(offerContinue ? "ContinueGame" : "EnableGameoverScreen", 2);
    DeactivateBombSpawner();
    DeactivateFruitSpawner();
    // Routines stopped here never run their last steps: what they would restore is put back now.
    stopSpecialModes();
    stopCameraShake();
    // Has to come after the two stops above. stopCameraShake acts only on a routine still running,
    // so with this first the camera would stay where the shake left it. This also ends a waiting
    // lead-in, which would switch the fruit thrower on again.
    StopAllCoroutines();
    UIM->DisableGeneralGameModeUI();
    UIM->DisablePauseMenu();
    // A freeze stopped above never reaches its own reset, so the fixed step comes back here too.
    world().time.timeScale = 1;
    world().time.fixedDeltaTime = kFixedStep;
    UIM->EnableGameModeStartText("gameOver", 3);
    Sound::Play("time-up", 1, false);
    GAMEOVER = true;
    BM->gameObject().SetActive(false);
}

// [SECTION] pause and resume

void GameManager::PauseGame() {
    World& w = world();
    Analytics::Log(w, "GamePause");
    Haptics::Vibrate(w, kButtonVibration);
    Sound::Play("Button-Click", 1, false);
    DeactivateFruitSpawner();
    if (GMM->ArcadeModeEnabled) ArcadeModeMusic->Pause();
    // ResumeGame clears this. Until then stopSpecialModes leaves the time scale alone.
    GAME_PAUSED = true;
    UIM->EnablePauseMenu();
}

void GameManager::ResumeGame() {
    World& w = world();
    Analytics::Log(w, "ResumeFromPause");
    Sound::Play("Button-Click", 1, false);
    Haptics::Vibrate(w, kButtonVibration);
    if (GMM->ArcadeModeEnabled) ArcadeModeMusic->Play();
    UIM->DisablePauseMenu();
    GAME_PAUSED = false;
    // A pause inside a freeze comes back to slow time: scale 0.55 and a fixed step of 0.55 * 0.02
    // = 0.011. With the frenzy effect playing as well, time runs at full speed.
    if (specialGameModeActive_ && FreezeModeParticle->isPlaying() && !FrenzyModeParticle->isPlaying()) {
        w.time.timeScale = kFreezeScale;
        w.time.fixedDeltaTime = kFreezeScale * kFixedStep;
    } else {
        w.time.timeScale = 1;
    }
    // Closing the menu after the game has ended must not start the throws again.
    if (!GAMEOVER) ActivateFruitSpawner();
}

void GameManager::resumeClick() { world().log.line("Resume button clicked"); }

void GameManager::OnApplicationFocus(bool /*hasFocus*/) {
    // The argument is not used, so gaining and losing focus act alike. canSpawn tells that fruits
    // are being thrown; PauseGame turns it off, so the next focus change does not pause again.
    if (FS->canSpawn) PauseGame();
    // An open continue offer is given up for the game-over screen when the focus changes.
    if (UIM->ContinueGameUI->activeInHierarchy()) {
        UIM->DisableContinueUI();
        UIM->EnableGameoverScreen();
    }
}

// [SECTION] after a game

void GameManager::PlayAgain() {
    World& w = world();
    Analytics::Log(w, "PlayAgain");
    Sound::Play("Button-Click", 1, false);
    Haptics::Vibrate(w, kButtonVibration);
    UIM->DisableGameOverScreen();
    UIM->DisableContinueUI();
    UIM->DisablePauseMenu();
    if (!CONTINUED_GAME) {
        // A new game (after a game over, or a restart from the pause screen) starts in the scene built
        // afresh, as a return home builds it, but straight into the same mode or the day's game: it
        // depends on nothing played before it, and its recording starts at that build.
        if (AdManager::instance) AdManager::instance->DisplayInterstitialAd();
        // Read now, since the challenge belongs to the scene about to be left. The name chosen
        // here comes back to enterGame once the scene is built.
        const bool daily = DailyChallenge::instance && DailyChallenge::instance->playing();
        return leaveScene(daily ? "daily" : GameMode::name(GMM->currentModeIndex()));
    }
    // A continued game goes on; while an advertisement covers the screen it waits: its lead-in
    // (title, HUD, the first throws, the timer) starts when the advertisement closes.
    if (AdManager::instance && AdManager::instance->adOnScreen()) {
        // Update watches this flag and calls startNextGame once the screen is free.
        waitingForAd_ = true;
        return;
    }
    startNextGame();
}

void GameManager::startNextGame() {
    // The old game is cleared first, because GameModeFruitSliced starts setting up the next
    // stretch at once. CONTINUED_GAME is still true here, so InitData keeps the score.
    endRunningGame();
    GameModeFruitSliced(GMM->currentModeIndex());
}

void GameManager::endRunningGame() {
    // Nothing of the game before the continue may act in it.
    stopSpecialModes();
    stopCameraShake();
    // A lead-in left from before would end its wait inside the continued game and switch the
    // throws on too early.
    StopCoroutine(leadIn_);
    FS->RetireFruitsInPlay();
    UIM->ResetLivesUI();
}

void GameManager::ContinueGame() {
    Analytics::Log(world(), "ContinueGame");
    // Only shows the advertisement. The game goes on through continueAfterReward, so without a
    // reward nothing is continued.
    if (AdManager::instance) AdManager::instance->DisplayRewardAd();
}

void GameManager::DidNotContinue() {
    CONTINUED_GAME = false;
    canContinueGame = false;
    UIM->continueTimerEnabled = false;
    UIM->DisableContinueUI();
    UIM->delayFunctionCall("EnableGameoverScreen", 0.5f);
}

void GameManager::ExitGameToHome() {
    World& w = world();
    Analytics::Log(w, "ExitToHome");
    Haptics::Vibrate(w, kButtonVibration);
    // Shown before leaveScene, which looks for an advertisement on screen to decide whether to
    // wait.
    if (AdManager::instance) AdManager::instance->DisplayInterstitialAd();
    leaveScene("");
}

void GameManager::leaveScene(std::string entry) {
    // The first call wins: a second press while an advertisement is still open changes neither the
    // target nor the number of builds. The flag is not reset, as the scene built next has a
    // controller of its own.
    if (leaving_) return;
    leaving_ = true;
    leavingTo_ = std::move(entry);
    // An advertisement on screen closes before the scene is built again: the build starts with
    // nothing over the game, as its recording does.
    if (AdManager::instance && AdManager::instance->adOnScreen()) leavingAfterAd_ = true;
    else buildAgain();
}

void GameManager::buildAgain() {
    World& w = world();
    w.time.timeScale = 1;
    // Time and the camera outlive the scene: leave neither a freeze's step nor a shake behind.
    w.time.fixedDeltaTime = kFixedStep;
    stopCameraShake();
    // Comes last, after time and camera are back at rest. The entry handed over is what Awake and
    // updateCurrentUser look at in the new scene.
    w.LoadScene(w.sceneName(), leavingTo_);
}

void GameManager::MuteAllSound() {
    Analytics::Log(world(), "SoundMuted");
    if (!canMuteInteract) return;
    AudioSystem& audio = world().audio();
    // Flips the present state and does not read the toggle, so an extra call from elsewhere would
    // put the two out of step. MuteCheck lines them up at the start.
    audio.setPaused(!audio.paused());
}

void GameManager::internetNotAvailable() {
    UIM->ShowPopUp(false,
                   "Your data might get lost if you play offline, please connect to the internet to unlock "
                   "items in the shop");
    // Takes the loading screen away here too, as updateCurrentUser does when the user arrives.
    UIM->loading(false);
}

// [SECTION] the throwers

void GameManager::ActivateFruitSpawner() {
    FS->canSpawn = true;
}
void GameManager::DeactivateFruitSpawner() {
    FS->canSpawn = false;
}
void GameManager::ActivateBombSpawner() {
    BS->ActivateBombSpawner = true;
}
void GameManager::DeactivateBombSpawner() {
    BS->ActivateBombSpawner = false;
}

// [SECTION] special fruits

void GameManager::SpecialFruitSliced(int SpecialGameModeIndex) {
    FS->SpecialFruitSpawned = false;
    UIM->SpecialFruitNameSelector(SpecialGameModeIndex);
    if (SpecialGameModeIndex == 1) {
        // Has to hold the ordinary pace, which the routine puts back at its end: 1.0 becomes 0.1
        // for the frenzy, then 1.0 again. Saved during another special mode it would hold the
        // hurried pace; arcadeScoreRules sets SPECIAL_FRUIT only while no mode is active.
        PREV_MAX_FRUIT_SPAWN_DELAY = MAX_FRUIT_SPAWN_DELAY;
        MAX_FRUIT_SPAWN_DELAY = 0.1f;
        Sound::Play("Bonus-Banana-Frenzy", 1, true);
        frenzy_ = StartCoroutine(SpecialFrenzyFruit());
    } else if (SpecialGameModeIndex == 0) {
        PREV_MAX_FRUIT_SPAWN_DELAY = MAX_FRUIT_SPAWN_DELAY;
        MAX_FRUIT_SPAWN_DELAY = 0.2f;
        Sound::Play("Bonus-Banana-Freeze", 1, true);
        freeze_ = StartCoroutine(SpecialFreezeFruit(5));
    }
}

void GameManager::stopSpecialModes() {
    World& w = world();
    // Asked before the stop, after which the routine no longer counts as running.
    bool freezing = w.routines().isRunning(freeze_);
    StopCoroutine(freeze_);
    StopCoroutine(frenzy_);
    // While the game is paused the scale is left for ResumeGame to set.
    if (freezing && !GAME_PAUSED) w.time.timeScale = 1;
    w.time.fixedDeltaTime = kFixedStep;
    // More than a visual matter: ResumeGame reads whether these effects play to choose the time
    // scale.
    FreezeModeParticle->Stop();
    FrenzyModeParticle->Stop();
    specialGameModeActive_ = false;
}

Routine GameManager::SpecialFreezeFruit(float SpecialTimer) {
    World& w = world();
    specialGameModeActive_ = true;
    FreezeModeParticle->Play();
    DeactivateBombSpawner();
    w.time.timeScale = kFreezeScale;
    // The step shrinks with the time scale, so the number of steps per real second stays at 0.55 /
    // 0.011 = 50, as at full speed.
    w.time.fixedDeltaTime = kFreezeScale * kFixedStep;
    co_await WaitForSeconds{SpecialTimer};
    w.time.timeScale = 1;
    w.time.fixedDeltaTime = kFixedStep;
    specialGameModeActive_ = false;
    ActivateBombSpawner();
    FreezeModeParticle->Stop();
    MAX_FRUIT_SPAWN_DELAY = PREV_MAX_FRUIT_SPAWN_DELAY;
}

Routine GameManager::SpecialFrenzyFruit() {
    DeactivateBombSpawner();
    // Holds back new special fruits and the pace steps of arcadeScoreRules until the ten seconds
    // are over. Unlike the freeze, the frenzy leaves the time scale alone.
    specialGameModeActive_ = true;
    FrenzyModeParticle->Play();
    co_await WaitForSeconds{10.0f};
    specialGameModeActive_ = false;
    ActivateBombSpawner();
    FrenzyModeParticle->Stop();
    MAX_FRUIT_SPAWN_DELAY = PREV_MAX_FRUIT_SPAWN_DELAY;
}

// [SECTION] points and misses

namespace {
constexpr Color kMessageWhite{1, 1, 1, 1};
constexpr Color kMessageMagenta{1, 0, 1, 1};
constexpr int kCriticalPoints = 10;
constexpr int kBombPenalty = 10;
constexpr float kPaceStep = 0.2f;
constexpr float kClassicFastestPace = 0.6f;
constexpr float kArcadeFastestPace = 0.8f;

// Zero is a multiple of every k, which is why some rules test the score against 0 as well. k must
// not be 0; the smallest lower bound drawn by the rules is 3.
bool multipleOf(int score, int k) { return score % k == 0; }
}  // namespace

void GameManager::UpdateFruitCutCount(int fruitCount, Vec2 scoreMessagePosition, bool toShow) {
    TTL_FRUITS_CUT += fruitCount;
    UIM->UpdateFruitCutCount(TTL_FRUITS_CUT);
    if (toShow) {
        // Below 10 the message is white, at exactly 10 magenta, and above 10 there is none. A
        // negative count brings its own sign, so a bomb's penalty reads "-10".
        if (fruitCount < kCriticalPoints) {
            std::string text = fruitCount >= 0 ? "+" + std::to_string(fruitCount) : std::to_string(fruitCount);
            UIM->ScoreMessageGenerator(std::move(text), scoreMessagePosition, kMessageWhite);
        } else if (fruitCount == kCriticalPoints) {
            world().log.line("CRITICAL STRIKE");
            UIM->ScoreMessageGenerator("+10", scoreMessagePosition, kMessageMagenta);
        }
    }
    // Runs after the total has changed, so the rules see the new score; a penalty sets them off as
    // well as a cut.
    scoreRules();
}

void GameManager::scoreRules() {
    if (GMM->ClassicModeEnabled)
        classicScoreRules();
    else if (GMM->ArcadeModeEnabled)
        arcadeScoreRules();
}

// Each draw is made afresh every time a rule is looked at, in the order of the rules.
void GameManager::classicScoreRules() {
    Random& rnd = world().random;
    const int score = TTL_FRUITS_CUT;
    // The draw stands first in the condition and so is made even when the bomb count is at its
    // limit. Swapping the operands would skip draws and change the random sequence, and with it
    // every later throw on the same seed.
    if (multipleOf(score, rnd.Range(30, 40)) && MIN_BOMBS_TO_SPAWN < MAX_BOMBS_TO_SPAWN) MIN_BOMBS_TO_SPAWN += 1;
    if (multipleOf(score, rnd.Range(3, 6)) && score != 0) {
        // The lower bound trails the minimum by two but stays at 1 or more: a minimum of 5 gives
        // 3, a minimum of 2 gives 1.
        int low = MIN_BOMBS_TO_SPAWN > 2 ? MIN_BOMBS_TO_SPAWN - 2 : 1;
        int bombs = rnd.Range(low, MIN_BOMBS_TO_SPAWN);
        BS->spawnBomb(bombs);
    }
    // Single precision on purpose: from 2.0 the seventh step lands just below 0.6 and stops there.
    if (multipleOf(score, rnd.Range(10, 20)) && MAX_FRUIT_SPAWN_DELAY >= kClassicFastestPace)
        MAX_FRUIT_SPAWN_DELAY -= kPaceStep;
    if (score > 20 && !requestedRewardAd) RequestRewardAd();
    // Looked at on each score change, so an advertisement that finishes loading during the game
    // opens the continue from the next cut on.
    if (AdManager::instance && AdManager::instance->REWARD_AD_LOADED) canContinueGame = true;
}

void GameManager::arcadeScoreRules() {
    Random& rnd = world().random;
    const int score = TTL_FRUITS_CUT;
    if (multipleOf(score, rnd.Range(6, 10)) && score != 0) {
        int bombs = rnd.Range(1, 3);
        BS->spawnBomb(bombs);
    }
    // The pace must be above the limit, not equal to it: from 1.0 one step reaches 0.8 and the
    // rule stops there. The draw comes first here as well and is made whatever the other tests
    // say.
    if (multipleOf(score, rnd.Range(10, 40)) && MAX_FRUIT_SPAWN_DELAY > kArcadeFastestPace &&
        !specialGameModeActive_ && currentGameModeTime_ < 60)
        MAX_FRUIT_SPAWN_DELAY -= kPaceStep;
    // Asks for no special fruit while one is out or its mode runs, nor in the last 20 seconds. A
    // continued game starts with exactly 20 seconds and so gets none.
    if (multipleOf(score, 10) && !FS->SpecialFruitSpawned && !specialGameModeActive_ &&
        currentGameModeTime_ > 20)
        FS->SPECIAL_FRUIT = true;
}

void GameManager::fruitsCutInOneSlashUpdate(int noOfFruitsCut, Vec2 LastCutFruitPos) {
    // A combo begins at three fruits. Its size is added to the total without a score message,
    // since ComboGenerator has its own display, and the score rules run once more.
    if (noOfFruitsCut <= 2) return;
    UIM->ComboGenerator(noOfFruitsCut);
    SINGLE_SLASH_FRUIT_CUT = noOfFruitsCut;
    UpdateFruitCutCount(noOfFruitsCut, LastCutFruitPos, false);
}

void GameManager::FruitMiss() {
    if (!GMM->ClassicModeEnabled) return;
    // The UI gets the count before this miss, so three misses pass 0, 1 and 2.
    UIM->UpdateLivesUI(MISSED_FRUITS);
    MISSED_FRUITS += 1;
    // Lives stop at 1 here: from 3 they go to 2, 1 and 1. The end of the game hangs on
    // MISSED_FRUITS alone.
    if (CURRENT_LIVES >= 2) CURRENT_LIVES -= 1;
    if (MISSED_FRUITS == 3) GameOver();
}

void GameManager::UpdateLives() { CURRENT_LIVES -= 1; }

void GameManager::Bombsliced(Vec2 bombSlicePosition) {
    if (GMM->ClassicModeEnabled) {
        Sound::Play("Bomb-explode", 1, true);
        world().log.line("GAME OVER AMIGO");
        GameOver();
    } else if (GMM->ArcadeModeEnabled) {
        Sound::Play("menu-bomb", 1, true);
        Sound::Play("pome-rampdown", 0.7f, true);
        // A total of 25 drops to 15 with a message. A total of 10 or less goes straight to 0, so
        // it never turns negative.
        if (TTL_FRUITS_CUT > kBombPenalty) {
            UpdateFruitCutCount(-kBombPenalty, bombSlicePosition, true);
        } else {
            TTL_FRUITS_CUT = 0;  // no message and no score rules
            UIM->UpdateFruitCutCount(0);
        }
    }
}

// [SECTION] the camera shake

void GameManager::ShakeCamera(float magnitude, float shakeDuration) {
    if (world().renderables().reducedMotion) return;  // the player asked for less motion
    stopCameraShake();  // a new shake starts from the resting place
    shake_ = StartCoroutine(CameraShake(magnitude, shakeDuration));
}

bool GameManager::cameraShaking() const { return world().routines().isRunning(shake_); }

Routine GameManager::CameraShake(float shakeMagnitude, float duration) {
    World& w = world();
    Camera& cam = *MainCamera;
    cameraRest_ = cam.position;
    w.trace.emit("shake", {{"action", "start"}, {"magnitude", shakeMagnitude}, {"duration", duration}});
    float elapsed = 0;
    co_await WaitForSecondsRealtime{0.2f};
    // Ends early when time stands still, so the camera goes back to rest instead of shaking on
    // behind a stopped game.
    while (elapsed < duration && w.time.timeScale != 0) {
        float u = w.random.Range(-0.5f, 0.5f);
        float v = w.random.Range(-0.5f, 0.5f);
        // Each offset is taken from the resting place, not from the last position, so the camera
        // cannot drift. A magnitude of 0.4 moves it by at most 0.2 on each axis.
        cam.position = cameraRest_ + Vec2{shakeMagnitude * u, shakeMagnitude * v};
        elapsed += w.time.deltaTime;
        co_await NextFrame{};
    }
    cam.position = cameraRest_;
    w.trace.emit("shake", {{"action", "end"}});
}

void GameManager::stopCameraShake() {
    // With no shake running the camera is left alone, so callers need not check first.
    if (!cameraShaking()) return;
    StopCoroutine(shake_);
    MainCamera->position = cameraRest_;
    // A stopped routine never reaches its own end event, so it is sent here and each traced start
    // keeps its end.
    world().trace.emit("shake", {{"action", "end"}});
}

// [SECTION] tools

void GameManager::fields(FieldVisitor& in) {
    in.field("MAIN_LIVES", MAIN_LIVES);
    in.field("CURRENT_LIVES", CURRENT_LIVES);
    in.field("SCORE", SCORE);
    in.field("TTL_FRUITS_CUT", TTL_FRUITS_CUT);
    in.field("FRUITS_CUT_IN_1GAME", FRUITS_CUT_IN_1GAME);
    in.field("COINS_IN_1GAME", COINS_IN_1GAME);
    in.field("CRITICAL_FRUIT_SLICED_1GAME", CRITICAL_FRUIT_SLICED_1GAME);
    in.field("SINGLE_SLASH_FRUIT_CUT", SINGLE_SLASH_FRUIT_CUT);
    in.field("MISSED_FRUITS", MISSED_FRUITS);
    in.field("MAX_FRUIT_SPAWN_DELAY", MAX_FRUIT_SPAWN_DELAY);
    in.field("StartFruitGameOption", StartFruitGameOption);
    in.ref("FreezeModeParticle", FreezeModeParticle);
    in.ref("FrenzyModeParticle", FrenzyModeParticle);
    in.ref("MainMenuSound", MainMenuSound);
    in.ref("ArcadeModeMusic", ArcadeModeMusic);
    // A missing toggle is shown as off, and a missing camera further down as the origin, so the
    // fields can be read before the scene is wired.
    in.field("MuteToggle", MuteToggle && MuteToggle->isOn());
    in.ref("FS", FS);
    in.ref("BS", BS);
    in.ref("UIM", UIM);
    in.ref("GMM", GMM);
    in.ref("BM", BM);
    in.ref("BBSM", BBSM);
    in.ref("BGM", BGM);
    in.field("ScreenBounds", ScreenBounds);
    in.field("MainCamera", MainCamera ? MainCamera->position : Vec2{});
    in.field("MIN_BOMBS_TO_SPAWN", MIN_BOMBS_TO_SPAWN);
    in.field("MAX_BOMBS_TO_SPAWN", MAX_BOMBS_TO_SPAWN);
    in.field("PREV_MAX_FRUIT_SPAWN_DELAY", PREV_MAX_FRUIT_SPAWN_DELAY);
    in.field("specialGameModeActive", specialGameModeActive_);
    in.field("GameModeTimerEnabled", GameModeTimerEnabled);
    in.field("currentGameModeTime", currentGameModeTime_);
    in.field("GAMEOVER", GAMEOVER);
    in.field("requestedInterstitialAd", requestedInterstitialAd);
    in.field("requestedRewardAd", requestedRewardAd);
    in.field("CONTINUED_GAME", CONTINUED_GAME);
    in.field("canContinueGame", canContinueGame);
    in.field("GAME_PAUSED", GAME_PAUSED);
    in.field("totalGameModeTime", totalGameModeTime);
}

}  // namespace zest
