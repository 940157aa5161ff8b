// Replaces the global allocation functions of zest-bench to count allocations.
#include "AllocationCounter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Off until startCountingAllocations, so allocations made before then, static initialisation
// included, leave the tally alone.
std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};

void* allocate(std::size_t n) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    // A request for zero bytes asks malloc for one, because malloc(0) may return null and that
    // would be taken for exhaustion and thrown as bad_alloc.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace bench {
void startCountingAllocations() {
    // The tally is cleared before the flag goes up; the other way round, an allocation by another
    // thread in between would be wiped from the count.
    allocations = 0;
    counting = true;
}
std::size_t stopCountingAllocations() {
    counting = false;
    return allocations.load();
}
}  // namespace bench
