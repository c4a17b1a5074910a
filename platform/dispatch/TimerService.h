// Internal to the dispatch layer: the deadlines of `after` blocks and timers.
//
// Deadlines live in the time of the clock that was installed when they were
// set. For the monotonic clock a timer thread (which reads its own monotonic
// clock, never the process's, so it is safe while statics are destroyed at
// exit) hands due work to its queue. For a manual clock the clock's listener
// does so synchronously on the thread that moved the clock, and
// drainMainQueue() takes the main queue's due work itself, so tests are
// deterministic. Timer state is guarded by the service's mutex.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::dispatch::detail {

class TimerImpl;

using DeadlineKey = std::pair<double, std::uint64_t>;  // deadline, then order of arming

// One piece of due or pending work: an `after` block, or a timer's firing.
struct TimedWork {
    std::shared_ptr<Queue> target;  // null: the main queue
    Block block;
    std::shared_ptr<TimerImpl> timer;
    std::uint64_t generation = 0;
    double deadline = 0;
    double foundDueAt = 0;  // the clock's time when it was taken as due
};

class TimerService {
public:
    // Never destroyed.
    static TimerService& instance();

    // nullptr stands for the monotonic clock's time.
    using Domain = const platform::Clock*;

    // With mutex() held: the installed clock's domain and its time now.
    std::pair<Domain, double> nowLocked();
    // With mutex() held.
    DeadlineKey addLocked(Domain domain, bool toMain, TimedWork work);
    void eraseLocked(Domain domain, bool toMain, const DeadlineKey& key);

    // Without the mutex: hands due work in `domain` to its queues now.
    void kick(Domain domain);
    // Without the mutex: hands work to its queues.
    static void dispatch(std::vector<TimedWork>& work);
    // Converts due work to the block that runs on its queue.
    static Block blockFor(TimedWork& work);
    // The main queue's due work in the installed clock's time and the monotonic one.
    void takeDueMain(std::vector<TimedWork>& out);

    std::mutex& mutex() { return mutex_; }

private:
    struct Deadlines {
        std::map<DeadlineKey, TimedWork> main;
        std::map<DeadlineKey, TimedWork> other;
    };

    TimerService() = default;
    Deadlines& deadlinesLocked(Domain domain);
    void takeDueLocked(Deadlines& d, double now, bool includeOther, std::vector<TimedWork>& out);
    void listenLocked(platform::Clock& c);
    void onClockMoved(Domain c);
    void timerThread();

    std::mutex mutex_;
    std::condition_variable cv_;
    platform::MonotonicClock realtime_;
    Deadlines realtimeDeadlines_;
    std::map<Domain, Deadlines> manualDeadlines_;
    // The manual clocks we listen to; a tag expires when its clock (and with
    // it our listener) is destroyed.
    std::vector<std::pair<Domain, std::weak_ptr<void>>> listening_;
    std::uint64_t nextSeq_ = 1;
    bool threadStarted_ = false;
};

}  // namespace nw::dispatch::detail
