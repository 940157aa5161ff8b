// A frame of play in the game scene: the thrower keeping all ten fruits in the air, the blade swiping
// back and forth across the field (cuts, halves, stains, splashes, juice bursts, the trail), the
// classic mode running. Reports the CPU time of a whole frame and the heap allocations of frames in
// which no object was created or destroyed (the target is none).
#include <benchmark/benchmark.h>

#include <cmath>

#include "AllocationCounter.hpp"
#include "engine/World.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "play/Fruit.hpp"
#include "play/FruitSpawner.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

namespace {

struct Play {
    std::unique_ptr<zest::Simulator> sim;
    zest::World* world = nullptr;
    zest::GameManager* gm = nullptr;
    int64_t frame = 0;

    Play() {
        zest::SimOptions options;
        options.clock = "2024-01-01T00:00:00Z";
        std::string error;
        sim = zest::Simulator::create(options, error);
        if (!sim) std::abort();
        world = &sim->world();
        world->trace.setEnabled(false);  // the simulator's event record is for tools, not for play
        // The way a player gets there: the start fruit, then the classic mode fruit.
        sim->step(60);
        gm = zest::GameManager::instance;
        sim->handle(R"({"cmd":"slice","name":"Fruit 0"})");
        sim->step(150);
        for (zest::GameObject* obj : gm->FS->pool()) {
            auto* f = obj->GetComponent<zest::Fruit>();
            if (obj->activeSelf() && f->GameModeFruit && f->gameModeIndex() == 0)
                sim->handle(R"({"cmd":"slice","name":")" + obj->name() + R"("})");
        }
        if (!gm->GMM->ClassicModeEnabled) std::abort();
        world->input.queueTouch(0, zest::TouchPhase::Began, pixel(0));
        for (int i = 0; i < 120; ++i) next();  // the lead-in
        gm->GMM->ClassicModeEnabled = false;    // fruits falling uncut end no game here
        for (int i = 0; i < 480; ++i) next();  // the pool fills
    }
    zest::Vec2 pixel(int64_t f) const {
        // Across the field and back every 1.5 s, a little up and down.
        float t = float(f % 90) / 90.0f;
        float x = -7.5f + 15.0f * (t < 0.5f ? 2 * t : 2 - 2 * t);
        float y = 1.5f * std::sin(float(f) * 0.21f);
        return world->camera.WorldToScreenPoint({x, y});
    }
    void next() {
        // Keep play going: a short wait between throws.
        gm->MAX_FRUIT_SPAWN_DELAY = 0.1f;
        world->input.queueTouch(0, zest::TouchPhase::Moved, pixel(++frame));
        sim->step(1);
    }
};

void PlayFrame(benchmark::State& state) {
    Play play;
    size_t quietFrames = 0, quietAllocations = 0;
    int64_t fruitsOut = 0, frames = 0;
    for (auto _ : state) {
        size_t before = play.world->objectCount();
        bench::startCountingAllocations();
        play.next();
        size_t allocations = bench::stopCountingAllocations();
        if (play.world->objectCount() == before) {
            ++quietFrames;
            quietAllocations += allocations;
        }
        for (zest::GameObject* f : play.gm->FS->pool()) fruitsOut += f->activeSelf() ? 1 : 0;
        ++frames;
    }
    state.counters["fruits_out"] = double(fruitsOut) / double(frames ? frames : 1);
    state.counters["allocs_per_quiet_frame"] = double(quietAllocations) / double(quietFrames ? quietFrames : 1);
    state.counters["score"] = double(play.gm->TTL_FRUITS_CUT);
    if (play.gm->GAMEOVER) state.SkipWithError("the game ended during the benchmark");

}
BENCHMARK(PlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
