// Queue basics on the calling thread: the main queue's drain, sync and the
// current-queue marker.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dispatch/Dispatch.h"

namespace nw::dispatch {
namespace {

TEST(MainQueue, DrainRunsWhatIsReadyInOrderAndLeavesLaterPostsForTheNextDrain) {
    markMainThread();
    EXPECT_TRUE(isMainThread());
    std::vector<int> ran;
    auto q = mainQueue();
    q->async([&] {
        ran.push_back(1);
        EXPECT_TRUE(q->isCurrent());
        q->async([&] { ran.push_back(3); });  // posted while draining
    });
    q->async([&] { ran.push_back(2); });
    EXPECT_FALSE(q->isCurrent());
    EXPECT_EQ(drainMainQueue(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(drainMainQueue(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(drainMainQueue(), 0u);
}

TEST(MainQueue, SyncOnTheMainThreadRunsInline) {
    markMainThread();
    bool ran = false;
    mainQueue()->sync([&] { ran = mainQueue()->isCurrent(); });
    EXPECT_TRUE(ran);
    // Even from a block the main queue is running: inline, no deadlock.
    mainQueue()->async([&] { mainQueue()->sync([&] { ran = false; }); });
    drainMainQueue();
    EXPECT_FALSE(ran);
}

TEST(MainQueue, RunUntilGivesUpAfterTheTimeout) {
    markMainThread();
    EXPECT_FALSE(runMainQueueUntil([] { return false; }, 0.01));
    bool ran = false;
    mainQueue()->async([&] { ran = true; });
    EXPECT_TRUE(runMainQueueUntil([&] { return ran; }, 60.0));
}

struct NestedDrainLog {
    int runs[2] = {0, 0};
    int depth = 0;
};

TEST(RenderPost, ATaskThatDrainsTheMainQueueRunsOnce) {
    // A render post whose task drains the main queue itself (a nested event
    // loop, say a modal alert): the inner drain takes the next record, not
    // this one again.
    markMainThread();
    NestedDrainLog log;
    struct Task {
        NestedDrainLog* log;
        int which;
        void operator()() const {
            ++log->runs[which];
            if (log->depth++ < 3) drainMainQueue();
            --log->depth;
        }
    };
    ASSERT_TRUE(postFromRenderThread(Task{&log, 0}));
    ASSERT_TRUE(postFromRenderThread(Task{&log, 1}));
    drainMainQueue();
    EXPECT_EQ(log.runs[0], 1);
    EXPECT_EQ(log.runs[1], 1);
    EXPECT_EQ(drainMainQueue(), 0u);
}

TEST(Queues, LabelsAndCurrentMarker) {
    auto serial = makeSerialQueue("test.serial");
    EXPECT_EQ(serial->label(), "test.serial");
    EXPECT_EQ(mainQueue()->label(), "nw.main");
    bool serialCurrent = false;
    bool mainCurrent = true;
    serial->sync([&] {
        serialCurrent = serial->isCurrent();
        mainCurrent = mainQueue()->isCurrent();
    });
    EXPECT_TRUE(serialCurrent);
    EXPECT_FALSE(mainCurrent);
    EXPECT_FALSE(serial->isCurrent());
    // sync from one of the queue's own blocks runs inline instead of deadlocking.
    bool nested = false;
    serial->sync([&] { serial->sync([&] { nested = serial->isCurrent(); }); });
    EXPECT_TRUE(nested);
    for (auto p : {Priority::High, Priority::Default, Priority::Low, Priority::Background}) {
        bool current = false;
        globalQueue(p)->sync([&] { current = globalQueue(p)->isCurrent(); });
        EXPECT_TRUE(current);
    }
    EXPECT_NE(globalQueue(Priority::High), globalQueue(Priority::Low));
    EXPECT_EQ(globalQueue(), globalQueue(Priority::Default));
}

}  // namespace
}  // namespace nw::dispatch
