// The RTP core over loopback: port pairs and session limits, the sequence
// checks of received RTP, own addresses, and the RTCP reports it sends and
// refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/RtpCore.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "midi/rtpmidi/UdpSocket.h"
#include "support/UdpPeer.h"
#include "support/UdpPortPair.h"

namespace nw::rtpmidi {
namespace {

using testing::Bytes;
using testing::get32;
using testing::put32;
using testing::UdpPeer;

class RtpCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        installLoopbackPeersInterfaces();
        ASSERT_EQ(udpLayerInit(), 0);
        ASSERT_EQ(rtpCoreInit(), 0);
        ASSERT_EQ(stackQueueCreate(&queue), 0);
    }
    void TearDown() override {
        rtpCoreShutdown(0);
        udpLayerShutdown();
        stackQueueDestroy(queue);
        stackSetInterfaceSource(nullptr);
    }
    std::int32_t open(std::uint16_t data = 0, std::uint16_t control = 0, std::uint32_t ssrc = 0x1234) {
        RtpSessionParams p;
        p.eventQueue = queue;
        p.endpoint.dataPort = data;
        p.endpoint.controlPort = control;
        p.ssrc = ssrc;
        return rtpSessionOpen(&p, &endpoint);
    }
    // A session on a pair the kernel picked (data port `data`, control port
    // one above); tried again on another when the one picked was taken before
    // the core bound it.
    std::int32_t openFree(std::uint16_t& data, std::uint32_t ssrc = 0x1234) {
        std::int32_t rc = kFail;
        data = testing::onFreeUdpPortPair(
            [&](std::uint16_t p) { return (rc = open(p, static_cast<std::uint16_t>(p + 1), ssrc)) != kFail; });
        return rc;
    }
    std::int32_t addPeer(std::int32_t session, std::uint16_t data, std::uint16_t control) {
        RtpPeer peer;
        peer.address = ipv4Address(127, 0, 0, 1, 0);
        peer.dataPort = data;
        peer.controlPort = control;
        return rtpAddPeer(session, &peer, 0);
    }
    // The core's answer to the next datagram on the data socket.
    static std::int32_t receive(std::int32_t session, RtpInPacket* out) {
        for (int i = 0; i < 200; ++i) {
            const std::int32_t rc = rtpReceivePacket(session, out);
            if (rc != kFail) return rc;
            stackSleepMs(2);
        }
        return kFail;
    }
    StackQueue* queue = nullptr;
    RtpEndpoint endpoint;
};

// The allocation tests are about the core's own numbers (5004 up to 5503), so
// they bind those: copies of this binary running at once take turns here,
// through a lock file, waiting up to two minutes for it.
class DefaultPairsTurn {
public:
    DefaultPairsTurn() : fd_(::open("/tmp/nw-rtpmidi-default-pairs.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (fd_ >= 0 && !held_ && std::chrono::steady_clock::now() < until) {
            held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
            if (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~DefaultPairsTurn() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    DefaultPairsTurn(const DefaultPairsTurn&) = delete;
    DefaultPairsTurn& operator=(const DefaultPairsTurn&) = delete;
    bool held() const { return held_; }
    // Why the turn was not had: the lock file, or another run holding it.
    const char* why() const {
        return fd_ < 0 ? "the lock file /tmp/nw-rtpmidi-default-pairs.lock does not open"
                       : "another run kept the default pairs for two minutes";
    }

private:
    int fd_;
    bool held_ = false;
};

TEST_F(RtpCoreTest, AllocatedPortPairsWrapAfter5502AndAFifthSessionIsRefused) {
    const DefaultPairsTurn turn;
    ASSERT_TRUE(turn.held()) << turn.why();
    const std::int32_t a = open();
    ASSERT_GE(a, 0);
    EXPECT_EQ(endpoint.dataPort, 5004);
    EXPECT_EQ(endpoint.controlPort, 5005);
    ASSERT_GE(open(), 0);
    EXPECT_EQ(endpoint.dataPort, 5006);
    EXPECT_EQ(endpoint.controlPort, 5007);
    ASSERT_GE(open(), 0);
    ASSERT_GE(open(), 0);
    EXPECT_EQ(open(), kRtpNoResource);
    EXPECT_EQ(open(7400, 7400), kRtpInvalid);
    EXPECT_EQ(open(7400, 0), kRtpInvalid);
    for (std::int32_t i = 1; i < 4; ++i) ASSERT_EQ(rtpSessionClose(i), 0);
    EXPECT_EQ(rtpSessionClose(1), kRtpNotOpen);
    EXPECT_EQ(rtpSessionClose(4), kRtpInvalid);
    std::uint16_t last = 0;
    for (int i = 0; i < 300 && last != 5502; ++i) {
        const std::int32_t s = open();
        ASSERT_GE(s, 0);
        last = endpoint.dataPort;
        rtpSessionClose(s);
    }
    ASSERT_EQ(last, 5502);
    EXPECT_EQ(endpoint.controlPort, 5503);
    const std::int32_t again = open();
    ASSERT_GE(again, 0);
    EXPECT_EQ(endpoint.dataPort, 5006);  // 5004 is still held by the first session
}

TEST_F(RtpCoreTest, AllocationLeavesOutThePairThePlatformSessionHolds) {
    const DefaultPairsTurn turn;
    ASSERT_TRUE(turn.held()) << turn.why();
    rtpCoreSkipPair(5004);
    const std::int32_t a = open();
    ASSERT_GE(a, 0);
    EXPECT_EQ(endpoint.dataPort, 5006);
    ASSERT_EQ(rtpSessionClose(a), 0);
    ASSERT_GE(open(), 0);
    EXPECT_EQ(endpoint.dataPort, 5008);
    rtpCoreSkipPair(0);
}

TEST_F(RtpCoreTest, SequenceChecksProbationWrapAndRestart) {
    std::uint16_t port = 0;
    const std::int32_t s = openFree(port);
    ASSERT_GE(s, 0);
    UdpPeer peer;
    ASSERT_TRUE(peer.bound());
    ASSERT_EQ(addPeer(s, peer.port(), static_cast<std::uint16_t>(peer.port() + 1)), 1);
    auto send = [&](std::uint16_t seq) { peer.sendTo(port, testing::rtpPacket(seq, 1000, 0xBEEF, {0x20})); };
    struct Step {
        std::uint16_t seq;
        std::int32_t result;
    };
    const Step steps[] = {{100, kRtpNotYetValid}, {101, 0}, {102, 0}, {1000, 0},
                          {5000, kRtpNotYetValid}, {5001, 0}, {5002, 0}};
    RtpInPacket in;
    for (const auto& step : steps) {
        send(step.seq);
        EXPECT_EQ(receive(s, &in), step.result) << step.seq;
        EXPECT_EQ(in.sequence, step.seq);
    }
    RtpSourceRef* ref = nullptr;
    ASSERT_EQ(rtpGetSources(s, 1, &ref), 1);
    EXPECT_EQ(ref->peer->state.load(), 5u);
    EXPECT_EQ(ref->peer->ssrc, 0xBEEFu);
    EXPECT_EQ(ref->peer->maxSeq, 5002);
    EXPECT_EQ(ref->peer->received, 2u);  // counting restarted at 5001
    peer.sendTo(port, Bytes{0x80, 96, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1});  // other payload type
    EXPECT_EQ(receive(s, &in), kRtpMalformed);
    UdpPeer stranger;
    stranger.sendTo(port, testing::rtpPacket(7, 0, 0xBEEF, {0x20}));
    EXPECT_EQ(receive(s, &in), kRtpNotPeer);
}

TEST_F(RtpCoreTest, WrapToZeroGivesExtendedSequence65536) {
    std::uint16_t port = 0;
    const std::int32_t s = openFree(port);
    ASSERT_GE(s, 0);
    UdpPeer peer;
    ASSERT_TRUE(peer.bound());
    ASSERT_EQ(addPeer(s, peer.port(), static_cast<std::uint16_t>(peer.port() + 1)), 1);
    RtpInPacket in;
    for (std::uint16_t seq : {65534, 65535, 0}) {
        peer.sendTo(port, testing::rtpPacket(seq, 1000, 0xBEEF, {0x20}));
        receive(s, &in);
    }
    RtpSourceRef* ref = nullptr;
    ASSERT_EQ(rtpGetSources(s, 1, &ref), 1);
    EXPECT_EQ(ref->peer->cycles, 1);
    EXPECT_EQ((std::uint32_t{ref->peer->cycles} << 16) + ref->peer->maxSeq, 65536u);
}

TEST_F(RtpCoreTest, OwnAddressesAndClashingPeersAreRefused) {
    // Peers are numbers here; nothing binds them.
    std::uint16_t port = 0;
    const std::int32_t s = openFree(port);
    ASSERT_GE(s, 0);
    RtpPeer own;
    own.address = ipv4Address(192, 168, 1, 20, 0);  // the test list's own address
    own.dataPort = 7432;
    own.controlPort = 7433;
    EXPECT_EQ(rtpAddPeer(s, &own, 0), kRtpInvalid);
    ASSERT_EQ(addPeer(s, 7432, 7433), 1);
    EXPECT_EQ(addPeer(s, 7433, 7440), kRtpExists);
    EXPECT_EQ(addPeer(s, 7434, 7435), 2);
    EXPECT_EQ(addPeer(s, 7436, 7437), 3);
    EXPECT_EQ(addPeer(s, 7438, 7439), kRtpNoResource);
    EXPECT_EQ(rtpRemovePeer(s, 2), 0);
    EXPECT_EQ(rtpRemovePeer(s, 2), kRtpNotOpen);
    EXPECT_EQ(rtpRemovePeer(s, 4), kRtpInvalid);
    // The system's own list has loopback: 127.0.0.1 is then the device itself.
    stackSetInterfaceSource(nullptr);
    EXPECT_EQ(addPeer(s, 7450, 7451), kRtpInvalid);
}

TEST_F(RtpCoreTest, ReceiverReportUntilTheFirstPacketThenSenderReportWithBlocksAndCname) {
    std::uint16_t port = 0;
    const std::int32_t s = openFree(port, 0x11223344);
    ASSERT_GE(s, 0);
    UdpPeer data, control;
    ASSERT_TRUE(data.bound() && control.bound());
    ASSERT_EQ(addPeer(s, data.port(), control.port()), 1);
    ASSERT_GE(rtpSendRtcp(s, nullptr, 0), 0);
    auto rr = control.receive();
    ASSERT_TRUE(rr);
    ASSERT_GE(rr->size(), 8u);
    EXPECT_EQ((*rr)[0], 0x80);  // no report block: the peer has not sent RTP
    EXPECT_EQ((*rr)[1], 201);
    EXPECT_EQ(get32(*rr, 4), 0x11223344u);
    const std::size_t sdes = 8;
    EXPECT_EQ((*rr)[sdes + 1], 202);
    const std::string cname(rr->begin() + sdes + 10, rr->begin() + sdes + 10 + (*rr)[sdes + 9]);
    EXPECT_EQ(cname, "020000000000@192.168.1.20");
    EXPECT_EQ(rr->size() % 4, 0u);

    RtpInPacket in;
    data.sendTo(port, testing::rtpPacket(10, 0, 0xBEEF, {0x20}));
    receive(s, &in);  // on probation: reported
    std::uint8_t pkt[13] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20};
    RtpOutPacket out;
    out.buffer = pkt;
    out.length = sizeof pkt;
    ASSERT_EQ(rtpSendPacket(s, &out), 0);
    data.receive();
    ASSERT_GE(rtpSendRtcp(s, nullptr, 0), 0);
    auto sr = control.receive();
    ASSERT_TRUE(sr);
    EXPECT_EQ((*sr)[0], 0x81);  // one report block
    EXPECT_EQ((*sr)[1], 200);
    EXPECT_EQ(get32(*sr, 28), 0xBEEFu);
    EXPECT_EQ(get32(*sr, 20), 1u);   // packets sent
    EXPECT_EQ(get32(*sr, 24), 13u);  // octets sent
}

TEST_F(RtpCoreTest, MalformedReportsAreRefusedAndTwoBlocksNamingUsAreACollision) {
    std::uint16_t port = 0;
    const std::int32_t s = openFree(port, 0x11223344);
    ASSERT_GE(s, 0);
    UdpPeer control;
    ASSERT_TRUE(control.bound());
    ASSERT_EQ(addPeer(s, static_cast<std::uint16_t>(control.port() - 1), control.port()), 1);
    auto rrWithBlocks = [](int blocks, bool longer) {
        Bytes b{static_cast<std::uint8_t>(0x80 | blocks), 201, 0, static_cast<std::uint8_t>(1 + 6 * blocks)};
        put32(b, 0xBEEF);
        for (int i = 0; i < blocks; ++i) {
            put32(b, 0x11223344);
            for (int k = 0; k < 5; ++k) put32(b, 0);
        }
        if (longer) put32(b, 0);
        return b;
    };
    auto answer = [&](const Bytes& b) {
        control.sendTo(static_cast<std::uint16_t>(port + 1), b);
        RtcpItem items[2];
        std::uint32_t peer = 0;
        for (int i = 0; i < 200; ++i) {
            const std::int32_t rc = rtpReceiveRtcp(s, items, 2, &peer);
            if (rc != kFail) return rc;
            stackSleepMs(2);
        }
        return kFail;
    };
    EXPECT_EQ(answer(rrWithBlocks(1, false)), 0);
    EXPECT_EQ(answer(rrWithBlocks(1, true)), kRtpMalformed);  // 4 bytes beyond its length field
    EXPECT_EQ(answer(Bytes{0x80, 201, 0, 1, 0, 0}), kRtpMalformed);
    EXPECT_EQ(answer(rrWithBlocks(2, false)), kRtpCollision);
    auto bye = control.receive();
    ASSERT_TRUE(bye);
    EXPECT_EQ((*bye)[1], 203);
    EXPECT_EQ(get32(*bye, 4), 0x11223344u);  // the goodbye names the old SSRC
    std::uint32_t ssrc = 0;
    rtpLocalSsrc(s, &ssrc);
    EXPECT_NE(ssrc, 0x11223344u);
}

}  // namespace
}  // namespace nw::rtpmidi
