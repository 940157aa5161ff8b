// Interface layout: canvas scale at each aspect, rectangles from anchors and pivots, anchored
// positions kept across a resize, world placement, safe areas and layout groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.hpp"
#include "engine/ui/GridLayoutGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/SafeArea.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/ui/VerticalLayoutGroup.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

// Compares a rectangle field by field, naming the case in any failure. The layout tests build a
// canvas and its children in a fresh world, run updateLayout(), and only then compare the
// resulting rectangles with values worked out by hand. Coordinates start at the bottom-left corner
// with y upwards, so offsets from the top are written as 1080 minus something.
void expectRect(Rect got, Rect want, const std::string& what) {
    // Slack for float rounding, in pixels or canvas units depending on which rectangle is passed.
    constexpr float kTol = 0.02f;
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
    EXPECT_NEAR(got.w, want.w, kTol) << what;
    EXPECT_NEAR(got.h, want.h, kTol) << what;
}

struct Screen3 {
    const char* name;
    int w, h;
};
// Against the 1920 by 1080 reference these give scale factors of 1, about 0.866, about 1.146 and 2
// at match 0.5, so both shrinking and growing are covered.
constexpr Screen3 kScreens[] = {{"16:9", 1920, 1080}, {"4:3", 1440, 1080}, {"21:9", 2520, 1080}, {"4K", 3840, 2160}};

}  // namespace

TEST(UICanvas, ScaleFactorBlendsWidthAndHeight) {
    using Match = Canvas::ScreenMatchMode;
    // The width ratio is w / 1920 and the height ratio h / 1080. For 1440 by 1080 these are 0.75
    // and 1: match 0 takes the first, match 1 the second, and 0.5 gives sqrt(0.75 * 1), about
    // 0.866. Expand takes the smaller ratio and Shrink the larger, whatever the match value.
    struct Case {
        int w, h;
        Canvas::ScaleMode mode;
        float match, want;
        Match matchMode = Match::MatchWidthOrHeight;
    } cases[] = {
        {1920, 1080, Canvas::ScaleMode::ScaleWithScreenSize, 0.5f, 1},
        {3840, 2160, Canvas::ScaleMode::ScaleWithScreenSize, 0.3f, 2},
        {1440, 1080, Canvas::ScaleMode::ScaleWithScreenSize, 0, 0.75f},
        {1440, 1080, Canvas::ScaleMode::ScaleWithScreenSize, 1, 1},
        {1440, 1080, Canvas::ScaleMode::ScaleWithScreenSize, 0.5f, std::sqrt(0.75f)},
        {2520, 1080, Canvas::ScaleMode::ScaleWithScreenSize, 0.5f, std::sqrt(2520.0f / 1920.0f)},
        {960, 540, Canvas::ScaleMode::ConstantPixelSize, 0.5f, 2},  // constantScaleFactor
        {2520, 1080, Canvas::ScaleMode::ScaleWithScreenSize, 0, 1, Match::Expand},
        {1440, 1080, Canvas::ScaleMode::ScaleWithScreenSize, 0, 0.75f, Match::Expand},
        {1440, 1080, Canvas::ScaleMode::ScaleWithScreenSize, 0, 1, Match::Shrink},
    };
    for (const Case& c : cases) {
        World w;
        w.screen.resize(c.w, c.h);
        Canvas& canvas = w.create("Canvas").AddComponent<Canvas>();
        canvas.scaleMode = c.mode;
        canvas.matchWidthOrHeight = c.match;
        canvas.screenMatchMode = c.matchMode;
        // Set in every case, though only ConstantPixelSize may use it; the first case would give 2
        // instead of 1 if the other mode read it.
        canvas.constantScaleFactor = 2;
        EXPECT_NEAR(canvas.scaleFactor(), c.want, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
        // The canvas size is in its own units, so multiplying by the scale must give the screen
        // back: 1440 pixels at 0.75 are 1920 units.
        EXPECT_NEAR(canvas.size().x * canvas.scaleFactor(), float(c.w), 0.01f);
    }
}

TEST(UIRect, AnchorsAndPivotsPlaceRectanglesAtEveryAspect) {
    for (const Screen3& scr : kScreens) {
        World w;
        w.screen.resize(scr.w, scr.h);
        GameObject& root = w.create("Canvas");
        root.AddComponent<Canvas>();
        // The scale factor at match 0.5 is the geometric mean of the two ratios.
        float k = std::sqrt(float(scr.w) / 1920.0f * float(scr.h) / 1080.0f);
        float W = float(scr.w), H = float(scr.h);

        auto make = [&](const char* name, GameObject* parent) -> RectTransform& {
            return w.create(name, parent).AddComponent<RectTransform>();
        };
        RectTransform& centred = make("centred", &root);
        // Anchors and pivot keep their defaults, which the expected rectangle shows to be the
        // centre of the parent.
        centred.sizeDelta = {200, 100};
        RectTransform& corner = make("corner", &root);
        // With anchors and pivot all at the top-right corner, the position is the gap from that
        // corner: the right edge lies 20 units in, and the left edge 20 + 100 = 120 units in.
        corner.anchorMin = corner.anchorMax = corner.pivot = {1, 1};
        corner.sizeDelta = {100, 50};
        corner.setAnchoredPosition({-20, -20});
        RectTransform& inset = make("inset", &root);
        inset.stretch();
        // On a stretched rectangle sizeDelta is added to the parent's size, so -40 leaves a margin
        // of 20 on each side.
        inset.sizeDelta = {-40, -40};
        RectTransform& bar = make("bar", &root);
        bar.anchorMin = {0, 0};
        // The anchors differ only in x, so the bar spans the full width with a sizeDelta of 0,
        // while its height is simply the 80 given.
        bar.anchorMax = {1, 0};
        bar.pivot = {0.5f, 0};
        bar.sizeDelta = {0, 80};
        bar.setAnchoredPosition({0, 10});
        RectTransform& box = make("box", &root);
        // The lower-left corner of the box sits at the canvas centre, which puts its top-right
        // corner 400 units further along both axes. The nested 100-unit square hangs from that
        // corner and so starts at 300.
        box.pivot = {0, 0};
        box.sizeDelta = {400, 400};
        RectTransform& nested = make("nested", &box.gameObject());
        nested.anchorMin = nested.anchorMax = nested.pivot = {1, 1};
        nested.sizeDelta = {100, 100};
        nested.setAnchoredPosition({0, 0});

        w.ui().updateLayout();
        std::string at = std::string(" at ") + scr.name;
        expectRect(centred.screenRect(), {W / 2 - 100 * k, H / 2 - 50 * k, 200 * k, 100 * k}, "centred" + at);
        expectRect(corner.screenRect(), {W - 120 * k, H - 70 * k, 100 * k, 50 * k}, "corner" + at);
        expectRect(inset.screenRect(), {20 * k, 20 * k, W - 40 * k, H - 40 * k}, "inset" + at);
        expectRect(bar.screenRect(), {0, 10 * k, W, 80 * k}, "bar" + at);
        expectRect(nested.screenRect(), {W / 2 + 300 * k, H / 2 + 300 * k, 100 * k, 100 * k}, "nested" + at);
        // Canvas units are pixels divided by the scale, so the offsets 120 and 70 appear here
        // without k.
        expectRect(corner.canvasRect(), {W / k - 120, H / k - 70, 100, 50}, "corner in canvas units" + at);
    }
}

TEST(UIRect, AnchoredPositionsSurviveAResizeAndTheTransformIsTheSamePlace) {
    World w;
    GameObject& root = w.create("Canvas");
    root.AddComponent<Canvas>().matchWidthOrHeight = 1;  // canvas height stays 1080
    RectTransform& rt = w.create("pause", &root).AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {1, 0.5f};
    rt.sizeDelta = {100, 100};
    rt.setAnchoredPosition({-80, 0});
    w.ui().updateLayout();
    // The rectangle is 100 wide at scale 1, so adding 50 to its left edge gives the pivot, 80
    // units from the right edge.
    EXPECT_NEAR(rt.screenRect().x + 50, 1920 - 80, 0.01f);

    w.screen.resize(2520, 1080);
    w.ui().updateLayout();
    EXPECT_NEAR(rt.screenRect().x + 50, 2520 - 80, 0.01f) << "stays 80 units from the right edge";
    EXPECT_NEAR(rt.anchoredPosition().x, -80, 0.01f);

    // The anchored position reads the change back before any layout runs, so both properties
    // describe one place and code may write to either.
    rt.transform().localPosition.y += 25;  // a tween of the local position moves the rectangle
    EXPECT_NEAR(rt.anchoredPosition().y, 25, 0.01f);
    w.ui().updateLayout();
    EXPECT_NEAR(rt.screenRect().center().y, 540 + 25, 0.01f);
}

// A marked panel that lies off screen is skipped with everything below it, as long as neither the
// screen size nor its scale changes. The rows change one condition at a time, and the last part
// checks that edits made during the skip are applied once the panel returns.
TEST(UIRect, APanelRestingOffScreenLeavesItsSubtreeUntilItComesBack) {
    // What happens while the panel is below the screen; whether its button is laid out then.
    struct Case {
        const char* what;
        bool rests;
        int width;         // the screen's width meanwhile
        float scale;       // the panel's scale meanwhile
        bool laidOut;
    } cases[] = {
        {"resting, moved away", true, 1920, 1, false},
        {"not marked", false, 1920, 1, true},
        {"the screen resized", true, 2520, 1, true},
        {"scaled", true, 1920, 0.5f, true},
    };
    for (const Case& c : cases) {
        World w;
        GameObject& root = w.create("Canvas");
        // Matching the height keeps the scale at 1 for both widths used, so pixels equal canvas
        // units in all the rows.
        root.AddComponent<Canvas>().matchWidthOrHeight = 1;
        GameObject& panelObj = w.create("Panel", &root);
        RectTransform& panel = panelObj.AddComponent<RectTransform>();
        panel.restsOffscreen = c.rests;
        panel.sizeDelta = {800, 600};
        Image& back = panelObj.AddComponent<Image>();
        GameObject& buttonObj = w.create("Button", &panelObj);
        RectTransform& button = buttonObj.AddComponent<RectTransform>();
        button.sizeDelta = {100, 100};
        Image& face = buttonObj.AddComponent<Image>();
        // Looks for the graphic by address in the list left by the latest layout pass, so it is
        // meaningful only after updateLayout().
        auto drawn = [&](const Graphic& g) {
            const auto& list = w.ui().drawList();
            return std::find(list.begin(), list.end(), &g) != list.end();
        };
        w.ui().updateLayout();
        ASSERT_TRUE(drawn(back) && drawn(face)) << c.what;

        // The panel's centre goes to 540 - 2000 = -1460, and half its height of 600 puts the top
        // edge at -1160, well below the screen.
        panel.setAnchoredPosition({0, -2000});
        w.ui().updateLayout();
        // A copy of the rectangle, taken once the panel is already away, so the comparison below
        // sees only the button's own move and the changes to scale or screen.
        const Rect before = button.screenRect();
        button.setAnchoredPosition({100, 0});
        panelObj.transform().localScale = {c.scale, c.scale};
        // Two of the marked and unmarked rows pass the size the screen already has; that must not
        // count as a resize, or the first row would be laid out.
        w.screen.resize(c.width, 1080);
        w.ui().updateLayout();
        // Any real layout shifts the left edge far more than 1 pixel: 100 when only the button
        // moved, 400 on the wider screen, and 75 at half scale, where the button also narrows.
        const bool moved = std::fabs(button.screenRect().x - before.x) > 1;
        EXPECT_EQ(moved, c.laidOut) << c.what;
        // The unmarked panel is drawn although it is off screen, so being out of view alone does
        // not remove a graphic from the list.
        EXPECT_EQ(drawn(back) || drawn(face), c.laidOut) << c.what << ": a subtree left as it was is not drawn";

        panel.setAnchoredPosition({0, 0});
        panelObj.transform().localScale = {1, 1};
        w.ui().updateLayout();
        EXPECT_TRUE(drawn(back) && drawn(face)) << c.what;
        // The button's 100-unit move counts even in the row where it was made while the subtree
        // was skipped.
        EXPECT_NEAR(button.screenRect().center().x, float(c.width) / 2 + 100, 0.01f) << c.what << ": back in its place";
        EXPECT_NEAR(button.screenRect().center().y, 540, 0.01f) << c.what;
    }
}

TEST(UIRect, WorldPositionsLandOverTheSameScreenPoint) {
    for (const Screen3& scr : kScreens) {
        World w;
        w.screen.resize(scr.w, scr.h);
        // Away from the origin, so a conversion that ignored the camera position would miss.
        w.camera.position = {1, -0.5f};
        GameObject& root = w.create("Canvas");
        root.AddComponent<Canvas>();
        GameObject& layer = w.create("layer", &root);
        RectTransform& lrt = layer.AddComponent<RectTransform>();
        lrt.stretch();
        // A scaled parent makes the child's local position differ from its offset on the canvas,
        // which setPosition() has to allow for.
        layer.transform().localScale = {0.5f, 0.5f};
        GameObject& msg = w.create("message", &layer);
        msg.AddComponent<RectTransform>();
        Vec2 world{2.5f, 1.25f};
        // Set before the first layout pass, which therefore has to keep the place instead of
        // resetting it.
        msg.transform().setPosition(world);
        w.ui().updateLayout();
        Vec2 want = w.camera.WorldToScreenPoint(world);
        Vec2 got = msg.GetComponent<RectTransform>()->screenRect().center();
        EXPECT_NEAR(got.x, want.x, 0.05f) << scr.name;
        EXPECT_NEAR(got.y, want.y, 0.05f) << scr.name;
    }
}

TEST(UIRect, SafeAreaFitsTheScreensSafeArea) {
    World w;
    w.screen.resize(2520, 1080);
    // Leaves 132 pixels free at the left, 2520 - 132 - 2256 = 132 at the right, and 40 at the top.
    w.screen.safeArea = {132, 0, 2256, 1040};
    GameObject& root = w.create("Canvas");
    root.AddComponent<Canvas>();
    GameObject& safe = w.create("Safe", &root);
    // No RectTransform is added by hand, yet one is fetched below: adding SafeArea has to bring it
    // along.
    safe.AddComponent<SafeArea>();
    RectTransform& button = w.create("button", &safe).AddComponent<RectTransform>();
    // Pinned to the top-left corner of its parent, so its left and top edges show that children
    // follow the safe rectangle and not the screen.
    button.anchorMin = button.anchorMax = button.pivot = {0, 1};
    button.sizeDelta = {10, 10};
    w.ui().updateLayout();
    expectRect(safe.GetComponent<RectTransform>()->screenRect(), w.screen.safeArea, "safe area");
    Rect b = button.screenRect();
    EXPECT_NEAR(b.x, 132, 0.01f);
    EXPECT_NEAR(b.y + b.h, 1040, 0.01f);
}

TEST(UILayoutGroup, VerticalStacksChildrenAndFitsTheContent) {
    World w;
    GameObject& root = w.create("Canvas");
    root.AddComponent<Canvas>();
    GameObject& list = w.create("list", &root);
    RectTransform& lrt = list.AddComponent<RectTransform>();
    lrt.anchorMin = lrt.anchorMax = lrt.pivot = {0, 1};  // top-left corner of the screen
    // The height of 10 is only a start; fitContent replaces it, while the width of 300 stays and
    // sets the row width.
    lrt.sizeDelta = {300, 10};
    auto& v = list.AddComponent<VerticalLayoutGroup>();
    v.padding = {10, 10, 20, 20};
    v.spacing = 5;
    // Rows take the width left between the paddings, 300 - 10 - 10 = 280, in place of their own
    // 50. Their heights are not controlled and stay as set.
    v.childControlWidth = true;
    v.fitContent = true;
    RectTransform* rows[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = &w.create("row" + std::to_string(i), &list).AddComponent<RectTransform>();
        rows[i]->sizeDelta = {50, 40.0f + 10 * i};
    }
    w.create("hidden", &list).AddComponent<RectTransform>().gameObject().SetActive(false);
    w.ui().updateLayout();
    // Rows 40, 50, 60 high, 5 apart, below 20 of padding; 280 wide between the side paddings.
    expectRect(rows[0]->screenRect(), {10, 1080 - 20 - 40, 280, 40}, "row 0");
    // The top of row 1 is 20 + 40 + 5 = 65 below the list's top, and that of row 2 is 65 + 50 + 5
    // = 120 below.
    expectRect(rows[1]->screenRect(), {10, 1080 - 65 - 50, 280, 50}, "row 1");
    expectRect(rows[2]->screenRect(), {10, 1080 - 120 - 60, 280, 60}, "row 2");
    EXPECT_NEAR(lrt.size().y, 20 + 40 + 5 + 50 + 5 + 60 + 20, 0.01f) << "the switched-off child takes no place";
}

TEST(UILayoutGroup, GridFillsRowsOfFixedColumns) {
    World w;
    GameObject& root = w.create("Canvas");
    root.AddComponent<Canvas>();
    GameObject& grid = w.create("grid", &root);
    RectTransform& g = grid.AddComponent<RectTransform>();
    g.anchorMin = g.anchorMax = g.pivot = {0, 1};
    g.sizeDelta = {1000, 1000};
    auto& layout = grid.AddComponent<GridLayoutGroup>();
    // Cells repeat every 100 + 10 = 110 units across and every 50 + 20 = 70 down.
    layout.cellSize = {100, 50};
    layout.spacing = {10, 20};
    layout.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    layout.constraintCount = 2;
    layout.fitContent = true;
    RectTransform* cells[5];
    // The cells get no size of their own; the layout gives each one cellSize.
    for (int i = 0; i < 5; ++i) cells[i] = &w.create("c", &grid).AddComponent<RectTransform>();
    w.ui().updateLayout();
    expectRect(cells[1]->screenRect(), {110, 1080 - 50, 100, 50}, "cell 1: first row, second column");
    // Index 4 with two columns is row 2, column 0, so its top is 2 * 70 = 140 below the grid's
    // top.
    expectRect(cells[4]->screenRect(), {0, 1080 - 2 * 70 - 50, 100, 50}, "cell 4: third row");
    // Five cells need three rows with two gaps, 190 units, which replaces the height of 1000. The
    // half-filled last row counts in full.
    EXPECT_NEAR(g.size().y, 3 * 50 + 2 * 20, 0.01f);
}
