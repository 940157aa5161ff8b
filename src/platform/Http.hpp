#pragma once
#include <functional>
#include <string>

namespace zest {

struct HttpResult {
    bool ok = false;     ///< a response arrived (any status)
    int status = 0;      ///< HTTP status, 0 without a response
    std::string body;
    std::string error;   ///< why there was no response
};

/// One plain GET; the result is delivered on the frame loop by `poll`.
class Http {
public:
    virtual ~Http() = default;
    virtual void get(const std::string& url, std::function<void(const HttpResult&)> done) = 0;
    /// Delivers finished requests; called once per frame by the app.
    virtual void poll() = 0;
};

}  // namespace zest
