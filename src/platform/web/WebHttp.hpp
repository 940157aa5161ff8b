#pragma once
// HTTP through the browser's fetch; the answer is handed over on the frame loop by `poll`. Requests
// go in the ordinary CORS mode (same-origin ones need nothing of the server), never with cookies:
// the game authorises its calls with its own headers.
#include <map>
#include <vector>

#include "platform/Http.hpp"

namespace zest {

class WebHttp : public Http {
public:
    WebHttp();
    ~WebHttp() override;
    void send(const HttpRequest& request, std::function<void(const HttpResult&)> done) override;
    void poll() override;
    /// Called from the page's script when a fetch ends.
    void finished(int id, HttpResult result);

private:
    int next_ = 1;
    std::map<int, std::function<void(const HttpResult&)>> waiting_;
    std::vector<std::pair<int, HttpResult>> done_;
};

}  // namespace zest
