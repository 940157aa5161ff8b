/*
 * Checks that tweens and sequences reach exact values at exact moments and fire their callbacks
 * the right number of times. A test makes tweens through the world's TweenSystem, moves time on
 * with play(), and then reads the target, the counters and the handle. Tests that depend on the
 * time scale or on objects being destroyed run whole world frames instead, since play() updates
 * nothing but the tweens. The easing curves are also checked on their own, without a world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/TweenSystem.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

/// Advances the tweens by `seconds` in steps of `dt` (both game and real time).
void play(World& w, float seconds, float dt = 0.125f) {
    // The default step of 1/8 s has an exact binary form, so sums of steps do not drift and a test
    // can stop right on a boundary: 0.5 s is four steps. The small allowance keeps rounding from
    // adding a step. Seconds that are not a multiple of dt are rounded up to the next whole step.
    for (float t = 0; t < seconds - 1e-6f; t += dt) w.tweens().update(dt, dt);
}

}  // namespace

TEST(Tweens, EachKindEndsAtItsValue) {
    // make starts one kind of tween and read fetches what it changed. Single numbers are put in x
    // with y at 0, so that all kinds compare as a Vec2.
    struct Case {
        const char* name;
        std::function<Tween(World&, GameObject&, float&)> make;
        std::function<Vec2(GameObject&, float&)> read;
        Vec2 expected;
    };
    const Case cases[] = {
        {"move", [](World& w, GameObject& o, float&) { return w.tweens().move(o, {3, -2}, 0.5f); },
         [](GameObject& o, float&) { return o.transform().position(); }, {3, -2}},
        {"moveY", [](World& w, GameObject& o, float&) { return w.tweens().moveY(o, 7, 0.5f); },
         [](GameObject& o, float&) { return o.transform().position(); }, {1, 7}},  // x kept (parent at 1)
        {"localMove", [](World& w, GameObject& o, float&) { return w.tweens().localMove(o, {0.3f, 0.7f}, 0.5f); },
         [](GameObject& o, float&) { return o.transform().localPosition; }, {0.3f, 0.7f}},
        {"localMoveX", [](World& w, GameObject& o, float&) { return w.tweens().localMoveX(o, -4, 0.5f); },
         [](GameObject& o, float&) { return o.transform().localPosition; }, {-4, 0}},
        {"scale", [](World& w, GameObject& o, float&) { return w.tweens().scale(o, {2, 0.1f}, 0.5f); },
         [](GameObject& o, float&) { return o.transform().localScale; }, {2, 0.1f}},
        {"scale to 0", [](World& w, GameObject& o, float&) { return w.tweens().scale(o, 0, 0.5f); },
         [](GameObject& o, float&) { return o.transform().localScale; }, {0, 0}},
        {"rotate", [](World& w, GameObject& o, float&) { return w.tweens().rotate(o, 90, 0.5f); },
         [](GameObject& o, float&) { return Vec2{o.transform().rotation(), 0}; }, {90, 0}},
        {"localRotate", [](World& w, GameObject& o, float&) { return w.tweens().localRotate(o, -30, 0.5f); },
         [](GameObject& o, float&) { return Vec2{o.transform().localRotation, 0}; }, {-30, 0}},
        {"value", [](World& w, GameObject&, float& v) { return w.tweens().value(0.1f, 0.3f, 0.5f, [&v](float x) { v = x; }); },
         [](GameObject&, float& v) { return Vec2{v, 0}; }, {0.3f, 0}},
        {"value with getter",
         [](World& w, GameObject& o, float& v) {
             // The getter supplies the start value, so it is set away from the end value 1;
             // otherwise the check halfway through could not tell movement from rest.
             v = 5;
             return w.tweens().value(o.id(), [&v] { return v; }, 1, 0.5f, [&v](float x) { v = x; });
         },
         [](GameObject&, float& v) { return Vec2{v, 0}; }, {1, 0}},
        {"vec2", [](World& w, GameObject& o, float&) {
             return w.tweens().vec2(o.id(), [&o] { return o.transform().localPosition; }, {9, 8}, 0.5f,
                                    [&o](Vec2 p) { o.transform().localPosition = p; });
         },
         [](GameObject& o, float&) { return o.transform().localPosition; }, {9, 8}},
        {"generic to", [](World& w, GameObject& o, float& v) {
             // The setter gets the eased progress itself, which ends at 1.
             return w.tweens().to(o.id(), 0.5f, [&v](float e) { v = e; });
         },
         [](GameObject&, float& v) { return Vec2{v, 0}; }, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        GameObject& parent = w.create("parent");
        // Moves the parent off the origin so that world and local positions differ. A world move
        // that wrote its goal straight into the local position would end 1 too far in x.
        parent.transform().localPosition = {1, 0};
        GameObject& o = w.create("o", &parent);
        float value = 0;
        int completed = 0;
        // OutBack runs past its goal and comes back, so the final value has to be set exactly and
        // not left to the curve.
        Tween t = c.make(w, o, value).ease(Ease::OutBack).onComplete([&] { ++completed; });
        play(w, 0.25f);
        EXPECT_TRUE(t.isActive());
        // Halfway through, OutBack stands at about 1.088 of the distance, already beyond the goal,
        // so the value differs from the expected one for every kind.
        EXPECT_NE(c.read(o, value), c.expected);
        // Brings the total to 0.625 s, one step past the 0.5 s duration: the extra time must not
        // carry the value beyond its end.
        play(w, 0.375f);
        EXPECT_EQ(c.read(o, value), c.expected);  // exactly, whatever the curve
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(t.isActive());
        // Further updates after the end must not complete the tween a second time.
        play(w, 0.5f);
        EXPECT_EQ(completed, 1);
    }
}

TEST(Tweens, ColorTweenMixesEveryChannel) {
    World w;
    Color c{1, 0, 0, 1};
    w.tweens().color({}, [&] { return c; }, Color{0, 1, 0, 0}, 1, [&](Color x) { c = x; }).ease(Ease::Linear);
    play(w, 0.5f);
    // Half of the way: red goes from 1 to 0, green from 0 to 1 and alpha from 1 to 0, so all three
    // meet at 0.5.
    EXPECT_NEAR(c.r, 0.5f, 1e-6f);
    EXPECT_NEAR(c.g, 0.5f, 1e-6f);
    EXPECT_NEAR(c.a, 0.5f, 1e-6f);
    play(w, 0.5f);
    EXPECT_EQ(c, (Color{0, 1, 0, 0}));
}

TEST(Tweens, EasingEndpointsAndShapes) {
    // Walks the enum by number, which counts on InOutBounce having the highest value; a curve
    // added after it would not be tested.
    for (int i = 0; i <= int(Ease::InOutBounce); ++i) {
        Ease e = Ease(i);
        SCOPED_TRACE(easeName(e));
        EXPECT_EQ(evaluateEase(e, 0), 0);
        EXPECT_EQ(evaluateEase(e, 1), 1);
        // Progress outside 0 to 1 is clamped, even for curves that overshoot inside the range.
        EXPECT_EQ(evaluateEase(e, -0.5f), 0);
        EXPECT_EQ(evaluateEase(e, 1.5f), 1);
        for (float t = 0.1f; t < 1; t += 0.1f) EXPECT_TRUE(std::isfinite(evaluateEase(e, t)));
    }
    struct Case { Ease ease; float t, expected; };
    // The values follow from the usual formulas. InQuad at 0.5 is 0.25 and OutQuad its mirror,
    // 0.75; InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2. InBack dips below 0 at the middle, and
    // OutBack rises above 1 by the same amount.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},       {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f},   {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.5f, 0.5f},   {Ease::InOutSine, 0.5f, 0.5f},   {Ease::InSine, 0.5f, 1 - std::sqrt(0.5f)},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InCirc, 0.6f, 0.2f},    {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(easeName(c.ease));
        EXPECT_NEAR(evaluateEase(c.ease, c.t), c.expected, 1e-5f);
    }
    float peak = 0;  // OutBack and OutElastic overshoot before settling
    for (float t = 0; t < 1; t += 0.01f) peak = std::max(peak, evaluateEase(Ease::OutElastic, t));
    EXPECT_GT(peak, 1.2f);
}

TEST(Tweens, DelayAndStartValuesTakenWhenTheTweenStarts) {
    World w;
    GameObject& o = w.create("o");
    int started = 0;
    // The start value must be read when the delay ends, not when the tween is made, so the change
    // to 6 made in between counts.
    w.tweens().localMoveX(o, 10, 1).ease(Ease::Linear).delay(0.5f).onStart([&] { ++started; });
    play(w, 0.25f);
    o.transform().localPosition.x = 6;  // moved by someone else during the delay
    // The delay ends exactly here: onStart has fired, but no time has been played yet, so x is
    // still 6.
    play(w, 0.25f);
    EXPECT_EQ(o.transform().localPosition.x, 6);
    EXPECT_EQ(started, 1);
    play(w, 0.5f);
    EXPECT_NEAR(o.transform().localPosition.x, 8, 1e-5f);  // halfway from 6
    play(w, 0.5f);
    EXPECT_EQ(o.transform().localPosition.x, 10);
    EXPECT_EQ(started, 1);
}

TEST(Tweens, LoopsRestartAndYoyo) {
    struct Case {
        // After 1.25 s the second loop is a quarter in: a restart shows 0.25, a yoyo running
        // backwards 1 - 0.25 = 0.75. With yoyo, an even number of loops ends at the start value
        // and an odd number at the goal.
        int loops;
        LoopType type;
        float midSecondLoop;  // value a quarter into the second loop
        float end;
    };
    const Case cases[] = {
        {3, LoopType::Restart, 0.25f, 1},
        {2, LoopType::Yoyo, 0.75f, 0},
        {3, LoopType::Yoyo, 0.75f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
        World w;
        float v = -1;
        int steps = 0, completed = 0;
        Tween t = w.tweens()
                      .value(0, 1, 1, [&](float x) { v = x; })
                      .ease(Ease::Linear)
                      .loops(c.loops, c.type)
                      .onStepComplete([&] { ++steps; })
                      .onComplete([&] { ++completed; });
        play(w, 1.25f);
        EXPECT_NEAR(v, c.midSecondLoop, 1e-5f);
        EXPECT_EQ(steps, 1);
        // Brings the total to one step, 0.125 s, before the end. The 0.25 s played afterwards
        // overshoot the end by a step, and the value must still be exact.
        play(w, float(c.loops) - 1.375f);  // just before the end
        EXPECT_EQ(completed, 0);
        EXPECT_TRUE(t.isActive());
        play(w, 0.25f);
        EXPECT_EQ(v, c.end);
        // The last loop counts as a step too, so onStepComplete runs as often as there are loops,
        // in addition to the one onComplete.
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(t.isActive());
    }
}

TEST(Tweens, EndlessLoopsUntilKilledWithCompletion) {
    World w;
    GameObject& title = w.create("NewHighScoreTitle");
    int completed = 0;
    Tween wobble = w.tweens().localRotate(title, 5, 0.5f).ease(Ease::Linear).loops(-1, LoopType::Yoyo).onComplete([&] { ++completed; });
    // 30.25 s are 60.5 loops of 0.5 s. Sixty finished loops are an even number, so the current one
    // runs forwards and stands at half of 5.
    play(w, 30.25f);
    EXPECT_NEAR(title.transform().localRotation, 2.5f, 1e-3f);  // half way in a forward loop
    // Half a second on, the tween is in the middle of loop 61, counted from 0, which runs
    // backwards. That sets up the complete() below.
    play(w, 0.5f);
    EXPECT_TRUE(wobble.isActive());
    EXPECT_EQ(completed, 0);
    wobble.complete();  // in a loop that plays backwards: ends at the start value
    EXPECT_FALSE(wobble.isActive());
    // An endless tween never completes by playing; complete() is what makes onComplete run, once.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(title.transform().localRotation, 0);
}

// Winding back the clock must lose or repeat no step callback and must keep the loops' odd or even
// count, on which the yoyo direction depends. The step of 1/64 s is exact in binary, so the
// 600.0625 s are hit precisely.
TEST(Tweens, EndlessLoopsKeepCountingOverLongSessions) {
    World w;
    float v = -1;
    int steps = 0;
    Tween t = w.tweens().value(0, 1, 0.25f, [&](float x) { v = x; }).ease(Ease::Linear).loops(-1, LoopType::Yoyo);
    t.onStepComplete([&] { ++steps; });
    play(w, 600.0625f, 1 / 64.0f);  // 2400 loops and a quarter of the next
    EXPECT_EQ(steps, 2400);
    EXPECT_NEAR(v, 0.25f, 1e-4f);  // loop 2400 plays forwards
    EXPECT_LT(t.elapsed(), 600);   // the clock was wound back, not the tween
}

TEST(Tweens, ShortestRotationAndFrom) {
    World w;
    GameObject& ring = w.create("ring");
    ring.transform().localRotation = 350;
    // From 350 to 0 the short way is 10 degrees up through 360, so halfway is 355. The plain
    // difference would turn back through 175.
    w.tweens().localRotate(ring, 0, 1).ease(Ease::Linear).shortestRotation();
    play(w, 0.5f);
    EXPECT_NEAR(ring.transform().localRotation, 355, 1e-4f);
    play(w, 0.5f);
    // The turn may end at 360 instead of 0, which is the same direction, so the angle is compared
    // modulo 360.
    EXPECT_NEAR(std::remainder(ring.transform().localRotation, 360.0f), 0, 1e-4f);

    GameObject& options = w.create("StartMenuOptions");
    w.tweens().scale(options, {10, 10}, 0.3f).from(Vec2{12, 12});
    EXPECT_EQ(options.transform().localScale, Vec2(12, 12));  // placed at once
    // Three steps are needed, since two give 0.25 s and the tween lasts 0.3 s.
    play(w, 0.375f);
    EXPECT_EQ(options.transform().localScale, Vec2(10, 10));
}

TEST(Tweens, SequenceWithJoinIntervalAndCallbacks) {
    World w;
    GameObject& o = w.create("o");
    std::vector<std::string> log;
    int completed = 0;
    TweenSystem& t = w.tweens();
    Sequence s = t.sequence();
    // One loop on its own clock: the move runs from 0 to 1 s with the scale joined at 0, the
    // interval lasts until 1.5 s, the callback falls there, and the second move runs until 2.5 s.
    // Two loops make 5 s.
    s.append(t.localMoveX(o, 1, 1).ease(Ease::Linear))
        .join(t.scale(o, 2, 0.5f).ease(Ease::Linear))
        .appendInterval(0.5f)
        .appendCallback([&] { log.push_back("cb " + std::to_string(o.transform().localPosition.x)); })
        .append(t.localMoveX(o, 3, 1).ease(Ease::Linear))
        .loops(2)
        .onComplete([&] { ++completed; });
    EXPECT_EQ(t.activeCount(), 1u);  // the items are driven by the sequence
    play(w, 0.5f);
    EXPECT_NEAR(o.transform().localPosition.x, 0.5f, 1e-5f);
    EXPECT_EQ(o.transform().localScale, Vec2(2, 2));
    play(w, 0.75f);  // 1.25: in the interval
    EXPECT_EQ(o.transform().localPosition.x, 1);
    EXPECT_TRUE(log.empty());
    play(w, 0.25f);  // 1.5: the callback
    // The logged position proves that the first move had fully arrived when the callback ran.
    EXPECT_EQ(log, std::vector<std::string>{"cb 1.000000"});
    play(w, 0.5f);   // 2.0: the second move chains from 1
    EXPECT_NEAR(o.transform().localPosition.x, 2, 1e-5f);
    // 0.5 s into the second loop the first move plays again from 0 to 1. Had the start been read
    // anew, it would have set out from 3.
    play(w, 1.0f);   // 3.0: second loop, restarted from the start values
    EXPECT_NEAR(o.transform().localPosition.x, 0.5f, 1e-5f);
    EXPECT_EQ(log.size(), 1u);
    // Reaches 5.0 s, the end of the second loop, with the callback run once per loop and
    // onComplete once in total.
    play(w, 2.0f);
    EXPECT_EQ(o.transform().localPosition.x, 3);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(s.isActive());
    EXPECT_EQ(t.activeCount(), 0u);
}

TEST(Tweens, YoyoAndNestedSequences) {
    World w;
    GameObject& o = w.create("o");
    TweenSystem& t = w.tweens();
    int passes = 0;
    Sequence yoyo = t.sequence();
    yoyo.append(t.localMoveX(o, 1, 1).ease(Ease::Linear)).insertCallback(0.5f, [&] { ++passes; }).loops(2, LoopType::Yoyo);
    // The second loop starts at 1 s and runs back, so 1.5 s is its middle, where the callback is
    // met for the second time.
    play(w, 1.5f);
    EXPECT_NEAR(o.transform().localPosition.x, 0.5f, 1e-5f);  // on the way back
    play(w, 0.5f);
    EXPECT_EQ(o.transform().localPosition.x, 0);
    EXPECT_EQ(passes, 2);  // a callback is passed both ways
    EXPECT_FALSE(yoyo.isActive());

    int innerDone = 0;
    Sequence inner = t.sequence();
    inner.append(t.localMoveX(o, 1, 0.5f)).append(t.localMoveX(o, 2, 0.5f)).onComplete([&] { ++innerDone; });
    Sequence outer = t.sequence();
    // inner takes 1 s and the scale 0.5 s, so one loop of outer is 1.5 s and the whole 3 s. From
    // here on inner is driven by outer, and its onComplete runs once in each of outer's loops.
    outer.append(inner).append(t.scale(o, 3, 0.5f)).loops(2);
    play(w, 1.0f);
    EXPECT_EQ(o.transform().localPosition.x, 2);
    EXPECT_EQ(innerDone, 1);
    play(w, 0.75f);  // a quarter into the second loop: everything started over
    EXPECT_GT(o.transform().localPosition.x, 0);
    EXPECT_LT(o.transform().localPosition.x, 1);
    // The restart also puts back items whose turn has not come yet: the scale returns to 1
    // although its own part of the loop is still 0.75 s away.
    EXPECT_EQ(o.transform().localScale, Vec2(1, 1));
    play(w, 1.25f);
    EXPECT_EQ(o.transform().localScale, Vec2(3, 3));
    EXPECT_EQ(innerDone, 2);
    EXPECT_FALSE(outer.isActive());
    EXPECT_FALSE(inner.isActive());
}

TEST(Tweens, ItemCallbacksInsideSequences) {
    // A title grows in, stays, shrinks away, and is switched off: nested completions fire once.
    World w;
    GameObject& title = w.create("title");
    title.transform().localScale = {0, 0};
    TweenSystem& t = w.tweens();
    int grown = 0;
    Sequence s = t.sequence();
    // Growing takes 0 to 0.5 s; the second tween's delay counts as part of the sequence, so
    // shrinking runs from 1.5 to 2 s. The inserted callback sits at 0.25 s, and the appended one
    // comes at 2 s, after the shrinking.
    s.append(t.scale(title, 1, 0.5f).onComplete([&] { ++grown; }))
        .append(t.scale(title, 0, 0.5f).delay(1))
        .insertCallback(0.25f, [&] { title.setTag("growing"); })
        .appendCallback([&] { title.SetActive(false); });
    play(w, 0.25f);
    EXPECT_EQ(title.tag(), "growing");
    play(w, 1.0f);
    EXPECT_EQ(grown, 1);
    EXPECT_EQ(title.transform().localScale, Vec2(1, 1));  // waiting in the second tween's delay
    EXPECT_TRUE(title.activeSelf());
    play(w, 0.5f);
    EXPECT_TRUE(title.activeSelf());
    EXPECT_LT(title.transform().localScale.x, 1);
    // At 2 s the last tween and the callback fall due in the same update. The scale must reach
    // exactly 0 although the callback then switches the object off.
    play(w, 0.25f);
    EXPECT_EQ(title.transform().localScale, Vec2(0, 0));
    EXPECT_FALSE(title.activeSelf());
    EXPECT_EQ(grown, 1);
}

TEST(Tweens, KillStopsWithoutCompletingUnlessAsked) {
    World w;
    GameObject& o = w.create("o");
    int completed = 0;
    Tween a = w.tweens().localMoveX(o, 10, 1).ease(Ease::Linear).onComplete([&] { ++completed; });
    play(w, 0.5f);
    a.kill();
    EXPECT_FALSE(a.isActive());
    play(w, 1);
    // kill() leaves the target where it was: half of the way to 10. The further second changes
    // nothing.
    EXPECT_NEAR(o.transform().localPosition.x, 5, 1e-5f);
    EXPECT_EQ(completed, 0);
    a.kill(true);  // dead handle: nothing
    EXPECT_EQ(completed, 0);

    Tween b = w.tweens().localMoveX(o, 20, 1).onComplete([&] { ++completed; });
    // As with object ids, a handle holds an index and something that marks the slot's earlier use,
    // so a cannot reach b through the shared slot.
    EXPECT_EQ(b.id().index, a.id().index);  // the slot is reused...
    EXPECT_FALSE(a.isActive());             // ...and the old handle stays dead
    // With true the tween first jumps to its end value and runs onComplete, although it has not
    // played for a single step.
    b.kill(true);
    EXPECT_EQ(o.transform().localPosition.x, 20);
    EXPECT_EQ(completed, 1);
}

TEST(Tweens, KilledWithTheirTarget) {
    World w;
    GameObject& bag = w.create("CoinBag");
    GameObject& other = w.create("other");
    TweenSystem& t = w.tweens();
    Tween shrink = t.scale(bag, 0, 0.18f);
    Sequence seq = t.sequence();
    // The first item moves other and the second moves bag. One item with the target is enough to
    // end the whole sequence, and it counts once in the result below.
    seq.append(t.localMoveY(other, 1, 1)).append(t.localMoveY(bag, 1, 1));
    Tween keep = t.localMoveY(other, 5, 1);
    EXPECT_EQ(t.killTarget(bag.id()), 2);  // the tween and the sequence that animates it
    EXPECT_FALSE(shrink.isActive());
    EXPECT_FALSE(seq.isActive());
    EXPECT_TRUE(keep.isActive());

    Tween fade = t.scale(bag, 0, 1);
    int applied = 0;
    // The setter does not touch bag; the id passed here is the one thing that ties the tween to
    // it, and it is enough to end the tween with the object.
    Tween custom = t.to(bag.id(), 1, [&](float) { ++applied; });
    w.Destroy(bag);
    w.frame(0.01f);  // destroyed at the end of this frame
    // The frame above may still have played the tween, as the object goes at its end. Counting
    // starts again here, so that the next frame alone is judged.
    applied = 0;
    w.frame(0.01f);
    EXPECT_FALSE(fade.isActive());
    EXPECT_FALSE(custom.isActive());
    EXPECT_EQ(applied, 0);
    EXPECT_TRUE(keep.isActive());
}

TEST(Tweens, RealTimeTweensPlayAtTimeScaleZero) {
    World w;
    GameObject& popup = w.create("popup");
    GameObject& fruit = w.create("fruit");
    // setUpdate(true) puts this tween on unscaled time. The other one keeps the default, game
    // time, and must not move during the second at scale 0.
    Tween ui = w.tweens().localMoveY(popup, 1, 0.5f).setUpdate(true);
    Tween game = w.tweens().localMoveY(fruit, 1, 0.5f);
    w.time.timeScale = 0;
    for (int i = 0; i < 60; ++i) w.frame(1 / 60.0f);
    EXPECT_EQ(popup.transform().localPosition.y, 1);
    EXPECT_FALSE(ui.isActive());
    EXPECT_EQ(fruit.transform().localPosition.y, 0);
    EXPECT_TRUE(game.isActive());
    w.time.timeScale = 0.5f;  // slowed game time: twice as long
    // At half speed 45 frames give 0.375 s of game time, short of 0.5 s. The 20 frames that follow
    // bring it to about 0.54 s.
    for (int i = 0; i < 45; ++i) w.frame(1 / 60.0f);
    EXPECT_TRUE(game.isActive());
    for (int i = 0; i < 20; ++i) w.frame(1 / 60.0f);
    EXPECT_FALSE(game.isActive());
    EXPECT_EQ(fruit.transform().localPosition.y, 1);
}

TEST(Tweens, CallbacksMayCreateAndKillTweens) {
    World w;
    TweenSystem& t = w.tweens();
    float a = 0, b = 0, c = 0;
    Tween victim = t.value(0, 1, 10, [&](float x) { c = x; });
    // Declared ahead of the callback that assigns them, so the checks after it can read them. self
    // must also outlive the step callback that uses it to kill its own tween.
    Tween second;
    Tween self;
    Tween first = t.value(0, 1, 0.25f, [&](float x) { a = x; }).onComplete([&] {
        victim.kill();
        second = t.value(0, 1, 0.25f, [&](float x) { b = x; });
        // Ends itself, with completion asked for, from within its own step callback, while the
        // system is still handling this very tween.
        self = t.value(0, 1, 1, [](float) {}).onStepComplete([&] { self.kill(true); });
        first.kill(true);  // already completing: nothing more happens
    });
    play(w, 0.25f);
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(first.isActive());
    EXPECT_FALSE(victim.isActive());
    EXPECT_TRUE(second.isActive());
    EXPECT_EQ(b, 0);  // made during the update: plays from the next one
    // 1.25 s is longer than both tweens made in the callback, 0.25 s and 1 s, so afterwards the
    // system must be empty.
    play(w, 1.25f);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(self.isActive());  // killed itself from its own callback
    EXPECT_EQ(t.activeCount(), 0u);
}

TEST(Tweens, DelayedCallAndPoolStaysFlat) {
    World w;
    TweenSystem& t = w.tweens();
    int calls = 0;
    t.delayedCall(0.5f, [&] { ++calls; });
    play(w, 0.375f);
    EXPECT_EQ(calls, 0);
    // Brings the time to exactly 0.5 s; a call falls due when its delay is reached, not a step
    // later.
    play(w, 0.125f);
    EXPECT_EQ(calls, 1);
    GameObject& o = w.create("o");
    // Warm-up: the pool may grow until it holds the most tweens alive at one time. Each round
    // plays 0.5 s, longer than its tweens last, so their slots are free again before the next.
    for (int i = 0; i < 5; ++i) {
        t.scale(o, 2, 0.25f);
        t.sequence().append(t.localMoveX(o, 1, 0.25f)).appendCallback([] {});
        play(w, 0.5f);
    }
    const size_t pool = t.poolSize();
    // Fifty more rounds of the same load. A slot that was not given back, be it a tween's, a
    // sequence's or an item's, would make the pool larger than measured above.
    for (int i = 0; i < 50; ++i) {
        t.scale(o, 2, 0.25f);
        t.sequence().append(t.localMoveX(o, 1, 0.25f)).appendCallback([] {});
        play(w, 0.5f);
    }
    EXPECT_EQ(t.poolSize(), pool);
}
