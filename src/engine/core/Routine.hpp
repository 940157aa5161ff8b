#pragma once
// Routines: coroutines owned by a behaviour and resumed by the frame, never by a thread.
//
//   Routine Blink() { for (;;) { co_await WaitForSeconds{0.5f}; toggle(); } }
//   StartCoroutine(Blink());
//
// A routine runs its first step at once inside StartCoroutine, then resumes in the frame's routine
// phase after its wait: game time (scaled; stops at time scale 0), real time, or one frame. Stopping
// a routine (or switching its owner's object off, or destroying it) means its remaining steps never
// run; a routine that stops itself finishes the step it is in. Coroutine frames come from a pool of
// size classes, so steady play does not allocate.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/CoroutineCompat.hpp"
#include "engine/core/SlotPool.hpp"

namespace zest {

class Behaviour;
struct Time;
class Log;

struct WaitForSeconds { float seconds; };
struct WaitForSecondsRealtime { float seconds; };
struct NextFrame {};

enum class WaitKind : uint8_t { NextFrame, GameTime, RealTime };

/// Frame memory for routines: size classes with free lists, never handed back to the heap.
namespace routine_pool {
void* allocate(std::size_t n);
void release(void* p, std::size_t n);
std::size_t heapAllocations();  ///< blocks taken from the heap so far (for benchmarks)
}  // namespace routine_pool

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::NextFrame;
        float seconds = 0;
        bool failed = false;

        Routine get_return_object() { return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)}; }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failed = true; }
        coro::suspend_always await_transform(WaitForSeconds w) { wait = WaitKind::GameTime; seconds = w.seconds; return {}; }
        coro::suspend_always await_transform(WaitForSecondsRealtime w) { wait = WaitKind::RealTime; seconds = w.seconds; return {}; }
        coro::suspend_always await_transform(NextFrame) { wait = WaitKind::NextFrame; seconds = 0; return {}; }
        static void* operator new(std::size_t n) { return routine_pool::allocate(n); }
        static void operator delete(void* p, std::size_t n) { routine_pool::release(p, n); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() { if (h_) h_.destroy(); }
    Handle release() { Handle h = h_; h_ = nullptr; return h; }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

/// Handle of a started routine; a finished or stopped routine's handle reads as not running.
struct RoutineId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr explicit operator bool() const { return generation != 0; }
    constexpr bool operator==(const RoutineId&) const = default;
};

class RoutineScheduler {
public:
    RoutineScheduler(const Time& time, Log& log) : time_(time), log_(log) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineId start(Behaviour& owner, Routine r);
    void stop(RoutineId id);
    void stopAll(const Behaviour& owner);
    bool isRunning(RoutineId id) const;
    /// After a scene's unload: the routines left (those of objects kept across loads) keep their
    /// places and the free ones are taken lowest first, so the scene built next runs its routines in
    /// the order it starts them, whatever ran before it (as a replay of that build runs them).
    void settle() { entries_.freeLowestFirst(); }
    /// Resumes every routine whose wait is over, in the order of their slots (routines started during
    /// this call wait for the next).
    void update();
    size_t running() const { return live_; }

private:
    struct Entry {
        Routine::Handle h{};
        Behaviour* owner = nullptr;
        uint32_t generation = 1;
        WaitKind kind = WaitKind::NextFrame;
        double until = 0;
        int64_t suspendedFrame = -1;
        bool running = false;
        bool stopped = false;
    };
    void resume(uint32_t index);
    void finish(uint32_t index);

    const Time& time_;
    Log& log_;
    SlotPool<Entry> entries_{true};  // slot 0 unused
    size_t live_ = 0;
};

}  // namespace zest
