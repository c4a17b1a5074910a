// Counts every global allocation and free made while the calling thread is
// marked as rendering: the test binary's operator new and delete count them.
#pragma once

#include <atomic>

namespace nwtest {

extern thread_local bool tRendering;
extern std::atomic<int> gRenderAllocs;

// Marks the thread as rendering for its lifetime.
struct RenderingScope {
    RenderingScope() { tRendering = true; }
    ~RenderingScope() { tRendering = false; }
};

}  // namespace nwtest
