// Serial queues: one block at a time, in submission order, each queue on its
// own thread (started on first use), so a block that waits on another queue
// can never starve a shared pool.
#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/dispatch/QueueBase.h"

namespace nw::dispatch {
namespace {

class SerialQueue final : public detail::QueueBase {
public:
    explicit SerialQueue(std::string label) : QueueBase(std::move(label)) {
        state_->threadName = this->label().substr(0, 15);
    }

    // The last reference may go while blocks are still queued (or from one of
    // its own blocks): the thread finishes what is queued, then ends. It is
    // detached, so nothing here waits for it.
    ~SerialQueue() override {
        {
            std::lock_guard lock(state_->mutex);
            state_->closing = true;
        }
        state_->cv.notify_one();
        if (thread_.joinable()) thread_.detach();
    }

    void async(Block block) override {
        {
            std::lock_guard lock(state_->mutex);
            state_->blocks.push_back(std::move(block));
            if (!thread_.joinable()) {
                // The thread holds the state, not the queue, so it outlives
                // neither more nor less than the work it has to do.
                thread_ = std::thread([state = state_, marker = this] { work(*state, marker); });
            }
        }
        state_->cv.notify_one();
    }

    void sync(Block block) override { syncByWaiting(std::move(block)); }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable cv;
        std::deque<Block> blocks;
        bool closing = false;
        std::string threadName;
    };

    // The thread may outlive the queue object: `marker` is the current-queue
    // marker only, never dereferenced.
    static void work(State& state, const QueueBase* marker) {
        ::pthread_setname_np(::pthread_self(), state.threadName.c_str());
        for (;;) {
            Block block;
            {
                std::unique_lock lock(state.mutex);
                state.cv.wait(lock, [&] { return !state.blocks.empty() || state.closing; });
                if (state.blocks.empty()) return;
                block = std::move(state.blocks.front());
                state.blocks.pop_front();
            }
            runMarked(marker, block);
        }
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};

}  // namespace

std::shared_ptr<Queue> makeSerialQueue(const std::string& label) { return std::make_shared<SerialQueue>(label); }

}  // namespace nw::dispatch
