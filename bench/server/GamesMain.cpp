// zest-bench-games: genuine games for the score-post load mix. The autoplayer plays one classic
// game on each of the seeds 1 … N; each game's recording is replayed once here as the server's
// verifier would, and the game is written only when the replay accepts it, as a line
// "classic SCORE RECORDING" on standard output. Standard error gets the replay's CPU time per game.
//   zest-bench-games [--games N] [--skill S]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/App.hpp"
#include "game/GameRecorder.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"
#include "verify/Verify.hpp"

using nlohmann::json;

int main(int argc, char** argv) {
    int games = 12;
    double skill = 0.5;
    for (int i = 1; i < argc; ++i) {
        bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--games") && more) games = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--skill") && more) skill = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "usage: zest-bench-games [--games N] [--skill S]\n");
            return 2;
        }
    }
    std::vector<double> cpu;
    for (int seed = 1; seed <= games; ++seed) {
        std::string text;
        {  // the game is over and gone before its replay: a replay runs beside no other game
            zest::SimOptions o;
            o.seed = static_cast<uint64_t>(seed);
            std::string error;
            auto sim = zest::Simulator::create(o, error);
            if (!sim) {
                std::fprintf(stderr, "zest-bench-games: %s\n", error.c_str());
                return 1;
            }
            zest::GameRecorder& recorder = sim->app().recorder();
            auto played = [&] { return !recorder.reports().empty() && recorder.reports().back().mode == "classic"; };
            for (int s = 0; s < 4000 && !played(); ++s)
                sim->handle(json{{"cmd", "autoplay"}, {"frames", 20}, {"mode", "classic"}, {"skill", skill}}.dump());
            if (played()) text = recorder.lastRecording();
        }
        if (text.empty()) {
            std::fprintf(stderr, "zest-bench-games: seed %d played no classic game to its end\n", seed);
            continue;
        }
        json r = json::parse(text, nullptr, false);
        int64_t score = r.is_object() && !r["scores"].empty() ? r["scores"].back()[1].get<int64_t>() : 0;
        zest::verify::Verdict v = zest::verify::verify(text, "classic", score);
        if (!v.accepted) {
            std::fprintf(stderr, "zest-bench-games: seed %d's game was refused: %s\n", seed, v.reason.c_str());
            continue;
        }
        cpu.push_back(v.cpuMs);
        std::cout << "classic " << score << ' ' << text << '\n';
        std::fprintf(stderr, "seed %d: score %lld, %zu bytes, replay %.1f ms CPU\n", seed, static_cast<long long>(score),
                     text.size(), v.cpuMs);
    }
    if (cpu.empty()) return 1;
    double sum = 0;
    for (double c : cpu) sum += c;
    std::fprintf(stderr, "%zu games, replay %.1f ms CPU on average\n", cpu.size(), sum / static_cast<double>(cpu.size()));
    return 0;
}
