// The main queue: blocks posted from any thread, due `after` blocks and timer
// firings, and the render thread's posts, all run on the main thread when its
// owner (the app's event loop, or a test) drains it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/dispatch/QueueBase.h"

namespace nw::dispatch {
namespace detail {
namespace {

// How long runMainQueueUntil sleeps at most between looks at the render ring,
// which cannot wake it (the render thread never signals).
constexpr double kRenderPollSeconds = 0.002;

class MainQueue final : public QueueBase {
public:
    MainQueue() : QueueBase("nw.main") {}

    bool isMain() const override { return true; }

    void async(Block block) override { enqueue(std::move(block)); }

    // From the main thread it runs inline; from any other thread it waits for
    // the owner's next drain.
    void sync(Block block) override {
        if (isMainThread()) {
            run(block);
            return;
        }
        syncByWaiting(std::move(block));
    }

    void enqueue(Block block) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(block));
        }
        cv_.notify_all();
        // Called under its own lock, so once setWakeup(nullptr) returns no
        // call is still on its way (the wakeup never calls into dispatch).
        std::lock_guard lock(wakeupMutex_);
        if (wakeup_) wakeup_();
    }

    std::size_t drain() {
        std::vector<Block> due;
        takeDueMainWork(due);
        std::deque<Block> batch;
        {
            std::lock_guard lock(mutex_);
            for (auto& b : due) pending_.push_back(std::move(b));
            batch.swap(pending_);
        }
        std::size_t ran = drainRenderPosts();
        for (auto& b : batch) {
            run(b);
            ++ran;
        }
        return ran;
    }

    // Waits until blocks arrive or `seconds` of real time pass.
    void waitForWork(double seconds) {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !pending_.empty(); });
    }

    void setWakeup(std::function<void()> wakeup) {
        std::function<void()> old;
        std::lock_guard lock(wakeupMutex_);
        old.swap(wakeup_);
        wakeup_ = std::move(wakeup);
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Block> pending_;
    std::mutex wakeupMutex_;
    std::function<void()> wakeup_;
};

// Never destroyed: worker threads and timer firings may still post to it
// while the process exits.
const std::shared_ptr<MainQueue>& mainQueuePtr() {
    static auto* q = new std::shared_ptr<MainQueue>(std::make_shared<MainQueue>());
    return *q;
}
MainQueue& theMainQueue() { return *mainQueuePtr(); }

std::atomic<std::thread::id> gMainThread{};

}  // namespace

void enqueueOnMain(Block block) { theMainQueue().enqueue(std::move(block)); }

}  // namespace detail

std::shared_ptr<Queue> mainQueue() { return detail::mainQueuePtr(); }

void markMainThread() {
    std::thread::id none{};
    detail::gMainThread.compare_exchange_strong(none, std::this_thread::get_id());
}

bool isMainThread() { return detail::gMainThread.load() == std::this_thread::get_id(); }

std::size_t drainMainQueue() {
    markMainThread();
    if (!isMainThread()) return 0;  // only the main thread drains
    return detail::theMainQueue().drain();
}

bool runMainQueueUntil(const std::function<bool()>& done, double timeoutSeconds) {
    markMainThread();
    if (!isMainThread()) return done();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        detail::theMainQueue().drain();
        if (done()) return true;
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        detail::theMainQueue().waitForWork(std::min(left, detail::kRenderPollSeconds));
    }
}

void setMainQueueWakeup(std::function<void()> wakeup) { detail::theMainQueue().setWakeup(std::move(wakeup)); }

}  // namespace nw::dispatch
