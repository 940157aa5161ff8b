// A frame of play in the game scene: the thrower keeping all ten fruits in the air, the blade swiping
// back and forth across the field (cuts, halves, stains, splashes, juice bursts, the trail), the
// classic mode running. Reports the CPU time of a whole frame and the heap allocations of frames in
// which no object was created or destroyed (the target is none).
#include <benchmark/benchmark.h>

#include "AllocationCounter.hpp"
#include "ClassicPlay.hpp"
#include "game/GameManager.hpp"
#include "play/FruitSpawner.hpp"

namespace {

void PlayFrame(benchmark::State& state) {
    bench::ClassicPlay play(false);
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
