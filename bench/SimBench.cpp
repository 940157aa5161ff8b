// Simulator speed on the demo scene: frames per second of the whole App frame (HTTP and service
// polls, the world's frame with physics and triggers, the audio mix into the headless sink), and the
// cost of the protocol's step and state replies.
#include <benchmark/benchmark.h>

#include "app/Scenes.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

namespace {

std::unique_ptr<zest::Simulator> simulator(const char* scene) {
    zest::SimOptions options;
    options.scene = scene;
    options.toolScenes = zest::registerToolScenes;
    options.clock = "2024-01-01T00:00:00Z";
    std::string error;
    auto sim = zest::Simulator::create(options, error);
    if (!sim) std::abort();
    return sim;
}

std::unique_ptr<zest::Simulator> demo() { return simulator("Demo"); }

void SimDemoFrames(benchmark::State& state) {
    auto sim = demo();
    for (auto _ : state) sim->step(1);
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SimDemoFrames);

// A swipe every 30 frames keeps the blade, the triggers and the rethrows busy.
void SimDemoFramesWithSwipes(benchmark::State& state) {
    auto sim = demo();
    int64_t frames = 0;
    for (auto _ : state) {
        sim->handle(R"({"cmd":"slice","name":"Ball","frames":8})");
        sim->handle(R"({"cmd":"step","frames":20})");
        frames += 30;
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(SimDemoFramesWithSwipes);

// The game's scene idling on its start screen (start-up done, nothing thrown yet).
void SimGameStartScreenFrames(benchmark::State& state) {
    auto sim = simulator("Game");
    sim->step(120);
    for (auto _ : state) sim->step(1);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SimGameStartScreenFrames);

void SimStepReply(benchmark::State& state) {
    auto sim = demo();
    for (auto _ : state) benchmark::DoNotOptimize(sim->handle(R"({"cmd":"step","frames":1})"));
}
BENCHMARK(SimStepReply);

void SimStateReply(benchmark::State& state) {
    auto sim = demo();
    for (auto _ : state) benchmark::DoNotOptimize(sim->handle(R"({"cmd":"state"})"));
}
BENCHMARK(SimStateReply);

}  // namespace
