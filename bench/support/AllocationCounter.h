#pragma once
// Every benchmark program counts its heap allocations through one replaced global operator new, so a benchmark
// can report how many allocations its timed frames made ("an idle frame does not allocate").

#include <cstdint>

namespace bench {

// Allocations made by the whole program so far (any thread).
std::uint64_t AllocationCount();

}  // namespace bench
