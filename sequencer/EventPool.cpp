/*
 * Hands out fixed-size slots for events from one process-wide pool guarded by a single mutex. A
 * free slot holds the link to the next free one in its own first bytes, so the list needs no extra
 * storage: allocate() pops its head, growing the pool by a chunk when the list is empty, and
 * deallocate() pushes onto it. releasePooledEvent() runs the destructor before the slot goes back.
 */
#include "sequencer/EventPool.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "sequencer/SongEvent.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define NW_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define NW_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define NW_POISON(p, n) ((void)(p), (void)(n))
#define NW_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace nw::sequencer {
namespace {

constexpr std::size_t kSlotsPerChunk = 1024;

struct FreeSlot {
    FreeSlot* next;
};

// Chunks are never returned while the process runs: a slot is reused only
// after its event was retired past every render tick that could reach it, and
// free slots are poisoned under AddressSanitizer so that a late read shows.
struct Pool {
    std::mutex lock;
    std::vector<void*> chunks;
    FreeSlot* freeList = nullptr;
    std::size_t live = 0;

    // Needs the pool's lock held, as allocate() does. Slots are linked from last to first, so the
    // lowest address is handed out first.
    void grow() {
        void* chunk = std::aligned_alloc(alignof(std::max_align_t), EventPool::kSlotSize * kSlotsPerChunk);
        if (!chunk) throw std::bad_alloc();
        chunks.push_back(chunk);
        auto* bytes = static_cast<unsigned char*>(chunk);
        for (std::size_t i = kSlotsPerChunk; i-- > 0;) {
            auto* slot = reinterpret_cast<FreeSlot*>(bytes + i * EventPool::kSlotSize);
            slot->next = freeList;
            freeList = slot;
        }
        for (std::size_t i = 0; i < kSlotsPerChunk; ++i) {
            // The link itself stays readable, because the free list still uses it.
            NW_POISON(bytes + i * EventPool::kSlotSize + sizeof(FreeSlot), EventPool::kSlotSize - sizeof(FreeSlot));
        }
    }
    ~Pool() {
        for (void* c : chunks) {
            NW_UNPOISON(c, EventPool::kSlotSize * kSlotsPerChunk);
            std::free(c);
        }
    }
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

void* EventPool::allocate() {
    auto& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    if (!p.freeList) p.grow();
    FreeSlot* slot = p.freeList;
    p.freeList = slot->next;
    ++p.live;
    NW_UNPOISON(slot, kSlotSize);
    return slot;
}

void EventPool::deallocate(void* slot) {
    auto& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    auto* s = static_cast<FreeSlot*>(slot);
    NW_POISON(static_cast<unsigned char*>(slot) + sizeof(FreeSlot), kSlotSize - sizeof(FreeSlot));
    s->next = p.freeList;
    p.freeList = s;
    --p.live;
}

std::size_t EventPool::liveCount() {
    auto& p = pool();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.live;
}

void releasePooledEvent(void* event) {
    auto* e = static_cast<SongEvent*>(event);
    // The cast yields the start of the whole object, which is the slot's address even where
    // SongEvent is not at offset zero; it needs the object still alive.
    void* slot = dynamic_cast<void*>(e);
    e->~SongEvent();
    EventPool::deallocate(slot);
}

}  // namespace nw::sequencer
