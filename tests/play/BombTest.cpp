// The bomb thrower and its bombs in the game scene: the pool, waves and their gate, explosions, the
// fuse, and the critical-strike area each bomb carries.
#include <gtest/gtest.h>

#include "../game/GameWorld.hpp"
#include "engine/render/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "game/GameManager.hpp"
#include "play/Bomb.hpp"
#include "play/BombBlast.hpp"
#include "play/BombSpawner.hpp"
#include "play/FruitCriticalStrike.hpp"
#include "play/Fruit.hpp"
#include "play/FruitSpawner.hpp"
#include "ui/UIManager.hpp"

using namespace zest;
using zest::testing::GameWorld;
using zest::testing::Lines;
using zest::testing::PlayingWorld;
using zest::testing::countLines;

namespace {

// Runs the bomb thrower in a full game scene, stepped frame by frame with the fruit thrower off.
// Tests ask for waves with spawnBomb, step until enough bombs are out, then call activateExplosion
// directly instead of moving a blade. Outcomes are read from the active flags in the pool, the
// counters on the GameManager and the text lines returned by take. Throw times are drawn at
// random, so loops wait for a number of bombs under a frame cap, and assertions check ranges.
struct Playing : PlayingWorld {
    explicit Playing(int mode) : PlayingWorld(mode) {
        gm->DeactivateFruitSpawner();  // bombs only
        // Drops the lines logged while the scene was set up, so later counts start from zero.
        take();
    }
    BombSpawner& bs() { return *gm->BS; }
    // Counts active objects, so an exploded bomb still counts until it returns to the pool: a cut
    // switches off its collider and sprite at once, but not its object.
    int out() {
        int n = 0;
        for (GameObject* b : bs().pool()) n += b->activeSelf() ? 1 : 0;
        return n;
    }
    // The index is the place in the pool, not the order of throwing.
    Bomb& bomb(size_t i) { return *bs().pool()[i]->GetComponent<Bomb>(); }
    /// Bombs that never come down again (they stay out).
    void weightless() {
        // Covers bombs still waiting in the pool too, so one call before a wave is enough for all
        // its throws.
        for (GameObject* b : bs().pool()) b->GetComponent<Rigidbody2D>()->gravityScale = 0;
    }
};

/// Records the ends of touches as "<object> exit <other>".
class ExitLog : public Behaviour {
    ZEST_COMPONENT(ExitLog)
public:
    // Not owned. Set it before the first touch can end, because the callback uses it unchecked,
    // and keep the vector alive as long as the component.
    std::vector<std::string>* log = nullptr;
    void OnTriggerExit2D(Collider2D& other) override {
        log->push_back(gameObject().name() + " exit " + other.gameObject().name());
    }
};

}  // namespace

TEST(Bombs, ThePoolIsSixBombsMadeOnceAndSwitchedOff) {
    Playing g(1);
    ASSERT_EQ(g.bs().pool().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        GameObject* b = g.bs().pool()[i];
        EXPECT_EQ(b->name(), "Bomb " + std::to_string(i));
        EXPECT_EQ(b->parent(), &g.bs().gameObject());
        EXPECT_TRUE(b->CompareTag("bomb"));
        EXPECT_FALSE(b->activeSelf());
        // The explosion comes first; the critical-strike area sits on an untagged child.
        ASSERT_NE(b->child(0), nullptr);
        EXPECT_NE(b->child(0)->GetComponent<Animator>(), nullptr);
        auto* area = b->GetComponentInChildren<FruitCriticalStrike>(true);
        ASSERT_NE(area, nullptr);
        EXPECT_NE(&area->gameObject(), b);
        EXPECT_FALSE(area->gameObject().CompareTag("bomb"));
    }
    // Ids are compared instead of pointers, since a remade object could land on an old address.
    std::vector<ObjectId> ids;
    for (GameObject* b : g.bs().pool()) ids.push_back(b->id());
    g.bs().spawnBomb(3);
    g.seconds(6);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(g.bs().pool()[i]->id(), ids[i]) << "reused, never remade";
}

TEST(Bombs, AWaveThrowsItsBombsOneByOneFromTheBottomEdgeTowardTheMiddle) {
    Playing g(1);
    g.bs().spawnBomb(3);
    std::vector<double> thrownAt;
    int wasOut = 0;
    // At 60 steps a second the cap is 6 s; the loop leaves as soon as the third throw is seen.
    for (int frame = 0; frame < 360 && thrownAt.size() < 3; ++frame) {
        g.step();
        // A rise in the count marks a throw. The position is read in that same frame, so the bomb
        // is still within 0.2 of the bottom edge.
        if (g.out() > wasOut) {
            thrownAt.push_back(g.world.time.time);
            GameObject* b = g.bs().lastBomb();
            ASSERT_NE(b, nullptr);
            Vec2 p = b->transform().position();
            auto* rb = b->GetComponent<Rigidbody2D>();
            EXPECT_LE(std::abs(p.x), g.gm->ScreenBounds.x);
            EXPECT_LT(p.y, -g.gm->ScreenBounds.y + 0.2f);
            EXPECT_GT(rb->velocity.y, 5.5f);
            // The sideways speed must have the opposite sign to the position: a bomb at x = 2 has
            // to move left.
            EXPECT_TRUE(p.x > 0 ? rb->velocity.x < 0 : rb->velocity.x > 0) << p.x;
        }
        // Updated every frame, also when the count falls. Otherwise a bomb that drops out, taking
        // the count from 2 to 1, would hide the next throw back to 2.
        wasOut = g.out();
    }
    ASSERT_EQ(thrownAt.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        // Gaps lie between 0.2 and 1.5 s. The lower bound allows for rounding, the upper for one
        // more frame, as a throw can only happen on a step: 1.5 + 0.0167 = 1.5167 s.
        EXPECT_GE(thrownAt[i] - thrownAt[i - 1], 0.2 - 1e-3);
        EXPECT_LE(thrownAt[i] - thrownAt[i - 1], 1.5 + 1 / 60.0);
    }
    Lines sounds = g.take({"sound"});
    EXPECT_EQ(countLines(sounds, "sound:Throw-bomb"), 3);
    EXPECT_EQ(countLines(sounds, "sound:Bomb-fuse"), 3);
}

TEST(Bombs, TheGateAndGameOver) {
    {   // gate closed: nothing starts
        Playing g(1);
        g.gm->DeactivateBombSpawner();
        g.bs().spawnBomb(2);
        g.seconds(4);
        EXPECT_EQ(countLines(g.take({"sound"}), "sound:Throw-bomb"), 0);
    }
    {   // a wave under way goes on after the game has ended
        Playing g(1);
        g.bs().spawnBomb(3);
        // No frame has run since spawnBomb, so a wave counts as under way from that call, not from
        // its first throw.
        g.gm->GameOver();
        g.seconds(6);
        EXPECT_EQ(countLines(g.take({"sound"}), "sound:Throw-bomb"), 3);
    }
    {   // a wave that would begin after the end throws nothing, even with the gate open
        Playing g(1);
        g.gm->GameOver();
        // Opened by hand so that only the ended game can be what holds the wave back.
        g.gm->ActivateBombSpawner();
        g.bs().spawnBomb(3);
        g.seconds(6);
        EXPECT_EQ(countLines(g.take({"sound"}), "sound:Throw-bomb"), 0);
    }
}

TEST(Bombs, WithSixOutTheRestOfAWaveIsSkipped) {
    Playing g(1);
    g.weightless();
    g.bs().spawnBomb(8);
    // Long enough for eight gaps of at most 1.5 s, 12 s in all, so the two surplus bombs have had
    // their turn.
    g.seconds(14);
    EXPECT_EQ(g.out(), 6);
    // The wave has finished; it does not linger until a bomb comes free.
    EXPECT_EQ(g.bs().runningWaves(), 0);
    EXPECT_EQ(countLines(g.take({"sound"}), "sound:Throw-bomb"), 6);
}

TEST(Bombs, ACutExplodesTheBombWhereItHangsStopsEveryWaveAndReturnsItASecondLater) {
    Playing g(1);
    g.gm->TTL_FRUITS_CUT = 25;
    g.weightless();
    g.bs().spawnBomb(3);
    // A second wave, to show that one cut stops them all and not just the wave that threw the
    // bomb.
    g.bs().spawnBomb(3);
    for (int i = 0; i < 200 && g.out() == 0; ++i) g.step();
    ASSERT_EQ(g.out(), 1);
    GameObject* obj = g.bs().lastBomb();
    Bomb& bomb = *obj->GetComponent<Bomb>();
    // Lets the bomb travel a little. It still has its throwing speed and no gravity, so standing
    // still after the cut can only come from the explosion.
    g.step(5);
    Vec2 cutAt = obj->transform().position();
    g.gm->DeactivateBombSpawner();  // the lowered score may ask for a new wave: keep it out
    ASSERT_EQ(g.bs().runningWaves(), 2);
    const int outAtCut = g.out();  // weightless: they stay out
    // The next four checks run without a step: waves, collider, sprite and flag must all change
    // inside this call.
    g.bs().activateExplosion(bomb);
    EXPECT_EQ(g.bs().runningWaves(), 0);
    EXPECT_FALSE(bomb.BombCollider->enabled());
    EXPECT_FALSE(bomb.BombSpriteRenderer->enabled());
    EXPECT_TRUE(bomb.exploded());
    g.step(10);
    EXPECT_EQ(obj->transform().position(), cutAt) << "frozen where it was cut";
    EXPECT_EQ(obj->child(0)->GetComponent<Animator>()->currentStateName(), "Explode");
    // 25 less the 10 points a cut bomb costs.
    EXPECT_EQ(g.gm->TTL_FRUITS_CUT, 15);
    EXPECT_EQ(g.gm->UIM->lastScoreMessage(), "-10");
    Lines shakes = g.take({"shake"});
    ASSERT_FALSE(shakes.empty());
    EXPECT_EQ(shakes.front(), "shake:start,0.500000,0.500000");
    EXPECT_TRUE(obj->activeSelf());
    // With the ten frames above this makes about 1.07 s since the cut, just past the 1 s return.
    g.seconds(0.9f);
    EXPECT_FALSE(obj->activeSelf()) << "back in the pool 1 s after the cut";
    g.seconds(5);
    // Only the cut bomb has gone back. With two out at the cut, one must remain.
    EXPECT_EQ(g.out(), outAtCut - 1) << "the stopped waves throw nothing more";
}

TEST(Bombs, TwoBombsCutInOneStrokeEachReport) {
    Playing g(1);
    g.gm->TTL_FRUITS_CUT = 50;
    g.weightless();
    g.bs().spawnBomb(2);
    for (int i = 0; i < 400 && g.out() < 2; ++i) g.step();
    ASSERT_EQ(g.out(), 2);
    // No step between the two cuts, so they fall in the same frame and neither may swallow the
    // other's report: 50 - 10 - 10 = 30.
    g.bs().activateExplosion(g.bomb(0));
    g.bs().activateExplosion(g.bomb(1));
    EXPECT_EQ(g.gm->TTL_FRUITS_CUT, 30);
    EXPECT_EQ(g.gm->UIM->scoreMessages(), 2);
    Lines sounds = g.take({"sound"});
    EXPECT_EQ(countLines(sounds, "sound:menu-bomb"), 2);
    g.seconds(1.1f);
    EXPECT_EQ(g.out(), 0);
    EXPECT_EQ(g.world.camera.position, (Vec2{0, 0}));
}

TEST(Bombs, TheFuseFallsSilentDuringAPauseAndAnUncutBombCostsNothing) {
    Playing g(0);
    g.gm->TTL_FRUITS_CUT = 7;
    g.bs().spawnBomb(1);
    for (int i = 0; i < 120 && g.out() == 0; ++i) g.step();
    ASSERT_EQ(g.out(), 1);
    AudioSource* fuse = g.bs().lastBomb()->GetComponent<Bomb>()->BombFuse;
    ASSERT_NE(fuse, nullptr);
    EXPECT_TRUE(fuse->isPlaying());
    g.gm->PauseGame();
    // The fuse follows the pause on the next step, not inside PauseGame; resuming works the same
    // way.
    g.step();
    EXPECT_FALSE(fuse->isPlaying());
    g.gm->ResumeGame();
    g.step();
    EXPECT_TRUE(fuse->isPlaying());
    g.seconds(4);
    EXPECT_EQ(g.out(), 0) << "fell below the line";
    EXPECT_FALSE(g.gm->GAMEOVER);
    EXPECT_EQ(g.gm->TTL_FRUITS_CUT, 7);
}

TEST(Bombs, ABombLeavingPlayEndsTheTouchOfTheFruitInItsAreaSoItsNextCutIsNoCriticalStrike) {
    // The ways a touch can end without the two circles moving apart.
    enum class How { FallsOut, ExplodedAndReturned, Destroyed, FruitBackInItsPool };
    for (How how : {How::FallsOut, How::ExplodedAndReturned, How::Destroyed, How::FruitBackInItsPool}) {
        SCOPED_TRACE(int(how));
        std::vector<std::string> log;  // outlives the world, whose teardown still ends touches
        Playing g(1);
        // The height below which a bomb goes back to the pool.
        const float line = g.gm->ScreenBounds.y - 10;
        GameObject* bomb = g.bs().pool()[0];
        // This case destroys its bomb, so it makes one of its own and leaves the pooled bombs
        // alone.
        if (how == How::Destroyed) bomb = &g.world.Instantiate(*g.bs().bombPref, &g.bs().gameObject());
        bomb->SetActive(true);
        bomb->GetComponent<Rigidbody2D>()->gravityScale = 0;
        bomb->transform().setPosition({0, line + 0.5f});
        GameObject* area = bomb->find("Critical Strike Area");
        ASSERT_NE(area, nullptr);
        area->AddComponent<ExitLog>().log = &log;
        Fruit* fruit = g.gm->FS->getPooledFruit();
        fruit->gameObject().AddComponent<ExitLog>().log = &log;
        fruit->body()->gravityScale = 0;
        // Inside the critical-strike area (1.3 + 0.55), outside the bomb's own circle (0.45 + 0.55).
        fruit->transform().setPosition({1.2f, line + 0.5f});
        g.step(3);
        ASSERT_TRUE(fruit->FruitNearBomb);
        ASSERT_TRUE(log.empty());

        switch (how) {
        case How::FallsOut:  // the fruit stays above the line, inside the area
            // Just 0.01 under the line. The fruit is then about 1.3 away, still inside the area,
            // so the exit comes from the bomb being switched off and not from distance.
            bomb->transform().setPosition({0, line - 0.01f});
            g.step();
            ASSERT_FALSE(bomb->activeSelf());
            break;
        case How::ExplodedAndReturned:  // its area stays on while it hangs exploded
            g.bs().activateExplosion(*bomb->GetComponent<Bomb>());
            g.step();
            ASSERT_TRUE(fruit->FruitNearBomb);
            g.seconds(1.1f);
            ASSERT_FALSE(bomb->activeSelf());
            break;
        case How::Destroyed:
            g.world.Destroy(*bomb);
            g.step();
            break;
        case How::FruitBackInItsPool:
            // No step follows, so both exits must be reported before ResetFruit returns.
            fruit->ResetFruit();
            break;
        }
        const std::string name = fruit->gameObject().name();
        // The order in which the two sides are told is left open; sorting puts the area's line
        // first. Comparing the whole list also catches a repeated exit.
        std::sort(log.begin(), log.end());
        EXPECT_EQ(log, (std::vector<std::string>{"Critical Strike Area exit " + name, name + " exit Critical Strike Area"}))
            << "both sides, once";
        EXPECT_FALSE(fruit->FruitNearBomb);

        // The fruit's next cut, in this life or the next, is an ordinary one.
        if (how == How::FruitBackInItsPool) {
            fruit = g.gm->FS->getPooledFruit();
            fruit->body()->gravityScale = 0;
            fruit->transform().setPosition({1.2f, line + 0.5f});
            // Off before the step, so the fruit put back in the same spot starts its new life with
            // no area to touch.
            bomb->SetActive(false);
            g.step();
        }
        EXPECT_FALSE(fruit->FruitNearBomb);
        const int score = g.gm->TTL_FRUITS_CUT;
        g.take();
        fruit->FruitSliced({1, 0}, 1);
        EXPECT_EQ(g.gm->TTL_FRUITS_CUT, score + 1);
        EXPECT_EQ(g.gm->CRITICAL_FRUIT_SLICED_1GAME, 0);
        EXPECT_EQ(countLines(g.take({"log"}), "log:CRITICAL STRIKE"), 0);
    }
}

TEST(Bombs, EachCutSetsOffItsOwnBlastThatVibratesAndJoltsOnlyTheDrawnView) {
    Playing g(1);
    g.gm->TTL_FRUITS_CUT = 50;
    g.weightless();
    g.bs().spawnBomb(2);
    for (int i = 0; i < 400 && g.out() < 2; ++i) g.step();
    ASSERT_EQ(g.out(), 2);
    ASSERT_EQ(g.bs().blasts.size(), 3u);
    g.take();
    g.bs().activateExplosion(g.bomb(0));
    g.bs().activateExplosion(g.bomb(1));
    EXPECT_TRUE(g.bs().blasts[0]->playing());
    EXPECT_TRUE(g.bs().blasts[1]->playing()) << "a second cut takes a free blast";
    EXPECT_FALSE(g.bs().blasts[2]->playing());
    EXPECT_EQ(g.bs().blasts[1]->transform().position(), g.bomb(1).transform().position());
    EXPECT_EQ(g.take({"vibrate"}), (Lines{"vibrate:320", "vibrate:320"}));
    // Three frames are 0.05 s, so any movement seen here belongs to the jolt and not to the later
    // shake.
    g.step(3);
    EXPECT_NE(g.world.camera.viewOffset, (Vec2{0, 0})) << "the jolt";
    EXPECT_EQ(g.world.camera.position, (Vec2{0, 0})) << "the game's shake starts 0.2 s later; the jolt never moves it";
    g.seconds(1);
    EXPECT_FALSE(g.bs().blasts[0]->playing());
    EXPECT_EQ(g.world.camera.viewOffset, (Vec2{0, 0})) << "back at rest";
}
