// The manager's queue connects, disconnects and sends while the render thread
// runs cycles through the published node table (run under ThreadSanitizer in CI).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "support/HostedEngine.h"

namespace nw::sequencer {
namespace {

bool slotOfChannel(void*, int channel, int* slot, int* slotChannel) {
    *slot = channel & 3;
    *slotChannel = 0;
    return true;
}

TEST(HostedConcurrency, QueueWorkBesideOneHundredThousandCycles) {
    // The release wait runs on a manual clock that the render loop moves, so
    // the queue keeps pace with the cycles.
    platform::ManualClock clock(10);
    platform::ScopedClock scoped(clock);
    test::HostedEngine e;
    e.engine->setIsInstAppSlot({&slotOfChannel, nullptr});
    e.manager->setCurrentHostTempo([] { return 120.0; });
    std::atomic<bool> stop{false}, queueDone{false};
    std::atomic<long> done{0};
    std::thread render([&] {
        for (int c = 0; c < 100000; ++c) {
            e.driver->renderCycles(1, 64);
            if (c % 16 == 0) clock.advance(0.05);
            done.store(c + 1);
        }
        stop = true;
        while (!queueDone.load()) {  // the queue's last waits still need time to pass
            clock.advance(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const char* uris[] = {test::kTestSineURI, test::kTestToneURI, test::kTestSineURI};
    int round = 0, connected = 0;
    while (!stop.load()) {
        const int slot = round % 3;
        if (e.connect(uris[round % 3], slot)) ++connected;
        for (int k = 0; k < 8; ++k) {
            e.manager->setMIDIMessageWithStatus(0x90, static_cast<std::uint8_t>(60 + k), 100, slot);
            e.noteOut(static_cast<std::uint8_t>(0x90 | slot), static_cast<std::uint8_t>(60 + k), 100);
        }
        if (round % 2 == 1) e.manager->setEnableExternalInstrumentOnTGSlot(slot, false);
        ++round;
    }
    for (int s = 0; s < 3; ++s) e.manager->setEnableExternalInstrumentOnTGSlot(s, false);
    EXPECT_EQ(e.manager->hostedUnitCount(), 0);
    queueDone = true;
    render.join();
    EXPECT_EQ(done.load(), 100000);
    EXPECT_GT(connected, 3);
}

}  // namespace
}  // namespace nw::sequencer
