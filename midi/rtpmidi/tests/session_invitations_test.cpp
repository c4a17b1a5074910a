// Invitations from more than one peer: the two halves of an AppleMIDI
// invitation are matched by source address and token, an open session
// refuses other peers' "IN" with "NO" at once, and "KI"/"KO" count only on the
// control port ("KO" only from the peer our "KI" went to).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "midi/rtpmidi/AppleMidiSession.h"
#include "midi/rtpmidi/RtpMidiEntry.h"
#include "support/StackFixture.h"

namespace nw::rtpmidi {
namespace {

using namespace testing;

constexpr std::uint32_t kOtherLoopback = 0x7F000002;  // 127.0.0.2

// Another peer with its own pair of sockets (ports the kernel picks).
struct OtherPeer {
    explicit OtherPeer(std::uint32_t host = INADDR_LOOPBACK) {
        control.bind(0, host);
        data.bind(0, host);
    }
    UdpPeer control, data;
};

// The peer's "NO" for `token`, as an AppleMIDI peer reads it, within 1 s.
::testing::AssertionResult refused(const UdpPeer& peer, std::uint32_t token) {
    const auto no = peer.receiveMatching([](const Bytes& b) { return isCommand(b, "NO"); }, 1000);
    if (!no) return ::testing::AssertionFailure() << "no NO within 1 s";
    if (no->size() != 16 || get32(*no, 4) != 2 || get32(*no, 8) != token)
        return ::testing::AssertionFailure() << "NO of " << no->size() << " bytes, version " << get32(*no, 4)
                                             << ", token " << get32(*no, 8);
    return ::testing::AssertionSuccess();
}

bool answeredOk(const UdpPeer& peer, int ms = 1000) {
    return peer.receiveMatching([](const Bytes& b) { return isCommand(b, "OK"); }, ms).has_value();
}

std::uint16_t peerControlPort() {
    StackAddress a;
    return appleMidiPeer(0, &a) == 0 ? a.port : 0;
}

using SessionInvitations = StackFixture;

TEST_F(SessionInvitations, TheOtherPortsHalfCountsOnlyFromTheSameAddressWithTheSameToken) {
    struct Intruder {
        const char* what;
        std::uint32_t host;
        std::uint32_t token;
    };
    for (const Intruder c : {Intruder{"same address, another token", INADDR_LOOPBACK, 8},
                             Intruder{"another address, the same token", kOtherLoopback, 7}}) {
        SCOPED_TRACE(c.what);
        OtherPeer intruder(c.host);
        control.sendTo(stackPort(), inPacket(7, 0x0A0B0C0D));
        ASSERT_TRUE(answeredOk(control));
        intruder.data.sendTo(stackPort() + 1, inPacket(c.token, 0x11111111));
        EXPECT_TRUE(refused(intruder.data, c.token));
        EXPECT_EQ(appleMidiState(0), 1);
        // The held invitation goes on and opens with its own peer alone.
        data.sendTo(stackPort() + 1, inPacket(7, 0x0A0B0C0D));
        ASSERT_TRUE(answeredOk(data));
        ASSERT_TRUE(eventually([] { return appleMidiState(0) == 2; }));
        EXPECT_EQ(peerControlPort(), peerPort());
        appleMidiBye(0);
        control.drain();
        data.drain();
    }
}

TEST_F(SessionInvitations, ANewInvitationOnTheFirstPortReplacesAHalfDoneOne) {
    OtherPeer b;
    control.sendTo(stackPort(), inPacket(7, 0x0A0B0C0D));
    ASSERT_TRUE(answeredOk(control));
    b.control.sendTo(stackPort(), inPacket(8, 0x0B0B0B0B));
    ASSERT_TRUE(answeredOk(b.control));
    data.sendTo(stackPort() + 1, inPacket(7, 0x0A0B0C0D));  // the first peer's half is no longer held
    EXPECT_TRUE(refused(data, 7));
    b.data.sendTo(stackPort() + 1, inPacket(8, 0x0B0B0B0B));
    ASSERT_TRUE(answeredOk(b.data));
    ASSERT_TRUE(eventually([] { return appleMidiState(0) == 2; }));
    EXPECT_EQ(peerControlPort(), b.control.port());
}

TEST_F(SessionInvitations, AnOpenSessionRefusesOtherPeersAtOnceAndStaysOpen) {
    for (const bool vendor : {false, true}) {
        for (const bool onControl : {true, false}) {
            SCOPED_TRACE(std::string(vendor ? "opened by KI" : "opened by IN") + (onControl ? ", control" : ", data"));
            if (vendor) {
                control.sendTo(stackPort(), kiPacket("KI", 10));
                ASSERT_TRUE(control.receiveMatching([](const Bytes& b) { return isCommand(b, "KO"); }));
                ASSERT_TRUE(eventually([] { return appleMidiState(0) == 2; }));
            } else {
                inviteByIn();
            }
            const std::int32_t handle = appleMidiHandle(0);
            const int disconnects = collected().disconnects;
            OtherPeer other;
            const UdpPeer& from = onControl ? other.control : other.data;
            from.sendTo(static_cast<std::uint16_t>(stackPort() + (onControl ? 0 : 1)), inPacket(0x99, 0x22222222));
            EXPECT_TRUE(refused(from, 0x99));
            // The vendor dialect has no refusal: another peer's "KI" is dropped.
            other.control.sendTo(stackPort(), kiPacket("KI", 10));
            EXPECT_FALSE(other.control.receive(200));
            EXPECT_EQ(appleMidiState(0), 2);
            EXPECT_EQ(appleMidiHandle(0), handle);
            EXPECT_EQ(collected().disconnects, disconnects);
            appleMidiBye(0);
            control.drain();
            data.drain();
        }
    }
}

TEST_F(SessionInvitations, KiAndKoCountOnlyOnTheControlPortAndKoOnlyFromTheInvitedPeer) {
    data.sendTo(stackPort() + 1, kiPacket("KI", 10));
    EXPECT_FALSE(data.receive(200)) << "KI on the data port answered";
    control.sendTo(stackPort(), kiPacket("KO", 0));  // nobody was invited
    OtherPeer invited;
    RtpMidiInviteAddress a;
    a.octets[0] = 127;
    a.octets[3] = 1;
    a.controlPort = invited.control.port();
    std::jthread inviter([&] { rtpMidiInvite(slot, &a); });  // joined even when an assertion returns early
    ASSERT_TRUE(invited.control.receiveMatching([](const Bytes& b) { return isCommand(b, "KI"); }));
    control.sendTo(stackPort(), kiPacket("KO", 0));  // not from the invited peer
    invited.data.sendTo(stackPort() + 1, kiPacket("KO", 0));
    stackSleepMs(200);
    EXPECT_EQ(appleMidiState(0), 1);
    invited.control.sendTo(stackPort(), kiPacket("KO", 0));
    inviter.join();
    EXPECT_EQ(appleMidiState(0), 2);
    EXPECT_EQ(peerControlPort(), invited.control.port());
}

// A stray "KI" does not leave a real peer unanswered: one to the data port is
// dropped and the peer gets its session; one to the control port opens a
// vendor session, and the peer is refused at once instead of waiting out its
// 30 s silence.
TEST_F(SessionInvitations, APeerInvitingOneSecondAfterAStrayKiIsAnsweredWithinOneSecond) {
    for (const bool strayOnControl : {false, true}) {
        SCOPED_TRACE(strayOnControl ? "stray KI to the control port" : "stray KI to the data port");
        OtherPeer stray;
        stray.control.sendTo(static_cast<std::uint16_t>(stackPort() + (strayOnControl ? 0 : 1)), kiPacket("KI", 10));
        stackSleepMs(1000);
        const auto asked = std::chrono::steady_clock::now();
        control.sendTo(stackPort(), inPacket(7, 0x0A0B0C0D));
        if (strayOnControl) {
            EXPECT_TRUE(refused(control, 7));
            EXPECT_EQ(appleMidiState(0), 2);
            EXPECT_EQ(peerControlPort(), stray.control.port());
            appleMidiBye(0);
        } else {
            ASSERT_TRUE(answeredOk(control));
            data.sendTo(stackPort() + 1, inPacket(7, 0x0A0B0C0D));
            ASSERT_TRUE(answeredOk(data));
            ASSERT_TRUE(eventually([] { return appleMidiState(0) == 2; }, 1000));
            EXPECT_LE(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
            EXPECT_EQ(peerControlPort(), peerPort());
            appleMidiBye(0);
        }
        control.drain();
        data.drain();
    }
}

}  // namespace
}  // namespace nw::rtpmidi
