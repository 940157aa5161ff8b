// Coin bags in the game scene: the chance by score and draw, the throw, the cut with its coins,
// message and burst, and a bag that falls away uncut.
#include <gtest/gtest.h>

#include <set>

#include "../game/GameWorld.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "game/GameManager.hpp"
#include "play/CoinBag.hpp"
#include "play/FruitSpawner.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using zest::testing::GameWorld;
using zest::testing::Lines;
using zest::testing::PlayingWorld;
using zest::testing::countLines;

namespace {

// Checks coin bags in a running game scene, from the chance of one appearing to its cut or its
// fall. Most tests switch the fruit thrower off and call SpawnCoinsBag themselves with a chosen
// value; one lets ordinary throws bring the bags. The score is set first, because it decides
// whether a call yields a bag at all. Bags and bursts are found by searching the root objects of
// the world, and coins, messages and logged lines show what a cut did.
struct Playing : PlayingWorld {
    explicit Playing(int mode = 2) : PlayingWorld(mode) {}
    std::vector<CoinBag*> bags() {
        std::vector<CoinBag*> out;
        // Objects marked destroyed may still be listed, so they are skipped. The tests rely on the
        // order of the roots: the newest bag comes last.
        for (GameObject* r : world.roots())
            if (!r->destroyed())
                if (auto* b = r->GetComponent<CoinBag>()) out.push_back(b);
        return out;
    }
    int roots(const std::string& name) {
        int n = 0;
        for (GameObject* r : world.roots()) n += (r->name() == name && !r->destroyed()) ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST(CoinBags, TheChanceByScoreAndDivisor) {
    // A bag comes when the score (30 or more) is a multiple of a whole number drawn from 5 to 10.
    struct Case {
        // For example 30 is divisible by 5, 6 and 10, giving 3, and 48 by 6 and 8, giving 2.
        int score;
        int divisors;  // how many of 5, 6, 7, 8, 9, 10 divide it
    } cases[] = {{0, 0}, {29, 0}, {30, 3}, {31, 0}, {35, 2}, {37, 0}, {40, 3}, {48, 2}, {60, 3}, {63, 2}};
    constexpr int kDraws = 1800;
    for (const Case& c : cases) {
        Playing g;
        g.gm->DeactivateFruitSpawner();
        g.gm->TTL_FRUITS_CUT = c.score;
        // No step is taken between calls, so no bag can fall away before the count.
        for (int i = 0; i < kDraws; ++i) g.gm->FS->SpawnCoinsBag(12);
        double share = double(g.bags().size()) / kDraws;
        // For 30 the expected share is 3 / 6 = 0.5. Over 1800 draws the standard deviation is
        // about 0.012, so 0.04 leaves room for more than three of them.
        EXPECT_NEAR(share, c.divisors / 6.0, 0.04) << c.score;
    }
}

TEST(CoinBags, ThrowsBringBagsAtTheFootOfTheirFruitWorthTenToNineteen) {
    Playing g;
    // 60 is divisible by 5, 6 and 10, so about half the throws bring a bag.
    g.gm->TTL_FRUITS_CUT = 60;
    std::set<int> values;
    for (int frame = 0; frame < 1200; ++frame) {
        size_t before = g.bags().size();
        g.step();
        auto bags = g.bags();
        if (bags.size() > before) {
            CoinBag* bag = bags.back();
            values.insert(bag->coinBagValue);
            Vec2 p = bag->transform().position();
            EXPECT_NEAR(p.x, g.gm->FS->lastSpawnX(), 0.3f);
            EXPECT_LT(p.y, -g.gm->ScreenBounds.y + 0.3f);
            auto* rb = bag->gameObject().GetComponent<Rigidbody2D>();
            EXPECT_GT(rb->velocity.y, 10);
            EXPECT_TRUE(p.x < 0 ? rb->velocity.x > 0 : rb->velocity.x < 0);
        }
    }
    ASSERT_GE(values.size(), 3u);
    EXPECT_GE(*values.begin(), 10);
    EXPECT_LE(*values.rbegin(), 19);
    EXPECT_GE(countLines(g.take({"sound"}), "sound:CoinBagSpawn"), 3);
}

TEST(CoinBags, ACutAddsTheCoinsShowsThemAndBurstsOneParticlePerCoin) {
    Playing g;
    g.gm->DeactivateFruitSpawner();
    // At 30 about half the calls give nothing, so the loop repeats until there are two bags, the
    // first worth 12 and the second 17.
    g.gm->TTL_FRUITS_CUT = 30;
    while (g.bags().size() < 2) g.gm->FS->SpawnCoinsBag(int(g.bags().size()) == 0 ? 12 : 17);
    g.step(20);
    auto bags = g.bags();
    g.take();
    // Two bags in one stroke: each counts and shows its own message.
    for (CoinBag* bag : bags) bag->CoinBagSliced();
    // 12 + 17; the coins count at the cut, before any step.
    EXPECT_EQ(g.gm->COINS_IN_1GAME, 29);
    EXPECT_EQ(g.gm->UIM->scoreMessages(), 2);
    EXPECT_EQ(g.gm->UIM->lastScoreMessage(), "+17");
    EXPECT_EQ(g.gm->UIM->lastScoreMessageColor(), (Color{1, 0.92156863f, 0.015686275f, 1}));
    Lines events = g.take({"analytics", "log", "sound"});
    EXPECT_EQ(countLines(events, "analytics:CoinBagsSliced"), 2);
    EXPECT_EQ(countLines(events, "log:ADDING 12 coins to the account"), 1);
    EXPECT_EQ(countLines(events, "log:ADDING 17 coins to the account"), 1);
    EXPECT_EQ(countLines(events, "sound:CoinBagSliced"), 2);
    EXPECT_EQ(g.roots("Coin Burst"), 2) << "the bursts are detached";
    // Gives the bursts a few frames to send out their particles.
    g.step(3);
    int particles = 0;
    for (GameObject* r : g.world.roots())
        if (r->name() == "Coin Burst" && !r->destroyed()) particles += int(r->GetComponent<ParticleSystem>()->particleCount());
    EXPECT_EQ(particles, 29);
    // Together with the three frames above about 0.25 s have passed.
    g.seconds(0.2f);
    EXPECT_TRUE(g.bags().empty()) << "destroyed 0.2 s after the cut";
    g.seconds(2);
    EXPECT_EQ(g.roots("Coin Burst"), 0) << "each burst removes itself once played";
    EXPECT_EQ(g.gm->COINS_IN_1GAME, 29);
}

TEST(CoinBags, AnUncutBagFallsAwaySilently) {
    Playing g;
    g.gm->DeactivateFruitSpawner();
    g.gm->TTL_FRUITS_CUT = 30;
    while (g.bags().empty()) g.gm->FS->SpawnCoinsBag(15);
    g.take();
    g.seconds(4);
    EXPECT_TRUE(g.bags().empty());
    EXPECT_EQ(g.gm->COINS_IN_1GAME, 0);
    EXPECT_EQ(countLines(g.take({"sound", "analytics"}), "sound:CoinBagSliced"), 0);
}
