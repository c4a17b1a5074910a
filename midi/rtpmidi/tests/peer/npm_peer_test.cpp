// The stack against an RTP-MIDI peer that is not ours (the npm package
// "rtpmidi", through tools/nw-rtpmidi-peer), with tshark reading the peer's
// capture of the session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "midi/rtpmidi/AppleMidiSession.h"
#include "midi/rtpmidi/RtpApi.h"
#include "midi/rtpmidi/RtpMidiEntry.h"
#include "midi/rtpmidi/StackPlatform.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "midi/rtpmidi/UdpSocket.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "support/LossRelay.h"
#include "support/NpmPeer.h"
#include "support/UdpPeer.h"

namespace nw::rtpmidi {
namespace {

using namespace std::chrono_literals;
using nw::testing::ChildProcess;
using Bytes = std::vector<std::uint8_t>;

std::mutex gMutex;
std::vector<Bytes> gReceived;
std::vector<std::int32_t> gEvents;
void onEvent(std::int32_t, std::int32_t code) {
    std::lock_guard lock(gMutex);
    gEvents.push_back(code);
}
void onReceive(const std::uint8_t* b, std::uint32_t n) {
    std::lock_guard lock(gMutex);
    gReceived.emplace_back(b, b + n);
}

std::string missing() { return nw::rtpmidi::testing::npmPeerMissing(NW_RTPMIDI_PEER_DIR); }

class NpmPeer : public ::testing::Test {
protected:
    void SetUp() override {
        installLoopbackPeersInterfaces();
        slot = rtpMidiStart(onReceive);
        ASSERT_EQ(slot, 0);
    }
    void TearDown() override {
        rtpMidiStop(slot);
        rtpApiSetEventObserver(nullptr);
        stackSetInterfaceSource(nullptr);
        std::lock_guard lock(gMutex);
        gReceived.clear();
        gEvents.clear();
    }
    std::unique_ptr<ChildProcess> peer(const std::string& pcap, const std::string& invite = "127.0.0.1:5014") {
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{"node", std::string(NW_RTPMIDI_PEER_DIR) + "/peer.js", "--port", "6020",
                                     "--invite", invite, "--pcap", pcap},
            40000ms);
    }
    static std::vector<Bytes> received() {
        std::lock_guard lock(gMutex);
        return gReceived;
    }
    template <typename F>
    static bool eventually(F done, std::chrono::milliseconds limit = 3000ms) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            stackSleepMs(5);
        }
        return true;
    }
    static std::vector<std::string> tshark(const std::string& pcap, const std::string& filter,
                                           const std::vector<std::string>& fields) {
        std::vector<std::string> argv{"tshark", "-r", pcap};
        if (!filter.empty()) {
            argv.push_back("-Y");
            argv.push_back(filter);
        }
        argv.push_back("-T");
        argv.push_back("fields");
        for (const auto& f : fields) {
            argv.push_back("-e");
            argv.push_back(f);
        }
        const auto r = nw::testing::runProcess(argv);
        std::vector<std::string> lines;
        std::istringstream in(r.out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    std::int32_t slot = -1;
};

TEST_F(NpmPeer, InvitesSyncsCarriesMidiBothWaysEndsAndInvitesAgain) {
    NW_REQUIRE_TOOL(missing());
    nw::testing::TestHome home;
    const std::string pcap = (home.root() / "peer.pcap").string();
    auto p = peer(pcap);
    ASSERT_TRUE(p->waitForLine("connected", 8000ms)) << p->standardError();
    ASSERT_TRUE(p->waitForLine("synced", 5000ms)) << p->standardError();
    ASSERT_TRUE(eventually([] { return appleMidiState(0) == 2; }));

    p->writeLine("send 90 40 64");
    p->writeLine("send F0 01 02 03 04 05 06 07 08 F7");
    p->writeLine("send 80 40 00");
    ASSERT_TRUE(eventually([] { return received().size() == 3; }));
    EXPECT_EQ(received()[0], (Bytes{0x90, 0x40, 0x64}));
    EXPECT_EQ(received()[1], (Bytes{0xF0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xF7}));
    EXPECT_EQ(received()[2], (Bytes{0x80, 0x40, 0x00}));

    const Bytes on{0x90, 0x3C, 0x64}, sysex{0xF0, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0xF7};
    rtpMidiSend(slot, on.data(), 3);
    rtpMidiSend(slot, sysex.data(), static_cast<std::uint32_t>(sysex.size()));
    EXPECT_TRUE(p->waitForLine("recv 90 3C 64", 3000ms));
    EXPECT_TRUE(p->waitForLine("recv F0 11 12 13 14 15 16 17 18 F7", 3000ms));

    p->writeLine("bye");
    ASSERT_TRUE(eventually([] { return appleMidiState(0) == 1; }));
    p->closeInput();
    EXPECT_EQ(p->wait(5000ms), 0);

    // The slot listens again: a second invitation works.
    const std::string pcap2 = (home.root() / "peer2.pcap").string();
    auto again = peer(pcap2);
    ASSERT_TRUE(again->waitForLine("connected", 8000ms));
    ASSERT_TRUE(again->waitForLine("synced", 5000ms));
    rtpMidiSend(slot, on.data(), 3);
    EXPECT_TRUE(again->waitForLine("recv 90 3C 64", 3000ms));
    again->closeInput();
    again->wait(5000ms);

    // What an independent dissector reads in the first capture.
    NW_REQUIRE_TOOL(std::system("tshark --version > /dev/null 2>&1") == 0 ? "" : "tshark is not installed");
    EXPECT_TRUE(tshark(pcap, "_ws.malformed", {"frame.number"}).empty());
    const auto invitations = tshark(pcap, "applemidi.command == 0x494e", {"applemidi.initiator_token", "applemidi.sender_ssrc"});
    const auto oks = tshark(pcap, "applemidi.command == 0x4f4b",
                            {"applemidi.protocol_version", "applemidi.initiator_token", "applemidi.sender_ssrc",
                             "applemidi.name"});
    ASSERT_FALSE(invitations.empty());
    ASSERT_GE(oks.size(), 2u);
    std::istringstream in(invitations[0]);
    std::string token, ssrc;
    in >> token >> ssrc;
    const auto plusOne = std::strtoul(ssrc.c_str(), nullptr, 16) + 1;
    char expected[128];
    std::snprintf(expected, sizeof expected, "2\t%s\t0x%08lx\tsession", token.c_str(), plusOne);
    EXPECT_EQ(oks[0], expected);
    // Both sides start exchanges, which interleave: each exchange (one timestamp 1)
    // must read 0, 1, 2 in order, and at least one must be complete.
    const auto counts = tshark(pcap, "applemidi.command == 0x434b", {"applemidi.timestamp1", "applemidi.count"});
    std::map<std::string, std::string> exchanges;
    for (const auto& line : counts) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        exchanges[line.substr(0, tab)] += line.substr(tab + 1);
    }
    int complete = 0;
    for (const auto& [ts, sequence] : exchanges) {
        EXPECT_EQ(std::string("012").substr(0, sequence.size()), sequence) << ts;
        complete += sequence == "012";
    }
    EXPECT_GE(complete, 1);
    const auto notes = tshark(pcap, "rtpmidi.channel_status", {"rtpmidi.channel_status", "rtpmidi.note", "rtpmidi.velocity"});
    EXPECT_EQ(notes, (std::vector<std::string>{"0x09\t64\t100", "0x08\t64\t0", "0x09\t60\t100"}));
    const auto sysexes = tshark(pcap, "rtpmidi.manufacturer_short", {"rtpmidi.manufacturer_short"});
    EXPECT_EQ(sysexes, (std::vector<std::string>{"0x01", "0x11"}));
}

// The peer writes no journal: a packet of its lost on the way is reported as a
// loss that cannot be repaired (event 13), and its next packet is taken.
TEST_F(NpmPeer, ALostPacketFromAPeerWithoutJournalIsReportedAndTheNextTaken) {
    NW_REQUIRE_TOOL(missing());
    rtpApiSetEventObserver(onEvent);
    std::atomic<bool> armed{false};
    testing::LossRelay relay(kRtpMidiControlPort, [&](const testing::RelayedDatagram& d) {
        if (!d.toInvited || !testing::isMidiPacket(d) || (d.bytes[12] & 0x0F) == 0) return false;
        return armed.exchange(false);
    });
    ASSERT_TRUE(relay.bound());
    nw::testing::TestHome home;
    auto p = peer((home.root() / "peer.pcap").string(), "127.0.0.1:" + std::to_string(relay.front()));
    ASSERT_TRUE(p->waitForLine("connected", 8000ms)) << p->standardError();
    ASSERT_TRUE(p->waitForLine("synced", 5000ms)) << p->standardError();
    p->writeLine("send 90 40 64");
    ASSERT_TRUE(eventually([] { return received().size() == 1; }));
    armed.store(true);
    p->writeLine("send 90 41 64");
    ASSERT_TRUE(eventually([&] { return !armed.load(); }));
    p->writeLine("send 80 40 00");
    ASSERT_TRUE(eventually([] { return received().size() == 2; }));
    EXPECT_EQ(received()[1], (Bytes{0x80, 0x40, 0x00}));
    {
        std::lock_guard lock(gMutex);
        EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), kEventLossNotRepaired), 1);
        EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), kEventJournalApplied), 0);
    }
    p->closeInput();
    p->wait(5000ms);
}

// Our side invites the way AppleMIDI peers expect: "IN" to the peer's
// control port, then to the port above after its "OK"; the session then
// carries MIDI both ways and ends with "BY". With nothing listening the
// invitation is refused after the eleventh "IN" (about 3 s).
TEST_F(NpmPeer, OurInvitationByInOpensASessionThePeerAccepts) {
    NW_REQUIRE_TOOL(missing());
    nw::testing::TestHome home;
    const std::string pcap = (home.root() / "invited.pcap").string();
    auto p = std::make_unique<ChildProcess>(
        std::vector<std::string>{"node", std::string(NW_RTPMIDI_PEER_DIR) + "/peer.js", "--port", "6020", "--pcap", pcap},
        40000ms);
    ASSERT_TRUE(p->waitForLine("listening", 8000ms)) << p->standardError();
    const StackAddress at = ipv4Address(127, 0, 0, 1, 6020);
    ASSERT_EQ(appleMidiInviteAppleMidi(slot, &at), 0);
    ASSERT_TRUE(p->waitForLine("connected", 3000ms)) << p->standardError();
    EXPECT_TRUE(p->waitForLine("name session", 5000ms));
    EXPECT_EQ(appleMidiState(slot), 2);
    const Bytes on{0x90, 0x3C, 0x64};
    rtpMidiSend(slot, on.data(), 3);
    EXPECT_TRUE(p->waitForLine("recv 90 3C 64", 3000ms));
    p->writeLine("send 91 3E 40");
    ASSERT_TRUE(eventually([] { return received().size() == 1; }));
    EXPECT_EQ(received()[0], (Bytes{0x91, 0x3E, 0x40}));
    rtpMidiEndSession(slot);
    EXPECT_TRUE(p->waitForLine("ended", 3000ms));
    p->closeInput();
    EXPECT_EQ(p->wait(5000ms), 0);

    const StackAddress nobody = ipv4Address(127, 0, 0, 1, 6050);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(appleMidiInviteAppleMidi(slot, &nobody), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 2900ms);
    EXPECT_EQ(appleMidiState(slot), 1);

    NW_REQUIRE_TOOL(std::system("tshark --version > /dev/null 2>&1") == 0 ? "" : "tshark is not installed");
    EXPECT_TRUE(tshark(pcap, "_ws.malformed", {"frame.number"}).empty());
    const auto invitations = tshark(pcap, "applemidi.command == 0x494e", {"udp.dstport", "applemidi.protocol_version", "applemidi.name"});
    EXPECT_EQ(invitations, (std::vector<std::string>{"6020\t2\tsession", "6021\t2\tsession"}));
    EXPECT_EQ(tshark(pcap, "applemidi.command == 0x4259", {"udp.dstport"}), std::vector<std::string>{"6020"});
}

// A stray 20-byte "KI" (from an address that never speaks again) one second
// before the peer invites: sent to the data port it is dropped and the peer
// gets its session; sent to the control port it opens a vendor session, and
// the peer's invitation is refused with "NO" instead of going unanswered. In
// the peer's own capture its first "IN" is answered within one second.
TEST_F(NpmPeer, AnInvitationOneSecondAfterAStrayKiIsAnsweredWithinOneSecond) {
    NW_REQUIRE_TOOL(missing());
    NW_REQUIRE_TOOL(std::system("tshark --version > /dev/null 2>&1") == 0 ? "" : "tshark is not installed");
    for (const bool strayOnControl : {false, true}) {
        SCOPED_TRACE(strayOnControl ? "stray KI to the control port" : "stray KI to the data port");
        nw::testing::TestHome home;
        const std::string pcap = (home.root() / "peer.pcap").string();
        testing::UdpPeer stray;
        stray.sendTo(strayOnControl ? 5014 : 5015, testing::kiPacket("KI", 10));
        stackSleepMs(1000);
        if (strayOnControl) {
            ASSERT_TRUE(eventually([] { return appleMidiState(0) == 2; })) << "the stray KI opened no session";
        }
        auto p = peer(pcap);
        if (strayOnControl) {
            // The peer invites as soon as it says "listening" (node may take
            // seconds to start on a busy machine); the stray's session must
            // outlast that invitation's answer.
            ASSERT_TRUE(p->waitForLine("listening", 15000ms)) << p->standardError();
            EXPECT_FALSE(p->waitForLine("connected", 2500ms));
            appleMidiBye(0);  // the stray's session
        } else {
            ASSERT_TRUE(p->waitForLine("connected", 8000ms)) << p->standardError();
            rtpMidiEndSession(slot);
        }
        p->closeInput();
        p->wait(5000ms);
        // Time, command and token of the peer's invitations and our answers to them.
        const auto lines = tshark(pcap, "applemidi.command == 0x494e || applemidi.command == 0x4f4b || applemidi.command == 0x4e4f",
                                  {"frame.time_epoch", "applemidi.command", "applemidi.initiator_token"});
        double askedAt = -1, answeredAt = -1;
        std::string token, answer;
        for (const auto& line : lines) {
            std::istringstream in(line);
            double t = 0;
            std::string command, tok;
            in >> t >> command >> tok;
            if (command == "0x494e" && askedAt < 0) {
                askedAt = t;
                token = tok;
            } else if (command != "0x494e" && askedAt >= 0 && tok == token && answeredAt < 0) {
                answeredAt = t;
                answer = command;
            }
        }
        ASSERT_GE(askedAt, 0) << "the peer never invited";
        ASSERT_GE(answeredAt, 0) << "the peer's invitation was never answered";
        EXPECT_LE(answeredAt - askedAt, 1.0);
        EXPECT_EQ(answer, strayOnControl ? "0x4e4f" : "0x4f4b");
    }
}

}  // namespace
}  // namespace nw::rtpmidi
