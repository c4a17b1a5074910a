// The session protocol, byte by byte, against a peer on loopback: "IN"/"OK",
// "KI"/"KO", "CK", "RS", "BY", invitations, and the mended edge cases.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "midi/rtpmidi/AppleMidiSession.h"
#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/RtpApi.h"
#include "midi/rtpmidi/RtpCore.h"
#include "support/Settle.h"
#include "support/StackFixture.h"

namespace nw::rtpmidi {
namespace {

using namespace testing;

using SessionProtocol = StackFixture;

TEST_F(SessionProtocol, InIsAnsweredWithOkAndTheSessionOpensAfterTheDataPort) {
    const std::uint32_t s = 0x01020304;
    control.sendTo(stackPort(), inPacket(7, s));
    auto ok = control.receive();
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, (Bytes{0xFF, 0xFF, 0x4F, 0x4B, 0, 0, 0, 2, 0, 0, 0, 7, 0x01, 0x02, 0x03, 0x05, 0x73, 0x65, 0x73, 0x73,
                          0x69, 0x6F, 0x6E, 0x00}));
    stackSleepMs(50);
    EXPECT_EQ(appleMidiState(0), 1);  // still listening
    data.sendTo(stackPort() + 1, inPacket(7, s));
    auto ok2 = data.receive();
    ASSERT_TRUE(ok2);
    EXPECT_EQ(*ok2, *ok);
    ASSERT_TRUE(eventually([] { return appleMidiState(0) == 2; }));
    EXPECT_TRUE(eventually([] { return collected().connects == 1; }));
}

// Our own "IN": to the peer's control port, after its "OK" to its data port,
// both with one token and one SSRC; the session opens after the second "OK",
// and a "NO" refuses at once.
TEST_F(SessionProtocol, OurInvitationByInOpensAfterBothOksAndNoRefuses) {
    for (const bool refuse : {false, true}) {
        const StackAddress peer = ipv4Address(127, 0, 0, 1, peerPort());
        auto invitation = std::async(std::launch::async, [&] { return appleMidiInviteAppleMidi(0, &peer); });
        const auto in = control.receiveMatching([](const Bytes& b) { return isCommand(b, "IN"); });
        ASSERT_TRUE(in);
        ASSERT_EQ(in->size(), 16u + 8u);  // the name "session" with its NUL
        EXPECT_EQ(get32(*in, 4), 2u);
        EXPECT_EQ(std::string(in->begin() + 16, in->end() - 1), "session");
        const std::uint32_t token = get32(*in, 8), ssrc = get32(*in, 12);
        auto reply = [](const char* command, std::uint32_t withToken) {
            Bytes b{0xFF, 0xFF, static_cast<std::uint8_t>(command[0]), static_cast<std::uint8_t>(command[1])};
            for (std::uint32_t v : {2u, withToken, 0x0A0B0C0Du}) put32(b, v);
            for (char c : std::string("peer")) b.push_back(static_cast<std::uint8_t>(c));
            b.push_back(0);
            return b;
        };
        const Bytes answer = reply(refuse ? "NO" : "OK", token);
        if (refuse) {
            control.sendTo(stackPort(), answer);
            EXPECT_FALSE(control.receive(500)) << "invited again after a NO";
            EXPECT_EQ(invitation.get(), -1);
            EXPECT_EQ(appleMidiState(0), 1);
            continue;
        }
        control.sendTo(stackPort(), reply("OK", token ^ 1));  // another token is not ours
        EXPECT_FALSE(data.receive(400));
        control.sendTo(stackPort(), answer);
        const auto second = data.receiveMatching([](const Bytes& b) { return isCommand(b, "IN"); });
        ASSERT_TRUE(second);
        EXPECT_EQ(get32(*second, 8), token);
        EXPECT_EQ(get32(*second, 12), ssrc);
        EXPECT_EQ(appleMidiState(0), 1);  // not before the data port's answer
        data.sendTo(stackPort() + 1, answer);
        EXPECT_EQ(invitation.get(), 0);
        EXPECT_EQ(appleMidiState(0), 2);
        std::uint32_t own = 0;
        ASSERT_EQ(rtpLocalSsrc(appleMidiHandle(0), &own), 0);
        EXPECT_EQ(own, ssrc);
        appleMidiBye(0);
        ASSERT_TRUE(control.receiveMatching([](const Bytes& b) { return isCommand(b, "BY"); }));
    }
}

TEST_F(SessionProtocol, InWithTheLargestSsrcIsAnsweredWithOneAndOpens) {
    control.sendTo(stackPort(), inPacket(9, 0xFFFFFFFF));
    auto ok = control.receive();
    ASSERT_TRUE(ok);
    EXPECT_EQ(get32(*ok, 12), 1u);
    data.sendTo(stackPort() + 1, inPacket(9, 0xFFFFFFFF));
    ASSERT_TRUE(data.receive());
    EXPECT_TRUE(eventually([] { return appleMidiState(0) == 2; }));
}

TEST_F(SessionProtocol, DatagramsOfTheWrongLengthGetNoAnswer) {
    Bytes shortIn = inPacket(7, 5);
    shortIn.resize(12);
    control.sendTo(stackPort(), shortIn);
    Bytes shortKi = kiPacket("KI", 10);
    shortKi.resize(19);
    control.sendTo(stackPort(), shortKi);
    Bytes longKo = kiPacket("KO", 0);
    longKo.push_back(0);
    control.sendTo(stackPort(), longKo);
    control.sendTo(stackPort(), Bytes{0xFE, 0xFF, 'I', 'N', 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0});
    EXPECT_FALSE(control.receive(200));
    EXPECT_EQ(appleMidiState(0), 1);
    // Still listening and well: a proper invitation is answered.
    control.sendTo(stackPort(), inPacket(7, 5));
    EXPECT_TRUE(control.receive());
}

TEST_F(SessionProtocol, KiIsAnsweredWithZeroKoAndSetsTheLatencyCappedAtOneSecond) {
    struct Case {
        std::uint32_t value;
        std::int32_t units;
    };
    for (const Case c : {Case{25, 800}, Case{5000, 32000}}) {
        control.sendTo(stackPort(), kiPacket("KI", c.value));
        auto ko = control.receive();
        ASSERT_TRUE(ko);
        Bytes expected{0xFF, 0xFF, 0x4B, 0x4F};
        expected.resize(20, 0);
        EXPECT_EQ(*ko, expected);
        ASSERT_TRUE(eventually([] { return appleMidiState(0) == 2; }));
        RtpApiReceiverView view;
        ASSERT_TRUE(eventually([&] { return rtpApiReceiverView(appleMidiHandle(0), &view) == 0 && view.state != 0; }));
        EXPECT_EQ(view.latency, c.units) << c.value;
        ASSERT_EQ(rtpMidiEndSession(slot), 0);
        auto bye = control.receiveMatching([](const Bytes& b) { return isCommand(b, "BY"); });
        ASSERT_TRUE(bye);
        EXPECT_EQ(bye->size(), 16u);
        EXPECT_EQ(appleMidiState(0), 1);
    }
}

TEST_F(SessionProtocol, ClockExchangeAnswersAndSamples) {
    inviteByIn();
    clock.set(1000.520);  // own RTP time 10 005 200 at 10 kHz
    std::uint32_t own = 0;
    rtpNow(appleMidiHandle(0), &own);
    data.sendTo(stackPort() + 1, ckPacket(0x0A0B0C0D, 0, own - 200, 0, 0));
    auto ck = data.receiveMatching([](const Bytes& b) { return isCommand(b, "CK") && b[8] == 1; });
    ASSERT_TRUE(ck);
    ASSERT_EQ(ck->size(), 36u);
    EXPECT_EQ(get32(*ck, 16), own - 200);  // the peer's timestamp 1 kept
    EXPECT_EQ(get32(*ck, 24), own);        // timestamp 2 = own time
    RtpApiReceiverView view;
    ASSERT_TRUE(eventually([&] { return rtpApiReceiverView(appleMidiHandle(0), &view) == 0 && view.estimateValid; }));
    EXPECT_EQ(view.estimate, 200);
    // A count above 2 is ignored.
    data.sendTo(stackPort() + 1, ckPacket(0x0A0B0C0D, 3, 0, 0, 0));
    EXPECT_FALSE(data.receiveMatching([](const Bytes& b) { return isCommand(b, "CK") && b[8] != 0; }, 150));
}

TEST_F(SessionProtocol, OwnClockSyncsGoOutAtDoublingGapsThenEveryFiveSeconds) {
    inviteByIn();
    const auto isCk0 = [](const Bytes& b) { return isCommand(b, "CK") && b[8] == 0; };
    // A sync that is due is waited for generously.
    auto nextCk0 = [&] { return data.receiveMatching(isCk0, 5000); };
    // Whether a sync has left once the stack has done all that is due now.
    auto ck0Sent = [&] {
        EXPECT_TRUE(stackSettled()) << "the timer or the command thread stopped";
        bool sent = false;
        while (auto d = data.receive(20)) sent = sent || isCk0(*d);
        return sent;
    };
    ASSERT_TRUE(nextCk0());  // at once
    std::uint32_t gap = 2;
    for (int i = 0; i < 13; ++i) {
        const std::uint32_t expected = gap <= 4096 ? gap : 5000;
        clock.advance((expected - 1) / 1000.0);
        EXPECT_FALSE(ck0Sent()) << "early at gap " << expected;
        clock.advance(0.001);
        ASSERT_TRUE(nextCk0()) << "gap " << expected;
        gap = gap <= 2500 ? gap * 2 : 5000;
        if (expected == 5000) break;
    }
}

TEST_F(SessionProtocol, ReceiverFeedbackEvery100msOnceAPacketWasTaken) {
    inviteByIn();
    syncClock();
    clock.advance(0.2);
    EXPECT_FALSE(control.receiveMatching([](const Bytes& b) { return isCommand(b, "RS"); }, 150));
    data.sendTo(stackPort() + 1, rtpPacket(0x1234, 0, 0x0A0B0C0D, {0x23, 0xB0, 0x07, 0x64}));
    // Feedback begins once the packet was taken (the receiver runs), not at a fixed time.
    RtpApiReceiverView view;
    ASSERT_TRUE(eventually([&] { return rtpApiReceiverView(appleMidiHandle(0), &view) == 0 && view.state == 2; }));
    for (int i = 0; i < 2; ++i) {
        clock.advance(0.1);
        auto rs = control.receiveMatching([](const Bytes& b) { return isCommand(b, "RS"); }, 500);
        ASSERT_TRUE(rs);
        ASSERT_EQ(rs->size(), 12u);
        EXPECT_EQ((*rs)[8], 0x12);
        EXPECT_EQ((*rs)[9], 0x34);
    }
}

TEST_F(SessionProtocol, ByeOnlyInItsLengthsEndsTheSession) {
    inviteByIn();
    Bytes fortyBy{0xFF, 0xFF, 'B', 'Y'};
    fortyBy.resize(40, 0);
    fortyBy.back() = 1;
    control.sendTo(stackPort(), fortyBy);
    stackSleepMs(100);
    EXPECT_EQ(appleMidiState(0), 2);
    EXPECT_FALSE(hasEvent(kEventBye));
    Bytes by24{0xFF, 0xFF, 'B', 'Y'};
    by24.resize(24, 0);
    data.sendTo(stackPort(), by24);  // from another port: not the peer
    stackSleepMs(100);
    EXPECT_EQ(appleMidiState(0), 2);
    control.sendTo(stackPort(), by24);
    ASSERT_TRUE(eventually([] { return hasEvent(kEventBye); }));
    ASSERT_TRUE(eventually([] { return appleMidiState(0) == 1; }));
    EXPECT_TRUE(eventually([] { return collected().disconnects == 1; }));
    // Listening again: a new invitation opens a new session.
    inviteByIn(0x55);
}

TEST_F(SessionProtocol, SilentPeerEndsAnAppleMidiSessionAfterFifteenSeconds) {
    inviteByIn();
    clock.advance(14.9);
    stackSleepMs(50);
    EXPECT_EQ(appleMidiState(0), 2);
    clock.advance(0.1);
    ASSERT_TRUE(eventually([] { return hasEvent(kEventSilence); }));
    EXPECT_TRUE(eventually([] { return appleMidiState(0) == 1; }));
}

TEST_F(SessionProtocol, InvitingASilentPeerSendsElevenKiOverThreeSeconds) {
    RtpMidiInviteAddress a;
    a.octets[0] = 127;
    a.octets[3] = 1;
    a.controlPort = peerPort();
    a.dataPort = peerPort() + 1;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rtpMidiInvite(slot, &a), -1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(2900));
    EXPECT_LE(took, std::chrono::milliseconds(4500));
    int count = 0;
    while (auto ki = control.receive(0)) {
        if (isCommand(*ki, "KI") && ki->size() == 20 && get32(*ki, 16) == 10) ++count;
    }
    EXPECT_EQ(count, 11);
    EXPECT_EQ(appleMidiState(0), 1);
    // A late "KO" still opens the session.
    control.sendTo(stackPort(), kiPacket("KO", 0));
    EXPECT_TRUE(eventually([] { return appleMidiState(0) == 2; }));
}

TEST_F(SessionProtocol, InvitationAnsweredByKoConnects) {
    std::thread peer([&] {
        auto ki = control.receive(2000);
        if (ki && isCommand(*ki, "KI")) control.sendTo(stackPort(), kiPacket("KO", 0));
    });
    RtpMidiInviteAddress a;
    a.octets[0] = 127;
    a.octets[3] = 1;
    a.controlPort = peerPort();
    EXPECT_EQ(rtpMidiInvite(slot, &a), 0);
    peer.join();
    EXPECT_EQ(appleMidiState(0), 2);
    EXPECT_EQ(rtpMidiInvite(slot, &a), -1);  // connected: nothing is sent
    EXPECT_FALSE(control.receiveMatching([](const Bytes& b) { return isCommand(b, "KI"); }, 100));
}

TEST_F(SessionProtocol, PeerAtAnOwnAddressGetsBothOksButNoSession) {
    stackSetInterfaceSource(nullptr);  // the real list: 127.0.0.1 is the device itself
    control.sendTo(stackPort(), inPacket(7, 42));
    ASSERT_TRUE(control.receive());
    data.sendTo(stackPort() + 1, inPacket(7, 42));
    ASSERT_TRUE(data.receive());
    stackSleepMs(300);
    EXPECT_EQ(appleMidiState(0), 1);
    EXPECT_EQ(collected().connects, 0);
    control.sendTo(stackPort(), inPacket(8, 42));
    auto again = control.receive();
    ASSERT_TRUE(again);
    EXPECT_TRUE(isCommand(*again, "OK"));
}

TEST(ClockEstimate, MovesBySignedSixteenthsAndThirtySecondsOfTheDifference) {
    EXPECT_EQ(rtpAppleMidiEstimateStep(10, -10), 9);
    EXPECT_EQ(rtpAppleMidiEstimateStep(0, 16), 1);
    EXPECT_EQ(rtpAppleMidiEstimateStep(0, 5000), 62);     // difference limited to 1000
    EXPECT_EQ(rtpAppleMidiEstimateStep(-3, -3), -3);
    EXPECT_EQ(rtpVendorEstimateStep(0, -5000), -31);
    EXPECT_EQ(rtpVendorEstimateStep(100, 36), 98);
}

}  // namespace
}  // namespace nw::rtpmidi
