#include "Arrangio/styleconv/WorkQueue.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Arrangio::styleconv {

struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> blocks;
    bool stopping = false;
    bool exited = false;
    std::thread::id worker;
};

namespace {

void runQueue(const std::shared_ptr<SerialQueue::State>& s) {
    std::unique_lock lock(s->mutex);
    for (;;) {
        s->wake.wait(lock, [&] { return s->stopping || !s->blocks.empty(); });
        if (s->blocks.empty()) return;  // stopping and drained
        auto block = std::move(s->blocks.front());
        s->blocks.pop_front();
        lock.unlock();
        block();
        block = nullptr;  // release captures outside the lock
        lock.lock();
    }
}

}  // namespace

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
    std::thread t([s = state_] {
        runQueue(s);
        {
            std::lock_guard lock(s->mutex);
            s->exited = true;
        }
        s->wake.notify_all();
    });
    state_->worker = t.get_id();
    t.detach();
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (isCurrent()) return;  // our own worker drains the rest and exits
    // Wait until the worker has drained the queue and left the loop.
    std::unique_lock lock(state_->mutex);
    state_->wake.wait(lock, [&] { return state_->exited; });
}

void SerialQueue::async(std::function<void()> block) {
    {
        std::lock_guard lock(state_->mutex);
        state_->blocks.push_back(std::move(block));
    }
    state_->wake.notify_all();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == state_->worker; }

namespace {

class LowPriorityPool {
public:
    void async(std::function<void()> block) {
        std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(block));
        // A new worker when every worker is busy, up to a handful.
        if (idle_ == 0 && workers_ < kMaxWorkers) {
            ++workers_;
            std::thread([this] { run(); }).detach();
        }
        wake_.notify_one();
    }

private:
    static constexpr int kMaxWorkers = 4;

    void run() {
        // Lower this thread only (Linux nice values are per thread).
        setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [&] { return !blocks_.empty(); });
            --idle_;
            auto block = std::move(blocks_.front());
            blocks_.pop_front();
            lock.unlock();
            block();
            block = nullptr;
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> blocks_;
    int workers_ = 0;
    int idle_ = 0;
};

}  // namespace

void asyncLowPriority(std::function<void()> block) {
    // Lives for the whole process: its workers may still be running at exit.
    static LowPriorityPool* pool = new LowPriorityPool;
    pool->async(std::move(block));
}

}  // namespace Arrangio::styleconv
