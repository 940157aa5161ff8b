#pragma once
// One GET through the browser's fetch; the answer is handed over on the frame loop by `poll`.
#include <map>
#include <vector>

#include "platform/Http.hpp"

namespace zest {

class WebHttp : public Http {
public:
    WebHttp();
    ~WebHttp() override;
    void get(const std::string& url, std::function<void(const HttpResult&)> done) override;
    void poll() override;
    /// Called from the page's script when a fetch ends.
    void finished(int id, HttpResult result);

private:
    int next_ = 1;
    std::map<int, std::function<void(const HttpResult&)>> waiting_;
    std::vector<std::pair<int, HttpResult>> done_;
};

}  // namespace zest
