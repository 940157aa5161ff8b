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

SoakReport Soak::run(const SoakOptions& o, std::ostream& progress) {
    SoakReport r;
    namespace fs = std::filesystem;
    fs::path dir = o.directory.empty() ? fs::temp_directory_path() : fs::path(o.directory);
    fs::path storePath = dir / ("zest-soak-" + std::to_string(::getpid()) + ".json");
    fs::remove(storePath);

    const int64_t warmUpFrames = int64_t(double(o.frames) * o.warmUp);
    const int64_t chunk = 300;  // frames of autoplay between looks at memory and objects
    const int sessions = std::max(1, o.sessions);
    bool baselineTaken = false;
    auto started = std::chrono::steady_clock::now();
    std::clock_t cpuStarted = std::clock();

    for (int session = 0; session < sessions && r.frames < o.frames; ++session) {
        SimOptions so;
        so.seed = o.seed + uint64_t(session);
        so.clock = "2024-01-01T00:00:00Z";
        so.storePath = storePath.string();
        so.skill = o.skill;
        if (const char* services = kServices[session % std::size(kServices)]) so.servicesText = services;
        std::string error;
        auto sim = Simulator::create(so, error);
        if (!sim) {
            r.faults.push_back("session " + std::to_string(session) + " did not start: " + error);
            break;
        }
        // Sounds made on demand are made now, as a front end makes them when it has time: the heap's
        // growth after the warm-up then counts only what play keeps.
        while (synthesizePendingClip()) {
        }
        int64_t sessionFrames = (o.frames - r.frames) / (sessions - session);
        int64_t steadyObjects = -1;
        for (int64_t done = 0; done < sessionFrames; done += chunk) {
            int64_t n = std::min(chunk, sessionFrames - done);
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

            // Memory: the baseline once warm, then the highest seen.
            double rss = residentMb(), heap = heapMb();
            if (!baselineTaken && r.frames >= warmUpFrames) {
                r.baselineMb = r.endMb = rss;
                r.heapBaselineMb = r.heapEndMb = heap;
                baselineTaken = true;
            } else if (baselineTaken) {
                r.endMb = std::max(r.endMb, rss);
                r.heapEndMb = std::max(r.heapEndMb, heap);
            }

            // Objects: each time the start screen is back the scene holds as many objects as the
            // first time.
            if (a["startScreens"].get<int64_t>() > 0) {
                r.startScreens += a["startScreens"].get<int64_t>();
                int64_t lo = a["startObjects"][0].get<int64_t>(), hi = a["startObjects"][1].get<int64_t>();
                if (steadyObjects < 0) steadyObjects = lo;
                if (lo != steadyObjects || hi != steadyObjects)
                    r.faults.push_back("session " + std::to_string(session) + " frame " +
                                       std::to_string(reply["frame"].get<int64_t>()) + ": the start screen held " +
                                       std::to_string(lo) + " to " + std::to_string(hi) + " objects, first " +
                                       std::to_string(steadyObjects));
            }
        }
        if (!sim->finish()) r.faults.push_back("session " + std::to_string(session) + ": the store could not be flushed");
        progress << "session " << session << ": " << r.frames << " frames, " << r.games << " games, "
                 << residentMb() << " MB resident\n" << std::flush;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    r.framesPerSecond = r.seconds > 0 ? double(r.frames) / r.seconds : 0;
    r.cpuSeconds = double(std::clock() - cpuStarted) / CLOCKS_PER_SEC;
    r.peakMb = peakMb();
    if (r.frames < o.frames) r.faults.push_back("only " + std::to_string(r.frames) + " frames were played");
    r.sanitizer = underSanitizer();
    if (!r.sanitizer && r.growthMb() >= o.maxGrowthMb) {
        std::ostringstream s;
        s << "resident memory grew by " << r.growthMb() << " MB after the warm-up";
        r.faults.push_back(s.str());
    }
    if (r.heapEndMb - r.heapBaselineMb >= o.maxGrowthMb) {
        std::ostringstream s;
        s << "the heap in use grew by " << r.heapEndMb - r.heapBaselineMb << " MB after the warm-up";
        r.faults.push_back(s.str());
    }
    for (int m = 0; m < 3; ++m)
        if (o.frames >= 36000 && r.modes[m] == 0) r.faults.push_back("mode " + std::to_string(m) + " was never played");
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
    for (const std::string& f : r.faults) out << "soak fault: " << f << "\n";
    out << (r.faults.empty() ? "soak: passed\n" : "soak: FAILED\n");
}

}  // namespace zest
