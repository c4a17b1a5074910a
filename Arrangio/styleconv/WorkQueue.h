// The framework's own small queues. The framework shares no queue object with
// the app: each SMFToStyleConverter has a serial queue, and asynchronous
// renders go to one low-priority concurrent queue owned by the framework.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace Arrangio::styleconv {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    // Runs what is still queued, then joins the worker; when called from a block
    // of this queue, the worker finishes the queue on its own and exits.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Any thread. Runs the block on the queue's thread after those queued before it.
    void async(std::function<void()> block);
    // True on the queue's own thread.
    bool isCurrent() const;
    const std::string& label() const { return label_; }

    struct State;

private:
    std::string label_;
    std::shared_ptr<State> state_;
};

// Any thread. Runs the block on the framework's low-priority concurrent queue
// (a few worker threads at a raised nice value, started on first use).
void asyncLowPriority(std::function<void()> block);

}  // namespace Arrangio::styleconv
