// The interface through the simulator: the HUD of each mode, a whole zen game played by pressing
// buttons, the continue countdown, focus loss on the continue screen with the coins added once, a
// new best score, and the back key on each screen.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>

#include "InterfaceSim.hpp"
#include "../platform/TempDir.hpp"
#include "ads/AdManager.hpp"
#include "engine/ui/Image.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/core/World.hpp"
#include "game/GameManager.hpp"
#include "play/Fruit.hpp"
#include "play/FruitSpawner.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "progress/User.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using namespace zest::testing::paths;
using zest::testing::InterfaceSim;
using zest::testing::TempDir;
using json = nlohmann::json;

namespace {

// Pads with a zero to two digits, as the timer shows its seconds: 7 gives "07" and 42 gives "42".
std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

TEST(InterfaceFlow, EachModeShowsItsOwnHudAfterTheChoice) {
    struct Case {
        int mode;
        const char* title;
        bool lives, best, timer;
    } cases[] = {{0, "Classic", true, true, false}, {1, "Arcade", false, true, true}, {2, "Zen", false, false, true}};
    // A simulator is built for each mode, so nothing left on the canvas by one mode can satisfy or
    // spoil the checks of the next.
    for (const Case& c : cases) {
        InterfaceSim s;
        s.seconds(1);
        EXPECT_EQ(s.text(kStart + "/StartMenuOptions/StartHint"), "Slice the fruit to play");
        s.chooseMode(c.mode);
        json ui = s.ui();
        EXPECT_TRUE(ui.contains("Canvas/GameModeTitle/start")) << c.mode;
        EXPECT_EQ(ui["Canvas/GameModeTitlesParent/" + std::string(c.title) + "/Name"]["text"], c.title);
        // The titles of the other two modes must be absent, not merely the chosen one present.
        for (const char* other : {"Classic", "Arcade", "Zen"})
            if (std::string(other) != c.title) EXPECT_FALSE(ui.contains("Canvas/GameModeTitlesParent/" + std::string(other)));
        EXPECT_FALSE(ui.contains(kHud)) << "the HUD comes 2.5 s after the choice";

        // Long enough to pass the 2.5 s wait for the HUD and to let the mode titles go.
        s.seconds(3.6f);
        ui = s.ui();
        EXPECT_FALSE(ui.contains("Canvas/GameModeTitle/start"));
        EXPECT_FALSE(ui.contains("Canvas/GameModeTitlesParent"));
        EXPECT_EQ(ui[kScore]["text"], "0") << c.mode;
        EXPECT_EQ(ui.contains(kLives), c.lives) << c.mode;
        EXPECT_EQ(ui.contains(kBestPanel), c.best) << c.mode;
        if (c.best) EXPECT_EQ(ui[kBest]["text"], "0");
        EXPECT_EQ(ui.contains(kTimer), c.timer) << c.mode;
        if (c.timer) {
            // The expected seconds come from the game's own clock at this moment, so the check
            // does not depend on how much of the lead-in has passed. The cast drops the fraction:
            // 57.8 left must read "57".
            float left = GameManager::instance->currentGameModeTime();
            EXPECT_EQ(ui[kTimer + "/Minutes"]["text"], "00:");
            EXPECT_EQ(ui[kTimer + "/Seconds"]["text"], twoDigits(int(left))) << left;
        }
        EXPECT_EQ(ui[kPauseButton]["interactable"], true);
    }
}

TEST(InterfaceFlow, AZenGamePlayedByButtonsFromTheStartScreenToTheGameOverScreenAndBack) {
    InterfaceSim s;
    s.chooseMode(2);
    // The timer starts after the lead-in and reads 00:59 from its first frame.
    s.seconds(1.5f);
    json u = s.controller("UIManager");
    // Steps at most three frames and reads the texts again after each. If "59" never comes the
    // loop still ends, and the checks below report what was shown instead.
    for (int i = 0; i < 3 && u["Seconds"] != "59"; ++i) s.frames(1), u = s.controller("UIManager");
    EXPECT_EQ(u["Minutes"], "00:");
    EXPECT_EQ(u["Seconds"], "59");
    bool sawSixty = false;
    // Nobody touches the screen, so the game lasts until its timer runs out and sets GAMEOVER. The
    // |= keeps a "60" seen at any of the samples, even when later ones read lower.
    while (!s.controller("GameManager")["GAMEOVER"].get<bool>()) {
        s.seconds(5);
        sawSixty |= s.controller("UIManager")["Seconds"] == "60";
    }
    EXPECT_FALSE(sawSixty);
    // Read before going on to the game-over screen, which takes the HUD and its timer away.
    EXPECT_EQ(s.text(kTimer + "/Minutes") + s.text(kTimer + "/Seconds"), "00:00");

    s.toGameOverScreen();
    json ui = s.ui();
    ASSERT_TRUE(ui.contains(kGameOver));
    EXPECT_FALSE(ui.contains(kHud)) << "the game-over screen takes the HUD away";
    EXPECT_EQ(ui[kGameOverPanel + "/Header/Title"]["text"], "Game Over");
    EXPECT_EQ(ui[kGameOverPanel + "/Final_Score_Text"]["text"], "0");
    for (const char* row : {"Fruits Cut", "Coins earned", "Critical"}) {
        EXPECT_EQ(ui[kRows + "/" + row]["text"], row);
        EXPECT_EQ(ui[kRows + "/" + row + "/Value"]["text"], "0");
    }
    EXPECT_TRUE(ui.contains(kRows + "/Fruits Cut/Image")) << "the fruit row carries the mark";
    EXPECT_FALSE(ui.contains(kRows + "/Critical/Image"));
    EXPECT_FALSE(ui.contains(kGameOverPanel + "/NewHighScoreTitle")) << "the zen mode keeps no best";

    // Play again, pause by the HUD's button, go home from the pause menu.
    s.press(kGameOverPanel + "/PlayAgainButton");
    s.seconds(3.6f);
    ui = s.ui();
    EXPECT_FALSE(ui.contains(kGameOver));
    EXPECT_TRUE(ui.contains(kHud));
    EXPECT_EQ(s.count("analytics", "name", "PlayAgain"), 1);
    s.press(kPauseButton);
    s.frames(1);
    ui = s.ui();
    EXPECT_EQ(ui[kPause + "/PausePanel/Header/Title"]["text"], "Paused");
    EXPECT_EQ(ui[kPause + "/PausePanel/PAUSE_MENU_SCORE"]["text"], "0");
    EXPECT_EQ(ui[kPauseButtons + "/ResumeButton"]["interactable"], true);
    // A time scale of 0 is what holds the game still during the pause; the press on the resume
    // button below has to work all the same and bring it back to 1.
    EXPECT_EQ(s.state()["timeScale"], 0.0);
    s.press(kPauseButtons + "/ResumeButton");
    EXPECT_EQ(s.state()["timeScale"], 1.0);
    EXPECT_FALSE(s.shows(kPause));
    EXPECT_EQ(s.logged("Resume button clicked"), 1);
    s.press(kPauseButton);
    s.press(kPauseButtons + "/HomeButton");
    s.seconds(1);
    ui = s.ui();
    EXPECT_TRUE(ui.contains(kStart + "/GameTitle"));
    // The same 400 coins the player began with, as no fruit was cut and no coin earned.
    EXPECT_EQ(ui[kStart + "/StartMenuOptions/CoinsPanel/userCoins"]["text"], "400");
    EXPECT_EQ(s.count("analytics", "name", "ExitToHome"), 1);
}

TEST(InterfaceFlow, TheContinueCountdownRunsFromFiveToZeroIntoTheGameOverScreen) {
    InterfaceSim s;
    s.chooseMode(0);
    s.seconds(3.6f);
    GameManager* gm = GameManager::instance;
    UIManager* ui = gm->UIM;
    // Sets up the continue offer before the game ends. With canContinueGame false, as in the best
    // score test, GameOver() leads straight to the game-over screen.
    gm->canContinueGame = true;
    AdManager::instance->REWARD_AD_LOADED = true;
    gm->GameOver();
    // The two waits close in on the moment the screen opens: still hidden after 1.9 s, shown six
    // frames (0.1 s) later.
    s.seconds(1.9f);
    EXPECT_FALSE(ui->ContinueGameUI->activeSelf());
    s.frames(6);
    ASSERT_TRUE(s.shows(kContinue));
    EXPECT_EQ(s.text(kContinue + "/ContinuePanel/Header/Title"), "Continue?");
    // Frame by frame: each text and how long it stays.
    std::vector<std::pair<std::string, int>> shown;
    int frames = 0;
    // The countdown should take about 300 frames, so the limit of 400 leaves room for it and still
    // ends the loop if the screen never closes.
    while (ui->ContinueGameUI->activeSelf() && frames < 400) {
        std::string t = ui->continueTimerText->text;
        // Groups equal texts that follow one another: a changed text opens an entry at 0 and each
        // frame adds one to the last entry. Thirty frames of "05" become {"05", 30}. A text that
        // came back later would open a second entry and break the count of six.
        if (shown.empty() || shown.back().first != t) shown.push_back({t, 0});
        ++shown.back().second;
        s.sim->step(1);
        ++frames;
    }
    ASSERT_EQ(shown.size(), 6u);
    const char* expected[] = {"05", "04", "03", "02", "01", "00"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(shown[i].first, expected[i]);
        // The first and last texts stay half as long as the others, as when five seconds are
        // rounded to the nearest whole one: "05" from 5.0 to 4.5 is 30 frames, "04" from 4.5 to
        // 3.5 is 60, and "00" from 0.5 to 0 is 30. Two frames of slack allow for a change falling
        // just beside the boundary.
        int want = (i == 0 || i == 5) ? 30 : 60;
        EXPECT_NEAR(shown[i].second, want, 2) << expected[i];
    }
    EXPECT_FALSE(ui->continueTimerEnabled);
    // 27 frames are 0.45 s and the six after them make 0.55 s, one on each side of the half
    // second.
    s.frames(27);
    EXPECT_FALSE(s.shows(kGameOver)) << "the game-over screen follows half a second later";
    s.frames(6);
    EXPECT_TRUE(s.shows(kGameOver));
}

TEST(InterfaceFlow, FocusLossOnTheContinueScreenShowsGameOverAtOnceAndTheCoinsAreAddedOnce) {
    InterfaceSim s;
    s.chooseMode(0);
    s.seconds(3.6f);
    GameManager* gm = GameManager::instance;
    // A number that shows up plainly in the user's total: 400 at the start and 7 from this game
    // make 407.
    gm->COINS_IN_1GAME = 7;
    gm->canContinueGame = true;
    AdManager::instance->REWARD_AD_LOADED = true;
    gm->GameOver();
    s.seconds(2.1f);
    ASSERT_TRUE(s.shows(kContinue));
    // Accepting shows the rewarded advertisement, which takes the focus.
    s.press(kContinue + "/ContinuePanel/ContinueButton");
    EXPECT_EQ(s.count("analytics", "name", "ContinueGame"), 1);
    // Sent after the continue button was pressed but before any reward, so the game is over for
    // the player while the advertisement may still pay out.
    s.send({{"cmd", "focus"}, {"value", false}});
    s.frames(1);
    json ui = s.ui();
    EXPECT_FALSE(ui.contains(kContinue));
    EXPECT_TRUE(ui.contains(kGameOver)) << "at once, not 0.5 s later";
    EXPECT_EQ(ui[kRows + "/Coins earned/Value"]["text"], "7");
    EXPECT_EQ(s.state()["user"]["coins"], 407);

    // The reward comes after all (the advertisement watched to the end): the game goes on,
    // keeping its coins.
    s.send({{"cmd", "ad"}, {"event", "watched"}});
    // One frame is enough for the reward to take the game-over screen down again; the HUD is
    // checked after a longer wait.
    s.frames(1);
    EXPECT_FALSE(s.shows(kGameOver));
    EXPECT_FALSE(s.shows(kRows + "/Coins earned")) << "the rows are cleared for the continued game";
    s.seconds(3.6f);
    EXPECT_TRUE(s.shows(kHud));
    gm->COINS_IN_1GAME += 3;  // a coin bag in the continued game
    // The game's second end. Its screen must show all 10 coins, while the user's total grows by
    // the 3 not yet added: 407 + 3 = 410. Adding the whole 10 again would give 417.
    gm->GameOver();
    s.seconds(2.1f);
    ui = s.ui();
    ASSERT_TRUE(ui.contains(kGameOver));
    EXPECT_EQ(ui[kRows + "/Coins earned/Value"]["text"], "10");
    EXPECT_EQ(s.state()["user"]["coins"], 410) << "only the 3 coins earned since the first showing";
    int rows = 0;
    // Counts the direct children of the rows' parent. The path must start with kRows and a slash,
    // and have no further slash after that, so "Critical" counts while "Critical/Value" and
    // "Fruits Cut/Image" do not.
    for (auto& [path, value] : ui.items()) rows += path.rfind(kRows + "/", 0) == 0 && path.find('/', kRows.size() + 1) == std::string::npos;
    EXPECT_EQ(rows, 3) << "the rows are rebuilt, never doubled";

    // A new game starts its count again.
    s.press(kGameOverPanel + "/PlayAgainButton");
    s.seconds(3.6f);
    gm = GameManager::instance;  // the new game's scene was built again
    gm->COINS_IN_1GAME = 4;
    gm->GameOver();
    s.seconds(2.1f);
    // 410 + 4. The amount already added in the game before must not be carried over, or these 4
    // coins would be held back or counted wrongly.
    EXPECT_EQ(s.state()["user"]["coins"], 414);
}

TEST(InterfaceFlow, ANewBestScoreIsSavedAndShownAndALowerOneIsNot) {
    InterfaceSim s;
    s.chooseMode(0);
    s.seconds(3.6f);
    GameManager* gm = GameManager::instance;
    // Sets the score directly, then has the HUD redraw it through a cut of zero fruits, which
    // leaves the total at 12.
    gm->TTL_FRUITS_CUT = 12;
    gm->UpdateFruitCutCount(0, {0, 0}, false);
    EXPECT_EQ(s.text(kScore), "12");
    gm->canContinueGame = false;  // straight to the game-over screen
    gm->GameOver();
    s.toGameOverScreen();
    json ui = s.ui();
    EXPECT_EQ(ui[kGameOverPanel + "/Final_Score_Text"]["text"], "12");
    EXPECT_TRUE(ui.contains(kGameOverPanel + "/NewHighScoreTitle"));
    EXPECT_TRUE(gm->UIM->newHighScoreEffect->isPlaying());
    EXPECT_EQ(s.state()["user"]["bestClassicScore"], 12);
    EXPECT_EQ(s.logged("You made a new high score in classic mode"), 1);
    // Two readings a quarter of a second apart must differ for the title to be moving. The limit
    // below is a swing of 5 with a little room for float rounding.
    float a = gm->UIM->NewHighScoreTitle->transform().localRotation;
    s.seconds(0.25f);
    float b = gm->UIM->NewHighScoreTitle->transform().localRotation;
    EXPECT_NE(a, b) << "the title wobbles";
    EXPECT_LE(std::abs(b), 5.01f);

    s.press(kGameOverPanel + "/PlayAgainButton");
    s.seconds(3.6f);
    EXPECT_EQ(s.text(kBest), "12") << "the HUD shows the mode's best";
    gm = GameManager::instance;  // the new game's scene was built again
    // Below the saved best of 12, so this game must leave both the title and the stored score as
    // they were.
    gm->TTL_FRUITS_CUT = 5;
    gm->canContinueGame = false;
    gm->GameOver();
    s.toGameOverScreen();
    EXPECT_FALSE(s.shows(kGameOverPanel + "/NewHighScoreTitle"));
    EXPECT_EQ(s.state()["user"]["bestClassicScore"], 12);
    EXPECT_EQ(s.logged("You did not make a high score in classic mode"), 1);
}

TEST(InterfaceFlow, TheBackKeyOnTheStartScreenAsksBeforeLeaving) {
    InterfaceSim s;
    s.seconds(1);
    s.back();
    // Gives the pop-up time to finish opening; the check on its scale of 1.4 below would fail
    // halfway through.
    s.seconds(0.4f);
    json ui = s.ui();
    EXPECT_EQ(ui[kPopUpPanel + "/PopUpText"]["text"], "Are you sure you want to exit?");
    EXPECT_TRUE(ui.contains(kPopUpPanel + "/PopUpButtons/YesButton"));
    EXPECT_TRUE(ui.contains(kPopUpPanel + "/PopUpButtons/NoButton"));
    EXPECT_EQ(s.logged("On home screen, show exit pop up"), 1);
    EXPECT_NEAR(GameManager::instance->UIM->PopUp->transform().localScale.x, 1.4f, 1e-4);

    // "No" closes it: the options go at once, the layer 0.4 s later.
    s.press(kPopUpPanel + "/PopUpButtons/NoButton");
    EXPECT_FALSE(s.shows(kPopUpPanel + "/PopUpButtons"));
    // 0.35 s after the press the layer is still there, and at 0.45 s it is gone, which places its
    // end around 0.4 s.
    s.seconds(0.35f);
    EXPECT_TRUE(s.shows(kPopUp));
    s.seconds(0.1f);
    EXPECT_FALSE(s.shows(kPopUp));
    EXPECT_EQ(s.count("analytics", "name", "PopUpClose"), 1);

    // Offline, the leaderboard button explains there is none.
    s.press(kStart + "/StartMenuOptions/LeaderboardButton");
    s.seconds(0.4f);
    EXPECT_EQ(s.text(kPopUpPanel + "/PopUpText"), "No leaderbaords, try again after sometime.");
    EXPECT_FALSE(s.shows(kPopUpPanel + "/PopUpButtons"));
    s.press(kPopUpPanel + "/CloseButton");
    // Waits until the layer has closed, so that the back key below meets the plain start screen
    // again.
    s.seconds(0.45f);

    // "Yes" quits.
    s.back();
    s.seconds(0.4f);
    s.press(kPopUpPanel + "/PopUpButtons/YesButton");
    EXPECT_EQ(s.logged("Quitting game"), 1);
    // Quitting is a request noted in the world, which the test can read while the simulator is
    // still there.
    EXPECT_TRUE(s.sim->world().quitRequested());
}

TEST(InterfaceFlow, TheBackKeyPausesPlayResumesItAndAPopUpStillOpensAndClosesWhilePaused) {
    InterfaceSim s;
    s.chooseMode(1);
    s.seconds(3.6f);
    s.back();
    s.frames(1);
    EXPECT_TRUE(s.shows(kPause));
    EXPECT_EQ(s.state()["timeScale"], 0.0);
    s.back();  // pressed again while paused, it resumes as the resume button does
    s.frames(1);
    EXPECT_EQ(s.count("analytics", "name", "GamePause"), 1);
    EXPECT_EQ(s.count("analytics", "name", "ResumeFromPause"), 1);
    EXPECT_EQ(s.logged("Resume button clicked"), 1);
    EXPECT_FALSE(s.shows(kPause));
    EXPECT_EQ(s.state()["timeScale"], 1.0);
    // Pauses a second time, now to leave the game stopped for the pop-up checks that follow.
    s.back();
    s.frames(1);
    EXPECT_EQ(s.count("analytics", "name", "GamePause"), 2);
    EXPECT_TRUE(s.shows(kPause));

    UIManager* ui = GameManager::instance->UIM;
    // Called directly, as no button on the pause screen is needed for it. Passing false gives a
    // pop-up without the Yes and No buttons.
    ui->ShowPopUp(false, "You dont have enough coins to unlock this item");
    // The time scale is 0 here, so an opening or closing that ran on game time would never move
    // and the scale would not reach 1.4.
    s.seconds(0.4f);
    EXPECT_NEAR(ui->PopUp->transform().localScale.x, 1.4f, 1e-4) << "opens on real time";
    EXPECT_FALSE(s.shows(kPopUpPanel + "/PopUpButtons"));
    s.press(kPopUpPanel + "/CloseButton");
    s.seconds(0.45f);
    EXPECT_FALSE(s.shows(kPopUp)) << "closes on real time";
    // Closing the pop-up must not wake the game underneath: it is still paused.
    EXPECT_EQ(s.state()["timeScale"], 0.0);
}

TEST(InterfaceFlow, TheBackKeyOnTheGameOverScreenDoesNothingUnlessASaveBroughtTheStartScreenBack) {
    for (bool newBest : {false, true}) {
        InterfaceSim s;
        s.chooseMode(0);
        s.seconds(3.6f);
        GameManager* gm = GameManager::instance;
        // Chooses whether the end of the game saves: a score of 1 against a best of 0 does, a
        // score of 0 against a best of 50 does not.
        if (newBest)
            gm->TTL_FRUITS_CUT = 1;  // a best needs a score above 0
        else
            gm->currentLocalUser->bestClassicScore = 50;  // a score below the best saves nothing
        gm->GameOver();
        s.toGameOverScreen();
        ASSERT_TRUE(s.shows(kGameOver));
        EXPECT_EQ(s.shows(kStart), newBest) << "a save shows the start screen again";
        // What the key does follows from the screens that are up. With the start screen back it
        // asks the exit question; with the game-over screen alone it does nothing. In neither case
        // may it pause.
        s.back();
        s.seconds(0.4f);
        EXPECT_EQ(s.shows(kPopUp), newBest);
        EXPECT_EQ(s.count("analytics", "name", "GamePause"), 0);
        EXPECT_FALSE(s.shows(kPause));
    }
}

TEST(InterfaceFlow, AThreeFruitSwipeShowsTheComboBadgeAndThreeScoreMessages) {
    InterfaceSim s;
    s.chooseMode(2);  // zen: no bombs in the way
    s.seconds(2);
    bool swiped = false;
    // Fruit is thrown as the game pleases, so the test watches for a good moment and tries again
    // when a stroke fails. A round with too few fruits waits three frames and also uses up a try.
    for (int tries = 0; tries < 300 && !swiped; ++tries) {
        json objects = s.state()["objects"];
        // The fruits worth aiming at: ordinary, still whole, and within 4 units of the middle of
        // the field in height.
        std::vector<json> up;
        for (auto& o : objects)
            if (o.value("role", "") == "ordinary" && !o["sliced"].get<bool>() && std::abs(o["y"].get<double>()) < 4)
                up.push_back(o);
        if (up.size() < 3) {
            s.frames(3);
            continue;
        }
        // From left to right, so the stroke runs one way through the three leftmost fruits instead
        // of doubling back.
        std::sort(up.begin(), up.end(), [](const json& a, const json& b) { return a["x"] < b["x"]; });
        // One stroke through three fruits, a frame per fruit, aimed where each will be.
        auto at = [](const json& o) { return std::pair{o["x"].get<double>() + o["vx"].get<double>() / 60, o["y"].get<double>() + o["vy"].get<double>() / 60}; };
        // at() adds a sixtieth of the velocity to the position, one frame of travel: a fruit at x
        // 1.0 moving at 3 is aimed at 1.05. The finger goes down half a unit to the left, so that
        // its first move already cuts through the first fruit.
        auto [x0, y0] = at(up[0]);
        s.send({{"cmd", "touch"}, {"phase", "began"}, {"x", x0 - 0.5}, {"y", y0}});
        s.frames(1);
        for (int i = 0; i < 3; ++i) {
            auto [x, y] = at(up[size_t(i)]);
            s.send({{"cmd", "touch"}, {"phase", "moved"}, {"x", x}, {"y", y}});
            s.frames(1);
        }
        s.send({{"cmd", "touch"}, {"phase", "ended"}, {"x", at(up[2]).first + 0.5}, {"y", at(up[2]).second}});
        s.frames(1);
        // Exactly three. A stroke that cuts two, or catches a fourth fruit on its way, counts as a
        // miss, since the badge checked below is the one for three.
        swiped = GameManager::instance->SINGLE_SLASH_FRUIT_CUT == 3;
        if (!swiped) s.seconds(0.7f);  // let the combo window close before the next try
    }
    ASSERT_TRUE(swiped) << "no three fruits in a row within the tries";
    json ui = s.ui();
    EXPECT_TRUE(ui.contains("Canvas/FruitComboParent/FruitCutCombo"));
    UIManager* hud = GameManager::instance->UIM;
    // The pictures start at a combo of three, so index 0 stands for 3.
    EXPECT_EQ(hud->FruitCutCombo->sprite, hud->ComboNumbers[0]) << "the picture of a 3-combo";
    EXPECT_EQ(ui[kScore]["text"], std::to_string(GameManager::instance->TTL_FRUITS_CUT));
    int plusOne = 0;
    // Adds one for each node under ScoreOnFruit whose text is "+1". Nodes without a text fall back
    // to an empty string. At least three are asked for, so a further message still on the screen
    // does no harm.
    for (auto& [path, value] : ui.items())
        plusOne += path.rfind("Canvas/ScoreOnFruit/", 0) == 0 && value.value("text", "") == "+1";
    EXPECT_GE(plusOne, 3) << "a message at each cut";
    s.seconds(1.05f);
    EXPECT_FALSE(s.shows("Canvas/FruitComboParent"));
}

TEST(InterfaceFlow, ANewBestNeedsAScoreAboveZero) {
    struct Case {
        int mode, score;
        const char* line;
    };
    // Both sides of the edge in the two modes that keep a best. A score of 0 equals the new
    // player's best of 0 and must not count as beating it.
    for (Case c : {Case{0, 0, "You did not make a high score in classic mode"},
                   Case{0, 1, "You made a new high score in classic mode"},
                   Case{1, 0, "You did not make a high score in arcade mode"},
                   Case{1, 3, "You made a new high score in arcade mode"}}) {
        SCOPED_TRACE(c.line);
        InterfaceSim s;  // a new player: both bests 0
        s.chooseMode(c.mode);
        s.seconds(3.6f);
        GameManager* gm = GameManager::instance;
        gm->TTL_FRUITS_CUT = c.score;
        // Drops what was recorded up to here, so that a save made while the game was starting is
        // not taken for one made by its end.
        s.events.clear();
        gm->GameOver();
        s.toGameOverScreen();
        ASSERT_TRUE(s.shows(kGameOver));
        EXPECT_EQ(s.logged(c.line), 1);
        EXPECT_EQ(s.shows(kGameOverPanel + "/NewHighScoreTitle"), c.score > 0);
        EXPECT_EQ(s.count("store", "key", "saveData") > 0, c.score > 0) << "only a best is saved";
        json user = s.state()["user"];
        // Holds in both cases: a score of 0 leaves the best at 0, and a higher one becomes the
        // best.
        EXPECT_EQ(user[c.mode == 0 ? "bestClassicScore" : "bestArcadeScore"], c.score);
    }
}

TEST(InterfaceFlow, WhereTheGameCannotQuitExitIsHiddenAndTheExitQuestionSaysGoodbye) {
    TempDir dir;
    // Written before the simulator is built, which is given the file's path in its options. The
    // directory is declared first and so outlives the simulator.
    dir.write("settings.json", R"({"appCanQuit": false})");
    SimOptions o;
    o.settingsPath = dir.file("settings.json");
    InterfaceSim s(o);
    s.seconds(1.5f);
    ASSERT_TRUE(s.shows(kStart));
    EXPECT_FALSE(s.shows(kStart + "/StartMenuOptions/ExitButton"));
    EXPECT_TRUE(s.shows(kStart + "/StartMenuOptions/ShopButton"));

    s.back();  // the back key (Escape on a page) still asks
    s.seconds(0.4f);
    EXPECT_EQ(s.text(kPopUpPanel + "/PopUpText"), "Are you sure you want to exit?");
    s.press(kPopUpPanel + "/PopUpButtons/YesButton");
    s.seconds(0.4f);
    // The same layer now carries the farewell: the answer is logged as quitting, yet the interface
    // stays up because the game cannot leave.
    EXPECT_EQ(s.text(kPopUpPanel + "/PopUpText"), "Thanks for playing! You can close this page now.");
    EXPECT_FALSE(s.shows(kPopUpPanel + "/PopUpButtons"));
    EXPECT_EQ(s.logged("Quitting game"), 1);

    // Its close button brings the player back to the start screen, which still plays.
    s.press(kPopUpPanel + "/CloseButton");
    s.seconds(0.45f);
    EXPECT_FALSE(s.shows(kPopUp));
    // Asks for the current start fruit's name instead of assuming one; an empty name means there
    // is none to slice.
    std::string start = s.fruit("start");
    ASSERT_FALSE(start.empty());
    s.send({{"cmd", "slice"}, {"name", start}});
    s.seconds(3);
    // Slicing the start fruit must bring up the mode fruits, which shows that the goodbye left the
    // game playable.
    EXPECT_FALSE(s.fruit("mode", 0).empty());
}

TEST(InterfaceFlow, AFreezeTintsTheFieldIcyBlueAndAFrenzyHotOrangeForAsLongAsTheyLast) {
    for (int special : {0, 1}) {
        SCOPED_TRACE(special == 0 ? "freeze" : "frenzy");
        InterfaceSim s;
        s.chooseMode(1);
        s.seconds(3.6f);
        const std::string kTint = "Canvas/SpecialTint";
        EXPECT_FALSE(s.shows(kTint));
        GameManager* gm = GameManager::instance;
        // Triggers the effect directly, 0 for the freeze and 1 for the frenzy, without waiting for
        // such a fruit to be thrown.
        gm->SpecialFruitSliced(special);
        s.seconds(0.5f);
        ASSERT_TRUE(s.shows(kTint));
        // The colour is judged by comparing red with blue rather than by fixed values, so its
        // exact shade can change without breaking the test. The alpha must be above 0.3 for the
        // tint to be well visible.
        const Color c = s.sim->world().findPath(kTint)->GetComponent<Image>()->color;
        EXPECT_GT(c.a, 0.3f);
        if (special == 0)
            EXPECT_GT(c.b, c.r) << "icy blue";
        else
            EXPECT_GT(c.r, c.b) << "hot orange";
        ParticleSystem* effect = special == 0 ? gm->FreezeModeParticle : gm->FrenzyModeParticle;
        // Waits for the effect itself to stop, up to 20 s in steps of 0.1 s, so the test follows
        // the effect's length instead of repeating it. The ASSERT after the loop tells a real end
        // from a wait that ran out.
        for (int i = 0; i < 200 && effect->isEmitting(); ++i) s.seconds(0.1f);
        ASSERT_FALSE(effect->isEmitting());
        s.seconds(0.5f);
        EXPECT_FALSE(s.shows(kTint)) << "gone once the effect is over";
    }
}

TEST(InterfaceFlow, TheStartAndModeFruitsAreTheirOwnAndTheStartFruitSwaysWhereItHangs) {
    InterfaceSim s;
    s.seconds(1);
    // Finds a fruit by object name in the spawner's pool. It gives nullptr when no name matches,
    // hence the ASSERT before each result is used.
    auto fruitNamed = [&](const std::string& name) -> Fruit* {
        for (GameObject* o : GameManager::instance->FS->pool())
            if (o->name() == name) return o->GetComponent<Fruit>();
        return nullptr;
    };
    Fruit* start = fruitNamed(s.fruit("start"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->renderer()->sprite->name, "fruit_pomegranate");
    // Position and rotation are copied before time moves on. Comparing the live values later shows
    // that the rotation alone changed.
    Vec2 at = start->transform().position();
    float turn = start->transform().localRotation;
    s.seconds(0.4f);
    EXPECT_NE(start->transform().localRotation, turn) << "it sways";
    EXPECT_EQ(start->transform().position(), at) << "where it hangs";

    s.send({{"cmd", "slice"}, {"name", s.fruit("start")}});
    s.seconds(3);
    // Indexed by mode: 0 classic, 1 arcade, 2 zen. Reordering the list would pair the modes with
    // the wrong fruits.
    const char* own[] = {"fruit_green_apple", "fruit_dragonfruit", "fruit_pear"};
    for (int mode = 0; mode < 3; ++mode) {
        Fruit* f = fruitNamed(s.fruit("mode", mode));
        ASSERT_NE(f, nullptr) << mode;
        EXPECT_EQ(f->renderer()->sprite->name, own[mode]);
    }
}
