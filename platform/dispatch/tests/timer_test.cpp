// `after` and timers on a manual clock, drained by the test as the main thread.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::dispatch {
namespace {

using platform::ManualClock;
using platform::ScopedClock;

// Each test starts at time 0.0. clock_ is declared before scope_, so it is built first and
// destroyed last, and the scope never outlives the clock it was given.
class ManualTime : public ::testing::Test {
protected:
    // gtest runs SetUp on the same thread as the test body, so the drains below come from the
    // marked thread.
    void SetUp() override { markMainThread(); }
    ManualClock clock_{0.0};
    ScopedClock scope_{clock_};
};

TEST_F(ManualTime, AfterRunsOnlyOnceTheClockPassesTheDelay) {
    std::vector<int> ran;
    mainQueue()->after(0.5, [&] { ran.push_back(1); });
    mainQueue()->after(0.5, [&] { ran.push_back(2); });  // same deadline: posting order
    mainQueue()->after(0.2, [&] { ran.push_back(0); });
    drainMainQueue();
    EXPECT_TRUE(ran.empty());
    clock_.set(0.3);
    drainMainQueue();
    EXPECT_EQ(ran, std::vector<int>{0});
    // Just short of 0.5, so neither of the two blocks due then may run yet.
    clock_.set(0.49);
    drainMainQueue();
    EXPECT_EQ(ran, std::vector<int>{0});
    clock_.set(0.5);
    drainMainQueue();
    // The block posted last ran first because its deadline, 0.2, was the earliest; the two due at
    // 0.5 follow in posting order.
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST_F(ManualTime, AfterOnASerialQueueRunsWhenTheClockMoves) {
    auto q = makeSerialQueue("test.after");
    bool ran = false;
    bool onQueue = false;
    q->after(0.5, [&] {
        ran = true;
        onQueue = q->isCurrent();
    });
    clock_.set(0.4);
    // An empty sync is the barrier here: once it returns, blocks queued earlier on this serial
    // queue have finished, so `ran` can be read without a lock.
    q->sync([] {});
    EXPECT_FALSE(ran);
    clock_.set(0.6);
    q->sync([] {});  // the clock's move handed the block over; sync waits behind it
    EXPECT_TRUE(ran);
    EXPECT_TRUE(onQueue);
}

TEST_F(ManualTime, RepeatingTimerFiresTenTimesOverOneSecond) {
    std::vector<double> firedAt;
    auto timer = scheduleTimer(mainQueue(), 0.1, true, [&](Timer&) { firedAt.push_back(clock_.now()); });
    ASSERT_TRUE(timer);
    for (int i = 1; i <= 100; ++i) {
        // Dividing i afresh avoids the rounding error that adding 0.01 a hundred times would build
        // up, and the last step is exactly 1.0.
        clock_.set(i / 100.0);
        drainMainQueue();
    }
    ASSERT_EQ(firedAt.size(), 10u);
    for (std::size_t k = 0; k < firedAt.size(); ++k) {
        // Firing k is due at 0.1 * (k + 1) and is seen at the first clock step that reaches it, so
        // it may be up to 0.01 late. For k = 2 the range is 0.3 to 0.31, with 1e-9 for rounding.
        EXPECT_GE(firedAt[k], 0.1 * static_cast<double>(k + 1) - 1e-9) << k;
        EXPECT_LE(firedAt[k], 0.1 * static_cast<double>(k + 1) + 0.01 + 1e-9) << k;
    }
    EXPECT_TRUE(timer->isValid());
    EXPECT_DOUBLE_EQ(timer->interval(), 0.1);
    timer->cancel();
    clock_.set(2.0);
    drainMainQueue();
    EXPECT_EQ(firedAt.size(), 10u);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(ManualTime, LateDrainSkipsMissedFiringsAndKeepsTheGrid) {
    int fired = 0;
    auto timer = scheduleTimer(mainQueue(), 0.1, true, [&](Timer&) { ++fired; });
    clock_.set(0.55);  // five deadlines passed unseen
    drainMainQueue();
    EXPECT_EQ(fired, 1);
    clock_.set(0.59);
    drainMainQueue();
    EXPECT_EQ(fired, 1);
    clock_.set(0.61);  // the original grid (0.6), not 0.55 + 0.1
    drainMainQueue();
    EXPECT_EQ(fired, 2);
    timer->cancel();
}

TEST_F(ManualTime, OneShotTimerFiresOnceAndCancelBeforeItStopsIt) {
    int oneShot = 0;
    int cancelled = 0;
    auto a = scheduleTimer(mainQueue(), 0.25, false, [&](Timer& t) {
        ++oneShot;
        // A one-shot timer is already invalid while its own callback runs.
        EXPECT_FALSE(t.isValid());
    });
    auto b = scheduleTimer(mainQueue(), 0.25, false, [&](Timer&) { ++cancelled; });
    b->cancel();
    EXPECT_FALSE(b->isValid());
    b->fireAfter(0.1);  // a cancelled timer stays cancelled
    // 0.1 is when the refused fireAfter would have come due and 0.25 is the first deadline of both
    // timers; the later steps would expose a second firing.
    for (double t : {0.1, 0.25, 0.5, 1.0}) {
        clock_.set(t);
        drainMainQueue();
    }
    EXPECT_EQ(oneShot, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(a->isValid());
}

TEST_F(ManualTime, FireAfterFromTheCallbackAndCancelInsideIt) {
    std::vector<double> firedAt;
    auto timer = scheduleTimer(mainQueue(), 0.1, true, [&](Timer& t) {
        firedAt.push_back(clock_.now());
        // Called at about 0.1, this replaces the deadline at 0.2 with one at about 0.6.
        if (firedAt.size() == 1) t.fireAfter(0.5);
        // The clock runs on to 2.0, so a cancel that failed to hold would leave more than three
        // entries.
        if (firedAt.size() == 3) t.cancel();
    });
    for (int i = 1; i <= 200; ++i) {
        clock_.set(i / 100.0);
        drainMainQueue();
    }
    // 0.1, then moved to 0.6, then the grid restarts there: 0.7, cancelled.
    ASSERT_EQ(firedAt.size(), 3u);
    // The tolerance is one clock step of 0.01 plus a little for rounding.
    EXPECT_NEAR(firedAt[1], 0.6, 0.011);
    EXPECT_NEAR(firedAt[2], 0.7, 0.011);
}

TEST(Timer, RefusesAMissingQueueOrCallback) {
    EXPECT_EQ(scheduleTimer(nullptr, 1.0, false, [](Timer&) {}), nullptr);
    EXPECT_EQ(scheduleTimer(mainQueue(), 1.0, false, nullptr), nullptr);
}

}  // namespace
}  // namespace nw::dispatch
