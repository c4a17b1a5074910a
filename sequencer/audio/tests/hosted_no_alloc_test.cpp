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
    // drain cannot keep pace and the ring surely runs full. The cycles start
    // once the hold has begun.
    constexpr int kRing = static_cast<int>(ExternalInstrumentManager::kRenderSendRecords);
    std::atomic<bool> held{false}, burstWritten{false};
    e.manager->queue().async([&] {
        held = true;
        while (!burstWritten.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    for (int i = 0; i < 5000 && !held.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!held.load()) burstWritten = true;  // let it go should it begin late
    ASSERT_TRUE(held.load()) << "the manager's queue never began the hold";
    // The burst's own count of refused sends, and whether one was taken
    // after a refusal (the ring drained meanwhile).
    int refused = 0;
    bool takenAfterRefusal = false;
    std::thread render([&] {
        while (!stop.load()) {
            e.driver->renderCycles(1);
            gBeat.store(gBeat.load() + 0.01);
            if (cycles.fetch_add(1) == 50) {
                // The send ring run full from the render thread.
                dispatch::RenderThreadScope mark;
                for (int i = 0; i < 3 * kRing; ++i) {
                    if (!e.manager->setMIDIMessageFromRenderThread(0x91, 60, 0, 1, true)) ++refused;
                    else if (refused > 0) takenAfterRefusal = true;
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
    // A ring of kRing records holds kRing - 1: the burst of 3 x kRing alone
    // has at least 2 x kRing + 1 refused, and no slot frees while the queue
    // is held.
    EXPECT_GE(refused, 2 * kRing + 1) << "the ring did not stay full through the burst";
    EXPECT_FALSE(takenAfterRefusal) << "the ring was drained during the burst";
    EXPECT_GE(e.manager->renderSendsDropped(), static_cast<std::uint64_t>(refused));
    e.manager->drainRenderSendsNow();
    e.cycles(1);
    EXPECT_GT(sine->controlOutput("note_ons"), 30.0f);
    EXPECT_GT(sine->controlOutput("positions"), 150.0f);
}

}  // namespace
}  // namespace nw::sequencer
