// Scroll views: normalised positions, paging by code, drags that settle on a page, flicks, the
// linked scroll bar, and a drag that is no press.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

/// A 500×300 view at (100, 100) pixels over three 500-wide pages.
class UIScroll : public ::testing::Test {
protected:
    // The content is three view widths wide (1500 / 500), leaving 1000 units of travel: normalised
    // 0, 0.5 and 1 put it at x 0, -500 and -1000. Its height equals the view's, so nothing is left
    // to scroll vertically. The closing frame gives the tests a view already laid out.
    UIScroll() {
        GameObject& canvas = world.create("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& view = world.create("view", &canvas);
        view.AddComponent<RectTransform>().place({0, 0}, {100, 100}, {500, 300});
        view.AddComponent<Image>();
        view.AddComponent<RectMask2D>();
        GameObject& c = world.create("content", &view);
        content = &c.AddComponent<RectTransform>();
        content->place({0, 1}, {0, 0}, {1500, 300});
        scroll = &view.AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->vertical = false;
        scroll->pageCount = 3;
        GameObject& barObj = world.create("bar", &canvas);
        barObj.AddComponent<RectTransform>().place({0, 0}, {100, 50}, {500, 20});
        barObj.AddComponent<Image>();
        GameObject& track = world.create("track", &barObj);
        track.AddComponent<RectTransform>().stretch();
        GameObject& handle = world.create("handle", &track);
        bar = &barObj.AddComponent<Scrollbar>();
        bar->handleRect = &handle.AddComponent<RectTransform>();
        scroll->horizontalScrollbar = bar;
        step();
    }
    // Frames last a fixed 1/60 s, so step(60) is one second and step(0) runs nothing.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60);
    }
    /// Drags from `from` by `dx` pixels in `frames` frames, holds still `hold` frames, releases.
    void drag(Vec2 from, float dx, int frames, int hold) {
        world.input.queueTouch(0, TouchPhase::Began, from);
        step();
        for (int i = 1; i <= frames; ++i) {
            // Worked out from the start point, so the last move lands on from.x + dx and the
            // release there adds no motion.
            world.input.queueTouch(0, TouchPhase::Moved, {from.x + dx * float(i) / float(frames), from.y});
            step();
        }
        // Still frames let the finger's speed die away; with `hold` 0 the release follows the last
        // move directly and can count as a flick.
        step(hold);
        world.input.queueTouch(0, TouchPhase::Ended, {from.x + dx, from.y});
        step();
    }
    World world;
    // Borrowed from the world, as are the two pointers below; they dangle once their objects are
    // destroyed.
    RectTransform* content;
    ScrollRect* scroll;
    Scrollbar* bar;
};

}  // namespace

TEST_F(UIScroll, NormalisedPositionsAndPagesMoveTheContent) {
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
    struct Case {
        const char* what;
        std::function<void()> act;
        float wantX;  // content's anchored x
        int wantPage;
    } cases[] = {
        {"normalised 0.2", [&] { scroll->setHorizontalNormalizedPosition(0.2f); }, -200, 0},
        {"page 2 at once", [&] { scroll->scrollToPage(2, false); }, -1000, 2},
        {"previous page, glided to", [&] { scroll->previousPage(); }, -500, 1},
        {"past the last page stays on it", [&] { scroll->scrollToPage(7); }, -1000, 2},
    };
    // The rows depend on their order: going back a page starts from page 2, and the last row
    // leaves the view at its end, where the bar must read 1. The second of frames lets glides
    // finish, and shows that a position set by code stays at -200 without settling on a page.
    for (const Case& c : cases) {
        c.act();
        step(60);
        EXPECT_NEAR(content->anchoredPosition().x, c.wantX, 0.01f) << c.what;
        EXPECT_EQ(scroll->currentPage(), c.wantPage) << c.what;
    }
    EXPECT_FLOAT_EQ(bar->value(), 1) << "the linked bar follows the view";
    EXPECT_NEAR(bar->size, 500.0f / 1500.0f, 1e-5f);
}

TEST_F(UIScroll, ADragSettlesOnTheNearestPageAndAFlickTurnsOne) {
    std::vector<float> reported;
    // Listens across all three drags, since the overstretch is gone again once the view has
    // settled.
    scroll->onValueChanged.add([&](Vec2 n) { reported.push_back(n.x); });
    drag({500, 250}, -300, 60, 20);  // slowly, 0.3 of the way: nearest is page 1
    step(60);
    EXPECT_EQ(scroll->currentPage(), 1);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-4f);

    // Moves the view only from 0.5 to 0.6, where page 1 is still nearest, so it is the speed at
    // release that turns the page.
    drag({500, 250}, -100, 3, 0);  // fast and short: on to page 2
    step(60);
    EXPECT_EQ(scroll->currentPage(), 2);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1, 1e-4f);

    drag({500, 250}, -200, 30, 20);  // past the end: springs back to the last page
    step(60);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1, 1e-4f);
    ASSERT_FALSE(reported.empty());
    EXPECT_GT(*std::max_element(reported.begin(), reported.end()), 1) << "the overstretch is reported too";
    EXPECT_NEAR(reported.back(), 1, 1e-4f);
}

TEST_F(UIScroll, DraggingTheBarScrollsTheView) {
    world.input.queueTouch(0, TouchPhase::Began, {350, 60});  // middle of the bar
    step();
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-3f);
    world.input.queueTouch(0, TouchPhase::Ended, {350, 60});
    step();
    bar->numberOfSteps = 3;
    bar->setValue(0.3f);
    // The steps lie 1 / (3 - 1) = 0.5 apart; 0.3 is 0.6 of a step and rounds to the first.
    EXPECT_FLOAT_EQ(bar->value(), 0.5f) << "three steps: 0, 0.5, 1";
}

TEST_F(UIScroll, ADragInsideTheViewIsNoPress) {
    GameObject& item = world.create("item", &content->gameObject());
    // Covers x 150 to 350 and y 150 to 350 on screen, so both drags below begin and end over the
    // button and only their length differs.
    item.AddComponent<RectTransform>().place({0, 1}, {50, -50}, {200, 200});
    item.AddComponent<Image>();
    int clicks = 0;
    item.AddComponent<Button>().onClick.add([&] { ++clicks; });
    step();
    drag({250, 250}, -40, 4, 0);
    EXPECT_EQ(clicks, 0);
    // The content must come to rest with the item under (250, 250) again before the second touch.
    step(60);
    drag({250, 250}, -4, 2, 0);  // within the threshold: a press
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIScroll, WidgetsLetGoOfWhatIsDestroyed) {
    // The checks after the frame go through `scroll` and `bar`, which are still alive, and not
    // through the fixture's `content`, which no longer points at anything. The bar goes last
    // because its own `handleRect` has to be read first.
    world.Destroy(content->gameObject());
    world.Destroy(bar->handleRect->gameObject());
    step();
    EXPECT_EQ(scroll->content, nullptr);
    EXPECT_EQ(bar->handleRect, nullptr);
    world.Destroy(bar->gameObject());
    step();
    EXPECT_EQ(scroll->horizontalScrollbar, nullptr);
    drag({500, 250}, -300, 10, 0);  // nothing to scroll: no fault
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
}
