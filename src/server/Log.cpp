/*
 * Writes a log line to standard error with its UTC time in front, to the second.
 */
#include "server/Log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace zest::server {

void log(std::string_view line) {
    static std::mutex mutex;
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::string out = std::string(stamp) + " " + std::string(line) + "\n";
    // The line is built first, so the lock covers just one write and lines do not mix.
    std::lock_guard lock(mutex);
    std::fwrite(out.data(), 1, out.size(), stderr);
}

}  // namespace zest::server
