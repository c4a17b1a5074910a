// Deferred release of what the render thread may still be walking.
//
// Editing runs on the main thread while the render thread walks the same event
// chains and track lists without a lock. Whatever the main thread takes out of
// a structure the render thread reads (a removed event, an old track list) is
// retired here instead of released, and released only once the render thread
// has finished every tick that could have reached it.
//
// The render thread brackets each tick with enterTick()/leaveTick(), turning
// the epoch odd inside a tick and even between ticks. A retirement reads the
// epoch with a read-modify-write after the object was unlinked: an even epoch
// means every later tick synchronises with that read and so cannot see the
// object; an odd one means the tick under way must end first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nw::sequencer {

class RenderEpoch {
public:
    // Render thread only. Never allocates, locks or waits. Ticks do not nest,
    // and only one thread ticks at a time: a tick holds the render mark
    // (dispatch::RenderThreadScope), inside the audio cycle's own mark.
    static void enterTick();
    static void leaveTick();

    // Any thread but the render thread (the main thread in practice). Runs
    // `release(object)` now when no tick can reach the object, else later from
    // collect(). Takes a lock that the render thread never takes.
    static void retire(void* object, void (*release)(void*));

    // Main thread. Releases every retired object whose ticks have finished;
    // answers how many are still waiting.
    static std::size_t collect();
    static std::size_t waitingCount();
    static std::uint64_t epoch();
};

// Bracket of one render-thread tick.
class RenderTickScope {
public:
    RenderTickScope() { RenderEpoch::enterTick(); }
    ~RenderTickScope() { RenderEpoch::leaveTick(); }
    RenderTickScope(const RenderTickScope&) = delete;
    RenderTickScope& operator=(const RenderTickScope&) = delete;
};

}  // namespace nw::sequencer
