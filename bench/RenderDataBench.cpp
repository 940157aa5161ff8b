// Rendering data: packing the game's sprites, simulating particles, and a frame of sprite, particle,
// trail and animator work with the draw list collected, as the GPU side does each frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/AnimationSetters.hpp"
#include "engine/render/Animator.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

/// About the art the game makes at start-up: 150 sprites from 24 to 232 pixels a side.
void addSprites(SpriteAtlas& atlas, int count) {
    for (int i = 0; i < count; ++i) {
        // The steps 67 and 41 share no factor with 209 and 177, and both moduli exceed 150, so
        // among 150 sprites no width and no height comes twice. Sprite 3 is 24 + 201 = 225 wide
        // and 24 + 123 = 147 high.
        int w = 24 + (i * 67) % 209, h = 24 + (i * 41) % 177;
        auto tex = std::make_shared<Texture2D>(w + 8, h + 8, "t", Color(float(i % 7) / 7, 0.5f, 0.2f, 1));
        Sprite s;
        s.name = "sprite" + std::to_string(i);
        s.texture = std::move(tex);
        // The texture is 8 pixels larger each way, so the sprite sits inside a border of 4 pixels
        // on every side.
        s.rect = {4, 4, w, h};
        atlas.add(std::move(s));
    }
}

void BM_AtlasPack150(benchmark::State& state) {
    SpriteAtlas atlas;
    // Filled before the loop, so the time of making the textures stays out of the packing figure.
    addSprites(atlas, 150);
    for (auto _ : state) {
        atlas.pack();
        benchmark::DoNotOptimize(atlas.page(0).data());
    }
    state.counters["pages"] = double(atlas.pageCount());
    state.counters["pageHeight"] = double(atlas.page(0).height());
}
BENCHMARK(BM_AtlasPack150)->Unit(benchmark::kMillisecond);

void BM_ParticlesSimulate(benchmark::State& state) {
    World world;
    auto& ps = world.create("fx").AddComponent<ParticleSystem>();
    // The cap equals the burst emitted below, so the whole burst fits.
    ps.main.maxParticles = int(state.range(0));
    ps.main.startLifetime = 1e9f;  // none dies however long the run
    ps.main.gravityModifier = 0.3f;
    ps.colorOverLifetime.enabled = true;
    ps.colorOverLifetime.color = Gradient(Color(1, 1, 1, 1), Color(1, 1, 1, 0));
    ps.sizeOverLifetime.enabled = true;
    ps.sizeOverLifetime.size = LinearCurve(1, 0);
    ps.Stop();
    ps.Emit(int(state.range(0)));
    for (auto _ : state) ps.Simulate(1.0f / 60);
    state.counters["alive"] = double(ps.particleCount());
    // Counts particle steps, not calls, which makes the rates of the 100 and 1000 runs comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticlesSimulate)->Arg(100)->Arg(1000);

/// A play frame's share of rendering data: 40 sprites, 4 effects, the blade trail, 6 animators.
void BM_RenderDataFrame(benchmark::State& state) {
    // Declared before the World, so it is destroyed after it: the renderers are given pointers to
    // the atlas's sprites.
    SpriteAtlas atlas;
    addSprites(atlas, 150);
    atlas.pack();
    World world;
    for (int i = 0; i < 40; ++i) {
        auto& r = world.create("s").AddComponent<SpriteRenderer>(&atlas.spriteAt(size_t(i) + 1));
        r.sortingOrder = i % 5;
    }
    for (int i = 0; i < 4; ++i) {
        auto& ps = world.create("fx").AddComponent<ParticleSystem>();
        // At 60 particles a second living 1 s, an effect settles near 60 alive, below its cap of
        // 100.
        ps.main.maxParticles = 100;
        ps.main.startLifetime = 1;
        ps.emission.rateOverTime = 60;
    }
    auto& trail = world.create("blade").AddComponent<TrailRenderer>();
    auto clip = std::make_shared<AnimationClip>("pulse", 1.0f, true);
    // The last key repeats the first one's value, so the pulse can start over without a jump.
    clip->track("", anim::localScale, 1).key(0, {1}).key(0.5f, {1.2f}).key(1, {1});
    for (int i = 0; i < 6; ++i) world.create("a").AddComponent<Animator>().addState("pulse", clip);

    std::vector<RenderRegistry::DrawItem> items;
    std::vector<TrailRenderer::Vertex> strip;
    float x = 0;
    for (auto _ : state) {
        x += 0.1f;
        // An ellipse of half-axes 5 and 3, one lap in about 63 frames. The blade moves before the
        // world's frame, so the trail has a new position to take up each time.
        trail.transform().localPosition = {std::sin(x) * 5, std::cos(x) * 3};
        world.frame(1.0f / 60);
        world.renderables().collect(items);
        trail.buildStrip(strip);
        benchmark::DoNotOptimize(items.data());
        benchmark::DoNotOptimize(strip.data());
    }
    state.counters["drawItems"] = double(items.size());
}
BENCHMARK(BM_RenderDataFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
