#include "Soak.hpp"

#if defined(__GLIBC__)
#include <malloc.h>  // mallinfo2: the C library's own count of the heap
#endif
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "assets/SoundLibrary.hpp"
#include "engine/core/World.hpp"
#include "sim/SimOptions.hpp"
#include "sim/Simulator.hpp"

namespace zest {

namespace {

using Json = nlohmann::json;

// The online services of each session in turn: offline, everything working with ads that load at
// once, the first ad network with loads answered by the player's side, and failures all along.
const char* const kServices[] = {
    nullptr,
    R"({"connectivity":{"result":"ok"},"gameService":{"signIn":{"result":"ok","frames":5},"displayName":"Soak"},
        "auth":{"signIn":{"result":"ok"},"userId":"u-soak"},"secondAds":{"load":{"result":"ok"}}})",
    R"({"connectivity":{"result":"ok"},"gameService":{"signIn":{"result":"ok"},"displayName":"Soak"},
        "auth":{"userId":"u-soak"},"cloud":{"nodes":{"users/Soak":{"owner":"u-soak","value":{"coins":5}}}},
        "remoteConfig":{"values":{"useAdMob":true,"ADMOB_BANNER":"b","ADMOB_INTER":"i","ADMOB_REWARD":"r"}},
        "firstAds":{"load":{"result":"manual"},"threaded":true}})",
    R"({"connectivity":{"result":"ok"},"gameService":{"signIn":{"result":"failed","error":"refused"}},
        "remoteConfig":{"fetch":{"result":"failed"}},"cloud":{"write":{"result":"failed","error":"disk full"}},
        "secondAds":{"load":{"result":"failed"}}})",
};

/// Resident memory in megabytes, and the highest it has been.
double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
/// The heap in use by the program: the sanitizer's allocator's count when there is one (its
/// quarantine of freed blocks and its shadow memory make the resident size no measure of the
/// program), else the C library's.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
bool underSanitizer() { return __sanitizer_get_current_allocated_bytes != nullptr; }
double heapMb() {
    if (underSanitizer()) return double(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#if defined(__GLIBC__)
    struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
#else
    return residentMb();  // other C libraries have no such count
#endif
}
double peakMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

}  // namespace

namespace {

// The memory of a stretch of play: a baseline once warm, then the highest seen.
struct Watch {
    int64_t warmUpFrames = 0;
    bool taken = false;
    double baselineMb = 0, endMb = 0, heapBaselineMb = 0, heapEndMb = 0;

    void sample(int64_t framesPlayed) {
        double rss = residentMb(), heap = heapMb();
        if (!taken && framesPlayed >= warmUpFrames) {
            baselineMb = endMb = rss;
            heapBaselineMb = heapEndMb = heap;
            taken = true;
        } else if (taken) {
            endMb = std::max(endMb, rss);
            heapEndMb = std::max(heapEndMb, heap);
        }
    }
};

void checkGrowth(const char* what, double growthMb, double maxMb, std::vector<std::string>& faults) {
    if (growthMb < maxMb) return;
    std::ostringstream s;
    s << what << " grew by " << growthMb << " MB after the warm-up";
    faults.push_back(s.str());
}

}  // namespace

SoakReport Soak::run(const SoakOptions& o, std::ostream& progress) {
    SoakReport r;
    namespace fs = std::filesystem;
    fs::path dir = o.directory.empty() ? fs::temp_directory_path() : fs::path(o.directory);
    fs::path storePath = dir / ("zest-soak-" + std::to_string(::getpid()) + ".json");
    fs::remove(storePath);

    const int64_t chunk = 300;  // frames of autoplay between looks at memory and objects
    const int64_t longFrames = std::max<int64_t>(0, o.longFrames);
    const int64_t allFrames = longFrames + o.frames;
    const int sessions = std::max(1, o.sessions);
    Watch all{longFrames + int64_t(double(o.frames) * o.warmUp)};
    Watch single{int64_t(double(longFrames) * o.warmUp)};
    auto started = std::chrono::steady_clock::now();
    std::clock_t cpuStarted = std::clock();

    // Plays `frames` in one simulator, built afresh; false when it would not start.
    auto play = [&](const std::string& name, uint64_t seed, const char* services, int64_t frames, Watch* own) {
        SimOptions so;
        so.seed = seed;
        so.clock = "2024-01-01T00:00:00Z";
        so.storePath = storePath.string();
        so.skill = o.skill;
        if (services) so.servicesText = services;
        std::string error;
        auto sim = Simulator::create(so, error);
        if (!sim) {
            r.faults.push_back(name + " did not start: " + error);
            return false;
        }
        // Sounds made on demand are made now, as a front end makes them when it has time: the heap's
        // growth after the warm-up then counts only what play keeps.
        while (synthesizePendingClip()) {
        }
        int64_t steadyObjects = -1;
        for (int64_t done = 0; done < frames; done += chunk) {
            int64_t n = std::min(chunk, frames - done);
            // The wanted mode turns every 20 s, so every mode is played in any stretch of minutes.
            static const char* const kModes[] = {"classic", "arcade", "zen"};
            const char* mode = kModes[(r.frames / 1200) % 3];
            Json reply = Json::parse(sim->handle("{\"cmd\":\"autoplay\",\"frames\":" + std::to_string(n) +
                                                 ",\"mode\":\"" + mode + "\"}"));
            const Json& a = reply["autoplay"];
            r.frames += n;
            r.games += a["games"].get<int64_t>();
            r.strokes += a["strokes"].get<int64_t>();
            r.presses += a["presses"].get<int64_t>();
            r.pauses += a["pauses"].get<int64_t>();
            r.focusChanges += a["focusChanges"].get<int64_t>();
            r.ads += a["ads"].get<int64_t>();
            for (int m = 0; m < 3; ++m) r.modes[m] += a["modes"][m].get<int64_t>();
            for (const Json& e : reply["events"])
                if (e.value("type", "") == "log" && e.value("error", false) &&
                    e.value("text", "").find("sanitizer") != std::string::npos)
                    r.faults.push_back("log: " + e.value("text", ""));

            all.sample(r.frames);
            if (own) own->sample(done + n);

            // Objects: each time the start screen is back the scene holds as many objects (templates
            // included) as the first time.
            if (a["startScreens"].get<int64_t>() > 0) {
                r.startScreens += a["startScreens"].get<int64_t>();
                if (own) r.longStartScreens += a["startScreens"].get<int64_t>();
                int64_t lo = a["startObjects"][0].get<int64_t>(), hi = a["startObjects"][1].get<int64_t>();
                if (steadyObjects < 0) steadyObjects = lo;
                if (lo != steadyObjects || hi != steadyObjects)
                    r.faults.push_back(name + " frame " + std::to_string(reply["frame"].get<int64_t>()) +
                                       ": the start screen held " + std::to_string(lo) + " to " + std::to_string(hi) +
                                       " objects, first " + std::to_string(steadyObjects));
            }
        }
        if (!sim->finish()) r.faults.push_back(name + ": the store could not be flushed");
        progress << name << ": " << r.frames << " frames, " << r.games << " games, " << residentMb() << " MB resident\n"
                 << std::flush;
        return true;
    };

    // One long session first (growth that a fresh simulator would hide shows there), then the
    // rotating ones.
    bool going = longFrames == 0 || play("one long session", o.seed, kServices[1], longFrames, &single);
    for (int session = 0; going && session < sessions && r.frames < allFrames; ++session) {
        int64_t sessionFrames = (allFrames - r.frames) / (sessions - session);
        going = play("session " + std::to_string(session), o.seed + uint64_t(session),
                     kServices[session % std::size(kServices)], sessionFrames, nullptr);
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    r.framesPerSecond = r.seconds > 0 ? double(r.frames) / r.seconds : 0;
    r.cpuSeconds = double(std::clock() - cpuStarted) / CLOCKS_PER_SEC;
    r.peakMb = peakMb();
    if (r.frames < allFrames) r.faults.push_back("only " + std::to_string(r.frames) + " frames were played");
    r.baselineMb = all.baselineMb;
    r.endMb = all.endMb;
    r.heapBaselineMb = all.heapBaselineMb;
    r.heapEndMb = all.heapEndMb;
    r.longFrames = longFrames;
    r.longHeapBaselineMb = single.heapBaselineMb;
    r.longHeapEndMb = single.heapEndMb;
    r.sanitizer = underSanitizer();
    if (!r.sanitizer) checkGrowth("resident memory", r.growthMb(), o.maxGrowthMb, r.faults);
    checkGrowth("the heap in use", r.heapEndMb - r.heapBaselineMb, o.maxGrowthMb, r.faults);
    if (longFrames) checkGrowth("the long session's heap", r.longHeapEndMb - r.longHeapBaselineMb, o.maxGrowthMb, r.faults);
    for (int m = 0; m < 3; ++m)
        if (allFrames >= 36000 && r.modes[m] == 0) r.faults.push_back("mode " + std::to_string(m) + " was never played");
    fs::remove(storePath);
    return r;
}

void Soak::print(const SoakReport& r, std::ostream& out) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "soak: %lld frames in %.1f s: %.0f frames per second (%.0f per second of processor time)\n"
                  "      resident memory %.2f MB after the warm-up, %.2f MB at most later: growth %.3f MB%s; peak %.2f MB\n"
                  "      heap in use %.2f MB after the warm-up, %.2f MB at most later: growth %.3f MB\n"
                  "      %lld games (classic %lld, arcade %lld, zen %lld), %lld strokes, %lld presses, %lld pauses, "
                  "%lld focus changes, %lld ads; %lld start screens with steady object counts\n",
                  static_cast<long long>(r.frames), r.seconds, r.framesPerSecond,
                  r.cpuSeconds > 0 ? double(r.frames) / r.cpuSeconds : 0.0, r.baselineMb, r.endMb, r.growthMb(),
                  r.sanitizer ? " (not checked under the sanitizers: their quarantine and shadow fill it)" : "", r.peakMb,
                  r.heapBaselineMb, r.heapEndMb, r.heapEndMb - r.heapBaselineMb, static_cast<long long>(r.games), static_cast<long long>(r.modes[0]),
                  static_cast<long long>(r.modes[1]), static_cast<long long>(r.modes[2]),
                  static_cast<long long>(r.strokes), static_cast<long long>(r.presses),
                  static_cast<long long>(r.pauses), static_cast<long long>(r.focusChanges),
                  static_cast<long long>(r.ads), static_cast<long long>(r.startScreens));
    out << line;
    if (r.longFrames) {
        std::snprintf(line, sizeof line,
                      "      one long session of %lld frames: heap in use %.2f MB after its warm-up, %.2f MB at most "
                      "later: growth %.3f MB over %lld start screens\n",
                      static_cast<long long>(r.longFrames), r.longHeapBaselineMb, r.longHeapEndMb,
                      r.longHeapEndMb - r.longHeapBaselineMb, static_cast<long long>(r.longStartScreens));
        out << line;
    }
    for (const std::string& f : r.faults) out << "soak fault: " << f << "\n";
    out << (r.faults.empty() ? "soak: passed\n" : "soak: FAILED\n");
}

}  // namespace zest
