// Widget tweens and animation setters: anchored moves (snapped), fades and colours, and the setters
// an animation track calls.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "engine/core/TweenSystem.hpp"
#include "engine/ui/UIAnimationSetters.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/ui/UITweens.hpp"
#include "engine/core/World.hpp"

using namespace zest;

// The three tweens run together on one panel. The first 20 frames (0.33 s) fall inside the 0.7 s
// move, so snapping is checked on the way; 50 frames (0.83 s) in all outlast the longest tween, so
// the end values are checked at rest.
TEST(UITweens, MoveFadeAndColourWidgets) {
    World w;
    GameObject& canvas = w.create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& panel = w.create("panel", &canvas);
    RectTransform& rt = panel.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0.5f, 0};
    rt.setAnchoredPosition({0, -1700});
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    Image& img = panel.AddComponent<Image>();
    TweenSystem& t = w.tweens();
    anchorMoveY(t, rt, 5, 0.7f, true).ease(Ease::InOutCirc);
    fade(t, group, 0, 0.5f);
    color(t, img, Color{1, 0, 0, 0.5f}, 0.5f);
    for (int i = 0; i < 20; ++i) {
        w.frame(1.0f / 60);
        float y = rt.anchoredPosition().y;
        EXPECT_EQ(y, std::round(y)) << "snapped to whole units";
        // A move along y must leave x exactly as it was, hence no tolerance.
        EXPECT_EQ(rt.anchoredPosition().x, 0);
    }
    for (int i = 0; i < 30; ++i) w.frame(1.0f / 60);
    EXPECT_NEAR(rt.anchoredPosition().y, 5, 1e-4f);
    EXPECT_NEAR(group.alpha, 0, 1e-5f);
    EXPECT_NEAR(img.color.g, 0, 1e-5f);
    EXPECT_NEAR(img.color.a, 0.5f, 1e-5f);

    Text& label = w.create("label", &canvas).AddComponent<Text>();
    fade(t, label, 0.25f, 0.2f);
    // The panel's tweens have ended by now, so the label's fade is the only one counted.
    EXPECT_EQ(t.activeCount(), 1u);
    w.Destroy(label.gameObject());
    // Two frames are 0.03 s of a 0.2 s fade: it cannot have run out by itself, so a count of 0
    // comes from the destroyed label.
    w.frame(1.0f / 60);
    w.frame(1.0f / 60);
    EXPECT_EQ(t.activeCount(), 0u) << "the tween goes with its object";
}

TEST(UIAnimationSetters, TracksWriteWidgetProperties) {
    World w;
    GameObject& canvas = w.create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& o = w.create("o", &canvas);
    RectTransform& rt = o.AddComponent<RectTransform>();
    CanvasGroup& g = o.AddComponent<CanvasGroup>();
    Image& img = o.AddComponent<Image>();
    GameObject& bare = w.create("bare", &canvas);
    // Four different values, so a setter that mixed up its components would show. The position and
    // size setters take the first two, the group's alpha the first, the image's colour all four.
    const float v[4] = {0.25f, 0.5f, 0.75f, 0.1f};
    PropertySetter setters[] = {&anim::anchoredPosition, &anim::sizeDelta, &anim::canvasGroupAlpha,
                                &anim::imageColor, &anim::textAlpha};
    for (PropertySetter s : setters) {
        // `o` has no Text, so `textAlpha` finds nothing to set here either.
        s(o, v, 4);
        s(bare, v, 4);  // nothing to set: no effect, no fault
    }
    EXPECT_EQ(rt.anchoredPosition(), (Vec2{0.25f, 0.5f}));
    EXPECT_EQ(rt.sizeDelta, (Vec2{0.25f, 0.5f}));
    EXPECT_FLOAT_EQ(g.alpha, 0.25f);
    EXPECT_EQ(img.color, (Color{0.25f, 0.5f, 0.75f, 0.1f}));
    // Starts at the third value, so alpha turns from the 0.1 that `imageColor` wrote to 0.75.
    anim::imageAlpha(o, v + 2, 1);
    EXPECT_FLOAT_EQ(img.color.a, 0.75f);
}

TEST(UIDrawList, DrawingSeesWhatTheFrameMoved) {
    World w;
    GameObject& canvas = w.create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& o = w.create("title", &canvas);
    RectTransform& rt = o.AddComponent<RectTransform>();
    o.AddComponent<Image>();
    w.tweens().localMoveY(o, 300, 1).ease(Ease::Linear);  // moves after the frame's layout pass
    // Ten frames are 1/6 s of a linear one-second move to 300, which gives 50.
    for (int i = 0; i < 10; ++i) w.frame(1.0f / 60);
    ASSERT_EQ(w.ui().drawList().size(), 1u);
    EXPECT_NEAR(o.transform().localPosition.y, 50, 0.01f);
    // The centre rests at 540. A rectangle left over from the frame before would lie at 540 + 45,
    // far outside the tolerance.
    EXPECT_NEAR(rt.screenRect().center().y, 540 + 50, 0.01f) << "drawn where the tween put it this frame";
}

TEST(UIDrawList, ACanvasHungUnderAPlainObjectIsARootThatDrawsAndTakesPointers) {
    World w;
    GameObject& keeper = w.create("Keeper");  // no rectangle: like the kept ad manager
    GameObject& canvas = w.create("Card", &keeper);
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    GameObject& o = w.create("Dim", &canvas);
    o.AddComponent<RectTransform>().stretch();
    o.AddComponent<Image>();
    w.frame(1.0f / 60);
    // Only Dim carries an Image, so one entry means the nested canvas was found and drawn.
    ASSERT_EQ(w.ui().drawList().size(), 1u);
    // Dim is stretched over the canvas, so the middle of the screen must hit it.
    EXPECT_EQ(w.ui().raycast({float(w.screen.width) / 2, float(w.screen.height) / 2}), &o);
}
