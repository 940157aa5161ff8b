#pragma once
// What the server counts for its operator, in Prometheus' text format at /metrics: requests by
// route and status class, their latencies as histograms, database errors, and gauges other parts
// register (a queue's length). Routes are the path with its variable segments as {}, so the
// series stay few whatever paths clients send. Also the request log: one JSON line per request.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zest::server {

/// The route a path belongs to: "/v1/cloud/users/{}", "/v1/config", "static", "/admin/report";
/// "unmatched" for what the server did not know (404).
std::string routeOf(std::string_view path, int status);

class Metrics {
public:
    static Metrics& instance();
    void request(std::string_view route, int status, double seconds);
    void databaseError();
    /// A value read at each scrape, e.g. the length of a queue; `help` is one line of text.
    void gauge(std::string name, std::string help, std::function<double()> read);
    /// A counter kept elsewhere, read at each scrape.
    void counter(std::string name, std::string help, std::function<double()> read);
    /// Everything, in Prometheus' text exposition format.
    std::string text() const;

private:
    Metrics();
    struct Impl;
    Impl* impl_;
};

/// One JSON line on standard error for a finished request: time, method, path (never the query),
/// status, milliseconds, bytes sent and the client's address. No header, query or body.
void logRequest(std::string_view method, std::string_view path, int status, double ms, size_t bytes,
                std::string_view address);

}  // namespace zest::server
