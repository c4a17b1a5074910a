// Timer jobs added and removed on one thread while the stack's timer thread
// walks them: under ThreadSanitizer a job re-added mid-tick must not race the
// tick's own bookkeeping.
#include <gtest/gtest.h>

#include "midi/rtpmidi/RtpCore.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "midi/rtpmidi/UdpSocket.h"

namespace nw::rtpmidi {
namespace {

TEST(TimerJobs, AddAndRemoveWhileTheTimerTicks) {
    installLoopbackPeersInterfaces();
    ASSERT_EQ(udpLayerInit(), 0);
    ASSERT_EQ(rtpCoreInit(), 0);
    StackQueue* queue = nullptr;
    ASSERT_EQ(stackQueueCreate(&queue), 0);
    RtpSessionParams p;
    p.eventQueue = queue;
    p.ssrc = 0x5151;
    RtpEndpoint endpoint;
    const std::int32_t session = rtpSessionOpen(&p, &endpoint);
    ASSERT_GE(session, 0);

    // A 1 ms job is due on every 2 ms tick, so the timer thread keeps writing
    // its due time while this thread removes and re-adds it.
    const std::uint64_t ticksBefore = stackTimerTicks();
    for (int i = 0; i < 3000; ++i) {
        const std::int32_t job = rtpAddTimerJob(session, 7, 1);
        ASSERT_GE(job, 0) << i;
        if (i % 8 == 0) stackSleepMs(1);
        ASSERT_EQ(rtpRemoveTimerJob(session, job), 0) << i;
    }
    const std::int32_t job = rtpAddTimerJob(session, 7, 1);
    ASSERT_GE(job, 0);
    for (int i = 0; i < 1000 && stackTimerTicks() < ticksBefore + 20; ++i) stackSleepMs(2);
    EXPECT_GE(stackTimerTicks(), ticksBefore + 20) << "the timer never ran beside the edits";

    rtpSessionClose(session);
    rtpCoreShutdown(0);
    udpLayerShutdown();
    stackQueueDestroy(queue);
    stackSetInterfaceSource(nullptr);
}

}  // namespace
}  // namespace nw::rtpmidi
