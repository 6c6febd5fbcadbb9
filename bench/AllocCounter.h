#pragma once
#include <cstdint>

namespace hm::bench {

// Heap allocations made through operator new by every thread since the program started. The bench
// program replaces the global operator new to count them, so a benchmark reads the difference around its
// loop.
std::uint64_t AllocationCount();

}  // namespace hm::bench
