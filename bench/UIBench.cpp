// The interface: a layout pass over a game-sized interface (HUD, a shop grid in a scroll view, a
// game-over list, a popup: about 300 objects), a frame with a finger dragging the shop, and the
// "is this finger over the interface" question the blade asks.
#include <benchmark/benchmark.h>

#include <string>

#include "AllocationCounter.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/GridLayoutGroup.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectMask2D.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/SafeArea.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/ui/VerticalLayoutGroup.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

// Creates the object under its parent and places its rectangle at once. The returned reference
// lets callers chain AddComponent onto it; callers that need only the rectangle drop it.
GameObject& node(World& w, const std::string& name, GameObject& parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& o = w.create(name, &parent);
    o.AddComponent<RectTransform>().place(anchor, pos, size);
    return o;
}

void buildInterface(World& w) {
    // Lives until the function returns, so the whole tree, down to switching the popup off, is
    // built within one scope.
    World::BuildScope scope(w);
    GameObject& canvas = w.create("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& safe = w.create("Safe", &canvas);
    safe.AddComponent<SafeArea>();
    // HUD
    GameObject& hud = node(w, "HUD", safe, {0.5f, 1}, {0, 0}, {1920, 200});
    // Texts at even places and images at odd ones, six of each. The last starts from x = 40 + 150
    // * 11 = 1690, so the row fits the 1920 wide HUD.
    for (int i = 0; i < 12; ++i) {
        GameObject& e = node(w, "hud" + std::to_string(i), hud, {0, 1}, {40.0f + 150 * i, -40}, {120, 80});
        if (i % 2)
            e.AddComponent<Image>();
        else
            e.AddComponent<Text>().text = "000";
    }
    // Shop: a masked view over a grid of 36 entries with six parts each.
    GameObject& shop = node(w, "Shop", safe, {0.5f, 0.5f}, {0, 0}, {1400, 800});
    shop.AddComponent<Image>();
    GameObject& view = node(w, "View", shop, {0.5f, 0.5f}, {0, 0}, {1300, 700});
    view.AddComponent<Image>();
    view.AddComponent<RectMask2D>();
    GameObject& content = node(w, "Content", view, {0, 1}, {0, 0}, {1300, 700});
    // Four columns take 4 * 300 + 3 * 20 = 1260 of the 1300 width. The 36 entries make nine rows,
    // 9 * 300 + 8 * 20 = 2860 high, about four times the view's 700, which leaves the drag
    // benchmark plenty to scroll.
    auto& grid = content.AddComponent<GridLayoutGroup>();
    grid.cellSize = {300, 300};
    grid.spacing = {20, 20};
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 4;
    grid.fitContent = true;
    auto& scroll = view.AddComponent<ScrollRect>();
    // node() has already given the content its RectTransform, so the lookup finds one.
    scroll.content = content.GetComponent<RectTransform>();
    scroll.horizontal = false;
    // Seven objects an entry, 252 in all, which is most of the interface. The entries are all
    // placed at zero because the grid lays them out; their parts keep their own anchors.
    for (int i = 0; i < 36; ++i) {
        GameObject& entry = node(w, "entry", content, {0, 1}, {0, 0}, {300, 300});
        entry.AddComponent<Image>();
        entry.AddComponent<Button>();
        node(w, "bladeFx", entry, {0.5f, 0.5f}, {0, 0}, {10, 10});
        node(w, "BladeName", entry, {0.5f, 1}, {0, -30}, {280, 50}).AddComponent<Text>().text = "Blade";
        node(w, "bladeImage", entry, {0.5f, 0.5f}, {0, 0}, {200, 120}).AddComponent<Image>();
        node(w, "bladePrice", entry, {0.5f, 0}, {0, 30}, {280, 50}).AddComponent<Text>().text = "1000";
        node(w, "DisabledBg", entry, {0.5f, 0.5f}, {0, 0}, {300, 300}).AddComponent<Image>();
        node(w, "SelectedBg", entry, {0.5f, 0.5f}, {0, 0}, {300, 300}).AddComponent<Image>();
    }
    // Game-over list and a popup behind a group.
    GameObject& over = node(w, "GameOver", safe, {0.5f, 0.5f}, {0, 0}, {900, 700});
    over.AddComponent<VerticalLayoutGroup>().spacing = 10;
    for (int i = 0; i < 3; ++i) {
        GameObject& row = node(w, "row", over, {0, 1}, {0, 0}, {900, 100});
        row.AddComponent<Text>().text = "Fruits Cut";
        node(w, "Image", row, {0, 0.5f}, {20, 0}, {60, 60}).AddComponent<Image>();
        node(w, "value", row, {1, 0.5f}, {-20, 0}, {200, 80}).AddComponent<Text>().text = "42";
    }
    // A child of the canvas rather than of the safe area, so the layer can cover the full 1920 x
    // 1080.
    GameObject& popup = node(w, "PopUpLayer", canvas, {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    popup.AddComponent<CanvasGroup>().alpha = 0.5f;
    popup.AddComponent<Image>();
    node(w, "PopUp", popup, {0.5f, 0.5f}, {0, 0}, {800, 500}).AddComponent<Image>();
    // Switched off once its children are in place; none of the benchmarks turns it on again.
    popup.SetActive(false);
}

void BM_UILayoutPass(benchmark::State& state) {
    World w;
    buildInterface(w);
    // An untimed first pass, so the loop measures laying out an interface that nothing has changed
    // since.
    w.ui().updateLayout();
    size_t allocations = 0, passes = 0;
    for (auto _ : state) {
        // The counter is on only around the layout call, but starting and stopping it falls within
        // the timed loop.
        bench::startCountingAllocations();
        w.ui().updateLayout();
        allocations += bench::stopCountingAllocations();
        ++passes;
    }
    state.counters["allocs_per_pass"] = double(allocations) / double(passes);
    state.counters["graphics"] = double(w.ui().drawList().size());
    state.counters["objects"] = double(w.objectCount());
}
BENCHMARK(BM_UILayoutPass)->Unit(benchmark::kMicrosecond);

void BM_UIFrameDraggingTheShop(benchmark::State& state) {
    World w;
    buildInterface(w);
    // Ten frames let the interface settle before the finger goes down; one more takes in the
    // touch, so the loop holds only moves.
    for (int i = 0; i < 10; ++i) w.frame(1 / 60.0f);
    w.input.queueTouch(0, TouchPhase::Began, {960, 540});
    w.frame(1 / 60.0f);
    size_t allocations = 0, frames = 0;
    float y = 540;
    for (auto _ : state) {
        // Climbs 3 a frame up to 903, then jumps back to 300, a cycle of 202 frames. No end of the
        // touch is queued, so it stays one long drag.
        y = y > 900 ? 300 : y + 3;
        // Queued before counting starts, so allocations made by queueing are not charged to the
        // frame.
        w.input.queueTouch(0, TouchPhase::Moved, {960, y});
        bench::startCountingAllocations();
        w.frame(1 / 60.0f);
        allocations += bench::stopCountingAllocations();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(frames);
}
BENCHMARK(BM_UIFrameDraggingTheShop)->Unit(benchmark::kMicrosecond);

void BM_UIPointerOverInterface(benchmark::State& state) {
    World w;
    buildInterface(w);
    w.input.queueTouch(0, TouchPhase::Began, {1900, 20});  // over the play field: every graphic tried
    w.frame(1 / 60.0f);
    // No frame runs inside the loop, so the touch and the layout stay as they were and every
    // iteration asks the same question.
    for (auto _ : state) benchmark::DoNotOptimize(w.ui().IsPointerOverGameObject(0));
}
BENCHMARK(BM_UIPointerOverInterface);

}  // namespace
