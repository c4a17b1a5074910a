// Threads meeting in the instrument link: the mode-off reply racing its
// time-out, and replies stored by the input thread while a worker takes them
// and the main queue runs the checks.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

#include "instrument/oxa/MIDISysExIO.h"
#include "instrument/oxa/MidiModuleCtrl.h"
#include "instrument/oxa/OxaModuleBridge.h"
#include "platform/dispatch/Dispatch.h"
#include "instrument/oxa/testing/OxaHub.h"

namespace nw::instrument::oxa {
namespace {

class OxaConcurrency : public testing::OxaHubTest {};

// The input thread and the test meet at the barrier twice in each round: once to start the race,
// and once when the reply has been delivered.
TEST_F(OxaConcurrency, ModeOffReplyAndTimeOutReportOncePerRound) {
    NoteweaveMIDISysExIO io(hub);
    const std::uint8_t reply[] = {0xF0, 0x43, 0x50, 0x00, 0x00, 0x01, 0x02, 0x00, 0xF7};
    std::atomic<int> calls{0};
    std::barrier sync(2);
    std::atomic<bool> stop{false};
    std::thread input([&] {
        for (;;) {
            sync.arrive_and_wait();
            // Tested after the first meeting, so the thread leaves without sending another reply
            // or waiting for a second meeting that would not come.
            if (stop) return;
            io.recvSysExMessage(reply, sizeof reply, 0);
            sync.arrive_and_wait();
        }
    });
    for (int round = 0; round < 1000; ++round) {
        // The input thread is held at the barrier at this point, so the counter and the callback
        // are replaced while no reply can arrive.
        calls = 0;
        io.setOnModeOffReplyReceived([&](int) { ++calls; });
        io.sendModeOffWithTimeout(true);
        clock.advance(1.0);
        sync.arrive_and_wait();  // the reply goes in while the time-out drains
        dispatch::drainMainQueue();
        sync.arrive_and_wait();
        // The second drain runs what the input thread queued after the first one had finished, so
        // a late second report would still be counted.
        dispatch::drainMainQueue();
        ASSERT_EQ(calls.load(), 1) << "round " << round;
    }
    // Must be set before the barrier releases the thread, or the thread would start another round.
    stop = true;
    sync.arrive_and_wait();
    input.join();
}

// Each reply carries its index in two 7-bit bytes, so 9999 travels as 78 and 15, and the worker
// compares it with its own count.
TEST_F(OxaConcurrency, AWorkerTakesEveryStoredReplyOnceAndInOrder) {
    MidiModuleCtrl& ctrl = MidiModuleCtrl::instance();
    // The bridge is shared by the whole process and may still hold replies from an earlier test.
    OxaModuleBridge::instance().clearMidiRcvData();
    constexpr int kReplies = 10000;
    std::atomic<bool> workerDone{false};
    std::atomic<int> taken{0};
    std::atomic<int> firstWrong{-1};
    std::thread worker([&] {
        for (int i = 0; i < kReplies; ++i) {
            std::int32_t status = 0;
            std::uint32_t size = 0;
            const std::uint8_t* p = ctrl.reqMidiRcv(60000, &status, &size);
            // A missing reply or one of the wrong size becomes -1, which matches no index.
            const int got = (p && size == 6) ? (p[3] << 7 | p[4]) : -1;
            if (got != i && firstWrong < 0) firstWrong = i;
            ++taken;
        }
        workerDone = true;
    });
    std::thread feeder([&] {
        for (int i = 0; i < kReplies; ++i) {
            const std::uint8_t msg[] = {0xF0, 0x43, 0x50, static_cast<std::uint8_t>(i >> 7), static_cast<std::uint8_t>(i & 0x7F),
                                        0xF7};
            ctrl.notificationMidiRcvOxaDt(msg, sizeof msg);
            // Keep the buffer within its bound: the feeder runs ahead at most 1000.
            while (i - taken.load() > 1000) std::this_thread::yield();
        }
    });
    const bool done = dispatch::runMainQueueUntil([&] { return workerDone.load(); }, 120);
    feeder.join();
    // On a time-out the worker may still be waiting, and joining it would hang. An abort message
    // ends a pending receive, and it is repeated because the worker goes on to ask for its
    // remaining replies.
    if (!done) {
        const std::uint8_t abort[] = {0xF0, 0x43, 0x50, 0x00, 0x00, 0x04, 0x02, 0xF7};
        while (!workerDone) {
            OxaModuleBridge::instance().setMidiRcvData(abort, sizeof abort);
            ctrl.chkMidiRcvCondition();
            dispatch::drainMainQueue();
        }
    }
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(firstWrong.load(), -1);
    EXPECT_FALSE(OxaModuleBridge::instance().isMidiRcvDt());
}

}  // namespace
}  // namespace nw::instrument::oxa
