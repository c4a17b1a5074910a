// Stand-in until the dispatch layer lands on main: just enough of
// platform/dispatch for the sequencer tests (main queue, render posts).
// Deleted when main carries the real implementation.
#include "platform/dispatch/Dispatch.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace nw::dispatch {
namespace {

// Guards gBlocks only; the mark and the drop counter are atomics and are used without it.
std::mutex gLock;
std::deque<Block> gBlocks;
std::atomic<bool> gMarked{false};
std::thread::id gMain;
std::atomic<std::uint64_t> gDropped{0};

struct StandInMainQueue : Queue {
    void async(Block block) override {
        std::lock_guard<std::mutex> g(gLock);
        gBlocks.push_back(std::move(block));
    }
    // Runs on the calling thread at once, ahead of blocks still queued, so it needs no drain.
    void sync(Block block) override { block(); }
    // The delay is ignored: the block joins the tail and runs in posting order.
    void after(double, Block block) override { async(std::move(block)); }
    bool isCurrent() const override { return isMainThread(); }
    const std::string& label() const override {
        static const std::string l = "main";
        return l;
    }
};

}  // namespace

std::shared_ptr<Queue> mainQueue() {
    static auto q = std::make_shared<StandInMainQueue>();
    return q;
}

void markMainThread() {
    // The exchange lets only the first caller store its id; later calls change nothing.
    if (!gMarked.exchange(true)) gMain = std::this_thread::get_id();
}

bool isMainThread() { return gMarked.load() && gMain == std::this_thread::get_id(); }

std::size_t drainMainQueue() {
    markMainThread();
    std::size_t n = 0;
    for (;;) {
        Block b;
        {
            // The lock ends before b() runs, because a block that posts another would otherwise
            // deadlock on it. Blocks posted during a drain run, and count, in the same call.
            std::lock_guard<std::mutex> g(gLock);
            if (gBlocks.empty()) return n;
            b = std::move(gBlocks.front());
            gBlocks.pop_front();
        }
        b();
        ++n;
    }
}

bool postFromRenderThread(RenderTaskFn fn, const void* payload, std::size_t size) {
    if (size > kRenderTaskPayloadBytes) {
        ++gDropped;
        return false;
    }
    struct Task {
        RenderTaskFn fn;
        unsigned char bytes[kRenderTaskPayloadBytes];
    } task{fn, {}};
    // The payload is copied into the task, so the caller's buffer need not outlive this call;
    // bytes beyond size stay zero.
    std::memcpy(task.bytes, payload, size);
    mainQueue()->async([task]() mutable { task.fn(task.bytes); });
    return true;
}

std::uint64_t renderPostsDropped() { return gDropped.load(); }

}  // namespace nw::dispatch
