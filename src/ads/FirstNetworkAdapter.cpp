/*
 * Carries events from any thread to the frame loop: wrapped handlers append to a mutex-guarded
 * inbox, and drain runs them in arrival order.
 */
#include "ads/FirstNetworkAdapter.hpp"

namespace zest {

void FirstNetworkAdapter::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(*mutex_);
    inbox_->push_back(std::move(fn));
}

std::function<void()> FirstNetworkAdapter::onFrameLoop(std::function<void()> handler) {
    // The queue is shared, so a handler that fires after the manager is gone touches nothing freed.
    auto mutex = mutex_;
    auto inbox = inbox_;
    return [mutex, inbox, handler = std::move(handler)] {
        std::lock_guard<std::mutex> lock(*mutex);
        inbox->push_back(handler);
    };
}

std::function<void(const std::string&)> FirstNetworkAdapter::onFrameLoopWithText(
    std::function<void(const std::string&)> handler) {
    auto mutex = mutex_;
    auto inbox = inbox_;
    return [mutex, inbox, handler = std::move(handler)](const std::string& text) {
        std::lock_guard<std::mutex> lock(*mutex);
        // Copies the text, since the caller's string may be gone by the time drain runs.
        inbox->push_back([handler, text] { handler(text); });
    };
}

void FirstNetworkAdapter::drain() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard<std::mutex> lock(*mutex_);
        if (inbox_->empty()) return;
        // Taking the whole batch lets handlers run unlocked, so one may queue more without
        // deadlock; that waits for the next drain.
        due.swap(*inbox_);
    }
    for (auto& fn : due) fn();
}

}  // namespace zest
