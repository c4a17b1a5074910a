/*
 * Tracks, per thread, which queue's block is running, and builds a blocking sync() from async()
 * plus a wait.
 */
#include "platform/dispatch/QueueBase.h"

#include <condition_variable>
#include <mutex>

namespace nw::dispatch::detail {

namespace {
// The queue whose block this thread is running, if any.
thread_local const QueueBase* tCurrent = nullptr;
}  // namespace

void QueueBase::after(double delaySeconds, Block block) {
    scheduleAfter(shared_from_this(), delaySeconds, std::move(block));
}

bool QueueBase::isCurrent() const { return tCurrent == this; }

void QueueBase::runMarked(const QueueBase* marker, Block& block) {
    // Runs can nest on one thread, so the outer queue becomes current again afterwards.
    const QueueBase* outer = tCurrent;
    tCurrent = marker;
    if (block) block();
    tCurrent = outer;
}

void QueueBase::syncByWaiting(Block block) {
    if (isCurrent()) {
        block();
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    async([&] {
        block();
        // Notifying under the lock matters: m and cv live on the waiter's stack, which can unwind
        // once m is free.
        std::lock_guard lock(m);
        done = true;
        cv.notify_one();
    });
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return done; });
}

}  // namespace nw::dispatch::detail
