// Allocation counting for this test program. Global operator new and delete
// are replaced once, in engine_no_alloc_test.cpp (a program may replace them
// only once); they count every call made on a thread that holds the render
// mark, or on one that sets tCountAllocations.
#pragma once

#include <atomic>

namespace nw::sequencer::test {

extern thread_local bool tCountAllocations;
extern std::atomic<int> gRenderAllocs;
extern std::atomic<int> gRenderFrees;

}  // namespace nw::sequencer::test
