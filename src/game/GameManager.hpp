#pragma once
// The game controller: the counters and flags of the game in progress, the mode timer, the screen
// bounds the throwers use, and the references to every other controller of the scene. It starts,
// pauses, resumes, ends and continues games and leaves for the start screen by reloading the scene.
//
// One per scene, reached through `instance`; a second one destroys its own object. The shared
// instances (this one, the sound, progress and ad managers) are process-wide, so one game world runs
// at a time. Every wait is in game time (time scale 0 while paused, 0.55 during a freeze).
#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"
#include "ads/AdOutcomes.hpp"
#include "play/Referee.hpp"
#include "shop/ShopHost.hpp"

namespace zest {

class User;
class FruitSpawner;
class BombSpawner;
class UIManager;
class GameModemanager;
class BladeManager;
class BasicBladeShopManager;
class BackgroundShopManager;
class AudioSource;
class Camera;
class ParticleSystem;
class Toggle;

class GameManager : public Behaviour, public Referee, public AdOutcomes, public ShopHost {
    ZEST_COMPONENT(GameManager)
public:
    static GameManager* instance;

    GameManager();
    ~GameManager() override;

    // ---- counters of the game in progress
    int MAIN_LIVES = 3;
    int CURRENT_LIVES = 3;
    int SCORE = 0;
    int TTL_FRUITS_CUT = 0;  ///< the score of the current game
    int FRUITS_CUT_IN_1GAME = 0;
    int COINS_IN_1GAME = 0;
    int CRITICAL_FRUIT_SLICED_1GAME = 0;
    int SINGLE_SLASH_FRUIT_CUT = 0;
    int MISSED_FRUITS = 0;
    float MAX_FRUIT_SPAWN_DELAY = 0;  ///< upper end of the fruit thrower's wait between throws

    // ---- scene references
    GameObject* StartFruitGameOption = nullptr;  ///< where the start fruit is placed
    ParticleSystem* FreezeModeParticle = nullptr;  ///< plays while a freeze runs
    ParticleSystem* FrenzyModeParticle = nullptr;  ///< plays while a frenzy runs
    AudioSource* MainMenuSound = nullptr;
    AudioSource* ArcadeModeMusic = nullptr;
    Toggle* MuteToggle = nullptr;  ///< the on-screen mute toggle (on: muted); its change action is MuteAllSound
    User* currentLocalUser = nullptr;  ///< the player record, owned by PlayConsoleManager
    FruitSpawner* FS = nullptr;
    BombSpawner* BS = nullptr;
    UIManager* UIM = nullptr;
    GameModemanager* GMM = nullptr;
    BladeManager* BM = nullptr;
    BasicBladeShopManager* BBSM = nullptr;
    BackgroundShopManager* BGM = nullptr;
    Vec2 ScreenBounds{};  ///< world position of the screen's top-right corner
    Camera* MainCamera = nullptr;  ///< the camera a bomb shakes (the world's camera unless set)

    // ---- flags
    bool GAMEOVER = false;
    bool requestedInterstitialAd = false;
    bool requestedRewardAd = false;
    bool CONTINUED_GAME = false;
    bool canContinueGame = false;
    bool GAME_PAUSED = false;
    float totalGameModeTime = 0;  ///< timer length for the next mode set-up: 60 new, 20 continued

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;

    // ---- the life of a game
    void updateCurrentUser(User& user);
    void InitData();
    void GameStart();
    void RestartGame();
    void GameModeFruitSliced(int gameModeIndex) override;
    void StartFruitSliced() override;
    void EnableGameModeName(int GameModeIndex, Vec2 positionToEnableAt) override;
    void StartFruitSpawnerDelay(float startDelay);
    void GameOver();
    void PauseGame();
    void ResumeGame();
    void resumeClick();
    void PlayAgain();
    void ContinueGame();
    void DidNotContinue() override;
    void ExitGameToHome();
    void MuteAllSound();
    void internetNotAvailable();
    void RequestInterAd();
    void RequestRewardAd();
    void ActivateFruitSpawner();
    void DeactivateFruitSpawner();
    void ActivateBombSpawner();
    void DeactivateBombSpawner();
    void SpecialFruitSliced(int SpecialGameModeIndex) override;

    // ---- points and misses reported by the fruit and the blade
    /// Adds `fruitCount` points (negative: takes them away) and shows the new score; a critical
    /// strike (10) is written to the log when shown.
    void UpdateFruitCutCount(int fruitCount, Vec2 scoreMessagePosition, bool toShow) override;
    /// The blade's running count of the fruits of one swipe: from the third on, a combo bonus.
    void fruitsCutInOneSlashUpdate(int noOfFruitsCut, Vec2 LastCutFruitPos) override;
    /// An ordinary fruit fell uncut in the classic mode: a life marker is crossed out, the third
    /// miss ends the game.
    void FruitMiss() override;
    /// One life less (nothing in the game calls it).
    void UpdateLives();
    /// A bomb was cut: the classic game ends, the arcade game loses 10 points (or falls to 0).
    void Bombsliced(Vec2 bombSlicePosition) override;
    /// Shakes the camera: after 0.2 s of real time, `shakeDuration` seconds of game time of random
    /// offsets up to `magnitude` / 2. A new shake replaces a running one; every shake, and the end
    /// of the game, leaves the camera at rest. With reduced motion the camera does not shake.
    void ShakeCamera(float magnitude, float shakeDuration) override;

    // ---- what play reads of the game in progress and counts in it
    bool paused() const override { return GAME_PAUSED; }
    bool isGameOver() const override { return GAMEOVER; }
    Vec2 screenBounds() const override { return ScreenBounds; }
    float fallOutLine() const override { return ScreenBounds.y - 10; }
    float maxFruitSpawnDelay() const override { return MAX_FRUIT_SPAWN_DELAY; }
    int score() const override { return TTL_FRUITS_CUT; }
    bool missCounts() const override;
    void countFruitCut() override { FRUITS_CUT_IN_1GAME += 1; }
    void countCriticalStrike() override { CRITICAL_FRUIT_SLICED_1GAME += 1; }
    void collectCoins(int coins) override { COINS_IN_1GAME += coins; }
    void showScoreMessage(std::string text, Vec2 at, Color color) override;
    void vibrate(int milliseconds) override;

    // ---- what the ad manager tells of its advertisements
    void continueAllowed(bool allowed) override { canContinueGame = allowed; }
    void interstitialRequested() override { requestedInterstitialAd = true; }
    void rewardRequested() override { requestedRewardAd = true; }
    void continueAfterReward() override;
    int shopBlades() const override;
    const GameObject* shopBlade(int index) const override;

    // ---- what the shops reach
    User* playerRecord() const override { return currentLocalUser; }
    void ShowPopUp(bool showOptions, std::string popUpText) override;
    void playNewHighScoreEffect() override;

    /// Where the camera rests between shakes.
    Vec2 cameraRestPosition() const { return cameraRest_; }
    bool cameraShaking() const;

    // Read access to the private state, for the interface and tools.
    int minBombsToSpawn() const { return MIN_BOMBS_TO_SPAWN; }
    int maxBombsToSpawn() const { return MAX_BOMBS_TO_SPAWN; }
    bool specialGameModeActive() const { return specialGameModeActive_; }
    bool gameModeTimerEnabled() const { return GameModeTimerEnabled; }
    float currentGameModeTime() const { return currentGameModeTime_; }

    /// The mode timer's minutes and seconds texts for `secondsLeft`: whole minutes and whole seconds
    /// of the remainder, fractions dropped, at least two digits (59.7 s reads "00", "59").
    static std::pair<std::string, std::string> timerText(float secondsLeft);

    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override;

private:
    Routine StartFruitSpawnDelay();
    Routine GameModeFruitsSpawnDelay();
    Routine FruitSpawnerEnableDelay(float delay);
    Routine SpecialFreezeFruit(float SpecialTimer);
    Routine SpecialFrenzyFruit();
    Routine CameraShake(float shakeMagnitude, float duration);
    void scoreRules();
    void classicScoreRules();
    void arcadeScoreRules();
    void stopCameraShake();
    void stopSpecialModes();
    void endRunningGame();
    void startNextGame();
    void MuteCheck();
    void modeTimer();

    int MIN_BOMBS_TO_SPAWN = 0;
    int MAX_BOMBS_TO_SPAWN = 0;
    float PREV_MAX_FRUIT_SPAWN_DELAY = 0;
    bool canMuteInteract = false;
    bool specialGameModeActive_ = false;
    bool GameModeTimerEnabled = false;
    float currentGameModeTime_ = 0;
    RoutineId shake_{};
    RoutineId leadIn_{};
    RoutineId freeze_{};
    RoutineId frenzy_{};
    Vec2 cameraRest_{};
    bool waitingForAd_ = false;  ///< a continued game waits for the advertisement on screen to close
    bool leaving_ = false;          ///< the scene is being left for a build entered by `leavingTo_`
    bool leavingAfterAd_ = false;   ///< once the advertisement on screen closes
    std::string leavingTo_;
    bool entering_ = false;  ///< this build goes straight into the game its entry names, once the record is read

    /// Builds the scene again once no advertisement covers the screen, entered by `entry`: "" the
    /// start screen, a mode's name or "daily" straight into that game.
    void leaveScene(std::string entry);
    void buildAgain();
    /// The game a build's entry names starts, as after a cut of its mode fruit (or the daily entry).
    void enterGame(const std::string& entry);
};

}  // namespace zest
