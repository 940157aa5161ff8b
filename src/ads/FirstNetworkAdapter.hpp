#pragma once
// The first ad network as the ad manager uses it. Its events may arrive on any thread; the adapter
// queues them and `drain` runs them on the frame loop. Without a network (no online services) every
// call is a quiet no-op and nothing ever loads.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zest {

namespace services {
class FirstAdNetwork;
class FirstAdBanner;
class FirstAdInterstitial;
class FirstAdRewarded;
}  // namespace services

class FirstNetworkAdapter {
public:
    void attach(services::FirstAdNetwork* network) { network_ = network; }
    bool available() const { return network_ != nullptr; }
    services::FirstAdNetwork* network() const { return network_; }

    /// Wraps an event handler so that, whichever thread calls it, it runs at the next `drain`.
    std::function<void()> onFrameLoop(std::function<void()> handler);
    std::function<void(const std::string&)> onFrameLoopWithText(std::function<void(const std::string&)> handler);
    /// Runs the queued handlers (on the frame loop).
    void drain();

private:
    void post(std::function<void()> fn);
    services::FirstAdNetwork* network_ = nullptr;
    std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<std::function<void()>>> inbox_ = std::make_shared<std::vector<std::function<void()>>>();
};

}  // namespace zest
