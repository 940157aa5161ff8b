#pragma once
// HTTP through libcurl's multi interface: requests run while the game plays, `poll` (once a frame)
// moves them on and delivers the finished ones on the frame loop. No threads of our own. Only http
// and https, redirects among them, certificates checked, each request bounded in time and its
// answer in size.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Http.hpp"

namespace zest {

class CurlHttp final : public Http {
public:
    CurlHttp();
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    void send(const HttpRequest& request, std::function<void(const HttpResult&)> done) override;
    void poll() override;

    /// Longest wait for a connection, within the request's own time limit.
    double connectTimeoutSeconds = 5;
    /// Larger answers are cut off and fail.
    size_t maxResponseBytes = size_t(4) << 20;

    struct Request;  ///< one transfer (defined in the source)

private:
    void* multi_ = nullptr;
    std::vector<std::unique_ptr<Request>> running_;
    std::vector<std::pair<std::function<void(const HttpResult&)>, HttpResult>> pending_;
};

}  // namespace zest
