// A driver's reader thread that may outlive its driver. The last reference to
// a server can drop on the reader thread itself (the backend is replaced while
// an event is being handled); a thread cannot join itself, so it is detached
// and told to leave, and its stop flag lives as long as the thread does.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace nw::coremidi {

class ReaderThread {
public:
    // The loop runs until `stopping` answers true. Once it does, the loop's
    // owner may already be gone: the loop tests the flag before touching its
    // owner again, and returns without touching it.
    using Loop = std::function<void(const std::atomic<bool>& stopping)>;

    ReaderThread() = default;
    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;
    ~ReaderThread() { stop({}); }

    // Owner's thread, once.
    void start(Loop loop);

    // Any thread. Sets the flag. From another thread: calls `wake` (so a loop
    // blocked in poll sees the flag) and joins. On the reader thread itself:
    // detaches, and the loop leaves when control returns to it.
    void stop(const std::function<void()>& wake);

private:
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    std::thread thread_;
};

}  // namespace nw::coremidi
