#pragma once
// HTTP GET through libcurl's multi interface: requests run while the game plays, `poll` (once a
// frame) moves them on and delivers the finished ones on the frame loop. No threads of our own.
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

    void get(const std::string& url, std::function<void(const HttpResult&)> done) override;
    void poll() override;

    long timeoutSeconds = 10;

private:
    struct Request;
    void* multi_ = nullptr;
    std::vector<std::unique_ptr<Request>> running_;
    std::vector<std::pair<std::function<void(const HttpResult&)>, HttpResult>> pending_;
};

}  // namespace zest
