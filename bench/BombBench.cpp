// A frame of play with bombs: the classic field of PlayBench (ten fruits in the air, the blade
// swiping back and forth) with bomb waves coming all the time, so up to six bombs fly, hiss, get
// cut (explosion, camera shake, return to the pool) and fall away. Reports the CPU time of a whole
// frame, the bombs out on average and the heap allocations of frames in which no object was
// created or destroyed (the target is none).
#include <benchmark/benchmark.h>

#include <cmath>

#include "AllocationCounter.hpp"
#include "engine/World.hpp"
#include "game/GameManager.hpp"
#include "game/GameModemanager.hpp"
#include "play/BombSpawner.hpp"
#include "play/Fruit.hpp"
#include "play/FruitSpawner.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

namespace {

struct BombPlay {
    std::unique_ptr<zest::Simulator> sim;
    zest::World* world = nullptr;
    zest::GameManager* gm = nullptr;
    int64_t frame = 0;

    BombPlay() {
        zest::SimOptions options;
        options.clock = "2024-01-01T00:00:00Z";
        std::string error;
        sim = zest::Simulator::create(options, error);
        if (!sim) std::abort();
        world = &sim->world();
        world->trace.setEnabled(false);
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
        // No mode rules from here: misses and cut bombs end no game, the score asks for nothing
        // (no coin bags either); the bench throws the bombs itself.
        gm->GMM->ClassicModeEnabled = false;
        gm->TTL_FRUITS_CUT = -1000000;
        for (int i = 0; i < 600; ++i) next();  // the pools fill
    }
    zest::Vec2 pixel(int64_t f) const {
        float t = float(f % 90) / 90.0f;
        float x = -7.5f + 15.0f * (t < 0.5f ? 2 * t : 2 - 2 * t);
        float y = 1.5f * std::sin(float(f) * 0.21f);
        return world->camera.WorldToScreenPoint({x, y});
    }
    void next() {
        gm->MAX_FRUIT_SPAWN_DELAY = 0.1f;
        if (++frame % 30 == 0) gm->BS->spawnBomb(3);
        world->input.queueTouch(0, zest::TouchPhase::Moved, pixel(frame));
        sim->step(1);
    }
    int bombsOut() const {
        int n = 0;
        for (zest::GameObject* b : gm->BS->pool()) n += b->activeSelf() ? 1 : 0;
        return n;
    }
};

void PlayFrameWithBombs(benchmark::State& state) {
    BombPlay play;
    size_t quietFrames = 0, quietAllocations = 0;
    int64_t bombsOut = 0, frames = 0;
    for (auto _ : state) {
        size_t before = play.world->objectCount();
        bench::startCountingAllocations();
        play.next();
        size_t allocations = bench::stopCountingAllocations();
        if (play.world->objectCount() == before) {
            ++quietFrames;
            quietAllocations += allocations;
        }
        bombsOut += play.bombsOut();
        ++frames;
    }
    state.counters["bombs_out"] = double(bombsOut) / double(frames ? frames : 1);
    state.counters["allocs_per_quiet_frame"] = double(quietAllocations) / double(quietFrames ? quietFrames : 1);
    if (play.gm->GAMEOVER) state.SkipWithError("the game ended during the benchmark");
}
BENCHMARK(PlayFrameWithBombs)->Unit(benchmark::kMicrosecond);

}  // namespace
