// Lamp requests from several threads while the main queue ticks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/controls/MidiIndicatorLamps.h"
#include "platform/clock/Clock.h"

namespace nw::app::controls {
namespace {

// Four threads post 2000 requests each, the odd ones for the input lamp and the even ones for the
// output lamp, while the test's own thread moves the manual clock and drains the queue.
TEST(MidiIndicatorLampsConcurrency, RequestsFromManyThreadsWhileTheMainQueueTicks) {
    dispatch::markMainThread();
    platform::ManualClock clock{5.0};
    platform::ScopedClock scoped{clock};
    std::atomic<int> shows{0}, hides{0};
    {
        MidiIndicatorLamps lamps([&](MidiIndicatorLamps::Lamp, bool on) { (on ? shows : hides).fetch_add(1); });
        std::atomic<int> running{4};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 2000; ++i) {
                    if (t % 2) {
                        lamps.turnOnInputLEDOnMainThread();
                    } else {
                        lamps.turnOnOutputLEDOnMainThread();
                    }
                }
                // Counted down after the thread's last request, so once the loop below reads 0
                // every request has been posted.
                running.fetch_sub(1);
            });
        }
        while (running.load() > 0) {
            clock.advance(kLampTickInterval + 1e-7);
            dispatch::drainMainQueue();
        }
        for (auto& th : threads) th.join();
        // Eight ticks exceed the six a lamp stays lit after its last request.
        for (int i = 0; i < 8; ++i) {
            clock.advance(kLampTickInterval + 1e-7);
            dispatch::drainMainQueue();
        }
        EXPECT_FALSE(lamps.isInputLit());
        EXPECT_FALSE(lamps.isOutputLit());
    }
    // Runs whatever is still queued once the lamps are destroyed.
    dispatch::drainMainQueue();
    // Each lamp lit at least once, and every show had its hide.
    EXPECT_GE(shows.load(), 2);
    EXPECT_EQ(shows.load(), hides.load());
}

}  // namespace
}  // namespace nw::app::controls
