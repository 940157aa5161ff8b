/*
 * Answers each request from the connectivity plan, whatever its address or content. Requests wait
 * in a list of their own, not in the shared queue, so they move only when poll is called here, and
 * each poll counts as one frame.
 */
#pragma once
// The connectivity check: its HTTP answers come from the scenario.
#include <functional>
#include <string>

#include "platform/Http.hpp"
#include "platform/services/simulated/Delivery.hpp"

namespace zest::services::sim {

class SimHttp : public Http {
public:
    explicit SimHttp(Shared& s) : s_(s) {}
    void send(const HttpRequest& request, std::function<void(const HttpResult&)> done) override {
        Plan p = s_.sc.connectivity;
        pending_.push_back({p.frames, [p, done = std::move(done)] {
                                HttpResult r;
                                if (p.result == "ok") {
                                    r.ok = true;
                                    r.status = 204;
                                } else {
                                    r.error = p.error.empty() ? "no connection" : p.error;
                                }
                                done(r);
                            }});
        (void)request;
    }
    void poll() override {
        for (size_t i = 0; i < pending_.size();) {
            // Counts down before testing: 3 frames means the third poll, while 0 and 1 both mean
            // the next one.
            if (--pending_[i].frames <= 0) {
                auto fn = std::move(pending_[i].fn);
                // Removed before it is called, because the callback may send again and grow
                // pending_. The index stays put, as the following item has moved into this place.
                pending_.erase(pending_.begin() + long(i));
                fn();
            } else {
                ++i;
            }
        }
    }

private:
    struct Item {
        int frames;
        std::function<void()> fn;
    };
    Shared& s_;
    std::vector<Item> pending_;
};
}  // namespace zest::services::sim
