// Counts every global allocation and free made while the calling thread is
// marked as rendering: the test binary's operator new and delete count them.
#pragma once

#include <atomic>

namespace nwtest {

extern std::atomic<int> gRenderAllocs;
// Whether the calling thread is marked as rendering.
void SetRendering(bool on);

// Marks the thread as rendering for its lifetime.
struct RenderingScope {
    RenderingScope() { SetRendering(true); }
    ~RenderingScope() { SetRendering(false); }
};

}  // namespace nwtest
