#pragma once
// Slots with generations, the pool behind the engine's handles (objects, routines, tweens). A handle
// is {index, generation}: a freed slot is used again, last freed first, and its generation moves on
// when it is freed, so a handle to what it held before reads as gone, never as what it holds now.
// Generations start at 1 and skip 0 when they wrap.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace zest {

/// `Slot` has a `uint32_t generation` that starts at 1. `Store` is the slots' container: a deque
/// where callbacks may add slots while one is in use (its addresses stay put).
template <class Slot, class Store = std::vector<Slot>>
class SlotPool {
public:
    /// With `reserveFirst`, index 0 is never handed out, so a handle of zeros means none.
    explicit SlotPool(bool reserveFirst) {
        if (reserveFirst) slots_.emplace_back();
    }

    /// A free index, the last freed first, or a new slot at the end.
    uint32_t acquire() {
        if (!free_.empty()) {
            uint32_t index = free_.back();
            free_.pop_back();
            return index;
        }
        slots_.emplace_back();
        return uint32_t(slots_.size() - 1);
    }
    /// Moves the slot's generation on and frees its index.
    void release(uint32_t index) {
        uint32_t& g = slots_[index].generation;
        if (++g == 0) g = 1;
        free_.push_back(index);
    }
    /// Moves the slot's generation on and keeps its index out of use for good.
    void retire(uint32_t index) {
        uint32_t& g = slots_[index].generation;
        if (++g == 0) g = 1;
    }
    /// Room for `n` frees (and slots, where the store can reserve) without allocating.
    void reserve(size_t n) {
        if constexpr (requires(Store& s) { s.reserve(n); }) slots_.reserve(n);
        free_.reserve(n);
    }

    /// From now on the free indices are taken lowest first (until more are freed).
    void freeLowestFirst() { std::sort(free_.begin(), free_.end(), std::greater<uint32_t>()); }

    /// The free indices; the last is taken first.
    const std::vector<uint32_t>& freeIndices() const { return free_; }
    /// Takes the free list and slot count of another pool: `size` slots (growing, never shrinking),
    /// `free` taken from the back. The caller sees that no slot in use is in `free`.
    void setFree(uint32_t size, std::vector<uint32_t> free) {
        while (slots_.size() < size) slots_.emplace_back();
        free_ = std::move(free);
    }

    Slot& operator[](uint32_t index) { return slots_[index]; }
    const Slot& operator[](uint32_t index) const { return slots_[index]; }
    uint32_t size() const { return uint32_t(slots_.size()); }
    auto begin() { return slots_.begin(); }
    auto end() { return slots_.end(); }

private:
    Store slots_;
    std::vector<uint32_t> free_;
};

}  // namespace zest
