// The whole stack started on a free control port P (data port P + 1) with the
// loopback-peers interface list and a manual clock, and a peer on 127.0.0.1 on
// another free pair. Received MIDI and session events are collected for the test.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "midi/rtpmidi/AppleMidiSession.h"
#include "midi/rtpmidi/RtpMidiEntry.h"
#include "midi/rtpmidi/StackPlatform.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "platform/clock/Clock.h"
#include "support/UdpPeer.h"
#include "support/UdpPortPair.h"

namespace nw::rtpmidi::testing {

struct Collected {
    std::mutex mutex;
    std::vector<Bytes> received;
    std::vector<std::int32_t> events;
    std::vector<std::uint32_t> eventTimes;
    int connects = 0, disconnects = 0;
};
inline Collected& collected() {
    static Collected c;
    return c;
}

class StackFixture : public ::testing::Test {
protected:
    static void onReceive(const std::uint8_t* b, std::uint32_t n) {
        std::lock_guard lock(collected().mutex);
        collected().received.emplace_back(b, b + n);
    }
    static void onNotice(bool connected) {
        std::lock_guard lock(collected().mutex);
        ++(connected ? collected().connects : collected().disconnects);
    }
    static void onEvent(std::int32_t, std::int32_t event) {
        std::lock_guard lock(collected().mutex);
        collected().events.push_back(event);
        collected().eventTimes.push_back(stackNowMs());
    }

    // The stack's and the peer's pairs (control port P, data port P + 1) are
    // the kernel's picks for each test, taken again when another binder got
    // one between pick and bind, so runs beside others, in this checkout or
    // another, never meet on a fixed number. The peer holds its pair while the
    // stack's is picked, so the two never overlap.
    void SetUp() override {
        peerPort_ = onFreeUdpPortPair(
            [&](std::uint16_t p) { return control.bind(p) && data.bind(static_cast<std::uint16_t>(p + 1)); });
        ASSERT_TRUE(peerPort_ != 0 && control.bound() && data.bound()) << "no free port pair for the peer";
        installLoopbackPeersInterfaces();
        rtpApiSetEventObserver(onEvent);
        stackPort_ = onFreeUdpPortPair([&](std::uint16_t p) { return (slot = rtpMidiStartOn(onReceive, p, onNotice)) >= 0; });
        ASSERT_NE(stackPort_, 0) << "no free port pair for the stack";
        ASSERT_EQ(slot, 0);
    }
    std::uint16_t stackPort() const { return stackPort_; }
    std::uint16_t peerPort() const { return peerPort_; }
    void TearDown() override {
        rtpMidiStop(slot);
        rtpApiSetEventObserver(nullptr);
        stackSetInterfaceSource(nullptr);
        std::lock_guard lock(collected().mutex);
        collected().received.clear();
        collected().events.clear();
        collected().eventTimes.clear();
        collected().connects = collected().disconnects = 0;
    }

    // Waits (real time) until `done` holds.
    template <typename F>
    static bool eventually(F done, int ms = 2000) {
        for (int i = 0; i < ms / 2; ++i) {
            if (done()) return true;
            stackSleepMs(2);
        }
        return done();
    }
    static bool hasEvent(std::int32_t e) {
        std::lock_guard lock(collected().mutex);
        for (auto x : collected().events) {
            if (x == e) return true;
        }
        return false;
    }
    static std::vector<Bytes> received() {
        std::lock_guard lock(collected().mutex);
        return collected().received;
    }

    // An AppleMIDI peer's invitation on both ports; answers the "OK"s.
    void inviteByIn(std::uint32_t ssrc = 0x0A0B0C0D) {
        control.sendTo(stackPort(), inPacket(7, ssrc));
        ASSERT_TRUE(control.receiveMatching([](const Bytes& b) { return isCommand(b, "OK"); }));
        data.sendTo(stackPort() + 1, inPacket(7, ssrc));
        ASSERT_TRUE(data.receiveMatching([](const Bytes& b) { return isCommand(b, "OK"); }));
        ASSERT_TRUE(eventually([] { return appleMidiState(0) == 2; }));
    }
    // Sends a "CK" so the receiver's clock estimate exists (sample 0).
    void syncClock() {
        std::uint32_t now = stackNowMs() * 10;
        data.sendTo(stackPort() + 1, ckPacket(0x0A0B0C0D, 0, now, 0, 0));
        ASSERT_TRUE(data.receiveMatching([](const Bytes& b) { return isCommand(b, "CK") && b[8] == 1; }));
    }
    // The next RTP packet the stack sends to the peer's data port.
    std::optional<Bytes> nextRtp(int ms = 1000) { return data.receiveMatching(isRtp, ms); }

    platform::ManualClock clock{1000.0};
    platform::ScopedClock scoped{clock};
    UdpPeer control, data;
    std::uint16_t stackPort_ = 0, peerPort_ = 0;
    std::int32_t slot = -1;
};

}  // namespace nw::rtpmidi::testing
