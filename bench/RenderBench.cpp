// The presentation's costs: drawing the art and baking the fonts at start-up, and building the
// GPU frame of the busiest moment of play (its draw calls and vertices as counters). Submitting to
// the GPU needs a GL context and is not measured here.
#include <benchmark/benchmark.h>

#include "AllocationCounter.hpp"
#include "assets/Art.hpp"
#include "assets/ArtAtlas.hpp"
#include "assets/FontBaker.hpp"
#include "assets/GameArt.hpp"
#include "assets/Typesetter.hpp"
#include "engine/render/FontLibrary.hpp"
#include "engine/render/ScreenPicture.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/core/World.hpp"
#include "platform/render/SpriteBatch.hpp"
#include "tools/ShowcaseScene.hpp"

using namespace zest;

// Everything made at start-up: art, titles, fonts, packing.
static void BM_StartupArtAndFonts(benchmark::State& state) {
    for (auto _ : state) {
        art::GameArt everything;
        benchmark::DoNotOptimize(everything.atlas().pageCount());
    }
}
BENCHMARK(BM_StartupArtAndFonts)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_StartupArtOnly(benchmark::State& state) {
    art::Typesetter type;
    for (auto _ : state) benchmark::DoNotOptimize(art::Art::generate(&type).sprites.size());
}
BENCHMARK(BM_StartupArtOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_StartupFontsOnly(benchmark::State& state) {
    for (auto _ : state) {
        SpriteAtlas atlas;
        FontLibrary fonts;
        art::FontBaker::bakeGameFonts(fonts, atlas);
        benchmark::DoNotOptimize(fonts.size());
    }
}
BENCHMARK(BM_StartupFontsOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

// The busiest moment: the showcase (fruits, halves, stains, a trail, particles, the HUD) with six
// bombs and ten more fruits in flight.
static void BM_BuildBusyFrame(benchmark::State& state) {
    World w(9);
    registerShowcaseScene(w);
    w.loadSceneNow("Showcase");
    const art::GameArt& art = art::GameArt::shared();
    for (int i = 0; i < 16; ++i) {
        GameObject& o = w.create(i < 6 ? "Bomb" : "Fruit");
        o.transform().localPosition = {-7.0f + float(i), float(i % 5) - 2.0f};
        o.transform().localRotation = 17.0f * float(i);
        o.AddComponent<SpriteRenderer>(&art.sprite(i < 6 ? "bomb" : art.book().fruits[size_t(i) % 9].whole)).sortingOrder = 12;
    }
    for (int i = 0; i < 40; ++i) w.frame(1.0f / 60);
    SpriteBatch batch;
    batch.build(w);  // buffers grown
    size_t allocations = 0;
    for (auto _ : state) {
        bench::startCountingAllocations();
        batch.build(w);
        allocations += bench::stopCountingAllocations();
        benchmark::DoNotOptimize(batch.vertices().data());
    }
    state.counters["drawCalls"] = double(batch.drawCalls());
    state.counters["vertices"] = double(batch.vertices().size());
    state.counters["allocsPerFrame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_BuildBusyFrame)->Unit(benchmark::kMicrosecond);

// Handing the drawn art and the glyphs to the atlas and packing its page.
static void BM_StartupPackAtlas(benchmark::State& state) {
    art::Typesetter type;
    const art::ArtBook book = art::Art::generate(&type);
    for (auto _ : state) {
        SpriteAtlas atlas;
        FontLibrary fonts;
        art::ArtAtlas::addTo(atlas, book);
        art::FontBaker::bakeGameFonts(fonts, atlas);
        atlas.pack();
        benchmark::DoNotOptimize(atlas.pageCount());
    }
}
BENCHMARK(BM_StartupPackAtlas)->Unit(benchmark::kMillisecond)->Iterations(5);

// The play field's background drawn again at the screen's size, as the renderer does it after the
// first frame: the time of one frame's share (ScreenPicture::work over the GPU side's 32,768 pixels)
// and of a whole picture, the frames it takes, the bytes held while it is drawn (the RGBA8 page and
// the float band of eight rows), and the allocations of a frame's share once the drawing is begun.
static void BM_ScreenPictureFrameShare(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    constexpr int kShare = 1 << 15;
    const Sprite& wood = art::GameArt::shared().sprite("bg_wood");
    ScreenPicture picture;
    picture.add(wood, [](int pw, int ph) { return art::Art::backgroundPainter("bg_wood", pw, ph); });
    // As the GPU side takes it: each band handed on as it is drawn.
    const ScreenPicture::BandSink sink = [](const Texture2D& band, int, int, int, int) { benchmark::DoNotOptimize(band.data()); };
    size_t allocations = 0, shares = 0;
    int frames = 0;
    for (auto _ : state) {
        picture.standIn(wood, w, h);
        const bool begun = picture.drawing() && frames > 0;
        bench::startCountingAllocations();
        const bool finished = picture.work(kShare, sink);
        const size_t made = bench::stopCountingAllocations();
        if (begun && !finished) allocations += made, ++shares;
        ++frames;
        if (finished) {
            state.PauseTiming();
            state.counters["framesPerPicture"] = double(frames);
            frames = 0;
            picture.standIn(wood, w / 2, h / 2);  // a size far off: the next one is drawn anew
            picture.work(1 << 30, sink);
            state.ResumeTiming();
        }
    }
    // Held while drawing: one band of the share's rows and the painter's float band of 8 rows.
    state.counters["heldMiB"] = (double(w) * (kShare / w) * 4 + double(w) * 8 * 16) / 1048576.0;
    state.counters["allocsPerShare"] = shares ? double(allocations) / double(shares) : 0.0;
}
BENCHMARK(BM_ScreenPictureFrameShare)->Args({1280, 720})->Args({1920, 1080})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

static void BM_ScreenPictureWhole(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    for (auto _ : state) {
        Texture2D page(w, h);
        art::Art::backgroundPainter(state.range(2) ? "bg_night" : "bg_wood", w, h)->paint(page, 0, h);
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["nsPerPixel"] = benchmark::Counter(double(w) * h, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScreenPictureWhole)->Args({1920, 1080, 0})->Args({1920, 1080, 1})->Args({2560, 1440, 0})->Unit(benchmark::kMillisecond);
