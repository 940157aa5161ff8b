/*
 * Queues callbacks and fails them together on the next poll.
 */
#include "platform/headless/OfflineHttp.hpp"

namespace zest {

void OfflineHttp::send(const HttpRequest& request, std::function<void(const HttpResult&)> done) {
    requested_.push_back(request.url);
    waiting_.push_back(std::move(done));
}

void OfflineHttp::poll() {
    if (waiting_.empty()) return;
    // Swapped out first: a callback that sends again grows waiting_, not the list being looped
    // over.
    delivering_.swap(waiting_);
    HttpResult result;
    result.ok = false;
    result.error = "no connection";
    for (auto& done : delivering_)
        if (done) done(result);
    delivering_.clear();
}

}  // namespace zest
