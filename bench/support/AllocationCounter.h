// Counts heap allocations for the benchmarks that hold frames to "no allocation": every
// benchmark program links the replaced global operator new of AllocationCounter.cpp.
#pragma once

namespace bench {

// Allocations through operator new since the program started.
long long heapAllocations();

}  // namespace bench
