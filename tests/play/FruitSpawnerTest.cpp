// The fruit thrower: its pool, the timed throws, the throw range on narrow screens, special throws,
// and placements that wait for a free fruit.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlayRig.hpp"

using namespace zest;
using namespace zest::testing;

namespace {

// Tests the fruit thrower through its pool of ten, its countdown and its requests for special,
// mode and start fruits. Tests set fruitSpawnDelay and canSpawn directly to make a throw due, then
// step and read the pool. A free fruit is taken from the lowest index, which lets tests name the
// fruit they expect. Gravity is switched off on fruits that must stay out, since a fallen one
// returns to the pool.
TEST(FruitSpawner, ThePoolOfTenIsMadeOnceSwitchedOffWithStableNames) {
    PlayRig rig;
    ASSERT_EQ(rig.fs().pool().size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(rig.fs().pool()[i]->name(), "Fruit " + std::to_string(i));
        EXPECT_FALSE(rig.fs().pool()[i]->activeSelf());
        EXPECT_EQ(rig.fs().pool()[i]->parent(), &rig.fs().gameObject());
    }
    EXPECT_FALSE(rig.fs().canSpawn);
}

TEST(FruitSpawner, TheFirstThrowComesAtLeastTwoSecondsAfterThrowingIsSwitchedOn) {
    PlayRig rig;
    rig.gm->MAX_FRUIT_SPAWN_DELAY = 1;
    rig.seconds(3);  // idle: the countdown stands still
    EXPECT_FLOAT_EQ(rig.fs().fruitSpawnDelay, 2);
    ASSERT_EQ(rig.activeFruits(), 1) << "the start fruit hangs at its marker";
    rig.fs().canSpawn = true;
    // Stops just short of the 2 s delay; the next 0.1 s carries the countdown past it.
    rig.seconds(1.98f);
    EXPECT_EQ(rig.activeFruits(), 1);
    rig.seconds(0.1f);
    EXPECT_EQ(rig.activeFruits(), 2);
    EXPECT_GE(rig.fs().fruitSpawnDelay, 0.4f - 1 / 60.0f);
    EXPECT_LE(rig.fs().fruitSpawnDelay, 1.0f);
}

TEST(FruitSpawner, WithAllTenOutADueThrowIsSkippedAndAFreshDelayDrawn) {
    PlayRig rig;
    rig.gm->MAX_FRUIT_SPAWN_DELAY = 1;
    for (int i = 0; i < 10; ++i) {
        Fruit* f = rig.fs().getPooledFruit();
        ASSERT_NE(f, nullptr);
        // Keeps the fruit from falling out and freeing a place.
        f->body()->gravityScale = 0;
    }
    EXPECT_EQ(rig.fs().getPooledFruit(), nullptr);
    // Below zero, so a throw is due on the very next step.
    rig.fs().fruitSpawnDelay = -0.01f;
    rig.fs().canSpawn = true;
    rig.step();
    // A new delay appears although nothing was thrown, so the thrower does not retry on every
    // frame while the pool is empty.
    EXPECT_GE(rig.fs().fruitSpawnDelay, 0.4f - 1e-6f);
    EXPECT_LE(rig.fs().fruitSpawnDelay, 1.0f);
    EXPECT_EQ(rig.activeFruits(), 10);
}

struct RangeCase {
    const char* name;
    int width, height;
    float lo, hi;  // expected bounds of the throw position, from the half-width w: lo = 4 − w, hi = w − 4
};

class ThrowRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ThrowRange, ThrowsStartOnTheBottomEdgeAtLeastFourUnitsInsideBothSides) {
    const RangeCase& c = GetParam();
    PlayRig rig({Color{1, 0, 0, 1}}, c.width, c.height);
    const Vec2 sb = rig.gm->ScreenBounds;
    // On a narrow screen the ends swap over: with a half-width of 3, 4 - 3 = 1 and 3 - 4 = -1, so
    // the range is -1 to 1. Taking the smaller and larger value keeps lo below hi.
    const float lo = std::min(4 - sb.x, sb.x - 4), hi = std::max(4 - sb.x, sb.x - 4);
    EXPECT_NEAR(lo, c.lo, 1e-3);
    EXPECT_NEAR(hi, c.hi, 1e-3);
    // The shortest delay is 0.4 s too, so throws come at a steady pace, about 16 in the 400
    // frames.
    rig.gm->MAX_FRUIT_SPAWN_DELAY = 0.4f;
    rig.fs().fruitSpawnDelay = 0;
    rig.fs().canSpawn = true;
    float seenLo = 1e9f, seenHi = -1e9f;
    for (int i = 0; i < 400; ++i) {
        rig.step();
        // Zero means no throw has been made yet; counting it would put a false position into the
        // range.
        if (rig.fs().lastSpawnX() == 0) continue;
        seenLo = std::min(seenLo, rig.fs().lastSpawnX());
        seenHi = std::max(seenHi, rig.fs().lastSpawnX());
    }
    EXPECT_GE(seenLo, lo);
    EXPECT_LE(seenHi, hi);
    // On the wide screen lo is -4.889 and half the range 4.889, so some throw must land below
    // about -1.96, and the next check wants one above 1.96.
    EXPECT_LT(seenLo, lo + 0.6f * (hi - lo) / 2) << "the draw covers the range";
    EXPECT_GT(seenHi, hi - 0.6f * (hi - lo) / 2);
}

INSTANTIATE_TEST_SUITE_P(Screens, ThrowRange,
                         ::testing::Values(RangeCase{"wide_16_9", 1920, 1080, 4 - 8.888889f, 8.888889f - 4},
                                           RangeCase{"tablet_4_3", 1024, 768, 4 - 6.666667f, 6.666667f - 4},
                                           RangeCase{"narrow", 600, 1000, 3 - 4, 4 - 3}),
                         [](const auto& info) { return info.param.name; });

TEST(FruitSpawner, AnOrdinaryThrowIsPushedTowardTheMiddleAndASpecialOneGoesStraightUp) {
    PlayRig rig;
    rig.gm->MAX_FRUIT_SPAWN_DELAY = 0.4f;
    rig.fs().fruitSpawnDelay = -1;
    rig.fs().canSpawn = true;
    rig.step();
    Fruit& ordinary = *rig.fs().pool()[0]->GetComponent<Fruit>();
    ASSERT_TRUE(ordinary.gameObject().activeSelf());
    const float x = rig.fs().lastSpawnX();
    EXPECT_FLOAT_EQ(ordinary.body()->velocity.x, x < 0 ? 0.7f : -0.7f);
    EXPECT_EQ(ordinary.gameObject().transform().position().y, -rig.gm->ScreenBounds.y);

    rig.fs().SPECIAL_FRUIT = true;
    rig.fs().fruitSpawnDelay = -1;
    rig.step();
    // The first fruit is still out, so the special one takes the next place in the pool.
    Fruit& special = *rig.fs().pool()[1]->GetComponent<Fruit>();
    ASSERT_TRUE(special.gameObject().activeSelf());
    EXPECT_EQ(special.body()->velocity.x, 0.0f);
    EXPECT_GT(special.body()->velocity.y, 0.0f);
    EXPECT_TRUE(special.isSpecial);
    EXPECT_STREQ(special.role(), "special");
    // The request serves a single throw and is cleared by it.
    EXPECT_FALSE(rig.fs().SPECIAL_FRUIT);
    EXPECT_TRUE(rig.fs().SpecialFruitSpawned);
    EXPECT_NE(special.specialEffect(), nullptr);
}

TEST(FruitSpawner, AFruitBackFromThePoolStartsAtRestWithOnlyItsNewSpin) {
    PlayRig rig;
    Fruit& f = rig.throwAt(2, 4);
    rig.seconds(3);
    ASSERT_FALSE(f.gameObject().activeSelf()) << "fell out";
    Fruit* again = rig.fs().getPooledFruit();
    ASSERT_EQ(again, &f);
    // The fruit was falling fast when it left, so its old speed must be wiped before it is used
    // again.
    EXPECT_EQ(f.body()->velocity, (Vec2{0, 0}));
    EXPECT_GT(f.body()->angularVelocity, 0.0f) << "the spin impulse of U(2, 8)";
    EXPECT_FALSE(f.sliced());
}

TEST(FruitSpawner, StartAndModeFruitsWaitForFreeFruitsInsteadOfBeingLost) {
    PlayRig rig;
    // Nine fruits held out leave exactly one free place.
    for (int i = 0; i < 9; ++i) rig.fs().getPooledFruit()->body()->gravityScale = 0;
    // Three are asked for: one takes the free place and two wait.
    rig.fs().SpawnGamemodeFruits(3);
    EXPECT_EQ(rig.activeFruits(), 10) << "one placed now";
    rig.fs().startGameFruitSpawn({0, 1});
    // Already true although all ten are out and the start fruit is still waiting.
    EXPECT_TRUE(rig.fs().startFruitPlaced());
    rig.step(3);
    // Frees only the nine plain fruits; the mode fruit placed first sits at index 9 and stays out.
    for (int i = 0; i < 9; ++i) rig.fruit(size_t(i)).ResetFruit();
    rig.step(2);
    int modes = 0, starts = 0;
    for (size_t i = 0; i < 10; ++i) {
        const Fruit& f = rig.fruit(i);
        if (!f.gameObject().activeSelf()) continue;
        modes += f.GameModeFruit ? 1 : 0;
        starts += f.startFruitSpawned ? 1 : 0;
    }
    // The one placed at once and the two that waited.
    EXPECT_EQ(modes, 3);
    EXPECT_EQ(starts, 1);
}

}  // namespace
