#include "sequencer/RenderEpoch.h"

#include "platform/dispatch/Dispatch.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace nw::sequencer {
namespace {

struct Retired {
    std::uint64_t safeAt;  // releasable once the epoch has reached this
    void* object;
    void (*release)(void*);
};

std::atomic<std::uint64_t> gEpoch{0};

struct RetireList {
    std::mutex lock;
    std::deque<Retired> items;
    ~RetireList() {
        // Process exit: no render thread runs any more.
        for (auto& r : items) r.release(r.object);
    }
};

RetireList& retireList() {
    static RetireList list;
    return list;
}

}  // namespace

// A tick holds the render mark: two threads ticking at once would break the
// odd/even count, and checking builds abort on it.
void RenderEpoch::enterTick() {
    dispatch::beginRenderThreadMark();
    gEpoch.fetch_add(1, std::memory_order_acq_rel);
}
void RenderEpoch::leaveTick() {
    gEpoch.fetch_add(1, std::memory_order_release);
    dispatch::endRenderThreadMark();
}
std::uint64_t RenderEpoch::epoch() { return gEpoch.load(std::memory_order_acquire); }

void RenderEpoch::retire(void* object, void (*release)(void*)) {
    // A read-modify-write, not a load: it orders our earlier unlink against
    // the render thread's next enterTick().
    const std::uint64_t e = gEpoch.fetch_add(0, std::memory_order_acq_rel);
    if ((e & 1) == 0) {
        release(object);
        return;
    }
    {
        auto& list = retireList();
        std::lock_guard<std::mutex> guard(list.lock);
        list.items.push_back({e + 1, object, release});
    }
    collect();
}

std::size_t RenderEpoch::collect() {
    auto& list = retireList();
    std::vector<Retired> due;
    std::size_t waiting;
    {
        std::lock_guard<std::mutex> guard(list.lock);
        const std::uint64_t now = gEpoch.load(std::memory_order_acquire);
        while (!list.items.empty() && list.items.front().safeAt <= now) {
            due.push_back(list.items.front());
            list.items.pop_front();
        }
        waiting = list.items.size();
    }
    // Released outside the lock: a release may retire further objects.
    for (auto& r : due) r.release(r.object);
    return waiting;
}

std::size_t RenderEpoch::waitingCount() {
    auto& list = retireList();
    std::lock_guard<std::mutex> guard(list.lock);
    return list.items.size();
}

}  // namespace nw::sequencer
