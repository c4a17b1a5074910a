// What leaves and what arrives on the wire: the command section the sender
// builds from the host's bytes (manual clock, datagrams captured at the
// peer), and the receiver's parse, playout times and System Exclusive forms.
#include <gtest/gtest.h>

#include <algorithm>

#include "midi/rtpmidi/RtpApiSession.h"
#include "midi/rtpmidi/RtpCore.h"
#include "support/StackFixture.h"

namespace nw::rtpmidi {
namespace {

using namespace testing;

class PacketAssembly : public StackFixture {
protected:
    void SetUp() override {
        StackFixture::SetUp();
        inviteByIn();
        syncClock();
        data.drain();
    }
    // Sends the byte groups (one call each), lets one send interval pass and
    // returns the payload of the packet that left.
    Bytes sendAndCapture(const std::vector<Bytes>& calls) {
        for (const auto& c : calls) rtpMidiSend(slot, c.data(), static_cast<std::uint32_t>(c.size()));
        clock.advance(0.004);
        auto p = nextRtp();
        EXPECT_TRUE(p);
        if (!p) return {};
        lastSequence = static_cast<std::uint16_t>(((*p)[2] << 8) | (*p)[3]);
        EXPECT_EQ((*p)[1] & 0x7F, 97);
        EXPECT_EQ(get32(*p, 8), 0x0A0B0C0Eu);  // the SSRC the "OK" gave
        return Bytes(p->begin() + 12, p->end());
    }
    std::uint32_t ownRtp() {
        std::uint32_t t = 0;
        rtpNow(appleMidiHandle(0), &t);
        return t;
    }
    void peerSends(const Bytes& payload) {
        data.sendTo(stackPort() + 1, rtpPacket(peerSequence++, ownRtp(), 0x0A0B0C0D, payload));
    }
    std::uint16_t lastSequence = 0;
    std::uint16_t peerSequence = 300;
};

TEST_F(PacketAssembly, FirstPacketHasNoJournalLaterOnesCarryItsHeaderAndRunningStatusSetsP) {
    EXPECT_EQ(sendAndCapture({{0x90, 0x3C, 0x64}}), (Bytes{0x24, 0x00, 0x90, 0x3C, 0x64}));
    const std::uint16_t first = lastSequence;
    const Bytes cp{static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first)};
    // The journal covers the first packet's note (channel 0, chapter N, one log).
    Bytes expected{0x74, 0x00, 0x90, 0x3E, 0x64, 0x20};
    expected.insert(expected.end(), cp.begin(), cp.end());
    expected.insert(expected.end(), {0x00, 0x07, 0x08, 0x81, 0xF1, 0x3C, 0x64});
    EXPECT_EQ(sendAndCapture({{0x3E, 0x64}}), expected);  // status implied by running status
    // Now both notes, the older one aged to S 1.
    expected = {0x64, 0x00, 0x90, 0x3C, 0x64, 0x20};
    expected.insert(expected.end(), cp.begin(), cp.end());
    expected.insert(expected.end(), {0x00, 0x09, 0x08, 0x82, 0xF1, 0xBC, 0x64, 0x3E, 0x64});
    EXPECT_EQ(sendAndCapture({{0x90, 0x3C, 0x64}}), expected);
    // "RS" acknowledges: the checkpoint moves past the acknowledged packet and
    // the history up to it is gone, so only the header is left.
    const std::uint16_t acked = lastSequence;
    Bytes rs{0xFF, 0xFF, 'R', 'S'};
    put32(rs, 0x0A0B0C0D);
    rs.insert(rs.end(), {static_cast<std::uint8_t>(lastSequence >> 8), static_cast<std::uint8_t>(lastSequence), 0, 0});
    control.sendTo(stackPort(), rs);
    stackSleepMs(30);
    const Bytes p = sendAndCapture({{0x80, 0x3C, 0x00}});
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[6] << 8 | p[7], static_cast<std::uint16_t>(acked + 1));
}

TEST_F(PacketAssembly, ListOfSixteenBytesTakesTheLongHeader) {
    const Bytes four{0x90, 0x3C, 0x64, 0x90, 0x3D, 0x64, 0x90, 0x3E, 0x64, 0x90, 0x3F, 0x64};
    const Bytes p = sendAndCapture({four});
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[0], 0xA0);
    EXPECT_EQ(p[1], 0x10);
    EXPECT_EQ(p.size(), 18u);
    const Bytes q = sendAndCapture({{0x90, 0x3C, 0x64, 0x90, 0x3D, 0x64, 0x90, 0x3E, 0x64, 0xC0, 0x05}});
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q[0], 0x6F);  // 15 bytes, journal follows
}

TEST_F(PacketAssembly, LongSysExTravelsAsSixtyFourByteSegments) {
    Bytes sysex{0xF0};
    for (int i = 0; i < 100; ++i) sysex.push_back(static_cast<std::uint8_t>(i));
    sysex.push_back(0xF7);
    const Bytes p = sendAndCapture({sysex});
    ASSERT_EQ(p.size(), 2u + 1 + 64 + 1 + 40);
    EXPECT_EQ((p[0] & 0x80), 0x80);  // two-byte header
    EXPECT_EQ(((p[0] & 0x0F) << 8) | p[1], 106);
    Bytes first{0x00, 0xF0};
    for (int i = 0; i < 62; ++i) first.push_back(static_cast<std::uint8_t>(i));
    first.push_back(0xF0);
    EXPECT_EQ(Bytes(p.begin() + 2, p.begin() + 67), first);
    EXPECT_EQ(p[67], 0x00);
    EXPECT_EQ(p[68], 0xF7);
    EXPECT_EQ(p[69], 62);
    EXPECT_EQ(p.back(), 0xF7);
}

TEST_F(PacketAssembly, RealTimeInsideSysExGoesFirstOrSplitsIt) {
    Bytes ten{0xF0}, rest;
    for (int i = 0; i < 10; ++i) ten.push_back(0x11);
    for (int i = 0; i < 10; ++i) rest.push_back(0x22);
    rest.push_back(0xF7);
    Bytes p = sendAndCapture({ten, {0xF8}, rest});
    ASSERT_EQ(p.size(), 2u + 2 + 1 + 22);  // first packet: no journal
    EXPECT_EQ(p[1], 25);
    EXPECT_EQ(p[3], 0xF8);  // queued at once, before the message it interrupted
    EXPECT_EQ(p[5], 0xF0);
    EXPECT_EQ(p.back(), 0xF7);

    Bytes twenty{0xF0};
    for (int i = 0; i < 20; ++i) twenty.push_back(0x33);
    p = sendAndCapture({twenty, {0xF8}, {0x44, 0xF7}});
    // F0 + 20 + F0, then F8, then F7 44 F7; the journal header follows.
    Bytes list{0x00, 0xF0};
    list.insert(list.end(), 20, 0x33);
    list.insert(list.end(), {0xF0, 0x00, 0xF8, 0x00, 0xF7, 0x44, 0xF7});
    ASSERT_GE(p.size(), 2 + list.size());
    EXPECT_EQ(Bytes(p.begin() + 2, p.begin() + 2 + static_cast<long>(list.size())), list);
}

TEST_F(PacketAssembly, StatusByteInsideSysExClosesItWithF5) {
    const Bytes p = sendAndCapture({{0xF0, 0x01, 0x02, 0x90, 0x3C, 0x64}});
    EXPECT_EQ(p, (Bytes{0x29, 0x00, 0xF0, 0x01, 0x02, 0xF5, 0x00, 0x90, 0x3C, 0x64}));
}

TEST_F(PacketAssembly, ReceivedRunningStatusListPlaysOutOneTickApart) {
    peerSends({0x27, 0x00, 0x90, 0x3C, 0x64, 0x01, 0x3E, 0x64});
    auto& r = api_detail::slotOfHandle(appleMidiHandle(0))->receiver;
    ASSERT_TRUE(eventually([&] { return msgRingCount(&r.delivery) == 2; }));
    const MidiMessage* a = msgRingAt(&r.delivery, 0);
    const MidiMessage* b = msgRingAt(&r.delivery, 1);
    EXPECT_EQ(b->time - a->time, 1);
    EXPECT_EQ(b->flag, 1);
    clock.advance(0.05);
    ASSERT_TRUE(eventually([&] { return received().size() == 2; }));
    EXPECT_EQ(received()[0], (Bytes{0x90, 0x3C, 0x64}));
    EXPECT_EQ(received()[1], (Bytes{0x90, 0x3E, 0x64}));
}

TEST_F(PacketAssembly, CommandWithoutStatusDropsTheWholePacket) {
    peerSends({0x27, 0x00, 0x3C, 0x64, 0x00, 0x90, 0x3E, 0x64});
    peerSends({0x28, 0x00, 0x90, 0x3E, 0x64, 0x00, 0xF0, 0x01, 0x02});  // a good note, then a SysEx never closed
    peerSends({0x03, 0x90, 0x40, 0x64});  // Z = 0: the first command has no delta
    clock.advance(0.05);
    ASSERT_TRUE(eventually([&] { return received().size() == 1; }));
    stackSleepMs(20);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0], (Bytes{0x90, 0x40, 0x64}));
}

TEST_F(PacketAssembly, SysExFormsReachTheHostAsAPlainByteStream) {
    const std::vector<std::pair<Bytes, Bytes>> forms = {
        {{0xF0, 0x01, 0x02, 0xF7}, {0xF0, 0x01, 0x02, 0xF7}},
        {{0xF0, 0x01, 0x02, 0xF0}, {0xF0, 0x01, 0x02}},
        {{0xF7, 0x01, 0x02, 0xF0}, {0x01, 0x02}},
        {{0xF7, 0x01, 0x02, 0xF7}, {0x01, 0x02, 0xF7}},
        {{0xF0, 0x01, 0xF5}, {0xF0, 0x01, 0xF7}},
        {{0xF7, 0x01, 0xF5}, {0x01, 0xF7}},
        {{0xF7, 0xF4}, {0xF7}},
        {{0xF4, 0x01, 0xF7}, {0xF4, 0x01}},
    };
    for (const auto& [wire, host] : forms) {
        Bytes payload{static_cast<std::uint8_t>(0x20 | (wire.size() + 1)), 0x00};
        payload.insert(payload.end(), wire.begin(), wire.end());
        peerSends(payload);
    }
    clock.advance(0.05);
    ASSERT_TRUE(eventually([&] { return received().size() == forms.size(); }));
    for (std::size_t i = 0; i < forms.size(); ++i) EXPECT_EQ(received()[i], forms[i].second) << i;
}

}  // namespace
}  // namespace nw::rtpmidi

namespace nw::rtpmidi {
namespace {

using namespace testing;

TEST_F(PacketAssembly, LostNoteOffTravelsInTheKeepAlivesJournalAndIsRebuilt) {
    // Sending: the keep-alive after a note-off carries it in chapter N (OFFBITS bit 60).
    sendAndCapture({{0x90, 0x3C, 0x64}});
    const std::uint16_t first = lastSequence;
    sendAndCapture({{0x80, 0x3C, 0x40}});
    clock.advance(0.25);
    auto keepAlive = nextRtp();
    ASSERT_TRUE(keepAlive);
    Bytes journal(keepAlive->begin() + 12, keepAlive->end());
    EXPECT_EQ(journal, (Bytes{0x60, 0x20, static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first),
                              0x00, 0x06, 0x08, 0x00, 0x77, 0x08}));
    // Receiving: the peer's note-on arrives, its note-off packet is lost, and
    // that keep-alive (checkpoint at the lost packet) follows.
    peerSends({0x24, 0x00, 0x90, 0x3C, 0x64});
    const std::uint16_t lost = peerSequence++;
    journal[2] = static_cast<std::uint8_t>(lost >> 8);
    journal[3] = static_cast<std::uint8_t>(lost);
    peerSends(journal);
    // Both plays are queued before the clock moves on to their playout time.
    auto& r = api_detail::slotOfHandle(appleMidiHandle(0))->receiver;
    ASSERT_TRUE(eventually([&] { return msgRingCount(&r.delivery) == 2; }));
    clock.advance(0.05);
    ASSERT_TRUE(eventually([&] { return received().size() == 2; }));
    EXPECT_EQ(received()[0], (Bytes{0x90, 0x3C, 0x64}));
    EXPECT_EQ(received()[1], (Bytes{0x80, 0x3C, 0x00}));
    std::lock_guard lock(collected().mutex);
    EXPECT_NE(std::find(collected().events.begin(), collected().events.end(), kEventJournalApplied),
              collected().events.end());
}

}  // namespace
}  // namespace nw::rtpmidi
