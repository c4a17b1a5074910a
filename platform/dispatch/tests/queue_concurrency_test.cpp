// Serial and global queues fed from several threads, timers moved and
// cancelled from other threads, and the real-time timer thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::dispatch {
namespace {

using platform::ManualClock;
using platform::ScopedClock;

// Waits (bounded) for a condition set by another thread.
class Signal {
public:
    void set() {
        std::lock_guard lock(m_);
        ++count_;
        cv_.notify_all();
    }
    bool waitFor(int count) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, std::chrono::seconds(120), [&] { return count_ >= count; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int count_ = 0;
};

TEST(SerialQueue, RunsOneBlockAtATimeInEachProducersOrder) {
    auto q = makeSerialQueue("test.order");
    constexpr int kProducers = 4;
    constexpr int kEach = 5000;
    std::vector<int> lastSeen(kProducers, -1);  // touched only on the queue
    int outOfOrder = 0;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) {
                q->async([&, p, i] {
                    if (inside.fetch_add(1) != 0) ++overlaps;
                    if (lastSeen[p] != i - 1) ++outOfOrder;
                    lastSeen[p] = i;
                    inside.fetch_sub(1);
                });
            }
        });
    }
    for (auto& t : producers) t.join();
    q->sync([] {});
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(overlaps.load(), 0);
    for (int p = 0; p < kProducers; ++p) EXPECT_EQ(lastSeen[p], kEach - 1);
}

TEST(SerialQueue, DroppedWithWorkQueuedStillRunsIt) {
    Signal done;
    {
        auto q = makeSerialQueue("test.drop");
        q->async([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
        q->async([&] { done.set(); });
    }
    EXPECT_TRUE(done.waitFor(1));
}

TEST(GlobalQueue, RunsBlocksConcurrently) {
    // Two blocks that wait for each other finish only if they run at once.
    for (auto p : {Priority::High, Priority::Default, Priority::Low, Priority::Background}) {
        std::atomic<int> arrived{0};
        Signal done;
        for (int i = 0; i < 2; ++i) {
            globalQueue(p)->async([&] {
                arrived.fetch_add(1);
                while (arrived.load() < 2) std::this_thread::yield();
                done.set();
            });
        }
        EXPECT_TRUE(done.waitFor(2));
    }
}

TEST(GlobalQueue, RunsEveryBlockFromManyThreads) {
    std::atomic<int> ran{0};
    Signal done;
    constexpr int kTotal = 4 * 2000;
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                globalQueue()->async([&] {
                    if (ran.fetch_add(1) + 1 == kTotal) done.set();
                });
            }
        });
    }
    for (auto& t : producers) t.join();
    EXPECT_TRUE(done.waitFor(1));
    EXPECT_EQ(ran.load(), kTotal);
}

class ManualTimeThreads : public ::testing::Test {
protected:
    void SetUp() override { markMainThread(); }
    ManualClock clock_{0.0};
    ScopedClock scope_{clock_};
};

TEST_F(ManualTimeThreads, DeadlineMovedFromAnotherThreadBeforeItFiresReArms) {
    int fired = 0;
    auto timer = scheduleTimer(mainQueue(), 0.5, false, [&](Timer&) { ++fired; });
    clock_.set(0.2);
    std::thread([&] { timer->fireAfter(1.0); }).join();  // now due at 1.2
    clock_.set(0.6);
    drainMainQueue();
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(timer->isValid());
    clock_.set(1.19);
    drainMainQueue();
    EXPECT_EQ(fired, 0);
    clock_.set(1.2);
    drainMainQueue();
    EXPECT_EQ(fired, 1);
}

TEST_F(ManualTimeThreads, FiringAlreadyHandedToTheQueueReArmsWhenMoved) {
    int fired = 0;
    auto timer = scheduleTimer(mainQueue(), 0.5, false, [&](Timer&) { ++fired; });
    clock_.set(0.5);  // the firing is handed to the main queue here...
    std::thread([&] { timer->fireAfter(0.5); }).join();  // ...and moved before the drain
    drainMainQueue();
    EXPECT_EQ(fired, 0);
    clock_.set(1.0);
    drainMainQueue();
    EXPECT_EQ(fired, 1);
    drainMainQueue();
    EXPECT_EQ(fired, 1);
}

TEST_F(ManualTimeThreads, TimerOnASerialQueueCancelledFromAnotherThread) {
    auto q = makeSerialQueue("test.timer");
    std::atomic<int> fired{0};
    std::atomic<bool> onQueue{true};
    auto timer = scheduleTimer(q, 0.1, true, [&](Timer&) {
        ++fired;
        if (!q->isCurrent()) onQueue = false;
    });
    for (int i = 1; i <= 35; ++i) {
        clock_.set(i / 100.0);
        q->sync([] {});
    }
    EXPECT_EQ(fired.load(), 3);
    std::thread([&] { timer->cancel(); }).join();
    clock_.set(1.0);
    q->sync([] {});
    EXPECT_EQ(fired.load(), 3);
    EXPECT_TRUE(onQueue);
}

TEST_F(ManualTimeThreads, TimersCreatedMovedAndCancelledFromManyThreads) {
    // Each thread makes a timer, moves it and cancels every other one; the
    // kept ones fire exactly once at their moved deadline.
    constexpr int kThreads = 8;
    std::vector<std::shared_ptr<Timer>> timers(kThreads);
    std::vector<int> fired(kThreads, 0);  // main thread only
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            timers[t] = scheduleTimer(mainQueue(), 0.1, false, [&, t](Timer&) { ++fired[t]; });
            timers[t]->fireAfter(0.5);
            if (t % 2) timers[t]->cancel();
        });
    }
    for (auto& th : threads) th.join();
    clock_.set(0.3);
    drainMainQueue();
    clock_.set(0.5);
    drainMainQueue();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(fired[t], t % 2 ? 0 : 1) << t;
}

TEST_F(ManualTimeThreads, RepeatingTimerOnAConcurrentQueueNeverRunsBesideItself) {
    // The first firing's callback is held; the next one comes due meanwhile
    // and a free worker takes it. It must be skipped like a missed firing
    // (and the grid kept), not run beside the first.
    auto q = globalQueue(Priority::High);
    std::atomic<int> inside{0};
    std::atomic<int> calls{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> release{false};
    Signal entered;
    Signal second;
    auto timer = scheduleTimer(q, 0.1, true, [&](Timer&) {
        const int n = ++calls;
        if (inside.fetch_add(1) > 0) {
            overlapped = true;
        } else if (n == 1) {
            entered.set();
            while (!release.load()) std::this_thread::yield();
        }
        if (n == 2) second.set();
        inside.fetch_sub(1);
    });
    clock_.set(0.1);
    ASSERT_TRUE(entered.waitFor(1));
    clock_.set(0.2);  // due while the first callback is still running
    // The queue hands out blocks in order: this one runs once the 0.2 firing
    // has been dealt with.
    Signal behind;
    q->async([&] { behind.set(); });
    EXPECT_TRUE(behind.waitFor(1));
    release = true;
    while (inside.load() != 0) std::this_thread::yield();
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(calls.load(), 1);
    // The grid goes on. The first callback may not have fully returned yet
    // (a firing due before then is skipped too), so the clock moves on until
    // a second call comes.
    for (int step = 3; step < 100000 && calls.load() < 2; ++step) {
        clock_.set(step / 10.0);
        for (int spin = 0; spin < 100 && calls.load() < 2; ++spin) std::this_thread::yield();
    }
    EXPECT_TRUE(second.waitFor(1));
    timer->cancel();
    while (inside.load() != 0) std::this_thread::yield();
}

TEST(RealTime, AfterAndTimersRunOnTheMonotonicClock) {
    // No time is asserted: only that the timer thread delivers at all.
    auto q = makeSerialQueue("test.realtime");
    Signal afterRan;
    q->after(0.01, [&] { afterRan.set(); });
    EXPECT_TRUE(afterRan.waitFor(1));

    Signal cancelled;
    std::atomic<int> count{0};
    auto timer = scheduleTimer(globalQueue(), 0.005, true, [&](Timer& t) {
        if (count.fetch_add(1) + 1 == 3) {
            t.cancel();
            cancelled.set();
        }
    });
    EXPECT_TRUE(cancelled.waitFor(1));
    EXPECT_FALSE(timer->isValid());

    markMainThread();
    bool mainRan = false;
    mainQueue()->after(0.01, [&] { mainRan = true; });
    EXPECT_TRUE(runMainQueueUntil([&] { return mainRan; }, 120.0));
}

}  // namespace
}  // namespace nw::dispatch
