// The game controller through the whole game scene: start-up, the life of a game, pause and freeze,
// focus changes, continued and new games, the mode timer and mute across a scene reload.
#include <gtest/gtest.h>

#include <limits>

#include "GameWorld.hpp"
#include "ads/AdManager.hpp"
#include "ads/AdOutcomes.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/ui/Toggle.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "play/BladeManager.hpp"
#include "play/BombSpawner.hpp"
#include "play/FruitSpawner.hpp"
#include "play/Referee.hpp"
#include "progress/User.hpp"
#include "shop/ShopHost.hpp"
#include "engine/ui/Text.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using zest::testing::GameWorld;
using zest::testing::Lines;
using zest::testing::PlayingWorld;
using zest::testing::countLines;

namespace {

using Playing = PlayingWorld;

}  // namespace

TEST(GameManager, StartUpRegistersCapsTheFrameRateAndPlacesTheStartFruit) {
    GameWorld g;
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(g.world.time.targetFrameRate, 60);
    // The view reaches 5 units up from its centre; at 1920 by 1080 that makes about 8.89 units to
    // the side.
    EXPECT_NEAR(gm->ScreenBounds.x, 5.0f * 1920 / 1080, 1e-4);
    EXPECT_NEAR(gm->ScreenBounds.y, 5.0f, 1e-5);
    g.seconds(0.3f);
    // The start fruit comes with a delay: it is still missing after 18 frames and must be there
    // after 30.
    EXPECT_FALSE(gm->FS->startFruitPlaced());
    g.seconds(0.2f);
    EXPECT_TRUE(gm->FS->startFruitPlaced());
    EXPECT_EQ(gm->FS->startFruitPosition(), gm->StartFruitGameOption->transform().position());
    EXPECT_EQ(countLines(g.take({"music"}), "music:MainMenuSound,play"), 1);
}

TEST(GameManager, ASecondControllerDestroysItsOwnObject) {
    GameWorld g;
    GameManager* first = GameManager::instance;
    GameObject& extra = g.world.create("AnotherGameManager");
    extra.AddComponent<GameManager>();
    // The id is kept because the reference is dead once the object is destroyed; looking up a dead
    // id gives null.
    ObjectId id = extra.id();
    g.step(2);
    EXPECT_EQ(GameManager::instance, first);
    EXPECT_EQ(g.world.find(id), nullptr);
}

TEST(GameManager, ServesPlayTheAdManagerAndTheShopsWhileItIsTheScenesOneController) {
    {
        GameWorld g;
        g.world.create("AnotherGameManager").AddComponent<GameManager>();
        g.step(2);
        GameManager* first = GameManager::instance;
        // The controller is a Referee, an AdOutcomes and a ShopHost at once. Each cast yields the
        // address of that base part, so equality means this very controller is serving.
        EXPECT_EQ(&Referee::current(), static_cast<Referee*>(first)) << "a second controller does not take over";
        EXPECT_EQ(&AdOutcomes::current(), static_cast<AdOutcomes*>(first));
        EXPECT_EQ(&ShopHost::current(), static_cast<ShopHost*>(first));
        first->GAME_PAUSED = true;
        EXPECT_TRUE(Referee::current().paused());
        // With a half height of 5 the line lies at 5 - 10 = -5, the lower edge of the view.
        EXPECT_FLOAT_EQ(Referee::current().fallOutLine(), first->ScreenBounds.y - 10);
        // Leaving for home rebuilds the scene and destroys this controller, so only its id may be
        // used after the steps below.
        ObjectId firstId = first->objectId();
        first->ExitGameToHome();
        g.step(2);
        ASSERT_EQ(g.world.find(firstId), nullptr);
        EXPECT_EQ(&Referee::current(), static_cast<Referee*>(GameManager::instance)) << "the reloaded scene's one";
        EXPECT_EQ(&AdOutcomes::current(), static_cast<AdOutcomes*>(GameManager::instance));
        EXPECT_EQ(ShopHost::current().playerRecord(), GameManager::instance->currentLocalUser);
        // The pause flag set on the old controller must not reach the new one.
        EXPECT_FALSE(Referee::current().paused());
    }
    // No scene: play tried alone is never paused, nothing falls out and the score stays 0.
    Referee& none = Referee::current();
    // The world of the block above is gone here, so current() answers with a stand-by referee that
    // ignores even a cut of five.
    none.UpdateFruitCutCount(5, {}, true);
    EXPECT_FALSE(none.paused());
    // No height is below minus infinity, so a comparison with this line never finds a fruit fallen
    // out.
    EXPECT_EQ(none.fallOutLine(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(none.score(), 0);
    // ...and what the ad manager tells between scenes is dropped.
    AdOutcomes::current().continueAfterReward();
    EXPECT_EQ(AdOutcomes::current().shopBlades(), 0);
    EXPECT_EQ(ShopHost::current().playerRecord(), nullptr) << "no scene, no record to sell from";
}

TEST(GameManager, ModeSetUpAndLeadIn) {
    struct Case {
        int mode;
        bool timer;
        bool bombs;
        float maxDelay;
    } cases[] = {{0, false, true, 2.0f}, {1, true, true, 1.2f}, {2, true, false, 1.2f}};
    for (const Case& c : cases) {
        // A world for each mode keeps the set-up of one from showing in the next.
        GameWorld g;
        g.seconds(1);
        GameManager* gm = GameManager::instance;
        gm->GameModeFruitSliced(c.mode);
        EXPECT_FALSE(gm->FS->canSpawn) << c.mode;
        EXPECT_TRUE(gm->BM->gameObject().activeSelf());
        EXPECT_EQ(gm->BS->ActivateBombSpawner, c.bombs);
        EXPECT_FLOAT_EQ(gm->MAX_FRUIT_SPAWN_DELAY, c.maxDelay);
        EXPECT_TRUE(gm->UIM->GameModeTitle->find("start")->activeSelf());
        // The lead-in must end between 1.45 s (87 frames) and 1.55 s (93 frames) after the mode is
        // chosen; the checks on either side bracket that moment.
        g.seconds(1.45f);
        EXPECT_FALSE(gm->FS->canSpawn) << c.mode;
        g.seconds(0.1f);
        EXPECT_TRUE(gm->FS->canSpawn) << c.mode;
        EXPECT_EQ(gm->gameModeTimerEnabled(), c.timer);
        EXPECT_EQ(gm->UIM->GameModeTimer->activeSelf(), c.timer);
        EXPECT_TRUE(gm->requestedInterstitialAd);
    }
}

TEST(GameManager, GameOverHappensOnceAndStopsThePlay) {
    Playing g(0);
    GameManager* gm = g.gm;
    gm->GameOver();
    // The second call must change nothing. The sound counts at the end prove it, since a repeated
    // ending would play them twice.
    gm->GameOver();
    EXPECT_TRUE(gm->GAMEOVER);
    EXPECT_FALSE(gm->FS->canSpawn);
    EXPECT_FALSE(gm->BS->ActivateBombSpawner);
    EXPECT_FALSE(gm->BM->gameObject().activeSelf());
    g.seconds(2.1f);
    EXPECT_TRUE(gm->UIM->GameOverUI->activeSelf());
    // This test does not set canContinueGame, so the ending goes to the game-over screen without
    // offering to continue.
    EXPECT_FALSE(gm->UIM->ContinueGameUI->activeSelf());
    g.seconds(1.5f);
    Lines sounds = g.take({"sound"});
    EXPECT_EQ(countLines(sounds, "sound:time-up"), 1);
    EXPECT_EQ(countLines(sounds, "sound:Game-Over"), 1);
}

TEST(GameManager, ALeadInAskedForAfterGameOverKeepsTheThrowerOff) {
    Playing g(0);
    g.gm->GameOver();
    g.gm->StartFruitSpawnerDelay(0.5f);
    // One second outlasts the half-second lead-in, so its end has come and must have found the
    // game over.
    g.seconds(1);
    EXPECT_FALSE(g.gm->FS->canSpawn);
}

TEST(GameManager, PausingDuringAFreezeResumesToTheFreezeScale) {
    Playing g(1);
    GameManager* gm = g.gm;
    // Special fruit 0 is the freeze, which slows game time to 0.55 of real time.
    gm->SpecialFruitSliced(0);
    EXPECT_FLOAT_EQ(g.world.time.timeScale, 0.55f);
    gm->PauseGame();
    EXPECT_FLOAT_EQ(g.world.time.timeScale, 0.0f);
    EXPECT_TRUE(gm->GAME_PAUSED);
    EXPECT_FALSE(gm->FS->canSpawn);
    EXPECT_TRUE(gm->UIM->GamePauseUI->activeSelf());
    // The freeze is measured in game time, so these three real seconds at scale 0 must use up none
    // of it.
    g.seconds(3);  // no game time passes while paused
    gm->ResumeGame();
    EXPECT_FLOAT_EQ(g.world.time.timeScale, 0.55f);
    // The physics step shrinks with the time scale: 0.02 * 0.55 = 0.011.
    EXPECT_NEAR(g.world.time.fixedDeltaTime, 0.011f, 1e-6);
    EXPECT_TRUE(gm->FS->canSpawn);
    EXPECT_FALSE(gm->UIM->GamePauseUI->activeSelf());
    // Five seconds of game time at 0.55 take 5 / 0.55, about 9.09 real seconds, so 9.2 is just
    // enough.
    g.seconds(9.2f);  // 5 s of game time at 0.55
    EXPECT_FLOAT_EQ(g.world.time.timeScale, 1.0f);
    EXPECT_FALSE(gm->specialGameModeActive());
    // A second pause, after the freeze, must resume to 1 and not to the 0.55 remembered from the
    // first.
    gm->PauseGame();
    gm->ResumeGame();
    EXPECT_FLOAT_EQ(g.world.time.timeScale, 1.0f);
    // The whole list is compared, so order and number count: each pause and each resume reports
    // its event, then vibrates once.
    EXPECT_EQ(g.take({"analytics", "vibrate"}),
              (Lines{"analytics:GamePause", "vibrate:200", "analytics:ResumeFromPause", "vibrate:200",
                     "analytics:GamePause", "vibrate:200", "analytics:ResumeFromPause", "vibrate:200"}));
}

TEST(GameManager, GameOverDuringAFreezeBringsNormalTimeBack) {
    Playing g(1);
    g.gm->SpecialFruitSliced(0);
    g.seconds(1);
    g.gm->GameOver();
    EXPECT_FLOAT_EQ(g.world.time.timeScale, 1.0f);
    EXPECT_FLOAT_EQ(g.world.time.fixedDeltaTime, 0.02f);
    EXPECT_FALSE(g.gm->specialGameModeActive());
    // Time runs at full speed again, so ten seconds go well past the point where the five-second
    // freeze would have ended.
    g.seconds(10);
    EXPECT_FALSE(g.gm->BS->ActivateBombSpawner) << "the stopped freeze never switches bombs back on";
}

TEST(GameManager, LosingFocusWhilePlayingPausesOnce) {
    Playing g(2);
    // The focus change is queued and takes effect in a frame, hence the step after each one.
    g.world.queueFocus(false);
    g.step();
    EXPECT_TRUE(g.gm->GAME_PAUSED);
    g.world.queueFocus(true);
    g.step();
    // Getting the focus back does not resume the game; the player has to do that.
    EXPECT_TRUE(g.gm->GAME_PAUSED);
    EXPECT_EQ(g.take({"analytics"}), (Lines{"analytics:GamePause"}));
}

TEST(GameManager, LosingFocusOnTheContinueScreenShowsGameOverAndARewardStillContinues) {
    Playing g(2);
    GameManager* gm = g.gm;
    gm->TTL_FRUITS_CUT = 25;
    // Without this flag the ending would skip the continue screen that the test needs.
    gm->canContinueGame = true;
    gm->GameOver();
    g.seconds(2.1f);
    ASSERT_TRUE(gm->UIM->ContinueGameUI->activeSelf());
    EXPECT_TRUE(gm->UIM->continueTimerEnabled);
    g.world.queueFocus(false);
    g.step();
    EXPECT_FALSE(gm->UIM->ContinueGameUI->activeSelf());
    EXPECT_TRUE(gm->UIM->GameOverUI->activeSelf());
    EXPECT_FALSE(gm->GAME_PAUSED) << "the thrower was off, so focus loss does not pause";
    // The reward arrives after all: the ad manager continues the game.
    gm->CONTINUED_GAME = true;
    // With CONTINUED_GAME set, PlayAgain goes on in the same scene instead of building it again,
    // so gm stays valid and the count of 25 survives.
    gm->PlayAgain();
    EXPECT_FALSE(gm->UIM->GameOverUI->activeSelf());
    EXPECT_EQ(gm->TTL_FRUITS_CUT, 25);
    EXPECT_FALSE(gm->GAMEOVER);
}

TEST(GameManager, TheContinueCountdownEndsInTheGameOverScreen) {
    Playing g(0);
    g.gm->canContinueGame = true;
    g.gm->GameOver();
    // The continue screen comes up within 2.1 s of the ending, with its countdown still showing
    // the full five seconds.
    g.seconds(2.1f);
    EXPECT_EQ(g.gm->UIM->continueTimerText->text, "05");
    g.seconds(1.0f);
    EXPECT_EQ(g.gm->UIM->continueTimerText->text, "04");
    // 1.0 + 4.1 = 5.1 s since the first reading, so the countdown has run out. The game-over
    // screen follows a little later, within the next 0.6 s.
    g.seconds(4.1f);
    EXPECT_FALSE(g.gm->UIM->ContinueGameUI->activeSelf());
    g.seconds(0.6f);
    EXPECT_TRUE(g.gm->UIM->GameOverUI->activeSelf());
}

TEST(GameManager, AContinuedGameKeepsItsCountersAndRunsTwentySeconds) {
    Playing g(1);
    GameManager* gm = g.gm;
    AdManager* ads = AdManager::instance;
    // This flag tells whether an interstitial was used: it must still be set after the continued
    // game starts and be cleared when the new game does.
    ads->INTER_AD_LOADED = true;
    gm->TTL_FRUITS_CUT = 42;
    gm->FRUITS_CUT_IN_1GAME = 30;
    gm->COINS_IN_1GAME = 3;
    gm->CRITICAL_FRUIT_SLICED_1GAME = 2;
    gm->MISSED_FRUITS = 2;
    // Set by hand so that a reset would show: continuing must leave it alone, while the new game
    // at the end starts with it false.
    gm->requestedRewardAd = true;
    gm->canContinueGame = true;
    gm->GameOver();
    g.seconds(2.1f);
    gm->CONTINUED_GAME = true;  // as the ad manager does on a reward
    gm->PlayAgain();
    EXPECT_EQ(gm->TTL_FRUITS_CUT, 42);
    EXPECT_EQ(gm->FRUITS_CUT_IN_1GAME, 30);
    EXPECT_EQ(gm->COINS_IN_1GAME, 3);
    EXPECT_EQ(gm->CRITICAL_FRUIT_SLICED_1GAME, 2);
    EXPECT_EQ(gm->minBombsToSpawn(), 1);
    // Misses are the exception among the counters: the two from before are forgiven, but only one
    // life is given instead of three.
    EXPECT_EQ(gm->MISSED_FRUITS, 0);
    EXPECT_EQ(gm->MAIN_LIVES, 1);
    EXPECT_EQ(gm->CURRENT_LIVES, 1);
    // The continued game lasts 20 s in place of the 60 s of a full one.
    EXPECT_FLOAT_EQ(gm->totalGameModeTime, 20);
    EXPECT_FLOAT_EQ(gm->currentGameModeTime(), 20);
    // PlayAgain uses up both flags. If CONTINUED_GAME stayed set, the next PlayAgain would
    // continue once more instead of starting a new game.
    EXPECT_FALSE(gm->CONTINUED_GAME);
    EXPECT_FALSE(gm->canContinueGame);
    EXPECT_TRUE(ads->INTER_AD_LOADED) << "no interstitial before a continued game";
    EXPECT_TRUE(gm->requestedRewardAd) << "no new rewarded advertisement in a continued game";
    EXPECT_TRUE(gm->UIM->GameModeTitle->find("continue")->activeSelf());
    Lines events = g.take({"sound", "log"});
    EXPECT_EQ(countLines(events, "log:You continued your game"), 1);
    EXPECT_EQ(countLines(events, "sound:continued-game"), 1);
    // A continued game announces itself with its own sound in place of the one for choosing a
    // mode.
    EXPECT_EQ(countLines(events, "sound:Game-Mode-Select"), 0);
    EXPECT_TRUE(g.world.findFirst<GameModemanager>()->ArcadeModeEnabled);

    // A new game after the continued one starts from the beginning, in the scene built again.
    gm->GameOver();
    g.seconds(2.1f);
    // The same call now takes the other path, as CONTINUED_GAME is no longer set: it asks for the
    // scene to be built again.
    gm->PlayAgain();
    EXPECT_FALSE(ads->INTER_AD_LOADED) << "the loaded interstitial is shown before a new game";
    g.step(2);
    ASSERT_NE(GameManager::instance, nullptr);
    // The old controller died with its scene, so gm must be fetched again before anything is read
    // through it.
    gm = GameManager::instance;
    EXPECT_EQ(gm->TTL_FRUITS_CUT, 0);
    EXPECT_EQ(gm->FRUITS_CUT_IN_1GAME, 0);
    EXPECT_EQ(gm->COINS_IN_1GAME, 0);
    EXPECT_EQ(gm->MAIN_LIVES, 3);
    EXPECT_EQ(gm->minBombsToSpawn(), 1);
    EXPECT_EQ(gm->maxBombsToSpawn(), 6);
    EXPECT_FLOAT_EQ(gm->totalGameModeTime, 60);
    EXPECT_FLOAT_EQ(gm->currentGameModeTime(), 60);
    EXPECT_FALSE(gm->requestedRewardAd);
    EXPECT_EQ(gm->UIM->FRUIT_CUT_COUNT->text, "0");
}

TEST(GameManager, ANewGameStartsInTheSceneBuiltAgainStraightInItsModeWithTheRecordKept) {
    struct Case {
        int mode;
        bool fromPause;  // the pause screen's restart, else the game-over screen's play again
    } cases[] = {{GameMode::Classic, true}, {GameMode::Arcade, false}, {GameMode::Zen, false}};
    for (const Case& c : cases) {
        // Failures inside the loop are reported with the name of the mode they happened in.
        SCOPED_TRACE(GameMode::name(c.mode));
        Playing g(c.mode);
        GameManager* gm = g.gm;
        gm->TTL_FRUITS_CUT = 9;
        // Coins belong to the saved record and not to the game, so they must come through the
        // rebuild while the nine cut fruits do not.
        gm->currentLocalUser->updateCoins(77);
        if (c.fromPause) {
            gm->PauseGame();
        } else {
            gm->GameOver();
            g.seconds(2.1f);
        }
        const ObjectId before = gm->objectId();
        // Emptying the record here makes the event counts below cover only the restart.
        g.take();
        gm->PlayAgain();
        g.step(2);  // built at the end of the first frame, started in the second
        gm = GameManager::instance;
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ(g.world.find(before), nullptr) << "the scene was built again";
        // The scene entry carries the mode's name over the rebuild, which is how the new scene
        // knows to start the game directly.
        EXPECT_EQ(g.world.sceneEntry(), GameMode::name(c.mode));
        EXPECT_FALSE(gm->GAME_PAUSED);
        // In the classic case the restart comes from a pause at scale 0; the new scene must run at
        // normal speed all the same.
        EXPECT_FLOAT_EQ(g.world.time.timeScale, 1.0f);
        EXPECT_EQ(gm->TTL_FRUITS_CUT, 0);
        EXPECT_EQ(gm->currentLocalUser->coins, 77) << "the record is read again";
        EXPECT_EQ(g.world.findFirst<GameModemanager>()->currentModeIndex(), c.mode);
        EXPECT_FALSE(gm->UIM->GameStartUI->activeSelf()) << "no start screen";
        EXPECT_FALSE(gm->UIM->LoadingScreen->activeSelf()) << "no loading screen";
        EXPECT_TRUE(gm->UIM->GameModeTitle->find("start")->activeSelf());
        Lines events = g.take({"sound", "music", "analytics"});
        EXPECT_EQ(countLines(events, "analytics:PlayAgain"), 1);
        EXPECT_EQ(countLines(events, "sound:Game-Mode-Select"), 1);
        EXPECT_EQ(countLines(events, "music:MainMenuSound,play"), 0);
        // The usual lead-in still applies after a restart, so the thrower is checked only once it
        // is over.
        g.seconds(1.6f);
        EXPECT_TRUE(gm->FS->canSpawn);
        EXPECT_FALSE(gm->FS->startFruitPlaced()) << "no start fruit";
    }
}

TEST(GameManager, PlayAgainWithNoModeOnStartsZen) {
    GameWorld g;
    g.seconds(1);
    // Called from the start screen, before any mode has been chosen, so there is no mode to
    // repeat.
    GameManager::instance->PlayAgain();
    g.step(2);
    EXPECT_TRUE(g.world.findFirst<GameModemanager>()->ZenModeEnabled);
}

TEST(GameManager, TheTimerOfASixtySecondGame) {
    Playing g(2);  // the lead-in is over and the first timer frame has run
    GameManager* gm = g.gm;
    g.world.frame(1.0f / 60.0f);
    // The Minutes text carries the colon itself, unlike the first value of timerText. One frame
    // into the game slightly less than 60 s is left, which reads as 59.
    EXPECT_EQ(gm->UIM->Minutes->text + gm->UIM->Seconds->text, "00:59");
    bool sawSixty = false;
    // The limit of 120 s makes a timer that never ends fail the checks below instead of looping
    // for ever.
    while (!gm->GAMEOVER && g.world.time.time < 120) {
        g.step();
        // Rounding up would show 00:60 at the start; no frame of the game may do so.
        sawSixty |= gm->UIM->Seconds->text == "60";
        // By the last 15 seconds the rewarded advertisement must have been asked for, so that it
        // can be offered at the end.
        if (gm->currentGameModeTime() < 15) EXPECT_TRUE(gm->requestedRewardAd);
    }
    EXPECT_FALSE(sawSixty);
    EXPECT_TRUE(gm->GAMEOVER);
    EXPECT_EQ(gm->UIM->Minutes->text + gm->UIM->Seconds->text, "00:00");
    EXPECT_FALSE(gm->gameModeTimerEnabled());
    // One second of start-up, 1.6 s of lead-in and the 60 s of the game make 62.6 s; the tolerance
    // covers the exact end of the lead-in.
    EXPECT_NEAR(g.world.time.time, 1 + 1.6 + 60, 0.1);
}

TEST(GameManager, TimerTextDropsFractions) {
    struct Case {
        float left;
        const char* text;
    } cases[] = {{59.7f, "00:59"}, {0.4f, "00:00"}, {61.5f, "01:01"}, {119.99f, "01:59"}, {-0.01f, "00:00"}};
    // Seconds are cut off, not rounded: 61.5 leaves 1.5 after the minute and reads 01:01. The last
    // frame can step just below zero, so a negative rest must read 00:00.
    for (const Case& c : cases) {
        auto [minutes, seconds] = GameManager::timerText(c.left);
        EXPECT_EQ(minutes + ":" + seconds, c.text) << c.left;
    }
}

TEST(GameManager, ExitToHomeReloadsTheSceneAndMuteSurvives) {
    GameWorld g;
    g.seconds(1);
    GameManager* gm = GameManager::instance;
    ObjectId oldController = gm->objectId();
    // This id is compared after the reload to show that the sound object itself lived on, unlike
    // the controller.
    ObjectId soundObject = g.world.findPath("SoundManager")->id();
    gm->MuteAllSound();
    EXPECT_TRUE(g.world.audio().paused());
    // Dropping the events of the first mute leaves only those of the reload to be counted.
    g.take();
    gm->ExitGameToHome();
    g.step(2);
    GameManager* fresh = GameManager::instance;
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(g.world.find(oldController), nullptr) << "the controller is created afresh";
    // The new toggle must show the muted state that outlived the reload, or switch and sound would
    // disagree.
    EXPECT_TRUE(fresh->MuteToggle->isOn());
    EXPECT_TRUE(g.world.audio().paused()) << "the new controller does not flip the audio at creation";
    Lines events = g.take({"analytics"});
    EXPECT_EQ(countLines(events, "analytics:SoundMuted"), 1) << "the toggle's action ran once at creation";
    EXPECT_EQ(countLines(events, "analytics:LocalDataLoad"), 1) << "the record is loaded afresh";
    // Exactly one sound manager object: the kept one.
    int soundManagers = 0;
    // The rebuilt scene must not leave a second sound manager beside the kept one; each matching
    // root object adds one to the sum.
    for (GameObject* r : g.world.roots()) soundManagers += r->name() == "SoundManager";
    EXPECT_EQ(soundManagers, 1);
    EXPECT_NE(g.world.find(soundObject), nullptr);
    // The same method also unmutes, and the new controller must do so from the state it took over.
    fresh->MuteAllSound();
    EXPECT_FALSE(g.world.audio().paused());
}
