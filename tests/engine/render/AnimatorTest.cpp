// Animator: keyframes sampled at times, setters on child paths, trigger and exit-time transitions,
// triggers waiting until consumed, and the reset when an animated object is switched on again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/AnimationSetters.hpp"
#include "engine/render/Animator.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

std::vector<float> gRecorded;  // values the recording setter received last
void recordValues(GameObject&, const float* v, int count) { gRecorded.assign(v, v + count); }

using Clip = std::shared_ptr<AnimationClip>;

/// A clip of `length` seconds moving the object's x from 0 to 10.
Clip slide(const char* name, float length, bool loop = false) {
    auto c = std::make_shared<AnimationClip>(name, length, loop);
    c->track("", anim::localPosition, 1).key(0, {0}).key(length, {10});
    return c;
}

class Animators : public ::testing::Test {
protected:
    Animators() : root(world.create("Root")), child(world.create("Mark", &world.create("Panel", &root))) {}
    Animator& animator() { return root.AddComponent<Animator>(); }
    void frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) world.frame(dt);
    }
    World world;
    GameObject& root;
    GameObject& child;
};

}  // namespace

TEST_F(Animators, PlaySamplesKeyframesAtTimesOnSelfAndChildPaths) {
    auto clip = std::make_shared<AnimationClip>("Show", 1.0f);
    clip->track("", anim::localPosition, 2).key(0, {0, 0}).key(1, {10, -20});
    clip->track("Panel/Mark", anim::active, 1, AnimationClip::Interpolation::Step).key(0, {0}).key(0.5f, {1});
    clip->track("Panel", recordValues, 3).key(0, {1, 2, 3}).key(0.5f, {3, 2, 1}).key(1, {3, 2, 1});
    clip->track("Panel/Mark", anim::spriteAlpha, 1).key(0, {1}).key(1, {0});
    child.AddComponent<SpriteRenderer>();
    Animator& a = animator();
    a.addState("Idle");
    a.addState("Show", clip);
    a.Play("Show");

    struct Step {
        float x, y;
        bool markOn;
        std::vector<float> recorded;
        float alpha;
    };
    const Step steps[] = {
        {0, 0, false, {1, 2, 3}, 1},         // the frame of Play shows time 0
        {2.5f, -5, false, {2, 2, 2}, 0.75f},  // 0.25 s
        {5, -10, true, {3, 2, 1}, 0.5f},      // 0.5 s: the step track switches on
        {7.5f, -15, true, {3, 2, 1}, 0.25f},
        {10, -20, true, {3, 2, 1}, 0},
        {10, -20, true, {3, 2, 1}, 0},        // held at the end
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        frames(1);
        const Step& s = steps[i];
        EXPECT_NEAR(root.transform().localPosition.x, s.x, 1e-5);
        EXPECT_NEAR(root.transform().localPosition.y, s.y, 1e-5);
        EXPECT_EQ(child.activeSelf(), s.markOn);
        EXPECT_EQ(gRecorded, s.recorded);
        EXPECT_NEAR(child.GetComponent<SpriteRenderer>()->color.a, s.alpha, 1e-5);
    }
    EXPECT_TRUE(a.isInState("Show"));
    EXPECT_NEAR(a.normalizedTime(), 1.25f, 1e-5);
}

TEST_F(Animators, LoopingClipWrapsAndNormalizedTimeCountsLoops) {
    Animator& a = animator();
    a.addState("Spin", slide("Spin", 1.0f, true));
    frames(7);  // default state entered on the first frame at time 0, then 6 × 0.25 s
    EXPECT_TRUE(a.isInState("Spin"));
    EXPECT_NEAR(a.normalizedTime(), 1.5f, 1e-5);
    EXPECT_NEAR(root.transform().localPosition.x, 5, 1e-5);
}

TEST_F(Animators, TriggerTransitionsAreTakenAndConsumed) {
    Animator& a = animator();
    std::vector<std::string> entered;
    a.onStateEnter = [&](Animator&, const Animator::State& s) { entered.push_back(s.name); };
    a.addState("Idle").onTrigger("LifeCross", "Cross").onTrigger("Other", "Nowhere");
    a.addState("Cross", slide("Cross", 1.0f));
    frames(1);
    EXPECT_EQ(a.currentStateName(), "Idle");
    a.SetTrigger("LifeCross");
    EXPECT_TRUE(a.isTriggerSet("LifeCross"));
    frames(1);
    EXPECT_TRUE(a.isInState("Cross"));
    EXPECT_FALSE(a.isTriggerSet("LifeCross"));
    EXPECT_NEAR(a.normalizedTime(), 0, 1e-6);  // entered this frame
    a.SetTrigger("LifeCross");  // no transition out of Cross on it: waits
    frames(2);
    EXPECT_TRUE(a.isInState("Cross"));
    EXPECT_TRUE(a.isTriggerSet("LifeCross"));
    a.ResetTrigger("LifeCross");
    EXPECT_FALSE(a.isTriggerSet("LifeCross"));
    EXPECT_EQ(entered, (std::vector<std::string>{"Idle", "Cross"}));
}

TEST_F(Animators, ExitTimeTransitionsCarryTheRestOfTheFrameAndTriggersWaitForTheirState) {
    Animator& a = animator();
    a.addState("Enter", slide("Enter", 1.0f)).then("Shown");
    a.addState("Shown", slide("Shown", 2.0f)).onTrigger("ContinueExit", "Exit");
    a.addState("Exit", slide("Exit", 0.5f)).then("Gone", 1);
    a.addState("Gone");
    a.Play("Enter");
    a.SetTrigger("ContinueExit");  // set early: Enter has no use for it, Shown will take it
    frames(1);
    EXPECT_TRUE(a.isInState("Enter"));
    EXPECT_TRUE(a.isTriggerSet("ContinueExit"));
    frames(3, 0.3f);  // 0.9 s
    EXPECT_TRUE(a.isInState("Enter"));
    frames(1, 0.3f);  // 1.2 s: Enter ends at 1.0, Shown takes the waiting trigger at once
    EXPECT_TRUE(a.isInState("Exit"));
    EXPECT_FALSE(a.isTriggerSet("ContinueExit"));
    frames(1, 0.3f);
    EXPECT_NEAR(a.stateTime(), 0.3f, 1e-5);
    frames(1, 0.3f);  // Exit (0.5 s) ends 0.1 s into this frame
    EXPECT_TRUE(a.isInState("Gone"));

    // Carry: without a waiting trigger the next state starts with the time beyond the exit.
    Animator& b = world.create("b").AddComponent<Animator>();
    b.addState("A", slide("A", 1.0f)).then("B");
    b.addState("B", slide("B", 1.0f));
    frames(6);  // entered at 0, then 1.25 s
    EXPECT_TRUE(b.isInState("B"));
    EXPECT_NEAR(b.stateTime(), 0.25f, 1e-5);
}

TEST_F(Animators, InactiveAnimatorIgnoresTriggersAndRestartsFromTheDefaultState) {
    Animator& a = animator();
    a.addState("Idle").onTrigger("LifeCross", "Cross");
    a.addState("Cross", slide("Cross", 1.0f));
    a.SetTrigger("LifeCross");
    frames(2);
    EXPECT_TRUE(a.isInState("Cross"));

    root.SetActive(false);
    a.SetTrigger("LifeCross");
    a.Play("Cross");
    root.SetActive(true);
    EXPECT_FALSE(a.isTriggerSet("LifeCross"));
    frames(1);
    EXPECT_TRUE(a.isInState("Idle"));
}

TEST_F(Animators, UnknownStatesAndMissingTargetsAreReported) {
    std::vector<std::string> errors;
    world.log.setTap([&](std::string_view text, bool error) {
        if (error) errors.emplace_back(text);
    });
    auto clip = std::make_shared<AnimationClip>("Bad", 1.0f);
    clip->track("Panel/Nope", anim::localScale, 1).key(0, {2});
    clip->track("", anim::localScale, 1).key(0, {3});
    Animator& a = animator();
    a.addState("Idle");
    a.addState("Bad", clip);
    a.Play("Missing");
    EXPECT_EQ(errors.size(), 1u);
    a.Play("Bad");
    frames(2);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("Panel/Nope"), std::string::npos);
    EXPECT_FLOAT_EQ(root.transform().localScale.x, 3);  // the other tracks still play
}
