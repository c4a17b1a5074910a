// Hosted units on the render thread allocate and free nothing: MDA ePiano and
// the test instrument playing notes on two channels with time:Position, the
// send ring run full, while the manager's queue connects and disconnects a
// third unit (support/RenderAllocCount counts under the render mark).
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Process.h"
#include "support/HostedEngine.h"
#include "support/RenderAllocCount.h"

namespace nw::sequencer {
namespace {

std::atomic<double> gBeat{0};

TEST(HostedNoAlloc, CyclesWithTwoHostedUnitsAndAConnectionMeanwhileAllocateNothing) {
    NW_REQUIRE_FILE("/usr/lib/lv2/mda.lv2/manifest.ttl", "mda-lv2");
    test::HostedEngine e;
    e.manager->setIsHostPlaying([] { return true; });
    e.manager->setCurrentHostTempo([] { return 97.0; });
    e.manager->setCurrentHostBeat([] { return gBeat.load(std::memory_order_relaxed); });
    e.manager->setCurrentHostTimeSignature([](float* n, std::uint32_t* d) {
        *n = 3;
        *d = 4;
    });
    ASSERT_TRUE(e.connect(test::kEPianoURI, 0));
    ASSERT_TRUE(e.connect(test::kTestSineURI, 1));
    e.manager->setEnableExternalInstrumentOnTGSlot(0, true);
    e.manager->setEnableExternalInstrumentOnTGSlot(1, true);
    e.routeFirstChannelsToSlots();
    e.cycles(4);  // first runs behind us
    const auto sine = e.manager->unitOnTGSlot(1);

    const int allocs = test::renderAllocations(), frees = test::renderFrees();
    std::atomic<bool> stop{false};
    std::atomic<int> cycles{0};
    // The manager's queue is held until the burst below is written, so its
    // drain cannot keep pace and the ring surely runs full.
    std::atomic<bool> burstWritten{false};
    e.manager->queue().async([&] {
        while (!burstWritten.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::thread render([&] {
        while (!stop.load()) {
            e.driver->renderCycles(1);
            gBeat.store(gBeat.load() + 0.01);
            if (cycles.fetch_add(1) == 50) {
                // The send ring run full from the render thread.
                dispatch::RenderThreadScope mark;
                for (int i = 0; i < 3 * static_cast<int>(ExternalInstrumentManager::kRenderSendRecords); ++i) {
                    e.manager->setMIDIMessageFromRenderThread(0x91, 60, 0, 1, true);
                }
                burstWritten = true;
            }
        }
    });
    for (int i = 0; i < 40; ++i) {
        e.noteOut(0x90, static_cast<std::uint8_t>(48 + i % 24), 100);
        e.noteOut(0x91, static_cast<std::uint8_t>(60 + i % 12), 90);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        e.noteOut(0x80, static_cast<std::uint8_t>(48 + i % 24), 0);
        e.noteOut(0x81, static_cast<std::uint8_t>(60 + i % 12), 0);
    }
    ASSERT_TRUE(e.connect(test::kTestToneURI, 2));  // on the queue, while cycles run
    e.manager->setEnableExternalInstrumentOnTGSlot(2, false);
    while (cycles.load() < 200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    render.join();

    EXPECT_EQ(test::renderAllocations() - allocs, 0);
    EXPECT_EQ(test::renderFrees() - frees, 0);
    EXPECT_GT(e.manager->renderSendsDropped(), 0u) << "the ring never ran full";
    e.manager->drainRenderSendsNow();
    e.cycles(1);
    EXPECT_GT(sine->controlOutput("note_ons"), 30.0f);
    EXPECT_GT(sine->controlOutput("positions"), 150.0f);
}

}  // namespace
}  // namespace nw::sequencer
