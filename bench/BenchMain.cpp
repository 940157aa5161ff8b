// The one main of zest-bench: every other file in bench/ only registers benchmarks. After the runs
// it prints the performance table's native rows, each figure beside its baseline and target (the web
// rows come from `make bench-web`).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Runs are kept by name as they finish, so that printTable can look up figures from several
// benchmarks once all of them are done. The console output goes on as usual through the base
// class.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Failed runs and aggregates (mean, median and the like) are left out, so a figure comes
        // from a real run. With repetitions under one name the last one wins.
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) runs_[r.benchmark_name()] = r;
        ConsoleReporter::ReportRuns(runs);
    }
    // The pointer refers into runs_ and holds until a later report overwrites that entry; null
    // means that the benchmark did not run or failed.
    const Run* find(const std::string& name) const {
        auto it = runs_.find(name);
        return it == runs_.end() ? nullptr : &it->second;
    }
    // Returns -1 when the run or the counter is absent. The callers test for >= 0, so a measured
    // 0, the target for allocations, still gets its row.
    double counter(const std::string& name, const char* key) const {
        const Run* r = find(name);
        if (!r) return -1;
        auto it = r->counters.find(key);
        return it == r->counters.end() ? -1 : double(it->second);
    }

private:
    std::map<std::string, Run> runs_;
};

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

void printTable(const TableReporter& rep) {
    std::printf("\n== The performance table, native rows (the web rows: make bench-web)\n");
    // Physics with many objects: frame time at K extra fruits, the ratio per doubling of K.
    const int ks[] = {80, 160, 320, 640};
    // A negative prev marks that no smaller K has been measured yet, so the first size found
    // yields a time but no ratio.
    double prev = -1, worst = 0;
    std::string figures, ratios;
    bool all = true;
    for (int k : ks) {
        const auto* r = rep.find("PlayFrameWithExtraFruits/" + std::to_string(k));
        // A size can be absent, for instance under a benchmark filter. The row is then dropped as
        // a whole, because a ratio across the gap would not be a doubling: without 160, the time
        // at 320 would be divided by that at 80.
        if (!r) {
            all = false;
            continue;
        }
        // Given in the unit the benchmark was registered with, microseconds here, which the "us"
        // in the text relies on.
        const double t = r->GetAdjustedCPUTime();
        figures += (figures.empty() ? "" : ", ") + std::to_string(k) + ": " + std::to_string(int(t + 0.5)) + " us";
        if (prev > 0) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s%.2fx", ratios.empty() ? "" : ", ", t / prev);
            ratios += buf;
            // The verdict goes by the worst step, not the average. Times of 100, 190, 400 and 800
            // us give 1.90x, 2.11x and 2.00x, so worst is 2.11 and the 2.2 target is met.
            worst = std::max(worst, t / prev);
        }
        prev = t;
    }
    if (all)
        std::printf("physics with K extra fruits in the air: frame %s; per doubling %s (baseline: the frame at "
                    "half the K); target <= 2.2x: %s\n",
                    figures.c_str(), ratios.c_str(), verdict(worst <= 2.2));
    if (double a = rep.counter("PlayFrame", "allocs_per_frame"); a >= 0)
        std::printf("heap allocations per play frame, all frames (cuts included): %.2f (in frames without a new or "
                    "removed object: %.3f); target 0: %s\n",
                    a, rep.counter("PlayFrame", "allocs_per_quiet_frame"), verdict(a == 0));
    if (double calls = rep.counter("ClassicPlayDrawFrame", "draw_calls"); calls >= 0)
        std::printf("draw calls and vertices in classic play: %.2f calls, %.0f vertices, %.0f%% of quads wholly off "
                    "screen; target 1 call, only what is on screen: %s\n",
                    calls, rep.counter("ClassicPlayDrawFrame", "vertices"),
                    100 * rep.counter("ClassicPlayDrawFrame", "offscreen_quad_share"),
                    verdict(calls <= 1 && rep.counter("ClassicPlayDrawFrame", "offscreen_quad_share") == 0));
    // This row needs the run itself as well as its counters, because it also prints the time of a
    // pass.
    if (const auto* r = rep.find("ClassicPlayLayoutPass")) {
        const double laid = rep.counter("ClassicPlayLayoutPass", "rects_laid_out");
        const double active = rep.counter("ClassicPlayLayoutPass", "rects_active");
        std::printf("interface layout in classic play: %.0f of %.0f active rectangles laid out per pass, %.2f us; "
                    "target hidden subtrees not laid out: %s\n",
                    laid, active, r->GetAdjustedCPUTime(), verdict(laid < active));
    }
    // One core has 1000 ms of CPU per second, so a cost of 25 ms per game reads as 40 games per
    // second.
    if (double ms = rep.counter("VerifyArcadeGame", "cpuMs/60s"); ms >= 0)
        std::printf("verification of a 60 s game: %.1f ms of CPU (%.1f games of 60 s per second per core); target "
                    "<= 30 ms: %s\n",
                    ms, 1000.0 / ms, verdict(ms <= 30));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever is left is a mistyped
    // option and ends the program before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Must follow the runs, since the table is read from what the reporter collected during them.
    printTable(reporter);
    benchmark::Shutdown();
    return 0;
}
