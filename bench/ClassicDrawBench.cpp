// The GPU frame of classic play as the web and desktop builds draw it: draw calls, vertices, how
// many quads lie wholly outside the screen, and the cost of building the frame. And the interface's
// layout pass there: its cost, and how many of the active rectangles it lays out (the closed shop
// waits below the screen).
#include <benchmark/benchmark.h>

#include "AllocationCounter.hpp"
#include "ClassicPlay.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UISystem.hpp"
#include "platform/render/SpriteBatch.hpp"

namespace {

/// Quads (four vertices, two triangles) of the batch whose corners all lie outside the screen on
/// one side.
size_t offScreenQuads(const zest::SpriteBatch& batch, float width, float height) {
    size_t off = 0;
    const auto& v = batch.vertices();
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        bool left = true, right = true, below = true, above = true;
        for (size_t k = i; k < i + 4; ++k) {
            left = left && v[k].x < 0;
            right = right && v[k].x > width;
            below = below && v[k].y < 0;
            above = above && v[k].y > height;
        }
        off += (left || right || below || above) ? 1 : 0;
    }
    return off;
}

void ClassicPlayDrawFrame(benchmark::State& state) {
    bench::ClassicPlay play(false);
    zest::SpriteBatch batch;
    for (int i = 0; i < 60; ++i) {
        play.next();
        batch.build(*play.world);
    }
    double calls = 0, vertices = 0, quads = 0, off = 0;
    size_t frames = 0, allocations = 0;
    const float w = float(play.world->screen.width), h = float(play.world->screen.height);
    for (auto _ : state) {
        state.PauseTiming();
        play.next();
        state.ResumeTiming();
        bench::startCountingAllocations();
        batch.build(*play.world);
        allocations += bench::stopCountingAllocations();
        calls += batch.drawCalls();
        vertices += double(batch.vertices().size());
        quads += double(batch.vertices().size() / 4);
        off += double(offScreenQuads(batch, w, h));
        ++frames;
    }
    const double n = double(frames ? frames : 1);
    state.counters["draw_calls"] = calls / n;
    state.counters["vertices"] = vertices / n;
    state.counters["offscreen_quad_share"] = quads > 0 ? off / quads : 0;
    state.counters["allocs_per_frame"] = double(allocations) / n;
}
BENCHMARK(ClassicPlayDrawFrame)->Unit(benchmark::kMicrosecond);

size_t activeRects(const zest::GameObject& o) {
    size_t n = zest::RectTransform::find(o) ? 1 : 0;
    for (const zest::GameObject* ch : o.children())
        if (ch->activeInHierarchy()) n += activeRects(*ch);
    return n;
}

void ClassicPlayLayoutPass(benchmark::State& state) {
    bench::ClassicPlay play(false);
    zest::UISystem& ui = play.world->ui();
    for (int i = 0; i < 60; ++i) play.next();
    for (auto _ : state) ui.updateLayout();
    size_t active = 0;
    for (const zest::GameObject* r : play.world->roots())
        if (r->activeInHierarchy()) active += activeRects(*r);
    state.counters["rects_laid_out"] = double(ui.laidOut());
    state.counters["rects_active"] = double(active);
}
BENCHMARK(ClassicPlayLayoutPass)->Unit(benchmark::kMicrosecond);

}  // namespace
