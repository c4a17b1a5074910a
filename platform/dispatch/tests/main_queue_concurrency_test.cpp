// The main queue under load from other threads, and the render thread's post
// path: order, the thread blocks run on, a full ring, and no allocation on the
// posting thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "platform/dispatch/Dispatch.h"

namespace {
// Allocations made by the calling thread, counted by the operator new below.
thread_local std::uint64_t tAllocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    ++tAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    ++tAllocations;
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace nw::dispatch {
namespace {

// What the render tasks report to the main thread. Only the main thread
// touches it (render tasks run there).
struct RenderLog {
    std::uint32_t next = 0;
    std::uint32_t outOfOrder = 0;
    std::uint32_t offMain = 0;
};

struct RenderTask {
    RenderLog* log;
    std::uint32_t seq;
    void operator()() const {
        if (seq != log->next) ++log->outOfOrder;
        log->next = seq + 1;
        if (!isMainThread()) ++log->offMain;
    }
};

TEST(MainQueue, BlocksFromAnotherThreadAndRenderPostsRunOnMainInOrder) {
    markMainThread();
    constexpr int kBlocks = 100000;
    constexpr std::uint32_t kRenderPosts = 10000;

    int nextBlock = 0;
    int blocksOutOfOrder = 0;
    int blocksOffMain = 0;
    RenderLog log;
    std::atomic<std::uint64_t> renderThreadAllocations{~0ull};

    std::thread poster([&] {
        auto q = mainQueue();
        for (int i = 0; i < kBlocks; ++i) {
            q->async([&, i] {
                if (i != nextBlock) ++blocksOutOfOrder;
                nextBlock = i + 1;
                if (!isMainThread()) ++blocksOffMain;
            });
        }
    });
    std::thread render([&] {
        const std::uint64_t before = tAllocations;
        for (std::uint32_t i = 0; i < kRenderPosts; ++i) {
            // A full ring refuses the post; the render thread's own policy
            // here is to try again on its next cycle.
            while (!postFromRenderThread(RenderTask{&log, i})) std::this_thread::yield();
        }
        renderThreadAllocations = tAllocations - before;
    });

    const bool done = runMainQueueUntil([&] { return nextBlock == kBlocks && log.next == kRenderPosts; }, 300.0);
    poster.join();
    render.join();
    drainMainQueue();

    EXPECT_TRUE(done);
    EXPECT_EQ(nextBlock, kBlocks);
    EXPECT_EQ(blocksOutOfOrder, 0);
    EXPECT_EQ(blocksOffMain, 0);
    EXPECT_EQ(log.next, kRenderPosts);
    EXPECT_EQ(log.outOfOrder, 0u);
    EXPECT_EQ(log.offMain, 0u);
    EXPECT_EQ(renderThreadAllocations.load(), 0u);
}

TEST(RenderPost, FullRingAnswersFalseCountsAndKeepsWhatItHolds) {
    markMainThread();
    RenderLog log;
    std::size_t accepted = 0;
    bool refusedWhenFull = false;
    std::uint64_t allocations = ~0ull;
    const std::uint64_t droppedBefore = renderPostsDropped();

    // Nobody drains while this thread posts, so the ring fills.
    std::thread render([&] {
        const std::uint64_t before = tAllocations;
        std::uint32_t seq = 0;
        while (postFromRenderThread(RenderTask{&log, seq})) ++seq;
        accepted = seq;
        refusedWhenFull = !postFromRenderThread(RenderTask{&log, seq});
        unsigned char big[kRenderTaskPayloadBytes + 1] = {};
        refusedWhenFull = refusedWhenFull && !postFromRenderThread([](void*) {}, big, sizeof big);
        allocations = tAllocations - before;
    });
    render.join();

    EXPECT_EQ(accepted, kRenderPostCapacity);
    EXPECT_TRUE(refusedWhenFull);
    EXPECT_EQ(renderPostsDropped() - droppedBefore, 3u);  // the two full posts and the oversized one
    EXPECT_EQ(allocations, 0u);

    EXPECT_EQ(drainMainQueue(), kRenderPostCapacity);
    EXPECT_EQ(log.next, kRenderPostCapacity);
    EXPECT_EQ(log.outOfOrder, 0u);

    // Drained, the ring takes posts again.
    EXPECT_TRUE(postFromRenderThread(RenderTask{&log, static_cast<std::uint32_t>(kRenderPostCapacity)}));
    EXPECT_EQ(drainMainQueue(), 1u);
    EXPECT_EQ(log.outOfOrder, 0u);
}

TEST(MainQueue, SyncFromAnotherThreadWaitsForTheDrain) {
    markMainThread();
    std::atomic<bool> ran{false};
    std::atomic<bool> returned{false};
    std::thread other([&] {
        mainQueue()->sync([&] { ran = isMainThread(); });
        returned = true;
    });
    EXPECT_TRUE(runMainQueueUntil([&] { return returned.load(); }, 60.0));
    other.join();
    EXPECT_TRUE(ran);
}

TEST(MainQueue, WakeupHearsWorkFromAnyThread) {
    markMainThread();
    std::atomic<int> wakeups{0};
    setMainQueueWakeup([&] { ++wakeups; });
    std::thread other([] { mainQueue()->async([] {}); });
    other.join();
    EXPECT_GE(wakeups.load(), 1);
    setMainQueueWakeup(nullptr);
    EXPECT_EQ(drainMainQueue(), 1u);
}

TEST(MainQueue, NoWakeupOnceItWasSetBack) {
    // An event loop sets its wakeup back to nullptr before it goes away; a
    // post racing with that must not call the old wakeup afterwards.
    markMainThread();
    std::atomic<int> installed{-1};  // the round whose wakeup may be called
    std::atomic<int> late{0};
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop.load()) mainQueue()->async([] {});
    });
    for (int round = 0; round < 20000; ++round) {
        installed = round;
        setMainQueueWakeup([&, round] {
            if (installed.load() != round) ++late;
        });
        setMainQueueWakeup(nullptr);
        installed = -1;
        if (round % 64 == 0) drainMainQueue();
    }
    stop = true;
    poster.join();
    drainMainQueue();
    EXPECT_EQ(late.load(), 0);
}

}  // namespace
}  // namespace nw::dispatch
