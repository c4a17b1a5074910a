// The platform's default network session over the stack, in this process on
// control port 5004, against the npm RTP-MIDI peer (an AppleMIDI
// implementation that is not ours) on loopback, with tshark reading the
// peer's capture.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "midi/MidiPort.h"
#include "midi/rtpmidi/tests/support/NpmPeer.h"
#include "platform/coremidi/NetworkSession.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "support/NetworkHubFixture.h"

namespace nw::midi {
namespace {

using namespace std::chrono_literals;
using nw::testing::ChildProcess;
using rtpmidi::testing::npmPeerMissing;
using PlatformSession = testing::NetworkHubTest;
using testing::NoteHub;

// Without an invite the peer just listens and waits to be invited; with "host:port" it sends the
// invitation itself. The tests steer it by lines on its standard input and follow it by the lines
// it prints.
std::unique_ptr<ChildProcess> npmPeer(const std::string& port, const std::string& pcap, const std::string& invite = {}) {
    std::vector<std::string> argv{"node", std::string(NW_RTPMIDI_PEER_DIR) + "/peer.js", "--port", port, "--pcap", pcap};
    if (!invite.empty()) {
        argv.push_back("--invite");
        argv.push_back(invite);
    }
    return std::make_unique<ChildProcess>(argv, 40000ms);
}

// Prints one field for each frame that passes the filter, one frame to a line. The size of the
// result is thus the number of matching packets, which the tests use as a count.
std::vector<std::string> tshark(const std::string& pcap, const std::string& filter, const std::string& field) {
    const auto r = nw::testing::runProcess({"tshark", "-r", pcap, "-Y", filter, "-T", "fields", "-e", field});
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Taking the count and the name lookup as arguments lets it search sources and destinations alike.
// A port without a name compares unequal and is passed over, the first match wins, and -1 means
// there is none.
template <class NameOf>
std::int32_t portNamed(std::int32_t count, const std::string& name, NameOf nameOf) {
    for (std::int32_t i = 0; i < count; ++i) {
        if (nameOf(i) == name) return i;
    }
    return -1;
}

TEST_F(PlatformSession, InvitesThePeerCarriesMidiBothWaysAndEndsWithBye) {
    NW_REQUIRE_TOOL(npmPeerMissing(NW_RTPMIDI_PEER_DIR));
    nw::testing::TestHome home;
    const std::string pcap = (home.root() / "peer.pcap").string();
    auto peer = npmPeer("6070", pcap);
    // The invitation may go out only once the peer has its port open; sent earlier, it would find
    // nobody there.
    ASSERT_TRUE(peer->waitForLine("listening", 8000ms)) << peer->standardError();
    const std::string own = coremidi::MIDINetworkSession::defaultSession().networkName();
    NoteHub hub;
    ASSERT_TRUE(hub.coreMidiIO().startSession("session1", "127.0.0.1", 6070));
    ASSERT_TRUE(peer->waitForLine("connected", 5000ms)) << peer->standardError();
    ASSERT_TRUE(peer->waitForLine("name " + own, 5000ms)) << peer->standardError();
    EXPECT_EQ(hub.coreMidiIO().sessions(), 1);

    // The session's ports carry this side's own network name, not the peer's. Their numbers are
    // looked up because other endpoints on the machine may come before them.
    const std::int32_t src = portNamed(hub.numberOfSourcePorts(), own, [&](int i) { return hub.nameOfSourcePort(i); });
    const std::int32_t dst =
        portNamed(hub.numberOfDestinationPorts(), own, [&](int i) { return hub.nameOfDestinationPort(i); });
    ASSERT_GE(src, 0);
    ASSERT_GE(dst, 0);
    EXPECT_TRUE(hub.isNetworkSourcePort(src));
    EXPECT_TRUE(hub.isNetworkDestinationPort(dst));

    const std::uint8_t on[] = {0x90, 0x3C, 0x64};
    // This note is left on deliberately. Ending the session below has to switch it off, which the
    // peer sees as 80 3C 00 before the session ends.
    hub.sendMidiMessage(on, 3, dst);
    EXPECT_TRUE(peer->waitForLine("recv 90 3C 64", 3000ms));
    peer->writeLine("send 91 3E 40");
    ASSERT_TRUE(eventually([&] { return hub.notes() == 1; }));
    {
        // The note is recorded on the thread that receives network input, so the list is read
        // under the hub's mutex.
        std::lock_guard lock(hub.mutex);
        EXPECT_EQ(hub.notePorts[0], src);
    }

    // Connecting has already posted changes of its own, so the test compares with the count taken
    // here and expects exactly one more.
    const std::size_t changes = networkChanges();
    hub.coreMidiIO().removeAllSession();
    EXPECT_TRUE(peer->waitForLine("recv 80 3C 00", 3000ms));
    EXPECT_TRUE(peer->waitForLine("ended", 3000ms));
    EXPECT_EQ(hub.coreMidiIO().sessions(), 0);
    EXPECT_EQ(networkChanges(), changes + 1);
    // Closing its input makes the peer finish. Waiting for its exit matters, as the capture must
    // be completely written before tshark reads it.
    peer->closeInput();
    EXPECT_EQ(peer->wait(5000ms), 0);

    // Asked for this late so that the live exchange above is tested even where tshark is not
    // installed.
    NW_REQUIRE_TOOL(std::system("tshark --version > /dev/null 2>&1") == 0 ? "" : "tshark is not installed");
    EXPECT_TRUE(tshark(pcap, "_ws.malformed", "frame.number").empty());
    // The AppleMIDI command is two ASCII letters: 0x494e is IN, an invitation, and 0x4259 further
    // down is BY, the end of a session. Each port is invited once, but a single BY closes both.
    const auto versions = tshark(pcap, "applemidi.command == 0x494e", "applemidi.protocol_version");
    const auto names = tshark(pcap, "applemidi.command == 0x494e", "applemidi.name");
    ASSERT_EQ(versions.size(), 2u);  // control port, then data port
    EXPECT_EQ(versions, (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(names, (std::vector<std::string>{own, own}));
    EXPECT_EQ(tshark(pcap, "applemidi.command == 0x4259", "frame.number").size(), 1u);
}

TEST_F(PlatformSession, PeerInvitingPort5004BecomesTheConnection) {
    NW_REQUIRE_TOOL(npmPeerMissing(NW_RTPMIDI_PEER_DIR));
    nw::testing::TestHome home;
    MidiPort hub;
    auto& session = coremidi::MIDINetworkSession::defaultSession();
    // Policy and switch are set before the peer starts, since it sends its invitation right away
    // and the session must already be there to accept it.
    session.setConnectionPolicy(coremidi::MIDINetworkConnectionPolicy_Anyone);
    session.setEnabled(true);
    auto peer = npmPeer("6072", (home.root() / "in.pcap").string(), "127.0.0.1:5004");
    ASSERT_TRUE(peer->waitForLine("connected", 8000ms)) << peer->standardError();
    ASSERT_TRUE(eventually([&] { return hub.coreMidiIO().sessions() == 1; }));
    const auto c = session.connections();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0]->host.address, "127.0.0.1");
    // The connection names the peer's control port, the 6072 it was started with.
    EXPECT_EQ(c[0]->host.port, 6072u);
    peer->writeLine("bye");
    EXPECT_TRUE(eventually([&] { return hub.coreMidiIO().sessions() == 0; }));
    peer->closeInput();
    peer->wait(5000ms);
    // The default session is shared by the whole process, so it is switched off again and does not
    // stay open for later tests.
    session.setEnabled(false);
}

TEST_F(PlatformSession, NobodyListeningGivesNoAfterAboutThreeSecondsWithoutNotifying) {
    MidiPort hub;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(hub.connectNetworkPortWithAddress("127.0.0.1", 6060, 0));
    // The call blocks until the invitation is given up, after about 3 s; the bound leaves 100 ms
    // of slack. The failure posts no change, yet the address and port that were tried stay
    // readable.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2900ms);
    EXPECT_EQ(networkChanges(), 0u);
    EXPECT_EQ(hub.coreMidiIO().sessions(), 0);
    EXPECT_EQ(hub.connectedHostIp(), "127.0.0.1");
    EXPECT_EQ(hub.connectedHostPort(), 6060u);
}

}  // namespace
}  // namespace nw::midi
