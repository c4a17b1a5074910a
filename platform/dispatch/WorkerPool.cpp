#include "platform/dispatch/WorkerPool.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace nw::dispatch::detail {

WorkerPool::WorkerPool(std::string threadName, int threads, int niceness)
    : threadName_(std::move(threadName)), threadCount_(threads), niceness_(niceness) {}

void WorkerPool::submit(Block job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!started_) start();
    }
    cv_.notify_one();
}

// Called with mutex_ held.
void WorkerPool::start() {
    started_ = true;
    for (int i = 0; i < threadCount_; ++i) std::thread([this] { work(); }).detach();
}

void WorkerPool::work() {
    ::pthread_setname_np(::pthread_self(), threadName_.substr(0, 15).c_str());
    // Lower priorities are a hint to the scheduler; an unprivileged process may
    // always raise its threads' niceness, so failure here is only ignored.
    if (niceness_ > 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), niceness_);
    for (;;) {
        Block job;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [&] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace nw::dispatch::detail
