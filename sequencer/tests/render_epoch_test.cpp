// Deferred release: what leaves a chain while a render tick is under way is
// released only after that tick.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/EventPool.h"
#include "sequencer/RenderEpoch.h"
#include "sequencer/SongTrack.h"

namespace nw::sequencer {
namespace {

TEST(RenderEpoch, EventDroppedDuringATickLivesUntilTheTickEnds) {
    dispatch::markMainThread();
    auto track = std::make_shared<SongTrack>();
    auto e = makeEvent<SongEventNoteOn>(10, 60, 100, 10);
    ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(e, false));
    const std::size_t live = EventPool::liveCount();
    std::weak_ptr<SongEvent> watch = e;
    {
        RenderTickScope tick;  // the render thread is inside a tick
        ASSERT_TRUE(track->SEQRemoveEventOnMainThreadOnly(e, false));
        e.reset();
        EXPECT_TRUE(watch.expired()) << "no owner is left";
        EXPECT_EQ(EventPool::liveCount(), live) << "but its slot is not given back yet";
        EXPECT_EQ(RenderEpoch::waitingCount(), 1u);
        EXPECT_EQ(RenderEpoch::collect(), 1u);
    }
    EXPECT_EQ(RenderEpoch::collect(), 0u);
    EXPECT_EQ(EventPool::liveCount(), live - 1);

    // Between ticks a release happens at once.
    auto f = makeEvent<SongEventNoteOn>(10, 60, 100, 10);
    EXPECT_EQ(EventPool::liveCount(), live);
    f.reset();
    EXPECT_EQ(EventPool::liveCount(), live - 1);
    EXPECT_EQ(RenderEpoch::waitingCount(), 0u);
}

TEST(RenderEpoch, PoolSlotsAreReused) {
    std::vector<SongEventRef> many;
    for (int i = 0; i < 3000; ++i) many.push_back(makeEvent<SongEventControlChange>(i, 1, 1));
    const std::size_t live = EventPool::liveCount();
    SongEvent* first = many.front().get();
    many.clear();
    EXPECT_EQ(EventPool::liveCount(), live - 3000);
    bool reused = false;
    for (int i = 0; i < 3000 && !reused; ++i) {
        many.push_back(makeEvent<SongEventPitchBend>(0, std::uint16_t(i)));
        reused = many.back().get() == first;
    }
    EXPECT_TRUE(reused);
}

void tickBesideARenderThread() {
    std::atomic<bool> ticking{false}, done{false};
    std::thread render([&] {
        dispatch::RenderThreadScope cycle;  // the audio cycle, the tick inside it
        RenderTickScope tick;
        ticking = true;
        while (!done) std::this_thread::yield();
    });
    while (!ticking) std::this_thread::yield();
    RenderTickScope second;
    done = true;
    render.join();
}

// The epoch counts one ticker: a second thread ticking beside the render
// thread would turn it even inside a tick and release what that tick walks.
TEST(RenderEpochDeathTest, ASecondThreadTickingBesideTheRenderThreadIsCaught) {
    if (!dispatch::checksRenderThreadOverlap()) GTEST_SKIP() << "this build does not check for a second render thread";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(tickBesideARenderThread(), "second thread took the render mark");
}

}  // namespace
}  // namespace nw::sequencer
