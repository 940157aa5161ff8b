#pragma once
// Counts heap allocations made by this process while counting is on (benchmarks only).
#include <cstddef>

namespace bench {
void startCountingAllocations();
/// Stops counting and returns the allocations made since the start.
std::size_t stopCountingAllocations();
}  // namespace bench
