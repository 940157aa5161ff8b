// The interface controller on the game scene: combo badges, life markers, mode titles and their exit,
// the HUD's way in and out, the large titles, the spinning rings, the start screen's moves, the
// popup, and the layout at every aspect from 4:3 to 21:9.
#include <cmath>
#include <gtest/gtest.h>

#include "../game/GameWorld.hpp"
#include "engine/render/Animator.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UISystem.hpp"
#include "game/GameManager.hpp"
#include "play/BladeManager.hpp"
#include "progress/User.hpp"
#include "ui/LeaderboardScreen.hpp"
#include "ui/RotationUpdate.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using zest::testing::GameWorld;
using Lines = std::vector<std::string>;

namespace {

// Drives the interface controller through simulated time and compares what its objects show with
// the expected moment, place or text. Most tests start from Ready, which runs a world for one
// second and keeps the two controllers. A test then makes a call on either controller, lets time
// pass with seconds() or step(), and reads the scene objects. The layout test sets up its own
// world instead, because the screen size has to be known before the scene starts. take() hands
// over the events gathered so far and empties the list, so each count of sounds covers only the
// time since the last take().
int count(const Lines& lines, const std::string& line) { return int(std::count(lines.begin(), lines.end(), line)); }

// A started world with both controllers at hand. The pointers belong to the scene, so they are
// good only as long as this object lives and its scene is not built again.
struct Ready : GameWorld {
    Ready() {
        // The controllers are looked up after the first second has run, since the scene's objects
        // set the shared instance while the world is running.
        seconds(1);
        gm = GameManager::instance;
        ui = gm->UIM;
        // Throws away the start-up events, so a test that counts sounds begins from nothing.
        take();
    }
    // Reads the marker's own cross, not whether the marker can be seen: with the HUD off this
    // still tells which lives are crossed. The index must name an existing marker, as nothing here
    // checks it.
    bool crossed(int i) { return ui->Lives[size_t(i)]->find("Cross")->activeSelf(); }
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
};

}  // namespace

TEST(UIManagerHud, ComboBadgesShowTheirNumberAndGoOffOneSecondAfterTheFirst) {
    {
    Ready g;
    // The badge picture is ComboNumbers[n - 3]: 3 gives index 0 and 5 gives index 2.
    g.ui->ComboGenerator(3);
    EXPECT_TRUE(g.ui->FruitComboParent->activeSelf());
    EXPECT_EQ(g.ui->FruitCutCombo->sprite, g.ui->ComboNumbers[0]);
    // 6 and 7 have no picture of their own, so the number is held at 5 and index 2 stays up.
    for (int n : {4, 5, 6, 7}) g.ui->ComboGenerator(n);
    EXPECT_EQ(g.ui->FruitCutCombo->sprite, g.ui->ComboNumbers[2]) << "a sixth and seventh fruit keep the 5-combo";
    Lines sounds = g.take({"sound"});
    // A combo may sound under either name, so only the sum is fixed: five calls, five sounds.
    EXPECT_EQ(count(sounds, "sound:Combo") + count(sounds, "sound:combo-3"), 5);
    }  // one game world at a time: the controllers' shared instances are process-wide

    // Two combos 0.4 s apart: off 1 s after the first; the second's timer finds it off already.
    Ready h;
    h.ui->ComboGenerator(3);
    h.seconds(0.4f);
    h.ui->ComboGenerator(4);
    // 0.4 + 0.55 = 0.95 s after the first combo, just before its timer ends.
    h.seconds(0.55f);
    EXPECT_TRUE(h.ui->FruitComboParent->activeSelf());
    // 1.05 s after the first combo but only 0.65 s after the second: the badge goes off by the
    // first timer, and the second combo does not lengthen its stay.
    h.seconds(0.1f);
    EXPECT_FALSE(h.ui->FruitComboParent->activeSelf());
    // 1.55 s in, past the second timer's end at 1.4 s, which must not bring the badge back or fail
    // on an object that is already off.
    h.seconds(0.5f);
    EXPECT_FALSE(h.ui->FruitComboParent->activeSelf());
}

TEST(UIManagerHud, LifeMarkersCrossOnlyWhileTheHudIsOnAndTheGameGoesOn) {
    Ready g;
    g.gm->GameModeFruitSliced(0);
    g.ui->UpdateLivesUI(0);  // the HUD is still off: no effect
    // Long enough for the HUD to be switched on, about 2.5 s after the choice. Marker 0 must still
    // be uncrossed then, so the early call was dropped and not kept for later.
    g.seconds(2.6f);
    ASSERT_TRUE(g.ui->GeneralGameModeUI->activeSelf());
    EXPECT_FALSE(g.crossed(0));
    // The argument is the marker's index, not the number of lives left: 1 crosses Lives[1] alone,
    // and 3 changes neither marker 0 nor marker 2.
    g.ui->UpdateLivesUI(1);
    g.ui->UpdateLivesUI(3);
    g.step(2);
    EXPECT_FALSE(g.crossed(0));
    EXPECT_TRUE(g.crossed(1));
    EXPECT_FALSE(g.crossed(2));
    // Only the flag is set, without GameOver(), so the HUD stays where it is and the flag alone
    // has to stop the crossing.
    g.gm->GAMEOVER = true;
    g.ui->UpdateLivesUI(2);
    g.step(2);
    EXPECT_FALSE(g.crossed(2)) << "no crossing after the end of a game";
    // Switched on again, the markers show uncrossed.
    g.ui->GeneralGameModeUI->SetActive(false);
    g.ui->GeneralGameModeUI->SetActive(true);
    g.step(1);
    EXPECT_FALSE(g.crossed(1));
}

TEST(UIManagerHud, TheHudComesDownAfterTheChoiceAndGoesUpAfterTheEnd) {
    Ready g;
    // Taken once and used throughout: the HUD object is switched on and off and moved, but it
    // stays the same object.
    RectTransform& hud = RectTransform::of(*g.ui->GeneralGameModeUI);
    g.gm->GameModeFruitSliced(1);
    // 2.45 s and then 2.55 s bracket the moment the HUD is switched on, 2.5 s after the choice.
    g.seconds(2.45f);
    EXPECT_FALSE(g.ui->GeneralGameModeUI->activeSelf());
    g.seconds(0.1f);
    EXPECT_TRUE(g.ui->GeneralGameModeUI->activeSelf());
    // The HUD starts above the screen, near y 300, and slides down to its resting place at y 0. A
    // value above 250 so soon after switching on shows that the slide has only begun.
    EXPECT_GT(hud.anchoredPosition().y, 250);
    g.seconds(1.0f);
    EXPECT_NEAR(hud.anchoredPosition().y, 0, 0.01f);
    g.gm->GameOver();
    // Still in place 0.95 s after the end; at 1.55 s it is back up at 300. The way up therefore
    // starts late, leaving the final score readable for a moment.
    g.seconds(0.95f);
    EXPECT_NEAR(hud.anchoredPosition().y, 0, 0.01f);
    g.seconds(0.6f);
    EXPECT_NEAR(hud.anchoredPosition().y, 300, 0.01f);
    // At the hand-over one of the two layers has to be on, whichever side of the switch this
    // moment falls.
    EXPECT_TRUE(g.ui->GeneralGameModeUI->activeSelf() || g.ui->GameOverUI->activeSelf());
    // 3.05 s after the end the HUD object itself is off, not just out of sight.
    g.seconds(1.5f);
    EXPECT_FALSE(g.ui->GeneralGameModeUI->activeSelf());
}

TEST(UIManagerHud, ModeSetUpsShowTheirPanels) {
    Ready g;
    g.gm->currentLocalUser->bestClassicScore = 31;
    g.gm->currentLocalUser->bestArcadeScore = 17;
    // The whole panel around the number is shown or hidden, so the check looks at the parent of
    // the text's object.
    GameObject* bestPanel = g.ui->bestGameScore->gameObject().parent();
    // Mode 0 shows lives and the classic best, mode 1 only the arcade best, and mode 2 neither,
    // with its text set to "0".
    struct Case {
        int mode;
        bool lives, best;
        const char* text;
    } cases[] = {{0, true, true, "31"}, {1, false, true, "17"}, {2, false, false, "0"}};
    for (const Case& c : cases) {
        // A text no mode writes. Without it, a "0" or a number left over from the previous case
        // could pass for one written by this call.
        g.ui->bestGameScore->text = "x";
        g.ui->EnableGameModeUI(c.mode);
        EXPECT_EQ(g.ui->CurrentLivesGO->activeSelf(), c.lives) << c.mode;
        EXPECT_EQ(bestPanel->activeSelf(), c.best) << c.mode;
        EXPECT_EQ(g.ui->bestGameScore->text, c.text) << c.mode;
    }
}

TEST(UIManagerMessages, ScoreMessagesFloatAtTheCutAndAreGoneAfterTwoPointThreeSeconds) {
    Ready g;
    // White is passed on purpose: the minus sign in the text decides the colour, and the argument
    // gives way to it.
    g.ui->ScoreMessageGenerator("-10", {2, 1}, Color{1, 1, 1, 1});
    GameObject* message = g.ui->localFruitCutScoreIndicator();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(g.ui->lastScoreMessage(), "-10");
    EXPECT_EQ(g.ui->lastScoreMessageColor(), (Color{1, 0, 0, 1})) << "a minus turns red whatever is passed";
    g.step(1);
    Vec2 at = message->transform().position();
    // The copy lands beside the cut, not on it: for a cut at x 2 it may be 0.5 to the left or 0.6
    // to the right, and it is always 0.4 above, 1 + 0.4 = 1.4. The small slack is for float
    // rounding.
    EXPECT_GE(at.x, 1.5f - 1e-3f);
    EXPECT_LE(at.x, 2.6f + 1e-3f);
    EXPECT_NEAR(at.y, 1.4f, 1e-3f) << "the layout keeps the copy where it was put";
    // The message object keeps its place while the label inside it moves, so the rise is read from
    // the label's local position.
    Text* label = message->GetComponentInChildren<Text>();
    g.seconds(1.0f);
    EXPECT_GT(label->transform().localPosition.y, 40) << "it rises";
    // About 2.27 s in all, just short of the 2.3 s life; the next 0.1 s passes it.
    g.seconds(1.25f);
    EXPECT_NE(g.ui->localFruitCutScoreIndicator(), nullptr);
    g.seconds(0.1f);
    // Both the pointer and the count must be cleared, or later code could reach a message that has
    // gone.
    EXPECT_EQ(g.ui->localFruitCutScoreIndicator(), nullptr);
    EXPECT_EQ(g.ui->scoreMessages(), 0);
}

TEST(UIManagerMessages, TheSpecialFruitBannerShowsItsPictureForTwoSeconds) {
    Ready g;
    g.ui->SpecialFruitNameSelector(1);
    EXPECT_TRUE(g.ui->SpecialFruitNameParent->activeSelf());
    EXPECT_EQ(g.ui->SpecialFruitName->sprite, g.ui->SpecialFruitNames[1]);
    // One frame lets the animator update before its state's name is read.
    g.step(1);
    EXPECT_EQ(g.ui->SpecialModeFruitAnim->currentStateName(), "SpecialFruitNameEnter");
    // About 1.97 s and then 2.07 s since the call, on either side of the two seconds.
    g.seconds(1.95f);
    EXPECT_TRUE(g.ui->SpecialFruitNameParent->activeSelf());
    g.seconds(0.1f);
    EXPECT_FALSE(g.ui->SpecialFruitNameParent->activeSelf());
}

TEST(UIManagerMessages, LargeTitlesGrowStayShrinkAndGameOverSoundsAtThreeSeconds) {
    Ready g;
    // The second argument is how many seconds the title object stays on; its growing and shrinking
    // are over well before that.
    g.ui->EnableGameModeStartText("gameOver", 3);
    GameObject* title = g.ui->GameModeTitle->find("gameOver");
    ASSERT_TRUE(title->activeSelf());
    g.seconds(0.55f);
    EXPECT_NEAR(title->transform().localScale.x, 1, 1e-3f);
    g.seconds(1.5f);
    EXPECT_NEAR(title->transform().localScale.x, 0, 1e-3f) << "gone by 2 s";
    // 2.95 s in: the title has had scale 0 for a while, yet its object is still on, so scale and
    // activity have to be checked separately.
    g.seconds(0.9f);
    EXPECT_TRUE(title->activeSelf());
    // This take() also empties the list, so the sound found by the next one must have come between
    // 2.95 s and 3.05 s.
    EXPECT_EQ(count(g.take({"sound"}), "sound:Game-Over"), 0);
    g.seconds(0.1f);
    EXPECT_FALSE(title->activeSelf());
    EXPECT_EQ(count(g.take({"sound"}), "sound:Game-Over"), 1);

    // The same three seconds with another title: the sound hangs on the title's name, not on the
    // length of its stay.
    g.ui->EnableGameModeStartText("start", 3);
    g.seconds(3.1f);
    EXPECT_EQ(count(g.take({"sound"}), "sound:Game-Over"), 0) << "only the end of a game sounds";
}

TEST(UIManagerModeTitles, TitlesStandOverTheirFruitAndTheChosenOneZoomsAway) {
    Ready g;
    // One past the last title: the parent layer goes on and no title does. The position given with
    // it does not matter here.
    g.ui->EnableGameModeName(3, {1, 1});
    EXPECT_TRUE(g.ui->GameModeTitlesParent->activeSelf());
    for (GameObject* t : g.ui->GameModeTitles) EXPECT_FALSE(t->activeSelf()) << "index 3 shows the layer only";
    // The titles go to x -3, 0 and 3, all at y 1.5, so a title placed over the wrong fruit is off
    // by at least 3.
    for (int i = 0; i < 3; ++i) g.ui->EnableGameModeName(i, {-3.0f + 3.0f * float(i), 1.5f});
    g.step(1);
    for (int i = 0; i < 3; ++i) {
        Vec2 at = g.ui->GameModeTitles[size_t(i)]->transform().position();
        EXPECT_NEAR(at.x, -3.0f + 3.0f * float(i), 1e-3f);
        EXPECT_NEAR(at.y, 1.5f, 1e-3f);
    }
    GameObject* arcade = g.ui->GameModeTitles[1];
    GameObject* ring = arcade->child(0);
    // Each title's first child is its ring, which carries the spin.
    RotationUpdate* spin = ring->GetComponent<RotationUpdate>();
    // From 350 the short way to upright is 10 degrees forward and the long way 350 degrees back,
    // so this start makes the direction matter.
    ring->transform().localRotation = 350;
    g.ui->DisableGameModeNames(3);
    // The index is that of the chosen title: 1 stays on, while 0 and 2 must be off by the time
    // both calls return, with no frame run between.
    g.ui->GameModeSelectionEnd(1);
    EXPECT_FALSE(g.ui->GameModeTitles[0]->activeSelf());
    EXPECT_FALSE(g.ui->GameModeTitles[2]->activeSelf());
    // The spin has to rest while the ring is turned upright, otherwise both would write the same
    // rotation.
    EXPECT_FALSE(spin->enabled());
    g.seconds(0.25f);
    // The rotation may end as 0 or as 360, which look the same: 360 + 360 = 720, and the remainder
    // by 360 is 0.
    EXPECT_NEAR(std::fmod(ring->transform().localRotation + 360, 360), 0, 0.01f) << "the short way back to 0";
    g.seconds(0.8f);
    // 1.05 s in: the title has reached the middle height and its ring spins again, now with 300 as
    // its speed.
    EXPECT_NEAR(RectTransform::of(*arcade).anchoredPosition().y, 0, 0.01f);
    EXPECT_TRUE(spin->enabled());
    EXPECT_FLOAT_EQ(spin->RotationSpeed, 300);
    g.seconds(1.45f);
    // 2.5 s in: the title is at ten times its size and the layer has faded out, but the layer's
    // object stays on until 3 s.
    EXPECT_NEAR(arcade->transform().localScale.x, 10, 1e-3f);
    EXPECT_NEAR(g.ui->GameModeTitlesParent->GetComponent<CanvasGroup>()->alpha, 0, 1e-3f);
    EXPECT_TRUE(g.ui->GameModeTitlesParent->activeSelf());
    g.seconds(0.55f);
    EXPECT_FALSE(g.ui->GameModeTitlesParent->activeSelf()) << "off at 3 s";
}

TEST(UIManagerModeTitles, ARingTurnsAtAnUnevenRateWithinItsBounds) {
    Ready g;
    g.ui->EnableGameModeName(0, {0, 0});
    GameObject* ring = g.ui->GameModeTitles[0]->child(0);
    // The upper bound of the drawn speed, in degrees a second; the lower bound of 10 is checked
    // below.
    ring->GetComponent<RotationUpdate>()->RotationSpeed = 300;
    g.step(1);
    std::vector<float> speeds;
    for (int i = 0; i < 30; ++i) {
        float before = ring->transform().localRotation;
        g.step(1);
        // Degrees turned in one frame times 60 frames a second: a turn of 5 degrees is a speed of
        // 300, the most allowed.
        speeds.push_back((ring->transform().localRotation - before) * 60);
    }
    float lo = *std::min_element(speeds.begin(), speeds.end()), hi = *std::max_element(speeds.begin(), speeds.end());
    EXPECT_GE(lo, 10 - 0.01f);
    EXPECT_LE(hi, 300 + 0.01f);
    // A constant speed would pass both bounds, so the spread between slowest and fastest frame is
    // what shows the unevenness.
    EXPECT_GT(hi - lo, 50) << "drawn afresh each frame";
    ring->GetComponent<RotationUpdate>()->setEnabled(false);
    float kept = ring->transform().localRotation;
    g.step(3);
    EXPECT_FLOAT_EQ(ring->transform().localRotation, kept);
}

TEST(UIManagerScreens, TheStartScreenEntersAndLeaves) {
    Ready g;
    GameObject* title = g.ui->GameStartUI->find("GameTitle");
    GameObject* menu = g.ui->GameStartUI->find("StartMenuOptions");
    g.ui->GameStartUIEnter();
    // Read before any frame has run: the call itself must set the large starting sizes, or the
    // first picture would show the screen at its normal size.
    EXPECT_NEAR(title->transform().localScale.x, 20, 1e-3f);
    EXPECT_NEAR(menu->transform().localScale.x, 12, 1e-3f);
    g.seconds(0.8f);
    EXPECT_NEAR(title->transform().localScale.x, 10, 1e-3f);
    EXPECT_NEAR(menu->transform().localScale.x, 10, 1e-3f);
    EXPECT_NEAR(title->transform().localRotation, 3, 1e-3f) << "left tilted by 3 degrees";
    g.ui->GameStartUIExit();
    g.seconds(0.18f);
    // The menu first climbs and only then drops out below. The sample falls near the turning
    // point, hence the wide slack of 20.
    EXPECT_NEAR(menu->transform().localPosition.y, 700, 20) << "up first";
    g.seconds(0.57f);
    // 0.75 s after the exit began the title is far above and the menu far below, and the screen is
    // still on; by 1.05 s it is off.
    EXPECT_NEAR(title->transform().localPosition.y, 1000, 1e-2f);
    EXPECT_NEAR(menu->transform().localPosition.y, -1500, 1e-2f);
    EXPECT_TRUE(g.ui->GameStartUI->activeSelf());
    g.seconds(0.3f);
    EXPECT_FALSE(g.ui->GameStartUI->activeSelf());
}

TEST(UIManagerScreens, APopUpAskedForWhileAnotherClosesStaysOpen) {
    Ready g;
    g.ui->ShowPopUp(true, "Are you sure you want to exit?");
    // Lets the first popup finish opening, so the close that follows starts from the fully open
    // state.
    g.seconds(0.35f);
    g.ui->ClosePopUp();
    // The second request comes in the middle of the closing, while its shrinking and switching off
    // are still under way.
    g.seconds(0.2f);
    g.ui->ShowPopUp(false, "You dont have enough coins to unlock this item");
    // Long enough for the first close to have run out. If it were not cancelled, it would have
    // switched the layer off by now or left the scale and the dimming short of their open values.
    g.seconds(0.5f);
    GameObject* layer = g.ui->PopUp->gameObject().parent();
    EXPECT_TRUE(layer->activeSelf());
    EXPECT_NEAR(g.ui->PopUp->transform().localScale.x, 1.4f, 1e-4f);
    EXPECT_NEAR(g.ui->PopUpBack->color.a, 0.5f, 1e-4f);
    EXPECT_EQ(g.ui->PopUpText->text, "You dont have enough coins to unlock this item");
    // The first popup asked for buttons with true and the second does not, so they must not be
    // left over from the question.
    EXPECT_FALSE(g.ui->PopUpButtons->activeSelf());
    EXPECT_FALSE(g.ui->closePopUp);
}

TEST(UIManagerHud, ScoreMessagesRiseClearOfTheHudPlates) {
    Ready g;
    g.gm->StartFruitSliced();
    g.gm->GameModeFruitSliced(0);
    g.seconds(3.6f);  // the lead-in is over: the HUD is in place
    ASSERT_TRUE(g.ui->GeneralGameModeUI->activeInHierarchy());
    // Cuts just under the top of the field: below the score plates, the middle, below the lives.
    for (float x : {-7.5f, -5.5f, 0.0f, 5.0f, 7.5f}) {
        // Each cut comes 1.5 s after the one before, while the older message still has some 0.8 s
        // to live, so the message has to be fetched again every time.
        g.ui->ScoreMessageGenerator("+1", {x, 4.6f}, Color::white());
        GameObject* message = g.ui->localFruitCutScoreIndicator();
        ASSERT_NE(message, nullptr);
        for (int frame = 0; frame < 90; ++frame) {  // its whole rise
            g.step(1);
            // Rectangles on the screen come from the layout, so it is brought up to date after the
            // frame moved the label and before anything is measured.
            g.world.ui().updateLayout();
            Rect text = RectTransform::of(*message->child(0)).screenRect();
            for (GameObject* plate : g.ui->GeneralGameModeUI->children()) {
                // A plate that this mode leaves off covers nothing and is passed over.
                if (!plate->activeInHierarchy()) continue;
                Rect r = RectTransform::of(*plate).screenRect();
                // Two rectangles are apart when one ends where the other begins, or before, along
                // x or along y. Edges that just touch count as apart: a text ending at 150 and a
                // plate starting at 150 pass.
                bool apart = text.x >= r.x + r.w || r.x >= text.x + text.w || text.y >= r.y + r.h || r.y >= text.y + text.h;
                ASSERT_TRUE(apart) << "the message cut at x " << x << " covers " << plate->name() << " at frame " << frame;
            }
        }
    }
}

TEST(UIManagerScreens, APopUpEndsASwipeInProgress) {
    Ready g;
    // Set by hand, with no pointer down, and read back without a frame between: ShowPopUp itself
    // has to end the swipe.
    g.gm->BM->pressing = true;
    g.ui->ShowPopUp(false, "x");
    EXPECT_FALSE(g.gm->BM->pressing);
}

TEST(UIManagerScreens, TheGameOverScreenTellsWhatBecameOfItsScoreUntilTheNextGame) {
    Ready g;
    // The line belongs to the game-over screen, and activeInHierarchy() below needs that screen to
    // be on as well.
    g.ui->EnableGameoverScreen();
    // The reason is shown only for refused and failed scores. A rank of 0 stands for no rank and
    // leaves the brackets out, while 3 gives "(Rank 3)".
    struct Case {
        const char* status;
        const char* reason;
        int64_t rank;
        const char* shown;
    } cases[] = {
        {"accepted", "", 3, "Score accepted (Rank 3)"},
        {"accepted", "", 0, "Score accepted"},
        {"refused", "made by another version", 0, "Score refused: made by another version"},
        {"queued", "", 0, "Score queued: it is checked soon"},
        {"failed", "the server did not answer (timeout)", 0, "Score not sent: the server did not answer (timeout)"},
    };
    for (const Case& c : cases) {
        g.ui->ShowScoreOutcome(c.status, c.reason, c.rank);
        ASSERT_NE(g.ui->ScoreOutcome, nullptr);
        EXPECT_TRUE(g.ui->ScoreOutcome->gameObject().activeInHierarchy()) << c.status;
        EXPECT_EQ(g.ui->ScoreOutcome->text, c.shown);
    }
    // The next game's set-up hides it, and an answer that comes later shows nothing there.
    g.ui->ClearGameOverDetails();
    EXPECT_FALSE(g.ui->ScoreOutcome->gameObject().activeSelf());
    // activeSelf() is read here and not activeInHierarchy(), so the check holds whether or not the
    // screen around the line is on.
    g.ui->ShowScoreOutcome("accepted", "", 1);
    EXPECT_FALSE(g.ui->ScoreOutcome->gameObject().activeSelf());
}

TEST(UIManagerLayout, EveryScreenFitsFromFourThreeToTwentyOneNine) {
    struct Case {
        int width, height;
        float notch;  // pixels cut off each side by a notch or rounded corners
    } cases[] = {{1440, 1080, 0}, {1920, 1080, 0}, {2520, 1080, 0}, {2400, 1080, 110}, {2048, 1536, 0}, {844, 390, 0}};
    for (const Case& c : cases) {
        // The world is made without starting it, so that the scene is built on a screen that
        // already has its size and safe area.
        GameWorld g(false);
        g.world.screen.resize(c.width, c.height);
        // With a notch of 110 on a width of 2400 the safe area runs from x 110 and is 2400 - 220 =
        // 2180 wide.
        g.world.screen.safeArea = Rect{c.notch, 0, float(c.width) - 2 * c.notch, float(c.height)};
        g.start();
        g.seconds(1);
        UIManager* ui = GameManager::instance->UIM;
        // Layers that play would show one at a time are all switched on, so that each gets a
        // rectangle to measure.
        for (GameObject* o : {ui->GeneralGameModeUI, ui->GameModeTimer, ui->CurrentLivesGO, ui->GamePauseUI,
                              ui->ContinueGameUI, ui->GameOverUI})
            o->SetActive(true);
        // No game was chosen, so nothing has brought the HUD down: it is put at its resting height
        // by hand.
        RectTransform::of(*ui->GeneralGameModeUI).setAnchoredPositionY(0);
        ui->PopUp->gameObject().parent()->SetActive(true);
        // 1.4 is the scale of an open popup, its largest resting size and so the one that has to
        // fit.
        ui->PopUp->transform().localScale = {1.4f, 1.4f};
        ASSERT_NE(LeaderboardScreen::instance, nullptr);
        LeaderboardScreen::instance->BoardUI->SetActive(true);
        g.world.ui().updateLayout();
        Rect safe = g.world.screen.safeArea;
        // Half a pixel of slack on every side takes up rounding in the layout.
        auto inside = [](Rect inner, Rect outer) {
            return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.x + inner.w <= outer.x + outer.w + 0.5f &&
                   inner.y + inner.h <= outer.y + outer.h + 0.5f;
        };
        std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        GameObject& hud = *ui->GeneralGameModeUI;
        // HUD parts have to stay within the safe area, clear of a notch, while the panels further
        // down are measured against the whole screen.
        for (const char* part : {"ScorePanel", "BestScore", "GameModeTimer", "CurrentLivesGO", "PauseButton"}) {
            Rect r = RectTransform::of(*hud.find(part)).screenRect();
            EXPECT_TRUE(inside(r, safe)) << size << " " << part;
            EXPECT_GT(r.x - safe.x, 10) << size << " " << part << ": a margin from the left";
        }
        Rect screen{0, 0, float(c.width), float(c.height)};
        GameObject* canvas = nullptr;
        for (GameObject* r : g.world.roots())
            if (r->name() == "Canvas") canvas = r;
        ASSERT_NE(canvas, nullptr);
        for (const char* screenName : {"SettingsUI", "RestoreUI"}) canvas->find(screenName)->SetActive(true);
        // The settings and restore screens were only just switched on, so the layout has to run
        // again before their panels are measured.
        g.world.ui().updateLayout();
        for (const char* path : {"GamePauseUI/PausePanel", "ContinueGameUI/ContinuePanel", "GameOverUI/GameOverPanel",
                                 "PopUpLayer/PopUp", "SettingsUI/SettingsPanel", "RestoreUI/RestorePanel",
                                 "LeaderboardUI/LeaderboardPanel"}) {
            GameObject* panel = canvas->find(path);
            ASSERT_NE(panel, nullptr) << path;
            EXPECT_TRUE(inside(RectTransform::of(*panel).screenRect(), screen)) << size << " " << path;
        }
        // The "New Best!" sticker, at either end of its wobble, lies within the game-over panel's rim.
        GameObject& gameOver = *ui->GameOverUI->find("GameOverPanel");
        ui->NewHighScoreTitle->SetActive(true);
        for (float turn : {-5.0f, 5.0f}) {
            ui->NewHighScoreTitle->transform().localRotation = turn;
            g.world.ui().updateLayout();
            Rect p = RectTransform::of(gameOver).screenRect();
            // The rim is 24 canvas units, turned into pixels by the canvas scale: at a scale of
            // 0.5 it would be 12 pixels on each side.
            const float rim = 24 * RectTransform::of(gameOver).canvasScale();
            Rect within{p.x + rim, p.y + rim, p.w - 2 * rim, p.h - 2 * rim};
            EXPECT_TRUE(inside(RectTransform::of(*ui->NewHighScoreTitle).screenRect(), within))
                << size << " the New Best sticker turned " << turn;
        }
        // Every row of the settings and every key of the restore screen lie inside their panel.
        struct Within {
            const char* parts;  ///< the children of this object
            const char* panel;  ///< lie inside this one
        } within[] = {{"SettingsUI/SettingsPanel", "SettingsUI/SettingsPanel"}, {"RestoreUI/RestorePanel/Keys", "RestoreUI/RestorePanel"}};
        // The restore keys sit in a group of their own but are measured against the panel around
        // it, not against that group.
        for (const Within& wi : within) {
            Rect bounds = RectTransform::of(*canvas->find(wi.panel)).screenRect();
            for (GameObject* part : canvas->find(wi.parts)->children())
                EXPECT_TRUE(inside(RectTransform::of(*part).screenRect(), bounds)) << size << " " << wi.parts << "/" << part->name();
        }
        // The start menu's buttons stay on the screen, clear of the notch.
        GameObject* menu = ui->GameStartUI->find("StartMenuOptions");
        ui->GameStartUI->SetActive(true);
        g.world.ui().updateLayout();
        for (GameObject* b : menu->children()) {
            Rect r = RectTransform::of(*b).screenRect();
            EXPECT_TRUE(inside(r, screen)) << size << " " << b->name();
        }
        // The offer to restore a player sits between the corner buttons, touching none.
        GameObject* offer = ui->GameStartUI->find("RestoreButton");
        ASSERT_NE(offer, nullptr);
        // Switched on by hand, as this launch need not make the offer, and then laid out before it
        // is measured.
        offer->SetActive(true);
        g.world.ui().updateLayout();
        Rect o = RectTransform::of(*offer).screenRect();
        EXPECT_TRUE(inside(o, screen)) << size;
        for (GameObject* b : menu->children()) {
            Rect r = RectTransform::of(*b).screenRect();
            bool apart = r.x >= o.x + o.w || o.x >= r.x + r.w || r.y >= o.y + o.h || o.y >= r.y + r.h;
            EXPECT_TRUE(apart) << size << " RestoreButton over " << b->name();
        }
    }
}

TEST(UIManagerLayout, DuringPlayOnlyThePauseButtonCatchesPointers) {
    Ready g;
    g.gm->StartFruitSliced();  // the start screen leaves
    g.gm->GameModeFruitSliced(0);
    g.seconds(3.6f);
    UISystem& ui = g.world.ui();
    ui.updateLayout();
    // The HUD's plates must let pointers through, because a swipe may cross them; a hit is
    // expected at the centre of the pause button and nowhere else in this list.
    for (const char* part : {"ScorePanel", "BestScore", "CurrentLivesGO/Life1", "PauseButton"}) {
        Rect r = RectTransform::of(*g.ui->GeneralGameModeUI->find(part)).screenRect();
        GameObject* hit = ui.raycast(r.center());
        bool button = std::string(part) == "PauseButton";
        EXPECT_EQ(hit != nullptr, button) << part << (hit ? " hit " + hit->path() : "");
    }
}
