// Sprite renderers: local geometry in simple and sliced modes, flipping, and draw order.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/ParticleSystem.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

// Each test builds renderers in a small world, then checks the quads one returns from localQuads()
// or the draw list collected from world.renderables(). They share one sprite, packed once in the
// constructor, so geometry can be worked out from its 40 by 20 pixels, 10 pixels per unit and
// 5-pixel borders. The collecting tests run world.frame() before they look for the effect of
// destroying, emitting or moving.
class SpriteRenderers : public ::testing::Test {
protected:
    SpriteRenderers() {
        Sprite s;
        s.name = "panel";
        s.texture = std::make_shared<Texture2D>(40, 20, "panel", Color(1, 1, 1, 1));
        s.rect = {0, 0, 40, 20};
        s.pixelsPerUnit = 10;  // 4 × 2 units
        s.border = {5, 5, 5, 5};
        // The pointer is taken before pack() and read by the tests afterwards, so the atlas has to
        // keep the sprite at the same address while packing.
        panel = &atlas.add(s);
        atlas.pack();
    }
    // Declared before the world so that it is destroyed after it: the renderers in the world point
    // at a sprite this atlas owns.
    SpriteAtlas atlas;
    const Sprite* panel = nullptr;
    World world;
};

}  // namespace

TEST_F(SpriteRenderers, SimpleModeIsOneQuadAroundThePivot) {
    auto& r = world.create("a").AddComponent<SpriteRenderer>(panel);
    // Nine is the largest result, the 3 by 3 grid of sliced mode, so the same buffer size serves
    // both modes.
    SpriteQuad q[9];
    ASSERT_EQ(r.localQuads(q), 1);
    EXPECT_EQ(q[0].p0, Vec2(-2, -1));
    EXPECT_EQ(q[0].p1, Vec2(2, 1));
    EXPECT_EQ(q[0].uv0, Vec2(panel->uv.x, panel->uv.y));
    EXPECT_EQ(q[0].uv1, Vec2(panel->uv.x + panel->uv.w, panel->uv.y + panel->uv.h));
    r.flipX = true;
    r.localQuads(q);
    // Flipping leaves p0 as the corner with uv0 but moves it to the right side, so p0.x may be
    // greater than p1.x.
    EXPECT_EQ(q[0].p0, Vec2(2, -1));  // mirrored about the pivot, UVs unchanged
    EXPECT_EQ(q[0].uv0, Vec2(panel->uv.x, panel->uv.y));
}

TEST_F(SpriteRenderers, SlicedModeKeepsBordersAndShrinksThemWhenTooSmall) {
    struct Case {
        Vec2 size;
        float leftCut, bottomCut;  // second cut along each axis, from the left / bottom edge
    };
    // Each border is 0.5 units, so a pair needs 1. A width of 0.5 is half of that, and each side
    // border shrinks to 0.25, while the height of 6 leaves the other axis alone.
    const Case cases[] = {
        {{10, 6}, 0.5f, 0.5f},  // borders 5 px / 10 ppu = 0.5 units
        {{0.5f, 6}, 0.25f, 0.5f},  // narrower than both borders: they share the width
    };
    for (const Case& c : cases) {
        auto& r = world.create("s").AddComponent<SpriteRenderer>(panel);
        r.drawMode = SpriteRenderer::DrawMode::Sliced;
        r.size = c.size;
        SpriteQuad q[9];
        int n = r.localQuads(q);
        float left = -c.size.x / 2, bottom = -c.size.y / 2;
        EXPECT_NEAR(q[0].p0.x, left, 1e-5);
        EXPECT_NEAR(q[0].p1.x, left + c.leftCut, 1e-5);
        EXPECT_NEAR(q[0].p1.y, bottom + c.bottomCut, 1e-5);
        // Quads run from the bottom-left corner to the top-right one, so the last quad ends at the
        // opposite corner whatever n is.
        EXPECT_NEAR(q[n - 1].p1.x, -left, 1e-5);
        EXPECT_NEAR(q[n - 1].p1.y, -bottom, 1e-5);
        // Corner UVs are the border's pixels whatever the drawn size.
        EXPECT_NEAR(q[0].uv1.x - q[0].uv0.x, panel->uv.w * 5 / 40, 1e-6);
        EXPECT_EQ(n, c.size.x > 1 ? 9 : 6);  // no middle column when the borders meet
    }
}

TEST_F(SpriteRenderers, CollectListsVisibleRenderersInLayerOrderThenCreationOrder) {
    GameObject& parent = world.create("p");
    auto& a = world.create("a").AddComponent<SpriteRenderer>(panel);
    auto& b = world.create("b", &parent).AddComponent<SpriteRenderer>(panel);
    auto& c = world.create("c").AddComponent<SpriteRenderer>(panel);
    auto& hidden = world.create("h").AddComponent<SpriteRenderer>(panel);
    auto& none = world.create("n").AddComponent<SpriteRenderer>();
    auto& clear = world.create("t").AddComponent<SpriteRenderer>(panel);
    (void)none;
    // Layer is compared before order: c comes first on layer -1 despite its order of 100. Then b
    // and a share layer 0, where b's order 0 precedes a's 5 although a was created earlier.
    a.sortingOrder = 5;
    c.sortingLayer = -1;
    c.sortingOrder = 100;
    hidden.setEnabled(false);
    clear.color.a = 0;

    std::vector<RenderRegistry::DrawItem> items;
    world.renderables().collect(items);
    std::vector<const SpriteRenderer*> got;
    for (auto& it : items) got.push_back(it.sprite);
    EXPECT_EQ(got, (std::vector<const SpriteRenderer*>{&c, &b, &a}));

    // Switching off the parent must hide b, which is only its child.
    parent.SetActive(false);
    world.Destroy(c.gameObject());
    world.frame(0.016f);
    // The same vector is passed again and must end with one item, so collect() replaces the old
    // contents instead of appending.
    world.renderables().collect(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].sprite, &a);
}

TEST_F(SpriteRenderers, CollectListsParticleSystemsWithParticlesAndTrailsWithASegment) {
    auto& sprite = world.create("s").AddComponent<SpriteRenderer>(panel);
    auto& fx = world.create("fx").AddComponent<ParticleSystem>();
    fx.Stop();  // it played on waking
    // Order 2 on the default layer puts the effect after the sprite, and layer 1 puts the trail
    // after both: all three kinds are sorted by the same keys.
    fx.renderer.sortingOrder = 2;
    auto& trail = world.create("trail").AddComponent<TrailRenderer>();
    trail.sortingLayer = 1;
    world.frame(0.1f);  // the trail has one point, the effect none: neither is drawn yet

    std::vector<RenderRegistry::DrawItem> items;
    world.renderables().collect(items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].sprite, &sprite);

    fx.Emit(3);
    // The move of one unit gives the trail a second point and so a segment. Emit() works although
    // the system was stopped, and its three particles make a single draw item.
    trail.transform().localPosition = {1, 0};
    world.frame(0.1f);
    world.renderables().collect(items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, RenderRegistry::Kind::Sprite);
    EXPECT_EQ(items[1].kind, RenderRegistry::Kind::Particles);
    EXPECT_EQ(items[1].particles, &fx);
    EXPECT_EQ(items[2].kind, RenderRegistry::Kind::Trail);
    EXPECT_EQ(items[2].trail, &trail);
}
