// The blade's press rules: the first frame never cuts, the combo window and its counts, pauses,
// the mouse, the threshold, and the trail copy. Every rule test runs with the swept cut on and off.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Canvas.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/ui/Image.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/core/World.hpp"
#include "play/BladeManager.hpp"

using namespace zest;

namespace {

constexpr float kFrame = 1 / 60.0f;

/// Counts the blade's contacts with it (a stand-in for a fruit: tag "fruit", no cut of its own).
class Target : public Behaviour {
    ZEST_COMPONENT(Target)
public:
    int hits = 0;
    void OnTriggerEnter2D(Collider2D& other) override {
        if (other.gameObject().GetComponent<BladeManager>()) ++hits;
    }
};

class Blade : public ::testing::TestWithParam<bool> {
protected:
    Blade() {
        world.physics().gravity = {};
        GameObject& b = world.create("Blade");
        b.transform().localPosition = {-8, -4};
        auto& rb = b.AddComponent<Rigidbody2D>();
        rb.bodyType = BodyType::Kinematic;
        b.AddComponent<CircleCollider2D>(0.3f, true);
        blade = &b.AddComponent<BladeManager>();
        trailTemplate = &world.createTemplate("Trail");
        otherTrail = &world.createTemplate("Other Trail");
        blade->bladeFXPref = trailTemplate;
        step();  // Start: multi-touch off, the sweep setting
        world.physics().sweepKinematic = GetParam();
    }

    Target& target(Vec2 at, float radius = 0.4f) {
        GameObject& o = world.create("Fruit");
        o.setTag("fruit");
        o.transform().localPosition = at;
        o.AddComponent<Rigidbody2D>().gravityScale = 0;
        o.AddComponent<CircleCollider2D>(radius, true);
        return o.AddComponent<Target>();
    }
    Vec2 pixel(Vec2 worldPoint) const { return world.camera.WorldToScreenPoint(worldPoint); }
    void touch(TouchPhase phase, Vec2 at) { world.input.queueTouch(0, phase, pixel(at)); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.frame(kFrame);
    }
    /// Moves the pressed finger in straight steps to `to` over `frames` frames, slowly enough that
    /// a physics step sees the circle over everything on the way.
    void moveAlong(Vec2 from, Vec2 to, int frames) {
        for (int i = 1; i <= frames; ++i) {
            touch(TouchPhase::Moved, Vec2::lerp(from, to, float(i) / float(frames)));
            step();
        }
    }
    void moveAlongWith(int finger, Vec2 from, Vec2 to, int frames) {
        for (int i = 1; i <= frames; ++i) {
            world.input.queueTouch(finger, TouchPhase::Moved, pixel(Vec2::lerp(from, to, float(i) / float(frames))));
            step();
        }
    }
    /// Press at `from`, then move to `to` (still pressed).
    void drag(Vec2 from, Vec2 to, int frames) {
        touch(TouchPhase::Began, from);
        step();
        moveAlong(from, to, frames);
    }
    bool circleOn() const { return blade->cuttingCircle()->enabled(); }

    World world;
    BladeManager* blade = nullptr;
    GameObject* trailTemplate = nullptr;
    GameObject* otherTrail = nullptr;
};

TEST_P(Blade, TheFirstFrameOfAPressNeverCutsHoweverFarTheBladeJumps) {
    Target& t = target({3, 0});
    touch(TouchPhase::Began, {3, 0});  // right on the fruit, far from where the blade stood
    step();
    EXPECT_TRUE(blade->pressing);
    EXPECT_EQ(blade->bladeVelocity, 0.0f);
    EXPECT_FALSE(circleOn());
    EXPECT_NEAR(blade->transform().position().x, 3, 1e-4);
    EXPECT_NEAR(blade->transform().position().y, 0, 1e-4);
    step(5);  // held still: speed 0, the circle stays off
    EXPECT_EQ(t.hits, 0);
    ASSERT_NE(blade->trail(), nullptr);
    EXPECT_EQ(blade->trail()->parent(), &blade->gameObject());
}

TEST_P(Blade, MovingFasterThanTheThresholdCutsAndStoppingSwitchesTheCircleOff) {
    Target& t = target({0, 0});
    drag({-2, 0}, {2, 0}, 16);
    EXPECT_TRUE(circleOn());
    EXPECT_GT(blade->direction().x, 0.99f);
    step(2);
    EXPECT_EQ(t.hits, 1);
    EXPECT_FALSE(circleOn()) << "a held, unmoving finger must not cut";
    EXPECT_EQ(blade->direction(), (Vec2{0, 0}));
}

TEST_P(Blade, ComboCountsOneTwoThreeInsideTheWindowAndZeroAfterIt) {
    // Fruits on a line; the blade crosses one per move. Counts are read right after each cut.
    for (float x : {-3.0f, 0.0f, 3.0f, 6.0f}) target({x, 0}, 0.3f);
    touch(TouchPhase::Began, {-4.5f, 0});
    step();
    std::vector<int> counts;
    for (float x : {-4.5f, -1.5f, 1.5f}) {
        moveAlong({x, 0}, {x + 3, 0}, 8);
        counts.push_back(blade->fruitCutInASlash());
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(blade->FruitComboCutter);
    step(20);  // 0.6 s after the press the window closes
    EXPECT_FALSE(blade->FruitComboCutter);
    EXPECT_EQ(blade->fruitCutInASlash(), 0);
    moveAlong({4.5f, 0}, {7.5f, 0}, 8);
    EXPECT_EQ(blade->fruitCutInASlash(), 0) << "a cut after the window counts 0";
}

TEST_P(Blade, TheFirstPressClosesTheWindowOfASecondPressSoonAfterIt) {
    touch(TouchPhase::Began, {0, 0});
    step(12);  // 0.2 s
    touch(TouchPhase::Ended, {0, 0});
    step(6);
    touch(TouchPhase::Began, {0, 1});  // 0.3 s after the first press
    step(19);                          // 0.62 s after the first press
    EXPECT_FALSE(blade->FruitComboCutter) << "the first press's routine closes the window";
    step(20);  // the second press's routine closes an already closed window
    EXPECT_FALSE(blade->FruitComboCutter);
}

TEST_P(Blade, AReleaseZeroesTheCountButANewPressInsideTheWindowCountsOnFromOne) {
    target({0, 0}, 0.3f);
    Target& second = target({0, 3}, 0.3f);
    drag({-1, 0}, {1, 0}, 6);
    ASSERT_EQ(blade->fruitCutInASlash(), 1);
    touch(TouchPhase::Ended, {1, 0});
    step();
    EXPECT_EQ(blade->fruitCutInASlash(), 0);
    EXPECT_TRUE(blade->FruitComboCutter) << "a release leaves the window open";
    EXPECT_EQ(blade->trail(), nullptr) << "the trail copy goes at the release";
    drag({-1, 3}, {1, 3}, 6);
    EXPECT_EQ(second.hits, 1);
    EXPECT_EQ(blade->fruitCutInASlash(), 1);
}

TEST_P(Blade, ASpeedExactlyAtTheThresholdKeepsTheCircleAsItWas) {
    const Vec2 a{0, 0}, b{0.37f, 0.21f};
    touch(TouchPhase::Began, a);
    step();
    touch(TouchPhase::Moved, b);
    step();
    ASSERT_TRUE(circleOn());
    blade->minSliceVelocity = blade->bladeVelocity;  // |b − a|, the same length both ways
    touch(TouchPhase::Moved, a);
    step();
    EXPECT_EQ(blade->bladeVelocity, blade->minSliceVelocity);
    EXPECT_TRUE(circleOn()) << "equal speed keeps the circle on";
    touch(TouchPhase::Stationary, a);
    step();
    EXPECT_FALSE(circleOn());
    touch(TouchPhase::Moved, b);
    step();
    EXPECT_FALSE(circleOn()) << "equal speed keeps the circle off";
}

TEST_P(Blade, AMouseClickShorterThanAFrameBeginsAndEndsAPress) {
    world.input.queueMousePosition(pixel({1, 1}));
    world.input.queueMouseButton(0, true);
    world.input.queueMouseButton(0, false);
    step();
    EXPECT_FALSE(blade->pressing);
    EXPECT_TRUE(blade->FruitComboCutter) << "the press did begin";
    EXPECT_EQ(blade->trail(), nullptr);
    step(3);
    EXPECT_FALSE(blade->pressing) << "no blade left pressed with the button up";
}

TEST_P(Blade, ABladeShopChoiceDuringAPressShowsFromTheNextPress) {
    touch(TouchPhase::Began, {0, 0});
    step();
    GameObject* first = blade->trail();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "Trail(Clone)");
    blade->bladeFXPref = otherTrail;
    touch(TouchPhase::Moved, {1, 0});
    step();
    EXPECT_EQ(blade->trail(), first) << "the live copy stays until the release";
    touch(TouchPhase::Ended, {1, 0});
    step();
    touch(TouchPhase::Began, {1, 0});
    step();
    ASSERT_NE(blade->trail(), nullptr);
    EXPECT_EQ(blade->trail()->name(), "Other Trail(Clone)");
}

TEST_P(Blade, ATouchThatBeginsOnTheInterfaceStartsNoPressUntilEveryFingerHasLeft) {
    GameObject& canvas = world.create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& button = world.create("Button", &canvas);
    button.AddComponent<RectTransform>().place({0, 0}, {0, 0}, {300, 300});  // lower-left corner
    button.AddComponent<Image>();
    Target& t = target({0, 0});

    world.input.queueTouch(0, TouchPhase::Began, {150, 150});
    step();
    EXPECT_FALSE(blade->pressing);
    EXPECT_FALSE(blade->interactive());
    moveAlongWith(0, {-2, 0}, {2, 0}, 8);  // the same finger sweeps across the field
    EXPECT_FALSE(blade->pressing);
    EXPECT_EQ(t.hits, 0);
    // A second finger on the field while the first still rests: still nothing.
    world.input.queueTouch(1, TouchPhase::Began, pixel({0, 2}));
    step();
    EXPECT_FALSE(blade->pressing);
    touch(TouchPhase::Ended, {2, 0});
    world.input.queueTouch(1, TouchPhase::Ended, pixel({0, 2}));
    step(2);
    EXPECT_TRUE(blade->interactive()) << "no finger left on the screen";
    drag({-2, 0}, {2, 0}, 16);
    EXPECT_EQ(t.hits, 1);
}

TEST_P(Blade, SwitchingTheBladeOnEndsThePress) {
    touch(TouchPhase::Began, {0, 0});
    step();
    blade->gameObject().SetActive(false);
    blade->gameObject().SetActive(true);
    EXPECT_FALSE(blade->pressing);
    EXPECT_EQ(blade->trail(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(SweepOnAndOff, Blade, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "swept" : "stepped"; });

// [SECTION] the swept cut

class SweptBlade : public Blade {};

// The blade's count of the fruits of this press shows every cut it handed over, whether physics
// reported the contact or the blade found it on the stretch no step had seen. (A swipe released
// right after its jump is played through the simulator in ModeChoiceFlowTest.)

TEST_P(SweptBlade, AJumpThatStopsDeadStillCutsWhatItCrossedAtEveryStepAlignment) {
    // The finger jumps, then rests: the circle goes off in the next frame, which may come before
    // any physics step has seen the jump.
    for (int offset = 0; offset < 6; ++offset) {
        Target& t = target({0, 2.0f * float(offset) - 5}, 0.4f);
        const float y = t.transform().position().y;
        step(offset);
        touch(TouchPhase::Began, {-6, y});
        step();
        touch(TouchPhase::Moved, {6, y});
        step();
        step(3);  // resting
        EXPECT_EQ(blade->fruitCutInASlash(), GetParam() ? 1 : 0) << "offset " << offset;
        touch(TouchPhase::Ended, {6, y});
        step();
        t.gameObject().SetActive(false);
        step(42 - offset);  // 48 frames a round: the next round starts at the same step phase
    }
}

INSTANTIATE_TEST_SUITE_P(SweepOnAndOff, SweptBlade, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "swept" : "stepped"; });

}  // namespace
