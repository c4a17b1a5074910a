// The stack's platform layer (queue, timer, clock, semaphore names, interface
// source, address text) and the UDP socket layer on loopback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <stop_token>
#include <thread>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/RtpCore.h"
#include "midi/rtpmidi/StackPlatform.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "midi/rtpmidi/UdpSocket.h"
#include "platform/clock/Clock.h"
#include "support/UdpPeer.h"
#include "support/UdpPortPair.h"

namespace nw::rtpmidi {
namespace {

using testing::Bytes;
using testing::UdpPeer;

struct Record {
    StackQueueLink link;
    int id = 0;
};

TEST(StackPlatform, QueuePopBlocksUntilAPushAndKeepsPushOrder) {
    StackQueue* q = nullptr;
    ASSERT_EQ(stackQueueCreate(&q), 0);
    Record a, b;
    a.id = 1;
    b.id = 2;
    std::atomic<int> got{0};
    std::thread popper([&] {
        StackQueueLink* r = nullptr;
        stackQueuePop(q, &r);
        got = reinterpret_cast<Record*>(r)->id;
    });
    stackSleepMs(30);
    EXPECT_EQ(got.load(), 0);
    stackQueuePush(q, &a.link);
    popper.join();
    EXPECT_EQ(got.load(), 1);
    stackQueuePush(q, &a.link);
    stackQueuePush(q, &b.link);
    StackQueueLink* r1 = nullptr;
    StackQueueLink* r2 = nullptr;
    stackQueuePop(q, &r1);
    stackQueuePop(q, &r2);
    EXPECT_EQ(reinterpret_cast<Record*>(r1)->id, 1);
    EXPECT_EQ(reinterpret_cast<Record*>(r2)->id, 2);
    stackQueueDestroy(q);
}

std::atomic<int> gTicks{0};
void countTick() { ++gTicks; }

// Waits (real time, at most 2 s) until the tick count passes `count`.
bool ticksPass(int count) {
    for (int i = 0; i < 2000 && gTicks.load() <= count; ++i) stackSleepMs(1);
    return gTicks.load() > count;
}

TEST(StackPlatform, PausedTimerStopsTickingAndResumes) {
    gTicks = 0;
    ASSERT_EQ(stackTimerStart(countTick), 0);
    stackSleepMs(20);
    EXPECT_EQ(gTicks.load(), 0);  // starts paused
    stackTimerResume();
    ASSERT_TRUE(ticksPass(3));
    stackTimerPause();
    // A tick that had passed its check when the pause came may still run;
    // no further one may.
    const int ticks = gTicks.load();
    stackSleepMs(60);
    EXPECT_LE(gTicks.load(), ticks + 1);
    stackTimerResume();
    EXPECT_TRUE(ticksPass(ticks + 3));
    stackTimerStop();
}

TEST(StackPlatform, MillisecondsComeFromTheInjectedClockAndWrapAt32Bits) {
    platform::ManualClock clock(4294967.296 + 0.005);  // 2^32 + 5 ms
    platform::ScopedClock scoped(clock);
    EXPECT_EQ(stackNowMs(), 5u);
    clock.advance(0.010);
    EXPECT_EQ(stackNowMs(), 15u);
    std::uint32_t s = 0, us = 0;
    stackNow(&s, &us);
    EXPECT_EQ(s, 4294967u);
    EXPECT_EQ(us, 311000u);
}

TEST(StackPlatform, NamedSemaphoresWorkAndLeaveNoNameBehind) {
    StackSem* sems[3] = {};
    for (auto& s : sems) ASSERT_EQ(stackSemCreate(&s), 0);
    EXPECT_EQ(stackSemWait(sems[0]), 0);  // count 1
    stackSemPost(sems[0]);
    char names[8][16];
    const std::uint32_t n = stackSemaphoreNamesTried(names, 8);
    ASSERT_GE(n, 3u);
    for (std::uint32_t i = 0; i < n; ++i) {
        ASSERT_EQ(std::strncmp(names[i], "/RTPC.", 6), 0);
        ASSERT_EQ(std::strlen(names[i]), 14u) << names[i];
        struct stat st{};
        EXPECT_NE(::stat((std::string("/dev/shm/sem.") + (names[i] + 1)).c_str(), &st), 0) << names[i];
    }
    for (auto* s : sems) stackSemClose(s);
}

TEST(StackPlatform, HardwareAddressAndCnameComeFromTheInterfaceSource) {
    installLoopbackPeersInterfaces();
    std::uint8_t hw[6] = {0xAA};
    ASSERT_EQ(stackHardwareAddress(hw), 0);
    EXPECT_EQ(Bytes(hw, hw + 6), (Bytes{2, 0, 0, 0, 0, 0}));
    char cname[64];
    rtpWriteCname(cname);
    EXPECT_STREQ(cname, "020000000000@192.168.1.20");
    stackSetInterfaceSource(nullptr);
}

TEST(StackPlatform, AddressText) {
    struct Case {
        std::int32_t family;
        Bytes address;
        const char* text;
    };
    const Case cases[] = {
        {4, {192, 168, 1, 20}, "192.168.1.20"},
        {6, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "2001:DB8::1"},
        {6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1}, "::FFFF:127.0.0.1"},
        {6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "::1"},
        {6, {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2}, "FE80::1:0:0:2"},  // the first longest run
    };
    for (const auto& c : cases) {
        InterfaceAddress a;
        a.family = c.family;
        std::memcpy(a.address, c.address.data(), c.address.size());
        char text[64];
        ASSERT_EQ(addressToText(&a, text, sizeof text), 0);
        EXPECT_STREQ(text, c.text);
    }
    InterfaceAddress a;
    a.family = 4;
    a.address[0] = 192;
    char tiny[4];
    EXPECT_EQ(addressToText(&a, tiny, sizeof tiny), kFail);
    a.family = 5;
    EXPECT_EQ(addressToText(&a, tiny, sizeof tiny), kUdpInvalid);
}

class UdpLayer : public ::testing::Test {
protected:
    void SetUp() override {
        datagrams = 0;
        drops = 0;
        ASSERT_EQ(udpLayerInit(), 0);
    }
    void TearDown() override { udpLayerShutdown(); }

    static std::int32_t open(std::uint16_t port, std::int32_t kind) {
        UdpOpenRequest req;
        req.port = port;
        req.familyKind = kind;
        UdpOpenOptions opt;
        opt.callback = onEvent;
        return udpOpenSocket(&req, &opt);
    }
    // A socket on a port the kernel picked; tried again on another when the
    // one picked was taken before the layer bound it. `port` tells which.
    static std::int32_t openFree(std::int32_t kind, std::uint16_t& port) {
        std::int32_t slot = kFail;
        port = testing::onFreeUdpPortPair([&](std::uint16_t p) { return (slot = open(p, kind)) != kFail; });
        return slot;
    }
    static std::int32_t openFree(std::int32_t kind) {
        std::uint16_t port = 0;
        return openFree(kind, port);
    }
    static void onEvent(std::int32_t, UdpEvent ev) {
        if (ev.value == kUdpNoResource) {
            ++drops;
        } else {
            ++datagrams;
        }
    }
    static bool waitFor(const std::atomic<int>& counter, int value) {
        for (int i = 0; i < 200 && counter.load() < value; ++i) stackSleepMs(5);
        return counter.load() >= value;
    }
    static inline std::atomic<int> datagrams{0}, drops{0};
};

// A close that follows its open at once wakes the poll thread while it is
// still busy with the open; the close must not be lost (it would wait forever).
TEST_F(UdpLayer, ACloseRightAfterItsOpenIsNeverLost) {
    // Joined on every way out, a failed assertion's return too: its destructor
    // asks it to stop first.
    const std::jthread watchdog([](const std::stop_token& done) {
        for (int i = 0; i < 600 && !done.stop_requested(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done.stop_requested()) {
            std::fprintf(stderr, "a socket close was never answered by the poll thread\n");
            std::abort();
        }
    });
    for (int i = 0; i < 3000; ++i) {
        const std::int32_t slot = openFree(4);
        ASSERT_GE(slot, 0) << i;
        ASSERT_EQ(udpCloseSocket(slot), 0) << i;
    }
}

TEST_F(UdpLayer, SixteenSocketsAtMostAndABusyPortIsAPlainFailure) {
    std::int32_t slots[16];
    std::uint16_t first = 0;
    for (int i = 0; i < 16; ++i) {
        std::uint16_t port = 0;
        slots[i] = openFree(4, port);
        ASSERT_EQ(slots[i], i);
        if (i == 0) first = port;
    }
    EXPECT_EQ(openFree(4), kUdpNoResource);
    ASSERT_EQ(udpCloseSocket(slots[3]), 0);
    EXPECT_EQ(open(first, 4), kFail);  // in use by slot 0
    EXPECT_EQ(udpCloseSocket(slots[3]), kUdpNotOpen);
    UdpOpenRequest req;
    req.port = testing::freeUdpPortPair();
    UdpOpenOptions noCallback;
    EXPECT_EQ(udpOpenSocket(&req, &noCallback), kUdpInvalid);
}

TEST_F(UdpLayer, DualStackSocketSeesIpv4PeersAsFamily4AndReachesThemMapped) {
    std::uint16_t dualPort = 0, v4Port = 0;
    const std::int32_t dual = openFree(0, dualPort);
    const std::int32_t v4 = openFree(4, v4Port);
    const std::int32_t v6only = openFree(6);
    ASSERT_GE(dual, 0);
    ASSERT_GE(v4, 0);
    ASSERT_GE(v6only, 0);
    UdpPeer peer;
    ASSERT_TRUE(peer.bound());
    peer.sendTo(dualPort, {1, 2, 3});
    ASSERT_TRUE(waitFor(datagrams, 1));
    const std::uint8_t* data = nullptr;
    std::uint32_t len = 0;
    StackAddress from;
    ASSERT_EQ(udpReceive(dual, &data, &len, &from), 3);
    EXPECT_EQ(from.family, 4);
    EXPECT_EQ(Bytes(from.address, from.address + 4), (Bytes{127, 0, 0, 1}));
    EXPECT_EQ(from.port, peer.port());
    // Sending a family-4 record on the dual-stack socket goes out as ::FFFF:127.0.0.1.
    const StackAddress to = ipv4Address(127, 0, 0, 1, v4Port);
    ASSERT_EQ(udpSendTo(dual, "hey", 3, &to, 0), 3);
    ASSERT_TRUE(waitFor(datagrams, 2));
    ASSERT_EQ(udpReceive(v4, &data, &len, &from), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 3), "hey");
    EXPECT_EQ(from.family, 4);
    EXPECT_EQ(from.port, dualPort);
    EXPECT_EQ(udpSendTo(v6only, "x", 1, &to, 0), kUdpInvalid);
    EXPECT_EQ(udpSendTo(v4, "x", 1, &to, 1), kUdpInvalid);  // flags must be 0
}

TEST_F(UdpLayer, RingHoldsTenFullDatagramsThenDropsAndTruncatesAt1500) {
    std::uint16_t port = 0;
    const std::int32_t slot = openFree(4, port);
    ASSERT_GE(slot, 0);
    UdpPeer peer;
    ASSERT_TRUE(peer.bound());
    for (int i = 0; i < 10; ++i) {
        Bytes d(1500, static_cast<std::uint8_t>(i));
        peer.sendTo(port, d);
        ASSERT_TRUE(waitFor(datagrams, i + 1));
    }
    EXPECT_EQ(drops.load(), 0);
    peer.sendTo(port, Bytes(1500, 0xEE));
    ASSERT_TRUE(waitFor(drops, 1));
    const std::uint8_t* data = nullptr;
    std::uint32_t len = 0;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(udpReceive(slot, &data, &len, nullptr), 1500);
        EXPECT_EQ(data[0], i);
        EXPECT_EQ(data[1499], i);
    }
    EXPECT_EQ(udpReceive(slot, &data, &len, nullptr), kUdpNothing);
    EXPECT_EQ(udpReceive(slot, &data, &len, nullptr), kUdpNothing);
    peer.sendTo(port, Bytes(2000, 0x11));
    ASSERT_TRUE(waitFor(datagrams, 11));
    EXPECT_EQ(udpReceive(slot, &data, &len, nullptr), 1500);
}

}  // namespace
}  // namespace nw::rtpmidi
