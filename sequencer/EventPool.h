// Storage for song events: fixed-size slots carved from chunks that live as
// long as the process, so that making and dropping events on the main thread
// never returns memory the render thread might still read. Events made with
// makeEvent() are owned through shared pointers whose last release retires the
// event (RenderEpoch) and only then destroys it and returns its slot.
//
// Threads: makeEvent() and the last release of an event's pointer belong to
// the main thread (or a worker); never the render thread.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "sequencer/RenderEpoch.h"

namespace nw::sequencer {

class SongEvent;

class EventPool {
public:
    static constexpr std::size_t kSlotSize = 96;

    static void* allocate();
    static void deallocate(void* slot);
    // Slots handed out and not yet returned.
    static std::size_t liveCount();
};

// Destroys a retired pooled event and returns its slot.
void releasePooledEvent(void* event);

// The last owner of a pooled event retires it: the render thread may still be
// inside a tick that reached it.
template <class T>
struct PooledEventDeleter {
    void operator()(T* event) const { RenderEpoch::retire(static_cast<SongEvent*>(event), &releasePooledEvent); }
};

// A new event of class T from the pool, owned by the returned pointer.
template <class T, class... Args>
std::shared_ptr<T> makeEvent(Args&&... args) {
    static_assert(sizeof(T) <= EventPool::kSlotSize, "event class too large for the pool slot");
    static_assert(alignof(T) <= alignof(std::max_align_t));
    void* slot = EventPool::allocate();
    T* event = new (slot) T(std::forward<Args>(args)...);
    return std::shared_ptr<T>(event, PooledEventDeleter<T>{});
}

}  // namespace nw::sequencer
