#pragma once
// HTTP requests of the game: any method, headers and a body out; the status, headers and body back.
// Every result is delivered on the frame loop by `poll`, never from inside `send`.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zest {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;
    std::string body;
    double timeoutSeconds = 10;  ///< the whole request, connection included
};

struct HttpResult {
    bool ok = false;     ///< a response arrived (any status)
    int status = 0;      ///< HTTP status, 0 without a response
    std::string body;
    std::string error;   ///< why there was no response
    HttpHeaders headers; ///< names in lower case
    /// The value of a response header (name in any case), "" when it is missing.
    std::string header(std::string_view name) const;
};

class Http {
public:
    virtual ~Http() = default;
    virtual void send(const HttpRequest& request, std::function<void(const HttpResult&)> done) = 0;
    /// One plain GET.
    void get(const std::string& url, std::function<void(const HttpResult&)> done) {
        HttpRequest r;
        r.url = url;
        send(r, std::move(done));
    }
    /// Delivers finished requests; called once per frame by the app.
    virtual void poll() = 0;
};

}  // namespace zest
