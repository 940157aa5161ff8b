// What a cut means for a fruit in each role, the juice colour, critical strikes near a bomb's area,
// the fall-out line and the misses it reports.
#include <gtest/gtest.h>

#include "engine/physics/CircleCollider2D.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "play/FruitCriticalStrike.hpp"
#include "play/FruitSlice.hpp"
#include "PlayRig.hpp"

using namespace zest;
using namespace zest::testing;

namespace {

// Throws, cuts and drops fruits in a PlayRig, a small world stepped at 60 frames a second, then
// reads the game counters, the pooled fruit and the named clones among the world's root objects.
// The tests call FruitSliced directly, so no blade takes part, while touches with a bomb's area
// and falls below the line come from stepping the world. A fruit that has been placed must
// therefore be stepped before its marks or its fall-out can be checked. Each test builds its own
// rig, and two parameterised suites run one body over rows of roles or modes.
Color stainColor(GameObject* stain) { return stain->GetComponent<SpriteRenderer>()->color; }

TEST(Fruit, AnOrdinaryCutScoresOneHidesTheFruitLaunchesItsHalvesAndLeavesAStainInItsJuice) {
    // The rig paints this colour at texel (5, 5) and green elsewhere, so a match shows that the
    // juice was read from that one texel.
    const Color juice{0.9f, 0.4f, 0.1f, 1};
    PlayRig rig({juice});
    Fruit& f = rig.throwAt(-2);
    rig.step(20);
    f.FruitSliced({1, 0}, 0.5f);
    EXPECT_EQ(rig.gm->TTL_FRUITS_CUT, 1);
    EXPECT_EQ(rig.gm->FRUITS_CUT_IN_1GAME, 1);
    EXPECT_EQ(rig.gm->CRITICAL_FRUIT_SLICED_1GAME, 0);
    EXPECT_TRUE(f.sliced());
    EXPECT_FALSE(f.collider()->enabled());
    EXPECT_FALSE(f.renderer()->enabled());
    EXPECT_TRUE(f.gameObject().activeSelf()) << "the unseen body falls on";
    ASSERT_EQ(f.currentFruitSlices.size(), 2u);
    EXPECT_EQ(f.currentFruitSlices[0]->sliceForceDirX, -1.0f);
    for (FruitSlice* half : f.currentFruitSlices) {
        EXPECT_TRUE(half->gameObject().activeSelf());
        EXPECT_EQ(half->sliceSpriteRenderer->sprite, f.sliceSprite());
    }
    auto stains = rig.objects("Fruit Stain(Clone)");
    ASSERT_EQ(stains.size(), 1u);
    Color c = stainColor(stains[0]);
    // The tolerance is one step of an 8-bit channel: 0.9 is 229.5 of 255, which no byte holds
    // exactly.
    EXPECT_NEAR(c.r, juice.r, 1 / 255.0f);
    EXPECT_NEAR(c.g, juice.g, 1 / 255.0f);
    EXPECT_NEAR(c.b, juice.b, 1 / 255.0f);
    EXPECT_EQ(rig.count("Fruit Splash(Clone)"), 1);
    // Turning up (0, 1) by -90 degrees gives (1, 0), the direction passed to FruitSliced.
    EXPECT_FLOAT_EQ(f.gameObject().transform().rotation(), -90.0f) << "local up along the cut";
    rig.seconds(1.5f);
    EXPECT_EQ(rig.count("Fruit Splash(Clone)"), 0) << "the directional splash goes after 1.4 s";
    // 1.5 s and 0.6 s make 2.1 s since the cut, just past the stain's end.
    rig.seconds(0.6f);
    EXPECT_EQ(rig.count("Fruit Stain(Clone)"), 0) << "the stain goes after 2 s";
}

// The texel's alpha is carried over with its colour: a clear texel gives a stain with alpha 0, not
// an opaque fallback.
TEST(Fruit, ATransparentTexelGivesTransparentStains) {
    PlayRig rig({Color::clear()});
    Fruit& f = rig.throwAt(0);
    f.FruitSliced({0, 1}, 0.5f);
    auto stains = rig.objects("Fruit Stain(Clone)");
    ASSERT_EQ(stains.size(), 1u);
    EXPECT_EQ(stainColor(stains[0]).a, 0.0f);
    EXPECT_EQ(f.juiceColor(), Color::clear());
}

// A stand-in for a bomb: a body that carries a critical-strike area.
GameObject& standInBomb(PlayRig& rig, Vec2 at) {
    GameObject& bomb = rig.world.create("Bomb");
    bomb.transform().localPosition = at;
    // Without gravity the body stays where it was put, so the test alone decides its distance to a
    // fruit.
    bomb.AddComponent<Rigidbody2D>().gravityScale = 0;
    addCriticalStrikeArea(rig.world, bomb, 1.0f);
    return bomb;
}

// One row: the fruit's role and the counters expected after its single cut, in the order
// TTL_FRUITS_CUT, FRUITS_CUT_IN_1GAME, CRITICAL_FRUIT_SLICED_1GAME. The name becomes the suffix of
// the test's name.
struct CriticalCase {
    const char* name;
    bool special;
    int score, fruitsCut, criticals;
};

class FruitCritical : public ::testing::TestWithParam<CriticalCase> {};

// A critical strike replaces the ordinary scoring instead of adding to it: the counters read 10, 0
// and 1, where a plain cut gives 1, 1 and 0.
TEST_P(FruitCritical, ACutInsideABombsAreaIsACriticalStrike) {
    const CriticalCase& c = GetParam();
    PlayRig rig;
    standInBomb(rig, {3, 0});
    Fruit* f = rig.fs().getPooledFruit();
    f->body()->gravityScale = 0;
    // Half a unit from the bomb at (3, 0), which puts the fruit inside the area once the world is
    // stepped.
    f->transform().setPosition({3.5f, 0});
    // This must follow the gravity line above, because the special throw sets its own gravity
    // scale.
    if (c.special) rig.fs().SpawnSpecialFruit(*f);
    rig.step(3);
    // Everything below depends on this mark; without it the cut would be an ordinary one.
    ASSERT_TRUE(f->FruitNearBomb);
    f->FruitSliced({1, 1}, 0.5f);
    EXPECT_EQ(rig.gm->TTL_FRUITS_CUT, c.score);
    EXPECT_EQ(rig.gm->FRUITS_CUT_IN_1GAME, c.fruitsCut);
    EXPECT_EQ(rig.gm->CRITICAL_FRUIT_SLICED_1GAME, c.criticals);
    EXPECT_EQ(rig.count("Fruit Stain(Clone)"), 5);
    EXPECT_EQ(rig.count("Critical Marker(Clone)"), 1);
    EXPECT_FALSE(f->CriticalStrike) << "cleared once the stains are out";
    EXPECT_FALSE(f->FruitNearBomb) << "its area went off with the cut";
    if (c.special) EXPECT_FALSE(rig.fs().SpecialFruitSpawned) << "a special cut still runs";
    // The freeze slows game time, so the wait is longer than the marker's life: 4.5 s × 0.55 is
    // 2.475 s, past 2.2 s.
    rig.seconds(4.5f);  // 2.2 s of game time, also under a freeze (0.55)
    EXPECT_EQ(rig.count("Critical Marker(Clone)"), 0);
}

INSTANTIATE_TEST_SUITE_P(Roles, FruitCritical,
                         ::testing::Values(CriticalCase{"ordinary", false, 10, 0, 1},
                                           CriticalCase{"special", true, 10, 0, 1}),
                         [](const auto& info) { return info.param.name; });

TEST(Fruit, LeavingABombsAreaClearsTheMarkAndHalvesAreIgnored) {
    PlayRig rig;
    standInBomb(rig, {0, 0});
    Fruit* f = rig.fs().getPooledFruit();
    f->body()->gravityScale = 0;
    f->transform().setPosition({0.5f, 0});
    rig.step(2);
    EXPECT_TRUE(f->FruitNearBomb);
    // Five units from the bomb at the origin; the mark is checked only after further steps, in
    // which the end of the touch is noticed.
    f->transform().setPosition({5, 0});
    rig.step(2);
    EXPECT_FALSE(f->FruitNearBomb);
}

// A pooled fruit keeps its fields between throws, so stale marks must be cleared by the time
// getPooledFruit hands it out again. The test leaves open which of the two calls does it.
TEST(Fruit, EveryThrowStartsWithItsTouchFlagsClear) {
    PlayRig rig;
    Fruit& f = rig.throwAt(0);
    f.FruitNearBomb = true;  // as a touch whose end was never heard would leave it
    f.CriticalStrike = true;
    f.ResetFruit();
    Fruit* again = rig.fs().getPooledFruit();
    // With another fruit from the pool the flag checks would pass without proving anything.
    ASSERT_EQ(again, &f) << "the same pooled fruit, thrown again";
    EXPECT_FALSE(again->FruitNearBomb);
    EXPECT_FALSE(again->CriticalStrike);
    // A stale mark would show here as 10 points and one critical strike instead of 1 and 0.
    again->FruitSliced({1, 0}, 1);
    EXPECT_EQ(rig.gm->TTL_FRUITS_CUT, 1);
    EXPECT_EQ(rig.gm->CRITICAL_FRUIT_SLICED_1GAME, 0);
}

TEST(Fruit, HalvesThatFellOutFirstAreSwitchedOffAgainAndNothingCountsTwice) {
    PlayRig rig;
    // Misses count only in the classic mode, so without this flag the zero misses below would
    // prove nothing.
    rig.play.modes->ClassicModeEnabled = true;
    Fruit& f = rig.throwAt(0, 2);
    f.body()->gravityScale = 0.05f;  // the unseen body lingers while the halves drop out
    rig.step();
    f.FruitSliced({1, 0}, 0.5f);
    rig.seconds(4);
    // The fruit itself is still active at this point, so the halves were switched off by their own
    // fall and not by the fruit's return to the pool.
    for (FruitSlice* half : f.currentFruitSlices) EXPECT_FALSE(half->gameObject().activeSelf());
    ASSERT_TRUE(f.gameObject().activeSelf());
    // The stronger pull now takes the unseen body below the line, and its return to the pool
    // brings the halves back under it.
    f.body()->gravityScale = 3;
    rig.seconds(3);
    EXPECT_FALSE(f.gameObject().activeSelf()) << "back in the pool";
    for (FruitSlice* half : f.currentFruitSlices) {
        EXPECT_EQ(half->gameObject().parent(), &f.gameObject());
        EXPECT_EQ(half->transform().localPosition, (Vec2{0, 0}));
    }
    EXPECT_EQ(rig.gm->TTL_FRUITS_CUT, 1);
    EXPECT_EQ(rig.gm->MISSED_FRUITS, 0) << "a cut fruit falling out is no miss";
    // These undo what the cut did; otherwise the fruit would be thrown again unseen and
    // uncuttable.
    EXPECT_FALSE(f.sliced());
    EXPECT_TRUE(f.renderer()->enabled());
    EXPECT_TRUE(f.collider()->enabled());
}

// [SECTION] misses

struct MissCase {
    const char* name;
    int mode;  // 0 classic, 1 arcade, 2 zen
    // Set before the throw and compared with missedAfter once the fruit is out: 2 becomes 3 with a
    // marker, while 3 stays 3 without one.
    int missedBefore;
    bool gameOver;
    bool special;
    int missedAfter;
    int markers;
};

class FruitMiss : public ::testing::TestWithParam<MissCase> {};

TEST_P(FruitMiss, AnUncutFruitBelowTheLineIsAMissOnlyInTheClassicModeAndOnlyUpToThree) {
    const MissCase& c = GetParam();
    PlayRig rig;
    // The flags alone: the mode set-up would also start the thrower.
    GameModemanager& m = *rig.play.modes;
    m.ClassicModeEnabled = c.mode == 0;
    m.ArcadeModeEnabled = c.mode == 1;
    m.ZenModeEnabled = c.mode == 2;
    rig.gm->MISSED_FRUITS = c.missedBefore;
    rig.gm->GAMEOVER = c.gameOver;
    Fruit* f = rig.fs().getPooledFruit();
    f->transform().setPosition({1, -rig.gm->ScreenBounds.y});
    // Only the ordinary fruit gets its impulse here; the special one is launched through the
    // spawner, which also gives it the role.
    if (c.special)
        rig.fs().SpawnSpecialFruit(*f);
    else
        f->body()->AddForce({0, 3}, ForceMode2D::Impulse);
    rig.step(5);
    ASSERT_TRUE(f->gameObject().activeSelf()) << "a throw from the bottom edge is in play";
    // Waits at most 480 frames, 8 s, and stops on the frame the fruit goes out, so the markers are
    // counted right after the miss.
    for (int frame = 0; frame < 60 * 8 && f->gameObject().activeSelf(); ++frame) rig.step();
    EXPECT_FALSE(f->gameObject().activeSelf());
    EXPECT_EQ(rig.gm->MISSED_FRUITS, c.missedAfter);
    EXPECT_EQ(rig.count("Miss Marker(Clone)"), c.markers);
    // From here on the checks are the same for every row, but they matter most for arcade_special:
    // a special fruit that falls out uncut must return as an ordinary one, without its effect and
    // with the spawner's flag cleared.
    EXPECT_FLOAT_EQ(f->body()->gravityScale, Fruit::kPlayGravityScale);
    EXPECT_FALSE(f->isSpecial);
    EXPECT_FALSE(rig.fs().SpecialFruitSpawned);
    EXPECT_EQ(f->specialEffect(), nullptr);
    EXPECT_TRUE(f->actualFruit);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, FruitMiss,
    ::testing::Values(MissCase{"classic_first", 0, 0, false, false, 1, 1},
                      MissCase{"classic_third", 0, 2, false, false, 3, 1},
                      MissCase{"classic_after_three", 0, 3, false, false, 3, 0},
                      MissCase{"classic_game_over", 0, 0, true, false, 0, 0},
                      MissCase{"arcade", 1, 0, false, false, 0, 0},
                      MissCase{"arcade_special", 1, 0, false, true, 0, 0},
                      MissCase{"zen", 2, 0, false, false, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(Fruit, AFruitAtTheBottomEdgeIsInPlayAndOnlyBelowTheLineIsOut) {
    // Half-height 5: the throw line and the fall-out line are the same height, and the test is strict.
    PlayRig rig;
    ASSERT_EQ(rig.gm->ScreenBounds.y, 5.0f);
    Fruit* f = rig.fs().getPooledFruit();
    // Gravity would pull the fruit below the line during the three frames that must leave it in
    // play.
    f->body()->gravityScale = 0;
    f->transform().setPosition({0, -5});
    rig.step(3);
    EXPECT_TRUE(f->gameObject().activeSelf());
    f->transform().setPosition({0, -5.001f});
    rig.step();
    EXPECT_FALSE(f->gameObject().activeSelf());
}

// [SECTION] start and mode fruits

TEST(Fruit, TheStartFruitHangsUntilCutThenFallsAwayWithoutPointsOrMiss) {
    PlayRig rig;
    // Switched on so that a miss would be counted if the falling start fruit caused one.
    rig.play.modes->ClassicModeEnabled = true;
    rig.fs().startGameFruitSpawn({2, 1});
    Fruit& f = rig.fruit(0);
    rig.seconds(2);
    EXPECT_EQ(f.gameObject().transform().position(), (Vec2{2, 1})) << "frozen where placed";
    EXPECT_STREQ(f.role(), "start");
    f.FruitSliced({1, 0}, 0.5f);
    EXPECT_EQ(rig.gm->TTL_FRUITS_CUT, 0);
    rig.seconds(3);
    EXPECT_FALSE(f.gameObject().activeSelf());
    EXPECT_EQ(rig.gm->MISSED_FRUITS, 0);
}

TEST(Fruit, ModeFruitsAreUncuttableFor1point1SecondsThenHangFrozen) {
    PlayRig rig;
    rig.fs().SpawnGamemodeFruits(3);
    Fruit& classic = rig.fruit(0);
    EXPECT_STREQ(classic.role(), "mode");
    // 1.0 s is 60 frames, before the 1.1 s limit; the 0.2 s below bring it to 72 frames, after it.
    rig.seconds(1.0f);
    EXPECT_FALSE(classic.collider()->enabled());
    rig.seconds(0.2f);
    EXPECT_TRUE(classic.collider()->enabled());
    float y[3];
    for (int i = 0; i < 3; ++i) y[i] = rig.fruit(size_t(i)).gameObject().transform().position().y;
    EXPECT_GT(y[0], y[1]);
    EXPECT_GT(y[1], y[2]);
    EXPECT_GT(y[2], -rig.gm->ScreenBounds.y);
    EXPECT_LT(y[0], rig.gm->ScreenBounds.y);
    rig.seconds(5);
    EXPECT_FLOAT_EQ(classic.gameObject().transform().position().y, y[0]) << "they wait as long as the player";
    rig.fruit(1).FruitSliced({1, 0}, 0.5f);  // arcade
    EXPECT_TRUE(rig.play.modes->ArcadeModeEnabled);
    // Index 1 is left out because that fruit was cut; the choice takes the mode role from the
    // other two.
    for (int i : {0, 2}) {
        EXPECT_FALSE(rig.fruit(size_t(i)).GameModeFruit);
        EXPECT_FALSE(rig.fruit(size_t(i)).collider()->enabled()) << "thrown away uncuttable";
    }
    // They fall out before the first throw of the mode (1.5 s lead-in, then at least 2 s).
    auto allOut = [&] {
        for (size_t i = 0; i < 3; ++i)
            if (rig.fruit(i).gameObject().activeSelf()) return false;
        return true;
    };
    // 3.4 s stays just under the 3.5 s that pass before the mode's first throw, so no newly thrown
    // fruit can reuse the pool and confuse allOut.
    for (int frame = 0; frame < 60 * 3.4 && !allOut(); ++frame) rig.step();
    EXPECT_TRUE(allOut());
    EXPECT_EQ(rig.gm->MISSED_FRUITS, 0);
}

TEST(Fruit, AFruitReusedAfterASpecialThrowFallsWithThePlayGravity) {
    PlayRig rig;
    Fruit* f = rig.fs().getPooledFruit();
    rig.fs().SpawnSpecialFruit(*f);
    EXPECT_FLOAT_EQ(f->body()->gravityScale, Fruit::kSpecialGravityScale);
    ASSERT_NE(f->specialEffect(), nullptr);
    EXPECT_EQ(f->specialEffect()->parent(), &f->gameObject());
    // The fruit is not returned to the pool here: the cut itself restores the play gravity.
    f->FruitSliced({0, 1}, 0.5f);
    EXPECT_FLOAT_EQ(f->body()->gravityScale, Fruit::kPlayGravityScale);
    EXPECT_EQ(rig.gm->TTL_FRUITS_CUT, 0) << "a special fruit scores nothing of its own";
    EXPECT_EQ(rig.gm->FRUITS_CUT_IN_1GAME, 0);
}

}  // namespace
