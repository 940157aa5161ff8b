// Score verification: the processor time to replay a recorded game and judge it, per game and per
// 60 s of recorded play, and the games one core verifies per second (target: at most 30 ms for a
// 60 s game). The recording is an autoplayed arcade game (60 s on its timer) from the launch to its
// game over.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "app/App.hpp"
#include "game/GameRecorder.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"
#include "verify/Verify.hpp"

namespace {

struct Game {
    std::string recording;
    int64_t score = 0;
    int64_t frames = 0;
};

Game arcadeGame() {
    zest::SimOptions o;
    o.seed = 3;
    std::string error;
    auto sim = zest::Simulator::create(o, error);
    if (!sim) std::abort();
    zest::GameRecorder& recorder = sim->app().recorder();
    auto played = [&] { return !recorder.reports().empty() && recorder.reports().back().mode == "arcade"; };
    for (int i = 0; i < 4000 && !played(); ++i)
        sim->handle(R"({"cmd":"autoplay","frames":20,"mode":"arcade","skill":0.6})");
    if (!played()) std::abort();
    Game g;
    g.recording = recorder.lastRecording();
    zest::Recording r;
    if (!zest::Recording::fromJson(g.recording, r, error)) std::abort();
    g.score = r.score();
    g.frames = r.endFrame + 1;
    return g;
}

void VerifyArcadeGame(benchmark::State& state) {
    static const Game game = arcadeGame();
    double cpuMs = 0;
    int64_t games = 0;
    for (auto _ : state) {
        zest::verify::Verdict v = zest::verify::verify(game.recording, "arcade", game.score);
        if (!v.accepted) {
            state.SkipWithError(("a genuine game was refused: " + v.reason).c_str());
            return;
        }
        cpuMs += v.cpuMs;
        ++games;
    }
    const double perGame = cpuMs / double(games);
    const double seconds = double(game.frames) / 60.0;
    state.counters["cpuMs/game"] = perGame;
    state.counters["cpuMs/60s"] = perGame * 60.0 / seconds;
    state.counters["games/s/core"] = 1000.0 / perGame;
    state.counters["recorded s"] = seconds;
    state.counters["KiB"] = double(game.recording.size()) / 1024.0;
}
BENCHMARK(VerifyArcadeGame)->Unit(benchmark::kMillisecond);

}  // namespace
