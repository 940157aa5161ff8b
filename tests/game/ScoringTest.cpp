// Points, combos, misses, bomb hits, the pace of throws, the camera shake and the special fruits,
// through the whole game scene.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "GameWorld.hpp"
#include "ads/AdManager.hpp"
#include "engine/ui/Image.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/ui/Text.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "play/BombSpawner.hpp"
#include "play/Fruit.hpp"
#include "play/FruitSpawner.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using zest::testing::GameWorld;
using zest::testing::Lines;
using zest::testing::PlayingWorld;
using zest::testing::countLines;

namespace {

/// A game world with a game of `mode` under way (lead-in over).
struct Playing : PlayingWorld {
    explicit Playing(int mode) : PlayingWorld(mode) {}
    UIManager& ui() { return *gm->UIM; }

    // What the HUD shows, read from its objects.
    std::string score() { return ui().FRUIT_CUT_COUNT->text; }
    /// Floating score messages alive now.
    int scoreMessages() {
        int n = 0;
        // A child counts only while it is both undestroyed and active; the bool adds 1 or 0 to the
        // sum.
        for (GameObject* m : ui().ScoreOnFruit->children()) n += !m->destroyed() && m->activeSelf();
        return n;
    }
    // Dereferences the current indicator without a check, so call this and lastMessagePosition
    // only after a message has been shown.
    Text& lastMessage() { return *ui().localFruitCutScoreIndicator()->GetComponentInChildren<Text>(); }
    Vec2 lastMessagePosition() { return ui().localFruitCutScoreIndicator()->transform().position(); }
    /// The combo badge's number (3, 4, 5), or 0 while it is hidden.
    int comboShown() {
        // The hidden case is settled before the sprite is looked up, so a picture left over from
        // an earlier combo does not count as shown.
        if (!ui().FruitComboParent->activeSelf()) return 0;
        const auto& pictures = ui().ComboNumbers;
        auto it = std::find(pictures.begin(), pictures.end(), ui().FruitCutCombo->sprite);
        // The place in ComboNumbers gives the number: index 0 is 3 and index 2 is 5. A visible
        // badge with a picture outside the list gives -1, which fails a test instead of passing
        // for hidden.
        return it == pictures.end() ? -1 : 3 + int(it - pictures.begin());
    }
};

constexpr Color kWhite{1, 1, 1, 1}, kMagenta{1, 0, 1, 1}, kRed{1, 0, 0, 1};

}  // namespace

// Each row plays in a fresh world. Two rows expect no message for different reasons: 5 points come
// with show off, while 12 points ask for one and still get none.
TEST(Scoring, PointsAndTheirMessages) {
    struct Case {
        int points;
        bool show;
        const char* text;  // "" when no message is shown
        Color color;
        bool criticalLog;
    } cases[] = {{1, true, "+1", kWhite, false},   {0, true, "+0", kWhite, false},
                 {10, true, "+10", kMagenta, true}, {12, true, "", {}, false},
                 {5, false, "", {}, false},        {-10, true, "-10", kRed, false}};
    for (const Case& c : cases) {
        Playing g(2);  // zen: no score rules
        // Starting at 20 keeps the total positive in the penalty row: 20 - 10 = 10.
        g.gm->TTL_FRUITS_CUT = 20;
        g.gm->UpdateFruitCutCount(c.points, {1, 2}, c.show);
        EXPECT_EQ(g.gm->TTL_FRUITS_CUT, 20 + c.points) << c.points;
        EXPECT_EQ(g.score(), std::to_string(20 + c.points));
        // Tests the first character of the expected text, which is the terminating zero for "", so
        // those rows expect no message.
        EXPECT_EQ(g.scoreMessages(), *c.text ? 1 : 0) << c.points;
        if (*c.text) {
            EXPECT_EQ(g.lastMessage().text, c.text);
            EXPECT_EQ(g.lastMessage().color, c.color) << c.text;
            Vec2 at = g.lastMessagePosition();
            // The cut was at {1, 2}, so the message may land from 0.5 to the left to 0.6 to the
            // right of it, but at a fixed 0.4 above.
            EXPECT_GE(at.x, 0.5f);
            EXPECT_LE(at.x, 1.6f);
            EXPECT_FLOAT_EQ(at.y, 2.4f);
        }
        EXPECT_EQ(countLines(g.take({"log"}), "log:CRITICAL STRIKE"), c.criticalLog ? 1 : 0) << c.points;
    }
}

// Five fruits give 5 single points and the three combos add 12 more, which equals 3 + 4 + 5, so
// the total is 17. A swipe of two stays below the first combo and scores just 2.
TEST(Scoring, AFiveFruitSwipeScoresSeventeenWithThreeComboBadges) {
    for (int fruits : {2, 5}) {
        Playing g(2);
        for (int n = 1; n <= fruits; ++n) {
            // The swipe count goes up before the fruit's own point is added, and n is the running
            // count within one swipe, not the number of fruits since the last call.
            g.gm->fruitsCutInOneSlashUpdate(n, {0, 0});
            g.gm->UpdateFruitCutCount(1, {0, 0}, true);
        }
        EXPECT_EQ(g.gm->TTL_FRUITS_CUT, fruits == 5 ? 17 : 2);
        Lines sounds = g.take({"sound"});
        // Combo sounds are traced under two names, so both counts are needed to reach 3 for the
        // swipe of five.
        int combos = countLines(sounds, "sound:Combo") + countLines(sounds, "sound:combo-3");
        EXPECT_EQ(combos, fruits == 5 ? 3 : 0);
        EXPECT_EQ(g.gm->SINGLE_SLASH_FRUIT_CUT, fruits == 5 ? 5 : 0);
        EXPECT_EQ(g.comboShown(), fruits == 5 ? 5 : 0);
        EXPECT_EQ(g.scoreMessages(), fruits) << "combo points come without a message";
    }
}

// GAMEOVER is compared after each miss, so ending the game at the first or second miss fails as
// surely as not ending it at the third.
TEST(Scoring, MissesCrossLivesAndTheThirdEndsTheClassicGame) {
    Playing g(0);
    for (int miss = 1; miss <= 3; ++miss) {
        g.gm->FruitMiss();
        EXPECT_EQ(g.gm->MISSED_FRUITS, miss);
        EXPECT_EQ(g.gm->GAMEOVER, miss == 3);
    }
    // The lives counter stands at 1 after the third miss, not 0, so the end of the game has to be
    // read from GAMEOVER.
    EXPECT_EQ(g.gm->CURRENT_LIVES, 1);
    Playing arcade(1);
    arcade.gm->FruitMiss();
    EXPECT_EQ(arcade.gm->MISSED_FRUITS, 0) << "misses count only in the classic mode";
}

TEST(Scoring, TheThirdMissAndABombInTheSameFrameEndTheGameOnce) {
    Playing g(0);
    // Two misses are preset so that the next call is the third. No frame is stepped between it and
    // the bomb, which puts both endings in the same frame.
    g.gm->MISSED_FRUITS = 2;
    g.gm->FruitMiss();
    g.gm->Bombsliced({0, 2});
    g.seconds(2.2f);
    Lines events = g.take({"sound", "log"});
    // A miss and a bomb can each end a classic game, but the closing sound must come once; the
    // bomb's own explosion is still heard.
    EXPECT_EQ(countLines(events, "sound:time-up"), 1);
    EXPECT_EQ(countLines(events, "sound:Bomb-explode"), 1);
    EXPECT_TRUE(g.ui().GameOverUI->activeSelf());
}

// Arcade takes ten points but stops at zero: 9 and 10 both become 0, and 11 becomes 1. The "-10"
// message appears only when points remain. Classic keeps its 11 points and ends the game, and zen
// ignores the bomb.
TEST(Scoring, BombHitsInEachMode) {
    struct Case {
        int mode, before, after;
        bool message, gameOver;
        Lines sounds;
    } cases[] = {{1, 9, 0, false, false, {"sound:menu-bomb", "sound:pome-rampdown"}},
                 {1, 10, 0, false, false, {"sound:menu-bomb", "sound:pome-rampdown"}},
                 {1, 11, 1, true, false, {"sound:menu-bomb", "sound:pome-rampdown"}},
                 {0, 11, 11, false, true, {"sound:Bomb-explode", "sound:time-up"}},
                 {2, 11, 11, false, false, {}}};
    for (const Case& c : cases) {
        Playing g(c.mode);
        g.gm->TTL_FRUITS_CUT = c.before;
        g.gm->Bombsliced({0, 2.5f});
        EXPECT_EQ(g.gm->TTL_FRUITS_CUT, c.after) << c.mode << " " << c.before;
        // The total was written straight into the field, so the HUD still shows "0" unless the
        // bomb refreshes it, which is expected in arcade alone.
        EXPECT_EQ(g.score(), c.mode == 1 ? std::to_string(c.after) : "0");
        EXPECT_EQ(g.scoreMessages(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(g.lastMessage().text, "-10");
            EXPECT_EQ(g.lastMessage().color, kRed);
        }
        EXPECT_EQ(g.gm->GAMEOVER, c.gameOver);
        // The whole list is compared, so an extra sound or a changed order fails too.
        EXPECT_EQ(g.take({"sound"}), c.sounds) << c.mode << " " << c.before;
    }
}

TEST(Scoring, ThePaceStopsAtItsFastestInEachMode) {
    // Single precision: classic takes seven steps from 2.0 and stops just below 0.6; arcade two.
    struct Case {
        int mode;
        float start;
        int steps;
    } cases[] = {{0, 2.0f, 7}, {1, 1.2f, 2}};
    for (const Case& c : cases) {
        Playing g(c.mode);
        ASSERT_FLOAT_EQ(g.gm->MAX_FRUIT_SPAWN_DELAY, c.start);
        // The set keeps each distinct delay once, the starting one included, hence steps + 1
        // below: 8 values for classic and 3 for arcade.
        std::set<float> seen{g.gm->MAX_FRUIT_SPAWN_DELAY};
        for (int i = 0; i < 1500; ++i) {
            g.gm->UpdateFruitCutCount(1, {0, 0}, false);
            seen.insert(g.gm->MAX_FRUIT_SPAWN_DELAY);
            // In arcade a total at a multiple of ten can raise this request; lowering it again
            // starts each pass with none pending.
            g.gm->FS->SPECIAL_FRUIT = false;
        }
        float fastest = c.start;
        // Repeats the subtraction in float step by step, so rounding builds up as it does in the
        // game and the exact comparison below can hold. Computing 2.0f - 7 * 0.2f at once could
        // round differently.
        for (int i = 0; i < c.steps; ++i) fastest -= 0.2f;
        EXPECT_EQ(int(seen.size()), c.steps + 1) << c.mode;
        EXPECT_EQ(g.gm->MAX_FRUIT_SPAWN_DELAY, fastest) << c.mode;
        if (c.mode == 0) EXPECT_LT(fastest, 0.6f);
    }
}

TEST(Scoring, ClassicBombRequestsFollowTheBombLevel) {
    // Maps the bomb level to the wave sizes allowed at it: levels 1 and 2 ask for one bomb, level
    // 3 for one or two, and level 6 for four or five.
    const std::map<int, std::set<int>> asked = {{1, {1}}, {2, {1}}, {3, {1, 2}}, {4, {2, 3}}, {5, {3, 4}}, {6, {4, 5}}};
    Playing g(0);
    std::map<int, std::set<int>> seen;
    int waves = g.gm->BS->wavesStarted();
    for (int i = 0; i < 4000; ++i) {
        g.gm->UpdateFruitCutCount(1, {0, 0}, false);
        ASSERT_LE(g.gm->minBombsToSpawn(), 6);
        // A changed wave counter shows that this point started a wave; only then is the last size
        // new and filed under the current level.
        if (g.gm->BS->wavesStarted() != waves) {
            waves = g.gm->BS->wavesStarted();
            seen[g.gm->minBombsToSpawn()].insert(g.gm->BS->lastWaveSize());
        }
    }
    // Equality works both ways: no size outside the table may occur, and each listed size must
    // turn up at least once. The 4000 points give the varying sizes room to do so.
    EXPECT_EQ(seen, asked);
}

TEST(Scoring, ARewardedAdIsAskedForPastTwentyAndAContinueOnceOneIsLoaded) {
    Playing g(0);
    AdManager& ads = *AdManager::instance;
    ads.REWARD_AD_LOADED = false;
    // Exactly 20 is not enough; the next point makes 21 and triggers the request.
    g.gm->UpdateFruitCutCount(20, {0, 0}, false);
    EXPECT_FALSE(g.gm->requestedRewardAd);
    g.gm->UpdateFruitCutCount(1, {0, 0}, false);
    EXPECT_TRUE(g.gm->requestedRewardAd);
    EXPECT_FALSE(g.gm->canContinueGame) << "offline: no advertisement has loaded";
    // Setting the flag plays the part of a finished load. The continue offer is checked after one
    // more point, because scoring is what picks the flag up here.
    ads.REWARD_AD_LOADED = true;
    g.gm->UpdateFruitCutCount(1, {0, 0}, false);
    EXPECT_TRUE(g.gm->canContinueGame);
}

// The total after the points decides: 9 + 1 = 10 asks, while 9 + 3 = 12 steps over the ten and
// does not. The last two rows reach 20 and 30, where only the fruit in flight or the freeze holds
// the request back.
TEST(Scoring, ArcadeAsksForASpecialFruitOnlyAtAMultipleOfTen) {
    struct Case {
        const char* name;
        int before, points;
        bool inFlight, freeze;
        bool asked;
    } cases[] = {{"at ten", 9, 1, false, false, true},
                 {"jumped past ten", 9, 3, false, false, false},
                 {"one in flight", 19, 1, true, false, false},
                 {"during a freeze", 29, 1, false, true, false}};
    for (const Case& c : cases) {
        Playing g(1);
        g.gm->TTL_FRUITS_CUT = c.before;
        g.gm->FS->SpecialFruitSpawned = c.inFlight;
        if (c.freeze) g.gm->SpecialFruitSliced(0);
        g.gm->UpdateFruitCutCount(c.points, {0, 0}, false);
        EXPECT_EQ(g.gm->FS->SPECIAL_FRUIT, c.asked) << c.name;
    }
    Playing late(1);
    late.seconds(40);  // under 20 s left
    late.gm->TTL_FRUITS_CUT = 9;
    // The total reaches 10 as in the first row, so the time left is the one thing that can refuse
    // the request.
    late.gm->UpdateFruitCutCount(1, {0, 0}, false);
    EXPECT_FALSE(late.gm->FS->SPECIAL_FRUIT);
}

// [SECTION] the camera shake

TEST(CameraShake, WaitsInRealTimeThenShakesWithinHalfTheMagnitudeAndComesToRest) {
    for (float scale : {1.0f, 0.55f}) {
        Playing g(1);
        g.world.time.timeScale = scale;
        g.gm->ShakeCamera(0.5f, 0.5f);
        // Eleven frames must fall short of 0.2 s and thirteen must pass it, which fits frames of
        // 1/60 s: 0.183 s and 0.217 s. At scale 0.55 thirteen frames are only about 0.12 s of game
        // time, so a pause in game time would fail here.
        g.step(11);
        EXPECT_EQ(g.world.camera.position, (Vec2{0, 0})) << "the first pause is 0.2 s of real time";
        g.step(2);
        EXPECT_NE(g.world.camera.position, (Vec2{0, 0}));
        float far = 0;
        for (int i = 0; i < 20; ++i) {
            g.step();
            // Keeps the largest offset on either axis; half of the magnitude 0.5 gives the limit
            // of 0.25.
            far = std::max({far, std::abs(g.world.camera.position.x), std::abs(g.world.camera.position.y)});
        }
        EXPECT_LE(far, 0.25f);
        g.seconds(1);
        EXPECT_EQ(g.world.camera.position, (Vec2{0, 0}));
        EXPECT_FALSE(g.gm->cameraShaking());
        Lines shakes = g.take({"shake"});
        EXPECT_EQ(shakes.front(), "shake:start,0.500000,0.500000");
        EXPECT_EQ(shakes.back(), "shake:end");
    }
}

TEST(CameraShake, EveryWayOutLeavesTheCameraAtRest) {
    enum Way { SecondShake, GameOver, Pause, Restart, Exit };
    for (Way way : {SecondShake, GameOver, Pause, Restart, Exit}) {
        Playing g(1);
        g.gm->ShakeCamera(0.5f, 0.5f);
        // Sixteen frames go beyond the first pause, so the camera is off its rest position when
        // each way out is tried.
        g.step(16);
        ASSERT_NE(g.world.camera.position, (Vec2{0, 0}));
        switch (way) {
            case SecondShake:
                // A second shake must first put the camera back at once, then wait and move it
                // again, as the sixteen frames after it show.
                g.gm->ShakeCamera(0.5f, 0.5f);
                EXPECT_EQ(g.world.camera.position, (Vec2{0, 0}));
                g.step(16);
                EXPECT_NE(g.world.camera.position, (Vec2{0, 0}));
                break;
            case GameOver: g.gm->GameOver(); break;
            case Pause:
                g.gm->PauseGame();
                g.step();  // the shake meets a frame at time scale 0 and ends there
                break;
            case Restart:
                // No frame runs between pausing and restarting, so the camera cannot rely on the
                // paused frame to bring it home.
                g.gm->PauseGame();
                g.gm->PlayAgain();
                break;
            case Exit: g.gm->ExitGameToHome(); break;
        }
        // The second shake is still running at this point, so it is checked only after the wait
        // below.
        if (way != SecondShake) EXPECT_EQ(g.world.camera.position, (Vec2{0, 0})) << way;
        g.seconds(1.5f);
        EXPECT_EQ(g.world.camera.position, (Vec2{0, 0})) << way;
        Lines shakes = g.take({"shake"});
        // Each start needs its own end, including the shake that was cut short by another: two
        // starts call for two ends.
        EXPECT_EQ(countLines(shakes, "shake:end"), countLines(shakes, "shake:start,0.500000,0.500000")) << way;
    }
}

// [SECTION] special fruits

TEST(SpecialFruits, AFreezeSlowsTheGameStopsBombsAndPutsEverythingBack) {
    Playing g(1);
    float before = g.gm->MAX_FRUIT_SPAWN_DELAY;
    g.gm->FS->SpecialFruitSpawned = true;
    g.gm->SpecialFruitSliced(0);
    EXPECT_FALSE(g.gm->FS->SpecialFruitSpawned);
    EXPECT_FLOAT_EQ(g.world.time.timeScale, 0.55f);
    // The fixed step shrinks with the time scale, 0.02 * 0.55 = 0.011, so the number of fixed
    // steps per real second stays the same.
    EXPECT_NEAR(g.world.time.fixedDeltaTime, 0.011f, 1e-6);
    EXPECT_FLOAT_EQ(g.gm->MAX_FRUIT_SPAWN_DELAY, 0.2f);
    EXPECT_FALSE(g.gm->BS->ActivateBombSpawner);
    EXPECT_TRUE(g.gm->FreezeModeParticle->isPlaying());
    EXPECT_TRUE(g.ui().SpecialFruitNameParent->activeSelf());
    EXPECT_EQ(g.ui().SpecialFruitName->sprite, g.ui().SpecialFruitNames[0]);
    // At scale 0.55, 9.0 s of real time are 4.95 s of game time; the further 0.2 s bring it to
    // 5.06 s and past the end.
    g.seconds(9.0f);  // just under 5 s of game time
    EXPECT_TRUE(g.gm->specialGameModeActive());
    g.seconds(0.2f);
    EXPECT_FALSE(g.gm->specialGameModeActive());
    EXPECT_FLOAT_EQ(g.world.time.timeScale, 1.0f);
    EXPECT_FLOAT_EQ(g.world.time.fixedDeltaTime, 0.02f);
    EXPECT_FLOAT_EQ(g.gm->MAX_FRUIT_SPAWN_DELAY, before);
    EXPECT_TRUE(g.gm->BS->ActivateBombSpawner);
    EXPECT_FALSE(g.gm->FreezeModeParticle->isEmitting());
    EXPECT_EQ(countLines(g.take({"sound"}), "sound:Bonus-Banana-Freeze"), 1);
}

TEST(SpecialFruits, AFrenzyThrowsFastForTenSecondsWithoutBombs) {
    Playing g(1);
    g.gm->SpecialFruitSliced(1);
    EXPECT_FLOAT_EQ(g.gm->MAX_FRUIT_SPAWN_DELAY, 0.1f);
    EXPECT_FALSE(g.gm->BS->ActivateBombSpawner);
    // Asks for bombs directly, to show that the switched-off spawner refuses the call itself and
    // starts no wave.
    g.gm->BS->spawnBomb(2);
    EXPECT_EQ(g.gm->BS->runningWaves(), 0);
    // 9.9 s and then 0.2 s more bracket the ten seconds of the frenzy.
    g.seconds(9.9f);
    EXPECT_TRUE(g.gm->FrenzyModeParticle->isEmitting());
    Lines sounds = g.take({"sound"});
    // Even at the slowest pace of 0.4 s there is time for about 24 throws in 9.9 s, so 20 leaves
    // some margin.
    EXPECT_GE(countLines(sounds, "sound:Throw-fruit"), 20) << "a throw every 0.1 to 0.4 s";
    g.seconds(0.2f);
    EXPECT_FALSE(g.gm->specialGameModeActive());
    EXPECT_TRUE(g.gm->BS->ActivateBombSpawner);
    EXPECT_FLOAT_EQ(g.gm->MAX_FRUIT_SPAWN_DELAY, 1.2f);
}

TEST(SpecialFruits, GameOverEndsBothEffectsAndTheFreezeStep) {
    for (int special : {0, 1}) {
        Playing g(1);
        g.gm->SpecialFruitSliced(special);
        g.seconds(1);
        g.gm->GameOver();
        EXPECT_FALSE(g.gm->specialGameModeActive());
        EXPECT_FLOAT_EQ(g.world.time.timeScale, 1.0f);
        EXPECT_FLOAT_EQ(g.world.time.fixedDeltaTime, 0.02f);
        EXPECT_FALSE(g.gm->FreezeModeParticle->isEmitting());
        EXPECT_FALSE(g.gm->FrenzyModeParticle->isEmitting());
        // A later game paused and resumed runs at full speed.
        g.seconds(3);
        g.gm->PlayAgain();
        g.seconds(2);
        // Goes through the instance because PlayAgain replaces the scene and its manager; g.gm
        // belongs to the game that ended.
        GameManager::instance->PauseGame();
        GameManager::instance->ResumeGame();
        EXPECT_FLOAT_EQ(g.world.time.timeScale, 1.0f) << special;
    }
}

TEST(SpecialFruits, ARestartFromThePauseScreenLeavesNothingOfTheOldGame) {
    Playing g(1);
    g.gm->SpecialFruitSliced(0);
    g.gm->ShakeCamera(0.5f, 0.5f);
    // Two seconds at scale 0.55 use about 1.1 of the freeze's 5 s, so it is still running when the
    // game is paused.
    g.seconds(2);
    g.gm->PauseGame();
    // The id is copied now, since the old manager must not be read after the restart; comparing
    // ids then proves that a new one took its place.
    const ObjectId before = g.gm->objectId();
    g.gm->PlayAgain();
    g.step(2);  // the new game's scene is built at the end of the first frame
    GameManager* gm = GameManager::instance;
    ASSERT_NE(gm->objectId(), before);
    EXPECT_FLOAT_EQ(g.world.time.timeScale, 1.0f);
    EXPECT_FLOAT_EQ(g.world.time.fixedDeltaTime, 0.02f);
    EXPECT_FALSE(gm->specialGameModeActive());
    EXPECT_FALSE(gm->FreezeModeParticle->isEmitting());
    EXPECT_EQ(g.world.camera.position, (Vec2{0, 0}));
    g.seconds(9.5f);  // where the old freeze would have ended
    EXPECT_FLOAT_EQ(g.world.time.timeScale, 1.0f);
    EXPECT_FLOAT_EQ(gm->MAX_FRUIT_SPAWN_DELAY, 1.2f);
}

TEST(SpecialFruits, OldFruitsFallingIntoARestartedClassicGameAreNoMisses) {
    Playing g(0);
    std::vector<GameObject*> old;
    // Waits up to 600 frames for two ordinary fruits in the air. The list is rebuilt each frame,
    // so it holds only fruits flying now; one is enough for the test to go on.
    for (int i = 0; i < 600 && old.size() < 2; ++i) {
        g.step();
        old.clear();
        for (GameObject* f : g.gm->FS->pool())
            if (f->activeSelf() && f->transform().position().y > -3 &&
                std::string(f->GetComponent<Fruit>()->role()) == "ordinary")
                old.push_back(f);
    }
    ASSERT_GE(old.size(), 1u);
    // Ids are kept instead of pointers because the restart destroys these objects, and looking up
    // an id can still tell that they are gone.
    std::vector<ObjectId> ids;
    for (GameObject* f : old) ids.push_back(f->id());
    g.gm->PauseGame();
    g.gm->PlayAgain();
    g.step(2);  // the new game's scene is built at the end of the first frame
    for (ObjectId id : ids) EXPECT_EQ(g.world.find(id), nullptr) << "the old game's fruits went with its scene";
    g.seconds(2);  // the new game's own first throws are still in the air
    GameManager* gm = GameManager::instance;
    EXPECT_EQ(gm->MISSED_FRUITS, 0);
    EXPECT_FALSE(gm->GAMEOVER);
}
