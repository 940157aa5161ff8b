#pragma once
// A long run of autoplayed games: optionally one long session first, played in one simulator so
// that growth from scene to scene adds up, then the simulator is built again and again on one store
// file, each time with another set of online services (all working with ads that load, offline,
// failing). Both play all three modes with scene reloads, purchases, pauses, focus changes and ads.
// It watches the memory after a warm-up (of the whole run and of the long session) and the object
// counts, templates included, each time the start screen is back.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zest {

struct SoakOptions {
    int64_t frames = 216'000;  ///< one hour at 60 frames per second
    int sessions = 6;          ///< simulator runs the frames are shared between
    int64_t longFrames = 0;    ///< frames of one session played first without a new simulator (0: none)
    double warmUp = 0.15;      ///< share of the frames before the memory baseline is taken
    double skill = 0.7;
    uint64_t seed = 1;
    std::string directory;     ///< where the store file goes; empty: the system's temporary folder
    double maxGrowthMb = 1.0;
};

struct SoakReport {
    int64_t frames = 0;
    double seconds = 0;       ///< wall time of the frames
    double framesPerSecond = 0;
    double cpuSeconds = 0;    ///< processor time of the frames (the store's fsyncs wait without it)
    double baselineMb = 0;    ///< resident memory at the end of the warm-up
    double endMb = 0;         ///< the highest resident memory after the warm-up
    double peakMb = 0;        ///< the highest resident memory of the process
    double heapBaselineMb = 0, heapEndMb = 0;  ///< the heap in use, likewise
    bool sanitizer = false;   ///< built with the sanitizers: the heap's growth is checked, not the resident size
    int64_t games = 0, strokes = 0, presses = 0, pauses = 0, focusChanges = 0, ads = 0;
    int64_t modes[3] = {0, 0, 0};
    int64_t startScreens = 0;  ///< start screens sampled
    int64_t longFrames = 0, longStartScreens = 0;
    double longHeapBaselineMb = 0, longHeapEndMb = 0;  ///< the long session's heap in use
    std::vector<std::string> faults;  ///< what went wrong (empty: the soak passed)

    double growthMb() const { return endMb - baselineMb; }
};

class Soak {
public:
    static SoakReport run(const SoakOptions& options, std::ostream& progress);
    static void print(const SoakReport& report, std::ostream& out);
};

}  // namespace zest
