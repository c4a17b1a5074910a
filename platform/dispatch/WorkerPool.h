// Internal to the dispatch layer: a small fixed pool of worker threads behind
// one global queue priority. Threads start on first use, are detached and the
// pool is never destroyed, so exit never waits for (or races with) a worker.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "platform/dispatch/Dispatch.h"

namespace nw::dispatch::detail {

class WorkerPool {
public:
    WorkerPool(std::string threadName, int threads, int niceness);

    // Any thread. `job` runs on one of the pool's threads.
    void submit(Block job);

private:
    void start();
    void work();

    std::string threadName_;
    int threadCount_;
    int niceness_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Block> jobs_;
    bool started_ = false;
};

}  // namespace nw::dispatch::detail
