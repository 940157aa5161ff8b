#pragma once
// The game's API under /v1 and the operator's page under /admin (docs/server.md): checks every
// input, applies the rate limits, and answers in JSON.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "server/GameStore.hpp"
#include "server/Http.hpp"
#include "server/RateLimiter.hpp"
#include "server/Tokens.hpp"

namespace zest::server {

class Boards;
class VerifierPool;

struct ApiOptions {
    int64_t sessionSeconds = 3600;     ///< lifetime of a session token
    int64_t codeSeconds = 60;          ///< lifetime of a server authorisation code
    double addressPerMinute = 1200;    ///< /v1 requests per client address (0: no limit)
    double accountPerMinute = 600;     ///< requests per account
    double signInsPerMinute = 60;      ///< account creations and sign-ins per address
    double configPerMinute = 10;       ///< configuration fetches per client ("throttled" above)
    double eventBatchesPerMinute = 30; ///< event batches per client
    double restoresPerHour = 10;       ///< restore tries per display name, whether it exists or not
    size_t cloudMaxBytes = 64 * 1024;
    size_t recordingMaxBytes = 256 * 1024;  ///< a posted game's recording, as compact JSON text
    int maxJsonDepth = 32;
    std::string adminToken;            ///< "" : no operator page
    /// Unix time in milliseconds; tests move it.
    std::function<int64_t()> clock;
};

class Api {
public:
    /// Without `boards` and `pool` the verified boards' endpoints answer 404.
    Api(GameStore& store, std::string sessionKey, ApiOptions options, Boards* boards = nullptr,
        VerifierPool* pool = nullptr);
    ~Api();
    /// A request whose path starts with /v1.
    void handle(const Request& req, Response& res);
    /// A request whose path starts with /admin.
    void admin(const Request& req, Response& res);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zest::server
