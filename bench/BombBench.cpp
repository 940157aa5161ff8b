// A frame of play with bombs: the classic field of PlayBench (ten fruits in the air, the blade
// swiping back and forth) with bomb waves coming all the time, so up to six bombs fly, hiss, get
// cut (explosion, camera shake, return to the pool) and fall away. Reports the CPU time of a whole
// frame, the bombs out on average and the heap allocations of frames in which no object was
// created or destroyed (the target is none).
#include <benchmark/benchmark.h>

#include "AllocationCounter.hpp"
#include "ClassicPlay.hpp"
#include "game/GameManager.hpp"
#include "play/FruitSpawner.hpp"

namespace {

void PlayFrameWithBombs(benchmark::State& state) {
    bench::ClassicPlay play(true);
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
