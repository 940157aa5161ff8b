// Trails: points expire after `time`, the minimum vertex distance, emitting and clearing, the strip.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/TrailRenderer.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

class TrailRenderers : public ::testing::Test {
protected:
    TrailRenderer& make() {
        auto& t = world.create("blade").AddComponent<TrailRenderer>();
        t.time = 0.5f;
        t.minVertexDistance = 0.1f;
        return t;
    }
    /// Moves the object by `step` and runs a frame of 1/8 s, `frames` times.
    void move(TrailRenderer& t, Vec2 step, int frames) {
        for (int i = 0; i < frames; ++i) {
            t.transform().localPosition += step;
            world.frame(0.125f);
        }
    }
    World world;
};

}  // namespace

TEST_F(TrailRenderers, PointsExpireAfterTheirTime) {
    TrailRenderer& t = make();
    move(t, {1, 0}, 10);
    // Recorded 1/8 s apart and living 0.5 s: the four newest remain, ages 0 to 0.375.
    ASSERT_EQ(t.pointCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(t.point(i).age, 0.375f - 0.125f * i);
        EXPECT_FLOAT_EQ(t.point(i).position.x, 7.0f + i);
    }
    t.emitting = false;
    move(t, {1, 0}, 2);
    EXPECT_EQ(t.pointCount(), 2);  // no new points, old ones go on expiring
    move(t, {1, 0}, 2);
    EXPECT_EQ(t.pointCount(), 0);
}

TEST_F(TrailRenderers, RecordsOnlyAfterTheMinimumVertexDistance) {
    struct Case {
        float step, minDistance;
        int recorded;  // after 12 frames with points that never expire
    };
    for (const Case& c : {Case{0.04f, 0.1f, 4}, Case{0.2f, 0.1f, 12}, Case{0.05f, 0.0f, 12}}) {
        TrailRenderer& t = make();
        t.time = 100;
        t.minVertexDistance = c.minDistance;
        move(t, {c.step, 0}, 12);
        EXPECT_EQ(t.recordedCount(), c.recorded) << "step " << c.step;
        int withHead = t.pointCount();
        EXPECT_FLOAT_EQ(t.point(withHead - 1).position.x, 12 * c.step);  // the head is where the object is
        world.Destroy(t.gameObject());
        world.frame(0.125f);
    }
}

TEST_F(TrailRenderers, RingKeepsTheNewestPointsWhenFullAndClearEmptiesIt) {
    TrailRenderer& t = make();
    t.capacity = 8;
    t.time = 100;
    t.Clear();  // a new capacity takes effect when cleared (or switched on)
    move(t, {1, 0}, 20);
    ASSERT_EQ(t.pointCount(), 8);
    EXPECT_FLOAT_EQ(t.point(0).position.x, 13);
    EXPECT_FLOAT_EQ(t.point(7).position.x, 20);
    t.Clear();
    EXPECT_EQ(t.pointCount(), 0);
    t.gameObject().SetActive(false);
    move(t, {1, 0}, 1);
    t.gameObject().SetActive(true);
    EXPECT_EQ(t.pointCount(), 0);  // switched on again: no streak from the old place
}

TEST_F(TrailRenderers, StripHasWidthAndColourFromHeadToTail) {
    TrailRenderer& t = make();
    t.time = 100;
    t.startWidth = 0.4f;
    t.endWidth = 0;
    t.colorGradient = Gradient(Color(1, 1, 1, 1), Color(1, 1, 1, 0));
    move(t, {1, 0}, 3);  // points at x = 1, 2, 3; the head is the newest point
    std::vector<TrailRenderer::Vertex> v;
    t.buildStrip(v);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].position.x, 3);  // head first
    EXPECT_NEAR(v[0].position.y - v[1].position.y, 0.4f, 1e-5);
    EXPECT_NEAR(v[2].position.y - v[3].position.y, 0.2f, 1e-5);
    EXPECT_NEAR(v[4].position.y - v[5].position.y, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(v[0].color.a, 1);
    EXPECT_FLOAT_EQ(v[2].color.a, 0.5f);
    EXPECT_FLOAT_EQ(v[5].uv.x, 1);
}
