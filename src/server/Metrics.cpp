/*
 * Counts requests in memory and renders the counts on demand. routeOf() reduces a path to a route,
 * request() adds to that route's atomic counters, and text() walks the routes and then calls the
 * registered readings. One shared lock guards the map and the list of readings but not the
 * counters, so requests on known routes do not block each other. logRequest() stands apart, with a
 * lock of its own.
 */
#include "server/Metrics.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "server/Http.hpp"

namespace zest::server {

namespace {

// Upper bounds of the latency buckets, in seconds.
constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5};

// A segment missing from this list shows as {} in its route, so a new fixed path segment has to be
// added here to be visible.
bool knownSegment(std::string_view s) {
    static const char* const words[] = {"v1", "health", "config", "accounts", "sessions", "renew", "codes", "auth",
                                        "me", "name", "events", "scores", "cloud", "users", "leaderboards",
                                        "recordings", "daily", "admin", "report"};
    for (const char* w : words)
        if (s == w) return true;
    return false;
}

struct RouteStats {
    std::array<std::atomic<uint64_t>, 5> byClass{};  // 1xx .. 5xx
    // One more than the bounds, for requests slower than the last; a request is counted in one
    // bucket only, and text() adds them up.
    std::array<std::atomic<uint64_t>, kBuckets.size() + 1> buckets{};
    std::atomic<uint64_t> microseconds{0};
};

struct Reading {
    std::string name, help, type;
    std::function<double()> read;
};

}  // namespace

// With status 200, "/v1/cloud/users/abc" gives "/v1/cloud/users/{}" and "/index.html" gives
// "static".
std::string routeOf(std::string_view path, int status) {
    // One route for all unknown API paths, or clients could create new series at will.
    if (status == 404 && path.substr(0, 4) == "/v1/") return "unmatched";
    if (path.substr(0, 4) != "/v1/" && path != "/v1" && path.substr(0, 7) != "/admin/") return "static";
    std::string out;
    int depth = 0;
    while (!path.empty()) {
        path.remove_prefix(1);  // '/'
        size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        // Five segments at most: a sixth makes the path unmatched whatever its status.
        if (++depth > 5) return "unmatched";
        out += "/";
        out += knownSegment(seg) ? std::string(seg) : std::string("{}");
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash);
    }
    return out;
}

struct Metrics::Impl {
    mutable std::shared_mutex mutex;
    // The counters sit behind pointers and no route is erased, so a reference from route() stays
    // valid after its lock is released.
    std::map<std::string, std::unique_ptr<RouteStats>> routes;
    std::atomic<uint64_t> databaseErrors{0};
    std::vector<Reading> readings;
    double started = 0;

    RouteStats& route(std::string_view name) {
        {
            std::shared_lock lock(mutex);
            if (auto it = routes.find(std::string(name)); it != routes.end()) return *it->second;
        }
        // A shared lock cannot be upgraded, so another thread may have added the route in between;
        // operator[] then finds that entry, and only an empty slot is filled.
        std::unique_lock lock(mutex);
        auto& slot = routes[std::string(name)];
        if (!slot) slot = std::make_unique<RouteStats>();
        return *slot;
    }
};

Metrics::Metrics() : impl_(new Impl) {
    using namespace std::chrono;
    impl_->started = duration<double>(system_clock::now().time_since_epoch()).count();
}

Metrics& Metrics::instance() {
    static Metrics metrics;
    return metrics;
}

void Metrics::request(std::string_view route, int status, double seconds) {
    RouteStats& r = impl_->route(route);
    // 404 / 100 - 1 = 3, the slot of 4xx. A status outside 100 to 599 is left out of the classes
    // but still timed.
    int cls = status / 100 - 1;
    if (cls >= 0 && cls < 5) r.byClass[static_cast<size_t>(cls)].fetch_add(1, std::memory_order_relaxed);
    // Bounds are inclusive: 0.005 s stops at b = 3, 0.006 s goes to 4, and anything over 2.5 s
    // ends at 12.
    size_t b = 0;
    while (b < kBuckets.size() && seconds > kBuckets[b]) ++b;
    r.buckets[b].fetch_add(1, std::memory_order_relaxed);
    // Kept as whole microseconds, 0.25 s as 250000; text() divides them back into seconds.
    r.microseconds.fetch_add(static_cast<uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

void Metrics::databaseError() { impl_->databaseErrors.fetch_add(1, std::memory_order_relaxed); }

void Metrics::gauge(std::string name, std::string help, std::function<double()> read) {
    std::unique_lock lock(impl_->mutex);
    impl_->readings.push_back({std::move(name), std::move(help), "gauge", std::move(read)});
}

void Metrics::counter(std::string name, std::string help, std::function<double()> read) {
    std::unique_lock lock(impl_->mutex);
    impl_->readings.push_back({std::move(name), std::move(help), "counter", std::move(read)});
}

std::string Metrics::text() const {
    std::string out;
    char num[64];
    // 17 digits are enough to bring back the exact double; 0.5 stays "0.5" while 0.1 becomes
    // "0.10000000000000001".
    auto value = [&](double v) {
        std::snprintf(num, sizeof num, "%.17g", v);
        return std::string(num);
    };
    std::shared_lock lock(impl_->mutex);
    out += "# HELP zest_http_requests_total Requests answered, by route and status class.\n"
           "# TYPE zest_http_requests_total counter\n";
    static const char* const classes[] = {"1xx", "2xx", "3xx", "4xx", "5xx"};
    for (auto& [route, r] : impl_->routes)
        for (size_t c = 0; c < 5; ++c)
            if (uint64_t n = r->byClass[c].load(std::memory_order_relaxed))
                out += "zest_http_requests_total{route=" + jsonString(route) + ",status=\"" + classes[c] + "\"} " +
                       std::to_string(n) + "\n";
    out += "# HELP zest_http_request_duration_seconds Time from a whole request to its answer.\n"
           "# TYPE zest_http_request_duration_seconds histogram\n";
    for (auto& [route, r] : impl_->routes) {
        std::string label = "route=" + jsonString(route);
        // Prometheus buckets are cumulative: counts of 2, 1 and 0 print as 2, 3 and 3. The sum is
        // reused as the count below, so it equals the +Inf bucket even while requests come in.
        uint64_t total = 0;
        for (size_t b = 0; b <= kBuckets.size(); ++b) {
            total += r->buckets[b].load(std::memory_order_relaxed);
            std::string le = b < kBuckets.size() ? value(kBuckets[b]) : "+Inf";
            out += "zest_http_request_duration_seconds_bucket{" + label + ",le=\"" + le + "\"} " + std::to_string(total) + "\n";
        }
        out += "zest_http_request_duration_seconds_sum{" + label + "} " +
               value(static_cast<double>(r->microseconds.load(std::memory_order_relaxed)) / 1e6) + "\n";
        out += "zest_http_request_duration_seconds_count{" + label + "} " + std::to_string(total) + "\n";
    }
    out += "# HELP zest_database_errors_total Database calls that failed (the request was answered 503).\n"
           "# TYPE zest_database_errors_total counter\n"
           "zest_database_errors_total " + std::to_string(impl_->databaseErrors.load()) + "\n";
    out += "# HELP zest_process_start_time_seconds When this server started, Unix seconds.\n"
           "# TYPE zest_process_start_time_seconds gauge\n"
           "zest_process_start_time_seconds " + value(impl_->started) + "\n";
    // The lock is still held here, so a reading must not register another one or record a new
    // route: that would wait for this very lock.
    for (const auto& g : impl_->readings) {
        double v = 0;
        try {
            v = g.read();
        } catch (...) {
            continue;  // a reading whose source is down is left out of this scrape
        }
        out += "# HELP " + g.name + " " + g.help + "\n# TYPE " + g.name + " " + g.type + "\n" + g.name + " " + value(v) + "\n";
    }
    return out;
}

void logRequest(std::string_view method, std::string_view path, int status, double ms, size_t bytes,
                std::string_view address) {
    static std::mutex mutex;
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    int millis = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    char took[32];
    std::snprintf(took, sizeof took, "%.2f", ms);
    // Bytes outside ASCII are shown as escapes, so the line stays valid JSON whatever a client sent.
    std::string cleanPath;
    // The byte 0xC3 becomes "%C3"; a '%' already in the path stays as it is.
    for (char c : path) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            cleanPath += c;
        } else {
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", u);
            cleanPath += esc;
        }
    }
    // 7 ms is padded to "007" and 42 to "042", or ".7" would read as 700 ms.
    std::string line = std::string("{\"time\":\"") + stamp + "." + (millis < 10 ? "00" : millis < 100 ? "0" : "") +
                       std::to_string(millis) + "Z\",\"method\":" + jsonString(method) + ",\"path\":" +
                       jsonString(cleanPath) + ",\"status\":" + std::to_string(status) + ",\"ms\":" + took +
                       ",\"bytes\":" + std::to_string(bytes) + ",\"addr\":" + jsonString(address) + "}\n";
    std::lock_guard lock(mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace zest::server
