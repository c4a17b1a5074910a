// Once a session is open the stack's four threads allocate nothing: operator
// new is counted per thread name while the session carries MIDI both ways,
// clock syncs and feedback (the host's receive callback allocates nothing).
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "midi/rtpmidi/AppleMidiSession.h"
#include "midi/rtpmidi/RtpCore.h"
#include "midi/rtpmidi/RtpMidiEntry.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "../support/UdpPeer.h"

namespace {
std::atomic<bool> gArmed{false};
std::atomic<int> gStackAllocations{0};

bool onStackThread() {
    char name[17] = {};
    prctl(PR_GET_NAME, name, 0, 0, 0);
    return std::strncmp(name, "rtp-", 4) == 0;
}
void count() {
    if (gArmed.load(std::memory_order_relaxed) && onStackThread()) gStackAllocations.fetch_add(1);
}
}  // namespace

void* operator new(std::size_t n) {
    count();
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    count();
    return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace nw::rtpmidi {
namespace {

using namespace testing;

std::atomic<int> gReceived{0};
void onReceive(const std::uint8_t*, std::uint32_t) { gReceived.fetch_add(1); }

TEST(StackAllocation, OpenSessionAllocatesNothingOnTheStackThreads) {
    installLoopbackPeersInterfaces();
    ASSERT_EQ(rtpMidiStartOn(onReceive, 7950, nullptr), 0);
    UdpPeer control(7960), data(7961);
    control.sendTo(7950, inPacket(7, 99));
    ASSERT_TRUE(control.receive());
    data.sendTo(7951, inPacket(7, 99));
    ASSERT_TRUE(data.receive());
    for (int i = 0; i < 500 && appleMidiState(0) != 2; ++i) stackSleepMs(2);
    ASSERT_EQ(appleMidiState(0), 2);
    stackSleepMs(20);

    gArmed = true;
    std::uint32_t now = 0;
    rtpNow(appleMidiHandle(0), &now);
    data.sendTo(7951, ckPacket(99, 0, now, 0, 0));
    const std::uint8_t note[] = {0x90, 0x3C, 0x64};
    Bytes sysex{0xF0};
    sysex.insert(sysex.end(), 150, 0x22);
    sysex.push_back(0xF7);
    for (std::uint16_t i = 0; i < 50; ++i) {
        rtpNow(appleMidiHandle(0), &now);
        data.sendTo(7951, rtpPacket(static_cast<std::uint16_t>(100 + i), now, 99, {0x24, 0x00, 0x90, 0x3C, 0x64}));
        rtpMidiSend(0, note, 3);
        if (i % 10 == 0) rtpMidiSend(0, sysex.data(), static_cast<std::uint32_t>(sysex.size()));
        stackSleepMs(5);
    }
    stackSleepMs(200);
    gArmed = false;
    EXPECT_GT(gReceived.load(), 40);
    int rtpSeen = 0;
    while (auto d = data.receive(0)) rtpSeen += isRtp(*d);
    EXPECT_GT(rtpSeen, 10);
    EXPECT_EQ(gStackAllocations.load(), 0);
    rtpMidiStop(0);
    stackSetInterfaceSource(nullptr);
}

}  // namespace
}  // namespace nw::rtpmidi
