/*
 * Pools coroutine frames by size and runs the routines that live in them. start takes the handle
 * out of a Routine, puts it in a slot and resumes it at once. After each step, resume reads the
 * wait left in the promise and turns it into a deadline, which update compares with the clock. A
 * routine that is done or stopped goes through finish, which destroys the frame and frees the
 * slot.
 */
#include "engine/core/Routine.hpp"

#include <array>
#include <new>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

namespace zest {

// [SECTION] frame pool

namespace routine_pool {
namespace {
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // up to 2 KiB frames pooled
struct FreeNode { FreeNode* next; };
std::array<FreeNode*, kClasses> freeLists{};
std::size_t heapBlocks = 0;
// Rounds up to steps of 64 bytes: 1 to 64 bytes are class 0, 65 is class 1 and 2048 is class 31,
// the last one pooled.
std::size_t classOf(std::size_t n) { return (n + kGranule - 1) / kGranule - 1; }
}  // namespace

void* allocate(std::size_t n) {
    std::size_t c = classOf(n);
    if (c >= kClasses) {
        ++heapBlocks;
        return ::operator new(n);
    }
    if (FreeNode* node = freeLists[c]) {
        freeLists[c] = node->next;
        return node;
    }
    ++heapBlocks;
    // Takes the full class size, so the block can later serve any request of its class.
    return ::operator new((c + 1) * kGranule);
}

void release(void* p, std::size_t n) {
    if (!p) return;
    std::size_t c = classOf(n);
    if (c >= kClasses) {
        ::operator delete(p);
        return;
    }
    // The link is written into the freed block itself. The size passed in must be the one given to
    // allocate, as it alone picks the list.
    auto* node = static_cast<FreeNode*>(p);
    node->next = freeLists[c];
    freeLists[c] = node;
}

std::size_t heapAllocations() { return heapBlocks; }
}  // namespace routine_pool

// [SECTION] scheduler

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.h) e.h.destroy();
}

RoutineId RoutineScheduler::start(Behaviour& owner, Routine r) {
    // The entry owns the frame from here on; otherwise the destructor of r would destroy it.
    Routine::Handle h = r.release();
    if (!h) return {};
    const uint32_t index = entries_.acquire();
    Entry& e = entries_[index];
    // Kept across the reset below, because stop and isRunning match an id against it.
    const uint32_t gen = e.generation;
    e = Entry{};
    e.h = h;
    e.owner = &owner;
    e.generation = gen;
    ++live_;
    resume(index);  // the first step runs now
    return RoutineId{index, gen};
}

void RoutineScheduler::resume(uint32_t index) {
    Entry* e = &entries_[index];
    e->running = true;
    Routine::Handle h = e->h;
    h.resume();
    e = &entries_[index];  // the vector may have grown while the step ran
    e->running = false;
    if (e->stopped || h.done()) {
        // The promise lives in the frame and finish clears the owner, so both are read before
        // finish.
        if (h.promise().failed) log_.error("A routine of " + std::string(e->owner->typeName()) + " failed");
        finish(index);
        return;
    }
    e->kind = h.promise().wait;
    // Suspended between frames counts as the frame that just ended.
    e->suspendedFrame = time_.frameInProgress ? time_.frameCount : time_.frameCount - 1;
    switch (e->kind) {
        case WaitKind::GameTime: e->until = time_.time + h.promise().seconds; break;
        case WaitKind::RealTime: e->until = time_.unscaledTime + h.promise().seconds; break;
        case WaitKind::NextFrame: e->until = 0; break;
    }
}

void RoutineScheduler::finish(uint32_t index) {
    Entry& e = entries_[index];
    if (!e.h) return;
    e.h.destroy();
    e.h = nullptr;
    e.owner = nullptr;
    e.stopped = false;
    entries_.release(index);
    --live_;
}

void RoutineScheduler::stop(RoutineId id) {
    if (id.index == 0 || id.index >= entries_.size()) return;
    Entry& e = entries_[id.index];
    if (!e.h || e.generation != id.generation) return;
    // A coroutine must not be destroyed while it executes, so a running one is only flagged and
    // resume ends it after the step.
    if (e.running)
        e.stopped = true;  // finishes the step it is in, then ends
    else
        finish(id.index);
}

void RoutineScheduler::stopAll(const Behaviour& owner) {
    for (uint32_t i = 1; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (!e.h || e.owner != &owner) continue;
        if (e.running)
            e.stopped = true;
        else
            finish(i);
    }
}

bool RoutineScheduler::isRunning(RoutineId id) const {
    if (id.index == 0 || id.index >= entries_.size()) return false;
    const Entry& e = entries_[id.index];
    return e.h && e.generation == id.generation && !e.stopped;
}

void RoutineScheduler::update() {
    // Tolerance in seconds, so that rounding in the summed times does not hold a due routine back
    // for another frame.
    constexpr double eps = 1e-7;
    // n is fixed before the loop, so slots added by a step are not visited; a routine started in a
    // reused slot during the frame is skipped by its suspendedFrame.
    for (uint32_t i = 1, n = uint32_t(entries_.size()); i < n; ++i) {
        Entry& e = entries_[i];
        if (!e.h || e.running || e.stopped || e.suspendedFrame == time_.frameCount) continue;
        bool due = false;
        switch (e.kind) {
            case WaitKind::NextFrame: due = true; break;
            case WaitKind::GameTime: due = time_.time + eps >= e.until; break;
            case WaitKind::RealTime: due = time_.unscaledTime + eps >= e.until; break;
        }
        if (due) resume(i);
    }
}

}  // namespace zest
