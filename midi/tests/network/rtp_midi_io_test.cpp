// The hub's network port over the real RTP-MIDI transport, against the stack
// running as nw-rtpmidi in a child process on loopback: invitation, ports,
// MIDI both ways, the send throttle, ending from either side, and refused
// addresses.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "midi/MidiPort.h"
#include "midi/RtpMidiIO.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "platform/testing/ChildProcess.h"
#include "support/NetworkHubFixture.h"

namespace nw::midi {
namespace {

using namespace std::chrono_literals;
using nw::testing::ChildProcess;
using testing::Bytes;

using RtpHub = testing::NetworkHubTest;
using testing::NoteHub;

TEST_F(RtpHub, HarnessSessionCarriesMidiBothWaysAndEndsFromEitherSide) {
    ChildProcess peer({NW_RTPMIDI_BIN, "--port", "6014", "--loopback-peers"}, 40000ms);
    ASSERT_TRUE(peer.started());
    ASSERT_TRUE(peer.waitForLine("listening", 10000ms)) << peer.standardError();
    NoteHub hub;
    ASSERT_TRUE(hub.connectNetworkPortWithAddress("127.0.0.1", 6014, 1));
    ASSERT_TRUE(peer.waitForLine("connected", 3000ms)) << peer.standardError();
    ASSERT_EQ(hub.numberOfSourcePorts(), 1);
    ASSERT_EQ(hub.numberOfDestinationPorts(), 1);
    EXPECT_EQ(hub.nameOfSourcePort(0), kRtpMidiPortName);
    EXPECT_EQ(hub.nameOfDestinationPort(0), kRtpMidiPortName);
    EXPECT_EQ(networkChanges(), 1u);

    const Bytes on{0x90, 0x3C, 0x64};
    hub.sendMidiMessage(on.data(), 3, 0);
    EXPECT_TRUE(peer.waitForLine("90 3C 64", 2000ms));
    peer.writeLine("90 3C 64");
    ASSERT_TRUE(eventually([&] { return hub.notes() == 1; }));
    {
        std::lock_guard lock(hub.mutex);
        EXPECT_EQ(hub.notePorts[0], 0);  // the network port, Sc = 0 here
    }

    // 102 bytes of System Exclusive leave as two segments and arrive whole.
    Bytes sysex{0xF0};
    for (int i = 0; i < 100; ++i) sysex.push_back(static_cast<std::uint8_t>(i));
    sysex.push_back(0xF7);
    hub.sendMidiMessage(sysex.data(), static_cast<std::uint16_t>(sysex.size()), 0);
    std::string joined;
    while (joined.size() < 102 * 3 - 1) {
        auto line = peer.readLine(2000ms);
        ASSERT_TRUE(line);
        if (line->rfind("event", 0) == 0) continue;
        joined += (joined.empty() ? "" : " ") + *line;
    }
    EXPECT_EQ(joined.substr(0, 5), "F0 00");
    EXPECT_EQ(joined.substr(joined.size() - 5), "63 F7");

    // More than 512 bytes in a window: the first byte leaves 100 ms later.
    Bytes big{0xF0};
    big.insert(big.end(), 598, 0x11);
    big.push_back(0xF7);
    const auto start = std::chrono::steady_clock::now();
    std::thread sender([&] { hub.sendMidiMessage(big.data(), static_cast<std::uint16_t>(big.size()), 0); });
    ASSERT_TRUE(peer.waitFor([](const std::string& l) { return l.rfind("F0 11", 0) == 0; }, 3000ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    sender.join();

    hub.disconnectAllNetworkPorts();
    EXPECT_TRUE(peer.waitForLine("ended", 2000ms));
    EXPECT_EQ(hub.numberOfSourcePorts(), 0);
    // One change from the platform session's removal, one (only) from the RTP transport.
    EXPECT_EQ(networkChanges(), 3u);

    // Invited again; this time the peer ends it.
    ASSERT_TRUE(hub.connectNetworkPortWithAddress("127.0.0.1", 6014, 1));
    ASSERT_TRUE(peer.waitForLine("connected", 3000ms));
    EXPECT_EQ(hub.numberOfSourcePorts(), 1);
    EXPECT_EQ(networkChanges(), 4u);
    peer.closeInput();
    EXPECT_EQ(peer.wait(3000ms), 0);
    ASSERT_TRUE(eventually([&] { return hub.numberOfSourcePorts() == 0; }));
    EXPECT_EQ(networkChanges(), 5u);
}

TEST_F(RtpHub, AddressesNobodyNamedAreRefusedWithoutSending) {
    ChildProcess peer({NW_RTPMIDI_BIN, "--port", "6014", "--loopback-peers"}, 20000ms);
    ASSERT_TRUE(peer.waitForLine("listening", 10000ms)) << peer.standardError();
    NoteHub hub;
    const std::pair<const char*, std::uint64_t> refused[] = {
        {"383.0.0.1", 6014}, {"127.0.0", 6014}, {"a.b.c.d", 6014}, {"127.0.0.1", 65536 + 6014},
        {"127.0.0.1", 0},    {"127.0.0.1", 65535}, {"127.0.0.1.5", 6014}, {" 127.0.0.1", 6014},
    };
    for (const auto& [address, port] : refused) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(hub.connectNetworkPortWithAddress(address, port, 1)) << address << ":" << port;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 250ms) << address;  // no invitation round
    }
    EXPECT_FALSE(peer.readLine(300ms).has_value());  // the harness heard nothing
    EXPECT_EQ(hub.numberOfSourcePorts(), 0);
    EXPECT_EQ(networkChanges(), 0u);
}

}  // namespace
}  // namespace nw::midi
