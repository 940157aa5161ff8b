#pragma once
// The HTTP/1.1 layer: keep-alive connections on a few threads, each request read whole (up to a
// size limit) and handed to one handler, which runs on the connection's thread and may block
// briefly (a database call). Stopping is graceful: no new connections, requests in flight finish,
// idle connections close.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/Http.hpp"

namespace zest::server {

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    uint16_t port = 8080;            ///< 0: any free port
    int threads = 8;
    size_t maxBodyBytes = 264 * 1024;  ///< room for a 256 KiB game recording and its post
    std::chrono::seconds idleTimeout{30};
    /// Behind a proxy of ours: the client's address is the last one of X-Forwarded-For.
    bool trustForwardedFor = false;
};

class HttpServer {
public:
    using Handler = std::function<void(const Request&, Response&)>;
    HttpServer(HttpServerOptions options, Handler handler);
    ~HttpServer();

    /// Binds and starts serving; returns the port. Throws std::runtime_error when it cannot bind.
    uint16_t start();
    /// Stops accepting, lets requests in flight finish for up to `grace`, then closes everything.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(10));

    struct Impl;  ///< the connections' side; public for them, opaque to everyone else

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zest::server
