// A frame of play with bombs: the classic field of PlayBench (ten fruits in the air, the blade
// swiping back and forth) with bomb waves coming all the time, so up to six bombs fly, hiss, get
// cut (explosion, camera shake, return to the pool) and fall away. Reports the CPU time of a whole
// frame, the bombs out on average and the heap allocations of frames in which no object was
// created or destroyed (the target is none).
#include <benchmark/benchmark.h>

#include "ClassicPlay.hpp"
#include "game/GameManager.hpp"
#include "play/FruitSpawner.hpp"

namespace {

void PlayFrameWithBombs(benchmark::State& state) {
    bench::ClassicPlay play(true);
    int64_t bombsOut = 0;
    for (auto _ : state) {
        play.measuredNext();
        bombsOut += play.bombsOut();
    }
    state.counters["bombs_out"] = double(bombsOut) / double(play.frames ? play.frames : 1);
    state.counters["allocs_per_quiet_frame"] = play.allocationsPerQuietFrame();
    state.counters["allocs_per_frame"] = play.allocationsPerFrame();
    if (play.gm->GAMEOVER) state.SkipWithError("the game ended during the benchmark");
}
BENCHMARK(PlayFrameWithBombs)->Unit(benchmark::kMicrosecond);

}  // namespace
