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
