// The frame handed to the GPU: what is drawn, in which order, in how few draw calls.
#include <gtest/gtest.h>

#include "assets/GameArt.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/render/ScreenPicture.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Text.hpp"
#include "engine/core/World.hpp"
#include "platform/render/Letterbox.hpp"
#include "platform/render/SpriteBatch.hpp"
#include "tools/ShowcaseScene.hpp"

using namespace zest;
using art::GameArt;

namespace {

// A world with the shared art, one canvas and the batch built from them. The tests read the batch
// by position: a quad has four vertices, so quad n starts at vertex 4n, and quads stand in drawing
// order.
struct Scene {
    World w{7};
    SpriteBatch batch;
    GameObject* canvas = nullptr;

    Scene() {
        GameArt::shared().install(w);
        canvas = &w.create("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // Places the object by its parent's centre, in canvas units with y upwards, so {-300, 0} lies
    // left of the middle.
    GameObject& ui(const char* name, GameObject& parent, Vec2 pos, Vec2 size) {
        GameObject& o = w.create(name, &parent);
        o.AddComponent<RectTransform>().place({0.5f, 0.5f}, pos, size);
        return o;
    }
    Image& image(GameObject& o, const char* sprite, Image::Type type = Image::Type::Simple) {
        auto& img = o.AddComponent<Image>();
        img.sprite = &GameArt::shared().sprite(sprite);
        img.type = type;
        return img;
    }
    void build() { batch.build(w); }
    // Two triangles, so six indices, make one quad.
    int quads() const { return int(batch.indices().size() / 6); }
};

}  // namespace

TEST(Letterbox, KeepsTheGameBetween4to3And21to9) {
    // Shapes within the limits pass unchanged, the limits included: 1024x768 is 4:3 and 2100x900
    // is 21:9. 3000x1000 is too wide: 1000 * 21 / 9 gives a width of 2333, and half of the
    // remaining 667, cut to a whole pixel, gives x = 333. 1000x1000 is too tall: the height
    // becomes 750, with 125 above and below. A window of no size gives an empty area.
    struct Case {
        int w, h;
        Letterbox expected;
    } cases[] = {
        {1280, 720, {0, 0, 1280, 720}},     {2100, 900, {0, 0, 2100, 900}},  {1024, 768, {0, 0, 1024, 768}},
        {3000, 1000, {333, 0, 2333, 1000}}, {1000, 1000, {0, 125, 1000, 750}}, {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Letterbox b = Letterbox::fit(c.w, c.h);
        EXPECT_EQ(b.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(b.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(b.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(b.height, c.expected.height) << c.w << "x" << c.h;
    }
    float x = 400, y = 300;
    // Takes the left bar off x, 400 - 333 = 67, without scaling. There is no bar below, so y
    // stays.
    Letterbox::fit(3000, 1000).toGame(x, y);
    EXPECT_EQ(x, 67);
    EXPECT_EQ(y, 300);
}

TEST(Letterbox, AWorldOfAnotherAspectIsShownAtItsOwnInTheGamesArea) {
    // The world's picture is centred in the area and counted from the area's own corner. 4:3 at
    // height 1080 is 1440 wide, which leaves 480 and so x = 240. In the area starting at 333 it is
    // 1333 wide, and x = 333 + 1000 / 2 = 833. For 21:9 in 1024x768 the height 438.86 rounds to
    // 439, while the margin of 164.5 is cut to 164.
    struct Case {
        Letterbox area;
        int w, h;
        Letterbox expected;
    } cases[] = {
        {{0, 0, 1920, 1080}, 1920, 1080, {0, 0, 1920, 1080}},  // the same screen
        {{0, 0, 1920, 1080}, 1280, 720, {0, 0, 1920, 1080}},   // the same aspect, scaled
        {{0, 0, 1920, 1080}, 1024, 768, {240, 0, 1440, 1080}}, // 4:3 in 16:9: bars at the sides
        {{0, 0, 1024, 768}, 2100, 900, {0, 164, 1024, 439}},   // 21:9 in 4:3: bars above and below
        {{333, 0, 2333, 1000}, 1024, 768, {833, 0, 1333, 1000}},  // inside a game area already barred
        {{0, 0, 1920, 1080}, 0, 0, {0, 0, 1920, 1080}},        // no screen yet
    };
    for (const Case& c : cases) {
        Letterbox b = c.area.fitted(c.w, c.h);
        EXPECT_EQ(b.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(b.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(b.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(b.height, c.expected.height) << c.w << "x" << c.h;
    }
}

TEST(SpriteBatch, TheBusiestSceneIsOneDrawCall) {
    World w(3);
    registerShowcaseScene(w);
    w.loadSceneNow("Showcase");
    // Half a second of game time, so that the moving effects counted below have appeared.
    for (int i = 0; i < 30; ++i) w.frame(1.0f / 60);
    SpriteBatch batch;
    batch.build(w);
    // Additive blending and the source are fields of each vertex, so pictures, glows and text can
    // follow one another without starting a new call.
    EXPECT_EQ(batch.drawCalls(), 1);
    EXPECT_GT(batch.indices().size() / 6, 100u);
    int additive = 0, text = 0;
    // These count vertices, four to a quad: more than 20 additive ones means at least six quads.
    for (const BatchVertex& v : batch.vertices()) additive += v.additive != 0, text += v.source == BatchVertex::kDistanceField;
    EXPECT_GT(additive, 20);  // sparkles, the trail, the fuse
    EXPECT_GT(text, 40);      // the HUD's numbers and the buttons' labels
}

TEST(SpriteBatch, ASlicedPanelIsNineQuadsWithFixedCorners) {
    Scene s;
    GameObject& panel = s.ui("Panel", *s.canvas, {0, 0}, {600, 300});
    s.image(panel, "panel", Image::Type::Sliced);
    s.build();
    ASSERT_EQ(s.quads(), 9);
    // The lower-left corner quad keeps the border's size: 44 canvas units, in pixels at the canvas scale.
    const auto& v = s.batch.vertices();
    float scale = panel.GetComponent<RectTransform>()->canvasScale();
    // Within a quad vertex 1 lies to the right of vertex 0 and vertex 3 above it, so the
    // differences are width and height. Further down, 4 * 4 is the first vertex of quad 4, the
    // middle one of the nine.
    EXPECT_NEAR(v[1].x - v[0].x, 44 * scale, 0.01f);
    EXPECT_NEAR(v[3].y - v[0].y, 44 * scale, 0.01f);
    // The middle quad stretches: 600 - 88 units wide.
    EXPECT_NEAR(v[4 * 4 + 1].x - v[4 * 4].x, (600 - 88) * scale, 0.01f);
}

TEST(SpriteBatch, AMaskedScrollViewClipsInADrawCallOfItsOwn) {
    Scene s;
    s.image(s.ui("Before", *s.canvas, {-300, 0}, {100, 100}), "coin");
    GameObject& view = s.ui("View", *s.canvas, {0, 0}, {200, 200});
    view.AddComponent<RectMask2D>();
    // Twice as wide as the view, so it hangs over on both sides and needs real clipping; culling
    // alone would not do.
    s.image(s.ui("Inside", view, {0, 0}, {400, 100}), "button_green", Image::Type::Sliced);
    s.image(s.ui("After", *s.canvas, {300, 0}, {100, 100}), "coin");
    s.build();
    const auto& b = s.batch.batches();
    // The clip belongs to the batch, so entering and leaving the mask each start a new one. The
    // two coins could share a call, but the view has to be drawn between them.
    ASSERT_EQ(b.size(), 3u);
    EXPECT_FALSE(b[0].clipped);
    EXPECT_TRUE(b[1].clipped);
    EXPECT_FALSE(b[2].clipped);
    Rect r = view.GetComponent<RectTransform>()->screenRect();
    EXPECT_EQ(b[1].clip, r);
}

TEST(SpriteBatch, OutlinedShadowedTextDrawsShadowThenOutlineThenFill) {
    Scene s;
    GameObject& o = s.ui("Label", *s.canvas, {0, 0}, {600, 120});
    auto& t = o.AddComponent<Text>();
    t.text = "A B";
    t.fontSize = 60;
    t.outline.enabled = true;
    t.outline.distance = {3, -3};
    t.shadow.enabled = true;
    t.shadow.distance = {0, -5};
    t.shadow.color = Color{0, 0, 0, 0.5f};
    s.build();
    ASSERT_EQ(s.quads(), 6);  // two glyphs (the space draws nothing), three passes
    const auto& v = s.batch.vertices();
    // Each pass draws both glyphs, so quads 0, 2 and 4 are the first glyph of the shadow, the
    // outline and the letters. A threshold below that of the letters accepts points farther from
    // the glyph, which makes the shape thicker.
    auto threshold = [&](int quad) { return v[size_t(quad) * 4].threshold; };
    EXPECT_LT(threshold(0), 128);  // the shadow of the outlined shape
    EXPECT_LT(threshold(2), 128);  // the outline
    EXPECT_EQ(threshold(4), 128);  // the letters
    // 0.5 * 255 is 127.5, rounded up.
    EXPECT_EQ(v[0].a, 128);        // the shadow's alpha
    EXPECT_LT(v[0].y, v[16].y);    // the shadow sits lower than the letters
    for (const BatchVertex& x : v) EXPECT_EQ(x.source, BatchVertex::kDistanceField);
}

TEST(SpriteBatch, BackdropCanvasesGoBehindTheWorldAndTheInterfaceOnTop) {
    Scene s;
    // The interface canvas is created first, then the backdrop, then the fruit, so creation order
    // would give another result than the one expected. A negative sortingOrder goes behind the
    // world and a positive one in front. Each picture has a primary colour of its own, by which
    // its quad is recognised.
    s.canvas->GetComponent<Canvas>()->sortingOrder = 1;
    GameObject& back = s.w.create("Backdrop");
    back.AddComponent<Canvas>().sortingOrder = -1;
    s.image(s.ui("Sky", back, {0, 0}, {100, 100}), "white").color = Color{0, 0, 1, 1};
    s.image(s.ui("Hud", *s.canvas, {0, 0}, {100, 100}), "white").color = Color{1, 0, 0, 1};
    GameObject& fruit = s.w.create("Fruit");
    fruit.AddComponent<SpriteRenderer>(&GameArt::shared().sprite("fruit_apple")).color = Color{0, 1, 0, 1};
    s.build();
    ASSERT_EQ(s.quads(), 3);
    const auto& v = s.batch.vertices();
    EXPECT_EQ(v[0].b, 255);  // backdrop first
    EXPECT_EQ(v[4].g, 255);  // then the world
    EXPECT_EQ(v[8].r, 255);  // the interface last
}

TEST(SpriteBatch, QuadsWhollyOffScreenOrOutsideTheirClipAreLeftOut) {
    // Centred at x = -960, on the screen's left edge, the 100-unit coin reaches from -1010 to -910
    // and is kept; at -1100 it ends at -1050 and is culled. The masked view covers -100 to 100, so
    // a coin at 300 is on the screen but outside the clip.
    struct Case { const char* name; Vec2 at; bool masked; int quads, culled, drawCalls; };
    const Case cases[] = {
        {"on screen", {0, 0}, false, 1, 0, 1},
        {"across the left edge", {-960, 0}, false, 1, 0, 1},
        {"wholly left of the screen", {-1100, 0}, false, 0, 1, 0},
        {"wholly below the screen (a closed panel)", {0, -1700}, false, 0, 1, 0},
        {"in a masked view and inside its clip", {0, 0}, true, 1, 0, 1},
        {"in a masked view but outside its clip", {300, 0}, true, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        GameObject* parent = s.canvas;
        if (c.masked) {
            parent = &s.ui("View", *s.canvas, {0, 0}, {200, 200});
            parent->AddComponent<RectMask2D>();
        }
        s.image(s.ui("Coin", *parent, c.at, {100, 100}), "coin");
        s.build();
        EXPECT_EQ(s.quads(), c.quads);
        EXPECT_EQ(int(s.batch.culled()), c.culled);
        EXPECT_EQ(s.batch.drawCalls(), c.drawCalls);
        // Building the same scene again shows that culling alone had removed the quad.
        s.batch.setCulling(false);
        s.build();
        EXPECT_EQ(s.quads(), 1);  // without culling everything is drawn
    }
}

TEST(SpriteBatch, WorldSpritesOffScreenAreLeftOut) {
    Scene s;
    // The camera shows a half-height of 5 units: y = -12 is wholly below the screen.
    for (float y : {0.0f, -12.0f}) {
        GameObject& o = s.w.create("Fruit");
        o.transform().localPosition = {0, y};
        o.AddComponent<SpriteRenderer>(&GameArt::shared().sprite("bomb"));
    }
    s.build();
    EXPECT_EQ(s.quads(), 1);
    EXPECT_EQ(s.batch.culled(), 1u);
}

TEST(SpriteBatch, ABackgroundOverTheWholeScreenDrawsFromItsStandInAndAShopPictureFromTheAtlas) {
    Scene s;
    s.w.screen.resize(480, 270);
    GameObject& back = s.w.create("Backdrop");
    back.AddComponent<Canvas>().sortingOrder = -1;
    GameObject& whole = s.w.create("Background", &back);
    whole.AddComponent<RectTransform>().stretch();
    s.image(whole, "bg_slate");
    s.image(s.ui("ShopPicture", *s.canvas, {0, 0}, {320, 180}), "bg_slate");
    // The sources of the background's and the shop picture's quads.
    auto sources = [&] {
        // The backdrop canvas sorts first, so vertex 0 belongs to the background and vertex 4 to
        // the card.
        s.build();
        EXPECT_EQ(s.batch.drawCalls(), 1);  // the stand-in joins the atlas's call
        EXPECT_EQ(s.quads(), 2);
        return std::vector<int>{s.batch.vertices()[0].source, s.batch.vertices()[4].source};
    };
    EXPECT_EQ(sources(), (std::vector<int>{BatchVertex::kAtlas, BatchVertex::kAtlas}));  // until drawn
    // Copied, because the next build fills the vertices anew.
    const Vec2 smallUv{s.batch.vertices()[0].u, s.batch.vertices()[0].v};
    ScreenPicture& picture = GameArt::shared().screenPicture();
    ASSERT_TRUE(picture.drawing());
    while (picture.drawing()) picture.work(1 << 20);
    EXPECT_EQ(picture.page().width(), 480);
    EXPECT_EQ(picture.page().height(), 270);
    EXPECT_EQ(sources(), (std::vector<int>{BatchVertex::kScreenPage, BatchVertex::kAtlas}));
    const BatchVertex& corner = s.batch.vertices()[0];
    // The background starts at the very corner of the page, unlike a picture placed somewhere in
    // the atlas.
    EXPECT_EQ(corner.u, 0.0f);
    EXPECT_EQ(corner.v, 0.0f);
    EXPECT_EQ(s.batch.vertices()[4].u, smallUv.x);  // the shop's card keeps the atlas's picture
}

// Art that leaves pictures for later: a frame that shows one of them draws it first (a world sprite
// and an interface picture alike), and leaves the others for later.
TEST(SpriteBatch, APictureLeftForLaterIsDrawnWhenAFrameShowsIt) {
    // Not the shared art, because drawing a picture changes its state and this test needs undrawn
    // ones. Declared before the world, it is also destroyed after it, so the sprite pointers held
    // there stay valid.
    GameArt later(true);
    World w{7};
    later.install(w);
    GameObject& fruit = w.create("Fruit");
    fruit.AddComponent<SpriteRenderer>().sprite = &later.sprite("fruit_kiwi");
    GameObject& canvas = w.create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& card = w.create("Card", &canvas);
    card.AddComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {320, 180});
    card.AddComponent<Image>().sprite = &later.sprite("bg_sunset");
    GameObject& away = w.create("CardOffScreen", &canvas);
    away.AddComponent<RectTransform>().place({0.5f, 0.5f}, {5000, 0}, {320, 180});
    away.AddComponent<Image>().sprite = &later.sprite("bg_marble");
    w.screen.resize(1280, 720);
    ASSERT_TRUE(later.sprite("fruit_kiwi").later);
    ASSERT_TRUE(later.sprite("bg_sunset").later);

    SpriteBatch batch;
    batch.build(w);
    EXPECT_FALSE(later.sprite("fruit_kiwi").later);
    EXPECT_FALSE(later.sprite("bg_sunset").later);
    EXPECT_TRUE(later.sprite("fruit_apple").later) << "a picture no frame shows waits";
    EXPECT_TRUE(later.sprite("bg_marble").later) << "and one whose quads all lie off the screen";
    const Sprite& kiwi = later.sprite("fruit_kiwi");
    // A picture drawn late must match, pixel for pixel, the one in the shared art.
    EXPECT_EQ(kiwi.texture->pixels(), GameArt::shared().sprite("fruit_kiwi").texture->pixels());
    EXPECT_EQ(later.atlas().redrawn().size(), 4u) << "the kiwi's whole and halves, and the sunset, for the GPU side";
}
