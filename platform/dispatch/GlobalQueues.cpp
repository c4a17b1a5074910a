// The global queues: concurrent queues, one worker pool per priority.
#include <array>
#include <thread>

#include "platform/dispatch/QueueBase.h"
#include "platform/dispatch/WorkerPool.h"

namespace nw::dispatch {
namespace {

class GlobalQueue final : public detail::QueueBase {
public:
    GlobalQueue(std::string label, int threads, int niceness)
        : QueueBase(label), pool_(std::move(label), threads, niceness) {}

    void async(Block block) override {
        pool_.submit([this, block = std::move(block)]() mutable { run(block); });
    }

    // Called from one of this queue's own blocks it runs inline, so a pool
    // whose every thread is in sync() cannot deadlock on itself.
    void sync(Block block) override { syncByWaiting(std::move(block)); }

private:
    detail::WorkerPool pool_;
};

int defaultThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n >= 8 ? 4 : 2;
}

// Never destroyed (see WorkerPool).
const std::array<std::shared_ptr<GlobalQueue>, 4>& globalQueues() {
    static auto* queues = new std::array<std::shared_ptr<GlobalQueue>, 4>{
        std::make_shared<GlobalQueue>("nw.global.high", 2, 0),
        std::make_shared<GlobalQueue>("nw.global.default", defaultThreads(), 0),
        std::make_shared<GlobalQueue>("nw.global.low", 2, 5),
        std::make_shared<GlobalQueue>("nw.global.bg", 2, 10),
    };
    return *queues;
}

}  // namespace

std::shared_ptr<Queue> globalQueue(Priority priority) {
    const auto index = static_cast<std::size_t>(priority);
    return globalQueues()[index < 4 ? index : 1];
}

}  // namespace nw::dispatch
