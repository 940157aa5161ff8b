#pragma once
// How answers reach the game: on the frame loop after a number of frames (`FrameQueue`), or from a
// thread of their own as a network library's callbacks do (`Worker`); and the state every simulated
// service shares (`Shared`).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Trace.hpp"
#include "platform/services/simulated/Scenario.hpp"

namespace zest::services::sim {

/// Results waiting for their frame. `post` may be called from any thread.
class FrameQueue {
public:
    void post(int frames, std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(m_);
        items_.push_back({frames, std::move(fn)});
    }
    void poll() {
        std::vector<std::function<void()>> due;
        {
            std::lock_guard<std::mutex> lock(m_);
            for (auto it = items_.begin(); it != items_.end();) {
                if (--it->frames <= 0) {
                    due.push_back(std::move(it->fn));
                    it = items_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (auto& fn : due) fn();
    }

private:
    struct Item {
        int frames;
        std::function<void()> fn;
    };
    std::mutex m_;
    std::deque<Item> items_;
};

/// Runs actions on one thread of its own, like a network library's callback thread.
class Worker {
public:
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        if (t_.joinable()) t_.join();
    }
    void post(std::function<void()> fn) {
        {
            std::lock_guard<std::mutex> lock(m_);
            q_.push_back(std::move(fn));
            if (!t_.joinable()) t_ = std::thread([this] { run(); });
        }
        cv_.notify_all();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            cv_.wait(lock, [this] { return stop_ || !q_.empty(); });
            if (q_.empty()) return;
            auto fn = std::move(q_.front());
            q_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> q_;
    std::thread t_;
    bool stop_ = false;
};

struct Shared {
    Scenario sc;
    FrameQueue queue;
    Trace* trace = nullptr;
    std::function<int64_t()> clock = [] { return int64_t(1704067200) * 1000000; };
    std::string authUser;  // signed-in user id of the authentication service
    void emit(std::string_view type, std::initializer_list<TraceField> fields) {
        if (trace) trace->emit(type, fields);
    }
};
}  // namespace zest::services::sim
