// What a pause does to the blade: presses and releases are ignored; a touch lifted during a pause
// is never seen; a mouse button let go during a pause ends the press on the first frame after it.
#include <gtest/gtest.h>

#include "PlayRig.hpp"
#include "engine/physics/CircleCollider2D.hpp"

using namespace zest;
using namespace zest::testing;

namespace {

struct PauseRig : PlayRig {
    BladeManager& blade() { return *play.blade; }
    Vec2 pixel(Vec2 w) const { return world.camera.WorldToScreenPoint(w); }
    void touch(TouchPhase phase, Vec2 at) { world.input.queueTouch(0, phase, pixel(at)); }
    void pause(bool on) { gm->GAME_PAUSED = on; }
};

TEST(BladePause, PressesAndReleasesDuringAPauseAreIgnoredAndTheTrailCopyIsReused) {
    PauseRig rig;
    rig.pause(true);
    rig.touch(TouchPhase::Began, {1, 1});
    rig.step();
    EXPECT_FALSE(rig.blade().pressing) << "a paused press is ignored";
    rig.touch(TouchPhase::Ended, {1, 1});
    rig.step(2);
    rig.pause(false);

    rig.touch(TouchPhase::Began, {0, 0});
    rig.step();
    ASSERT_TRUE(rig.blade().pressing);
    GameObject* trail = rig.blade().trail();
    ASSERT_NE(trail, nullptr);
    rig.pause(true);
    rig.touch(TouchPhase::Moved, {2, 0});
    rig.step();
    rig.touch(TouchPhase::Ended, {2, 0});
    rig.step();
    EXPECT_TRUE(rig.blade().pressing);
    EXPECT_EQ(rig.blade().transform().position(), (Vec2{0, 0})) << "the blade stays where it is";
    rig.step(3);
    rig.pause(false);
    rig.step(3);
    EXPECT_TRUE(rig.blade().pressing) << "the release during the pause was never seen";
    EXPECT_EQ(rig.blade().bladeVelocity, 0.0f) << "it follows the unchanged pointer";
    EXPECT_FALSE(rig.blade().cuttingCircle()->enabled());
    rig.touch(TouchPhase::Began, {-1, 0});
    rig.step();
    EXPECT_EQ(rig.blade().trail(), trail) << "the next press reuses the trail copy";
}

TEST(BladePause, AMouseButtonLetGoDuringAPauseEndsThePressAfterIt) {
    PauseRig rig;
    rig.world.input.queueMousePosition(rig.pixel({0, 0}));
    rig.world.input.queueMouseButton(0, true);
    rig.step();
    ASSERT_TRUE(rig.blade().pressing);
    rig.pause(true);
    rig.world.input.queueMouseButton(0, false);
    rig.step(2);
    EXPECT_TRUE(rig.blade().pressing);
    rig.pause(false);
    rig.world.input.queueMousePosition(rig.pixel({3, 0}));  // the mouse moves on with the button up
    rig.step();
    EXPECT_FALSE(rig.blade().pressing);
    EXPECT_EQ(rig.blade().trail(), nullptr);
    EXPECT_FALSE(rig.blade().cuttingCircle()->enabled()) << "no cut with the button up";
}

}  // namespace
