// Internal to the dispatch layer: what every queue kind shares (its label, the
// "current queue" marker, sync on top of async, `after` through the timer
// service) and the hooks the main queue, the timer service and the render ring
// use to talk to each other. Not for use outside platform/dispatch.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"

namespace nw::dispatch::detail {

class QueueBase : public Queue, public std::enable_shared_from_this<QueueBase> {
public:
    explicit QueueBase(std::string label) : label_(std::move(label)) {}

    void after(double delaySeconds, Block block) override;
    bool isCurrent() const override;
    const std::string& label() const override { return label_; }

    // The main queue is drained by its owner; the timer service hands it due
    // work directly instead of through async().
    virtual bool isMain() const { return false; }

protected:
    // Runs `block` on the calling thread with this queue marked current.
    void run(Block& block) { runMarked(this, block); }
    // The same for a thread that may outlive its queue: `marker` is only
    // stored and compared, never dereferenced.
    static void runMarked(const QueueBase* marker, Block& block);
    // sync() for queues that run on other threads: async a wrapper and wait.
    // Called from a block of this queue it runs inline rather than deadlock.
    void syncByWaiting(Block block);

private:
    std::string label_;
};

// ---- Main queue hooks (MainQueue.cpp) ----
// Any thread: appends to the main queue and wakes its owner.
void enqueueOnMain(Block block);

// ---- Timer service hooks (TimerService.cpp) ----
// Any thread: runs `block` on `target` once `delaySeconds` of clock() passed.
void scheduleAfter(const std::shared_ptr<Queue>& target, double delaySeconds, Block block);
// Main thread, from drainMainQueue: appends the main queue's due work.
void takeDueMainWork(std::vector<Block>& out);

// ---- Render ring hooks (RenderPost.cpp) ----
// Main thread only: runs the render posts published so far; returns how many.
std::size_t drainRenderPosts();

// ---- Render mark hooks (RenderThread.cpp) ----
// A preview render thread, from postFromRenderThread: aborts in checking
// builds; in others it returns and the ring counts the post as dropped.
void refusePreviewRenderPost();

}  // namespace nw::dispatch::detail
