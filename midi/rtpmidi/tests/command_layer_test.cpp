// The command layer on its own (no session control): opening rules, keep-alive
// packets, the silence time-out and its repeats, and error mapping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/RtpApi.h"
#include "midi/rtpmidi/RtpCore.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "platform/clock/Clock.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "support/Pcap.h"
#include "support/Settle.h"
#include "support/UdpPeer.h"
#include "support/UdpPortPair.h"

namespace nw::rtpmidi {
namespace {

using testing::Bytes;
using testing::UdpPeer;
using testing::freeUdpPortPair;

std::mutex gMutex;
std::vector<std::pair<std::int32_t, std::uint32_t>> gEvents;  // event, time in ms
RtpSendFunction gSend = nullptr;
void* gSendHandle = nullptr;

void onEvent(std::int32_t, std::int32_t event, void*) {
    std::lock_guard lock(gMutex);
    gEvents.emplace_back(event, stackNowMs());
}
std::int32_t onRegister(RtpSendFunction fn, void* handle, void*) {
    gSend = fn;
    gSendHandle = handle;
    return 0;
}
std::int32_t onUnregister(void*, void*) { return 0; }
std::int32_t ok(void*) { return 0; }
std::int32_t deliver(const std::uint8_t*, std::uint32_t, void*) { return 0; }

// Every session and the peer listen on port pairs the kernel picks, so runs
// beside others, in this checkout or another, never meet on a fixed number.
class CommandLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 would bind too (any port the kernel picks, and port 1 for root).
        ASSERT_NE(peerPort, 0) << "no free port pair for the peer";
        ASSERT_TRUE(peerControl.bound() && peerData.bound()) << "the peer's ports " << peerPort << " do not bind";
        installLoopbackPeersInterfaces();
        ASSERT_EQ(udpLayerInit(), 0);
        ASSERT_EQ(rtpCoreInit(), 0);
        ASSERT_EQ(rtpApiInit(), 0);
        link = RtpSendLink{nullptr, onRegister, onUnregister};
        host = RtpHostCallbacks{nullptr, ok, ok, deliver, deliver};
        std::lock_guard lock(gMutex);
        gEvents.clear();
    }
    void TearDown() override {
        rtpApiShutdown();
        rtpCoreShutdown(0);
        udpLayerShutdown();
        stackSetInterfaceSource(nullptr);
    }
    RtpSessionRequest request(std::int32_t kind) {
        RtpSessionRequest r;
        r.kind = kind;
        r.variant = 1;
        r.ssrc = 0x77;
        r.payloadType = 96;
        r.eventCallback = onEvent;
        r.sendLink = &link;
        r.hostCallbacks = &host;
        r.peerControl = ipv4Address(127, 0, 0, 1, peerPort);
        r.peerData = ipv4Address(127, 0, 0, 1, peerData.port());
        return r;
    }
    // Opens `r` on a free local pair. The pair is closed before the stack binds
    // it, so another process may take it in between: a refused bind (kFail)
    // is retried on a new pair.
    static std::int32_t open(RtpSessionRequest& r) {
        std::int32_t rc = kFail;
        testing::onFreeUdpPortPair([&](std::uint16_t port) {
            r.localControlPort = port;
            r.localDataPort = static_cast<std::uint16_t>(port + 1);
            return (rc = rtpApiOpenSession(&r)) != kFail;
        });
        return rc;
    }
    static std::vector<std::uint32_t> eventTimes(std::int32_t event) {
        std::lock_guard lock(gMutex);
        std::vector<std::uint32_t> t;
        for (auto [e, ms] : gEvents) {
            if (e == event) t.push_back(ms);
        }
        return t;
    }
    // Moves the manual clock by `ms` and returns once the stack has done what is
    // due at the new time.
    void step(std::uint32_t ms) {
        clock.advance(ms / 1000.0);
        ASSERT_TRUE(testing::stackSettled()) << "the timer or the command thread stopped";
    }
    void runFor(std::uint32_t ms, std::uint32_t stepMs) {
        for (std::uint32_t t = 0; t < ms; t += stepMs) {
            step(stepMs);
            if (HasFatalFailure()) return;
        }
    }
    platform::ManualClock clock{2000.0};
    platform::ScopedClock scoped{clock};
    RtpSendLink link;
    RtpHostCallbacks host;
    const std::uint16_t peerPort = freeUdpPortPair();
    UdpPeer peerControl{peerPort};  // held so that nobody else gets the stack's packets
    UdpPeer peerData{static_cast<std::uint16_t>(peerPort + 1)};
};

TEST_F(CommandLayer, OpeningRulesAndPayloadTypeOfTheAppleMidiProfile) {
    RtpSessionRequest r = request(1);
    r.variant = 2;
    EXPECT_EQ(open(r), kApiInvalid);
    r = request(1);
    r.ssrc = 0;
    EXPECT_EQ(open(r), kApiInvalid);
    r = request(7);
    EXPECT_EQ(open(r), kApiInvalid);
    EXPECT_EQ(rtpApiOpenSession(nullptr), kApiInvalid);
    std::uint16_t firstDataPort = 0;
    for (std::uint16_t i = 0; i < 4; ++i) {
        r = request(i == 0 ? 1 : 0);
        ASSERT_GE(open(r), 0) << i;
        if (i == 0) firstDataPort = r.localDataPort;
    }
    r = request(0);
    EXPECT_EQ(open(r), kApiNoRoom);
    // Payload type 96 was asked; the AppleMIDI profile sends 97.
    peerData.drain();
    ASSERT_EQ(rtpApiStartSender(0, 4), 0);
    EXPECT_EQ(rtpApiStartSender(0, 4), kApiEmpty);
    clock.advance(0.2);
    auto p = peerData.receiveMatching(testing::isRtp);
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)[1] & 0x7F, 97);
    if (std::system("tshark --version > /dev/null 2>&1") == 0) {
        nw::testing::TestHome home;
        const std::string pcap = (home.root() / "pt.pcap").string();
        ASSERT_TRUE(testing::writePcap(pcap, {{firstDataPort, peerData.port(), *p}}));
        const std::string asRtp = "udp.port==" + std::to_string(peerData.port()) + ",rtp";
        const auto r = nw::testing::runProcess({"tshark", "-r", pcap, "-d", asRtp, "-T", "fields", "-e", "rtp.p_type"});
        EXPECT_EQ(r.out, "97\n");
    } else if (std::getenv("CI") != nullptr) {
        ADD_FAILURE() << "tshark is not installed";
    }
    EXPECT_EQ(rtpApiCloseSession(0), 0);
    EXPECT_EQ(rtpApiCloseSession(0), kApiNoSession);
    EXPECT_EQ(rtpApiStartSender(9, 4), kApiNoSession);
}

TEST_F(CommandLayer, KeepAlivePacketsFollowTheSendIntervalButNotBelow200ms) {
    for (const auto& [interval, gap] : {std::pair{4, 200u}, std::pair{300, 300u}}) {
        RtpSessionRequest r = request(0);
        const std::int32_t h = open(r);
        ASSERT_GE(h, 0);
        peerData.drain();
        ASSERT_EQ(rtpApiStartSender(h, interval), 0);
        std::vector<std::uint32_t> times;
        const std::uint32_t start = stackNowMs();
        for (std::uint32_t t = 0; t < 3 * gap + 10; t += 10) {
            ASSERT_NO_FATAL_FAILURE(step(10));
            // The step returned after the send: a packet due now is already
            // in the peer's socket.
            while (auto d = peerData.receive(0)) {
                if (testing::isRtp(*d)) times.push_back(stackNowMs());
            }
        }
        stackSleepMs(20);  // nothing more may follow without a clock step
        while (auto d = peerData.receive(0)) {
            if (testing::isRtp(*d)) times.push_back(stackNowMs());
        }
        ASSERT_EQ(times.size(), 3u) << interval;
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_EQ(times[i] - start, gap * (i + 1)) << interval << " packet " << i;
        rtpApiCloseSession(h);
    }
}

TEST_F(CommandLayer, SilentPeerGetsTheSilenceEventAtTheTimeOutThenEveryFiveSeconds) {
    RtpSessionRequest r = request(1);
    std::int32_t h = open(r);
    ASSERT_GE(h, 0);
    ASSERT_EQ(rtpApiStartSender(h, 4), 0);
    const std::uint32_t start = stackNowMs();
    runFor(26000, 100);
    auto times = eventTimes(kEventSilence);
    ASSERT_EQ(times.size(), 3u);
    // The clock moves in 100 ms steps; a timer thread kept off the processor
    // for a whole step sees the due time one step late, never early.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::uint32_t due = 15000u + 5000u * static_cast<std::uint32_t>(i);
        EXPECT_GE(times[i] - start, due) << i;
        EXPECT_LE(times[i] - start, due + 100u) << i;
    }
    rtpApiCloseSession(h);
    {
        std::lock_guard lock(gMutex);
        gEvents.clear();
    }
    r = request(0);
    h = open(r);
    ASSERT_GE(h, 0);
    ASSERT_EQ(rtpApiStartSender(h, 4), 0);
    const std::uint32_t vendorStart = stackNowMs();
    runFor(30500, 250);
    times = eventTimes(kEventSilence);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_EQ(times[0] - vendorStart, 30000u);
}

TEST_F(CommandLayer, SendFunctionRefusesEmptyInputAndStoppedSenders) {
    RtpSessionRequest r = request(0);
    const std::int32_t h = open(r);
    ASSERT_GE(h, 0);
    ASSERT_EQ(rtpApiStartSender(h, 4), 0);
    ASSERT_NE(gSend, nullptr);
    std::uint32_t taken = 99;
    const std::uint8_t note[] = {0x90, 0x3C, 0x64};
    EXPECT_EQ(gSend(gSendHandle, note, 0, &taken), kApiInvalid);
    EXPECT_EQ(gSend(gSendHandle, note, 3, &taken), 0);
    EXPECT_EQ(taken, 3u);
    ASSERT_EQ(rtpApiStopSender(h), 0);
    EXPECT_EQ(rtpApiStopSender(h), kApiEmpty);
    EXPECT_EQ(gSend(gSendHandle, note, 3, &taken), kApiEmpty);
    EXPECT_EQ(rtpApiStartReceiver(h, 10, 2), kApiInvalid);
}

TEST(CommandLayerErrors, CoreCodesMapToTheLayersCodes) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 0}, {kFail, kFail}, {kRtpInternal, kApiInternal}, {kRtpInvalid, kApiInvalid},
        {kRtpNotOpen, kApiNoSession}, {kRtpExists, kApiEmpty}, {kRtpNoResource, kApiNoRoom},
        {kRtpMalformed, kFail}, {kRtpNotPeer, kFail}, {kUdpBusy, kApiInternal}, {12345, kApiInternal},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(rtpApiMapError(in), out) << in;
}

}  // namespace
}  // namespace nw::rtpmidi
