#pragma once
// HTTP as without a connection: every request fails with "no connection". As with a real client the
// result is delivered by `poll` on the frame loop, never from inside `get`.
#include <vector>

#include "platform/Http.hpp"

namespace zest {

class OfflineHttp : public Http {
public:
    void send(const HttpRequest& request, std::function<void(const HttpResult&)> done) override;
    /// Fails every request made before this call; requests made by the callbacks wait for the next.
    void poll() override;
    /// Addresses of the requests made so far (the simulator and tests look at them).
    const std::vector<std::string>& requested() const { return requested_; }

private:
    std::vector<std::function<void(const HttpResult&)>> waiting_;
    std::vector<std::function<void(const HttpResult&)>> delivering_;
    std::vector<std::string> requested_;
};

}  // namespace zest
