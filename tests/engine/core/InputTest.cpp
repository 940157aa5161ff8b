/*
 * Checks how queued touch and mouse events turn into the state a frame sees. Events wait in a
 * queue until `beginFrame` takes them in; the getters then describe that frame until the next
 * call.
 */
#include <gtest/gtest.h>

#include "engine/core/Input.hpp"

using namespace zest;

TEST(Input, TouchPhasesAcrossFrames) {
    Input in;
    in.queueTouch(0, TouchPhase::Began, {10, 10});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    // No event came for the finger, so it is reported as resting, not dropped.
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    in.queueTouch(0, TouchPhase::Moved, {30, 10});
    in.beginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    // The movement since the last position: 30 - 10 = 20 across.
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{20, 0}));
    in.queueTouch(0, TouchPhase::Ended, {30, 10});
    in.beginFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    in.beginFrame();
    // An ended touch is reported for one frame and then removed.
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, ATapWithinOneFrameIsSeenDownThenUp) {
    Input in;
    in.queueTouch(3, TouchPhase::Began, {5, 5});
    in.queueTouch(3, TouchPhase::Ended, {5, 5});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    // No new event is queued: the end was held back by a frame so that the beginning could be
    // seen.
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
}

TEST(Input, MultiTouchOffReportsOnlyTheFirstFinger) {
    Input in;
    in.multiTouchEnabled = false;
    in.queueTouch(1, TouchPhase::Began, {1, 1});
    in.queueTouch(2, TouchPhase::Began, {2, 2});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    // `GetTouch` takes an index, not a finger id, so index 0 is finger 1 here.
    EXPECT_EQ(in.GetTouch(0).fingerId, 1);
    in.queueTouch(2, TouchPhase::Moved, {3, 3});
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 1);
}

TEST(Input, MouseClickWithinOneFrameGivesDownAndUp) {
    Input in;
    in.queueMouseButton(0, true);
    in.queueMouseButton(0, false);
    in.beginFrame();
    EXPECT_TRUE(in.GetMouseButtonDown(0));
    EXPECT_TRUE(in.GetMouseButtonUp(0));
    // Unlike a touch, a quick click is not spread over two frames: down and up are both reported
    // in one, and the button does not count as held.
    EXPECT_FALSE(in.GetMouseButton(0));
    in.beginFrame();
    EXPECT_FALSE(in.GetMouseButtonDown(0));
    EXPECT_FALSE(in.GetMouseButtonUp(0));
    in.queueMouseButton(0, true);
    in.beginFrame();
    EXPECT_TRUE(in.GetMouseButton(0));
    in.beginFrame();
    EXPECT_TRUE(in.GetMouseButton(0));
    EXPECT_FALSE(in.GetMouseButtonDown(0));
}
