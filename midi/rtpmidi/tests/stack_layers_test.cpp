// The stack's layers are shared by every session of the process (the RTP-MIDI
// transport's and the platform's): started by the first user, shut down by
// the last.
#include <gtest/gtest.h>

#include "midi/rtpmidi/AppleMidiSession.h"
#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/RtpApi.h"
#include "midi/rtpmidi/RtpMidiEntry.h"
#include "support/UdpPortPair.h"

namespace nw::rtpmidi {
namespace {

void ignore(const std::uint8_t*, std::uint32_t) {}

// The transport's session on a free pair.
std::int32_t startOnFreePair() {
    std::int32_t slot = kFail;
    testing::onFreeUdpPortPair([&](std::uint16_t port) { return (slot = rtpMidiStartOn(ignore, port, nullptr)) >= 0; });
    return slot;
}

TEST(StackLayers, StartOncePerProcessAndStopWithTheLastUser) {
    ASSERT_EQ(rtpMidiLayersStart(), 0);
    EXPECT_TRUE(rtpApiRunning());
    // The transport's session joins the running layers and leaves them running.
    const std::int32_t slot = startOnFreePair();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(appleMidiState(slot), 1);
    EXPECT_EQ(rtpMidiStop(slot), 0);
    EXPECT_TRUE(rtpApiRunning());
    std::int32_t other = kFail;
    testing::onFreeUdpPortPair(
        [&](std::uint16_t port) { return (other = appleMidiOpenSession(nullptr, nullptr, "other", port)) >= 0; });
    ASSERT_GE(other, 0);
    EXPECT_EQ(appleMidiState(other), 1);
    appleMidiCloseSession(other);
    EXPECT_EQ(rtpMidiLayersStop(), 0);
    EXPECT_FALSE(rtpApiRunning());
    EXPECT_EQ(rtpMidiLayersStop(), kFail);
    // And again from the start.
    const std::int32_t again = startOnFreePair();
    ASSERT_GE(again, 0);
    EXPECT_EQ(rtpMidiStop(again), 0);
    EXPECT_FALSE(rtpApiRunning());
}

}  // namespace
}  // namespace nw::rtpmidi
