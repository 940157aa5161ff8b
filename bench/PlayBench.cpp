// A frame of play in the game scene: the thrower keeping all ten fruits in the air, the blade swiping
// back and forth across the field (cuts, halves, stains, splashes, juice bursts, the trail), the
// classic mode running. Reports the CPU time of a whole frame and the heap allocations of frames in
// which no object was created or destroyed (the target is none).
#include <benchmark/benchmark.h>

#include "ClassicPlay.hpp"
#include "game/GameManager.hpp"
#include "play/FruitSpawner.hpp"

namespace {

void PlayFrame(benchmark::State& state) {
    bench::ClassicPlay play(false);
    int64_t fruitsOut = 0;
    for (auto _ : state) {
        play.measuredNext();
        for (zest::GameObject* f : play.gm->FS->pool()) fruitsOut += f->activeSelf() ? 1 : 0;
    }
    state.counters["fruits_out"] = double(fruitsOut) / double(play.frames ? play.frames : 1);
    state.counters["allocs_per_quiet_frame"] = play.allocationsPerQuietFrame();
    state.counters["allocs_per_frame"] = play.allocationsPerFrame();
    state.counters["score"] = double(play.gm->TTL_FRUITS_CUT);
    if (play.gm->GAMEOVER) state.SkipWithError("the game ended during the benchmark");
}
BENCHMARK(PlayFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
