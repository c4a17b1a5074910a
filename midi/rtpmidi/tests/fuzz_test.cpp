// Hostile datagrams: 20 000 seeded mutations of valid control packets, RTP-MIDI
// packets and RTCP compounds (and random bytes), sent to both ports of a
// listening slot, an open AppleMIDI session and an open vendor session, and
// fed straight into the header and list parsers. Run under the sanitizers,
// any read past a datagram's end is a failure; afterwards a session must
// still carry a note each way.
#include <gtest/gtest.h>

#include <random>

#include "midi/rtpmidi/RtpApiSession.h"
#include "midi/rtpmidi/RtpCore.h"
#include "support/StackFixture.h"

namespace nw::rtpmidi {
namespace {

using namespace testing;

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : rng_(seed) {}
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }
    Bytes random(std::size_t maxLength) {
        Bytes b(below(static_cast<std::uint32_t>(maxLength + 1)));
        for (auto& x : b) x = static_cast<std::uint8_t>(rng_());
        return b;
    }
    Bytes mutate(Bytes b) {
        if (below(10) == 0) return random(80);
        const std::uint32_t ops = 1 + below(4);
        for (std::uint32_t i = 0; i < ops; ++i) {
            switch (below(6)) {
                case 0:
                    if (!b.empty()) b[below(static_cast<std::uint32_t>(b.size()))] ^= static_cast<std::uint8_t>(1u << below(8));
                    break;
                case 1:
                    if (!b.empty()) b[below(static_cast<std::uint32_t>(b.size()))] = static_cast<std::uint8_t>(rng_());
                    break;
                case 2: b.resize(below(static_cast<std::uint32_t>(b.size() + 1))); break;
                case 3: {
                    const Bytes more = random(24);
                    b.insert(b.end(), more.begin(), more.end());
                    break;
                }
                case 4:
                    if (!b.empty()) b[below(static_cast<std::uint32_t>(b.size()))] = below(2) ? 0xFF : 0x00;
                    break;
                default:
                    if (b.size() > 13) b[12 + below(2)] = static_cast<std::uint8_t>(rng_());  // section header
            }
        }
        return b;
    }

private:
    std::mt19937 rng_;
};

Bytes by(std::size_t length) {
    Bytes b{0xFF, 0xFF, 'B', 'Y'};
    put32(b, 2);
    put32(b, 0);
    put32(b, 0x0A0B0C0D);
    b.resize(length, 0);
    return b;
}

std::vector<Bytes> controlTemplates() {
    Bytes rs{0xFF, 0xFF, 'R', 'S'};
    put32(rs, 0x0A0B0C0D);
    rs.insert(rs.end(), {0x01, 0x02, 0, 0});
    Bytes ok = inPacket(3, 4);
    ok[2] = 'O';
    ok[3] = 'K';
    return {inPacket(7, 0x0A0B0C0D), ok, kiPacket("KI", 10), kiPacket("KO", 0), by(16), by(24),
            ckPacket(0x0A0B0C0D, 0, 1, 2, 3), ckPacket(0x0A0B0C0D, 1, 1, 2, 3), rs};
}

std::vector<Bytes> rtpTemplates() {
    Bytes sysex{0xA0, 0x0D, 0x00, 0xF0, 0x01, 0x02, 0x03, 0xF7, 0x00, 0xF7, 0x04, 0x05, 0xF0, 0x00, 0xF8};
    Bytes journal{0x64, 0x00, 0x90, 0x3C, 0x64, 0xC0, 0x12, 0x34, 0x40, 0x05, 0x60, 0x00, 0x05};
    return {rtpPacket(1, 100, 0x0A0B0C0D, {0x24, 0x00, 0x90, 0x3C, 0x64}),
            rtpPacket(2, 100, 0x0A0B0C0D, {0x27, 0x00, 0x90, 0x3C, 0x64, 0x01, 0x3E, 0x64}),
            rtpPacket(3, 100, 0x0A0B0C0D, sysex), rtpPacket(4, 100, 0x0A0B0C0D, journal),
            rtpPacket(5, 100, 0x0A0B0C0D, {0x03, 0xF4, 0x01, 0xF7})};
}

std::vector<Bytes> rtcpTemplates() {
    Bytes sr{0x81, 200, 0, 12};
    put32(sr, 0x0A0B0C0D);
    for (int i = 0; i < 5; ++i) put32(sr, static_cast<std::uint32_t>(i));
    for (int i = 0; i < 6; ++i) put32(sr, i == 0 ? 0x0A0B0C0E : 0);
    Bytes sdes{0x81, 202, 0, 3};
    put32(sdes, 0x0A0B0C0D);
    sdes.insert(sdes.end(), {1, 2, 'a', 'b'});
    Bytes bye{0x81, 203, 0, 1};
    put32(bye, 0x0A0B0C0D);
    Bytes app{0x80, 204, 0, 2};
    put32(app, 0x0A0B0C0D);
    app.insert(app.end(), {'N', 'W', 'A', 'P'});
    Bytes compound = sr;
    compound.insert(compound.end(), sdes.begin(), sdes.end());
    compound.insert(compound.end(), app.begin(), app.end());
    compound.insert(compound.end(), bye.begin(), bye.end());
    Bytes rr{0x80, 201, 0, 1};
    put32(rr, 0x0A0B0C0D);
    return {sr, compound, rr};
}

class Fuzz : public StackFixture {
protected:
    // Sends `count` mutations to both ports of the stack from the peer's ports.
    void blast(Mutator& m, const std::vector<Bytes>& control, const std::vector<Bytes>& dataTemplates, int count) {
        for (int i = 0; i < count; ++i) {
            if (i % 2 == 0) {
                this->control.sendTo(stackPort(), m.mutate(control[m.below(static_cast<std::uint32_t>(control.size()))]));
            } else {
                data.sendTo(stackPort() + 1,
                            m.mutate(dataTemplates[m.below(static_cast<std::uint32_t>(dataTemplates.size()))]));
            }
            if (i % 64 == 63) {
                clock.advance(0.001);
                stackSleepMs(2);
                this->control.drain();
                data.drain();
            }
        }
        stackSleepMs(50);
    }
    void endSession() {
        rtpMidiEndSession(slot);
        ASSERT_TRUE(eventually([] { return appleMidiState(0) == 1; }));
        control.drain();
        data.drain();
    }
};

TEST_F(Fuzz, MutatedDatagramsOnEveryPortAndStateLeaveTheStackWorking) {
    Mutator m(0x5eed);
    std::vector<Bytes> data = rtpTemplates();
    const auto ctl = controlTemplates();
    data.insert(data.end(), ctl.begin(), ctl.end());
    std::vector<Bytes> control = ctl;
    const auto rtcp = rtcpTemplates();
    control.insert(control.end(), rtcp.begin(), rtcp.end());

    blast(m, control, data, 3000);  // listening (mutations may open sessions: fine)
    if (appleMidiState(0) == 2) endSession();

    inviteByIn();
    syncClock();
    blast(m, control, data, 3000);  // open AppleMIDI session
    if (appleMidiState(0) == 2) endSession();

    this->control.sendTo(stackPort(), kiPacket("KI", 10));
    ASSERT_TRUE(eventually([] { return appleMidiState(0) == 2; }));
    blast(m, control, data, 3000);  // open vendor session
    if (appleMidiState(0) == 2) endSession();

    // Straight into the parsers, with buffers exactly as long as the datagram.
    static api_detail::Slot parserSlot;
    auto& r = parserSlot.receiver;
    msgRingInit(&r.delivery, r.deliveryRecords, api_detail::kDeliveryRecords);
    byteRingInit(&r.sysex, r.sysexData, api_detail::kSysExRingBytes);
    byteRingInit(&r.mtc, r.mtcData, api_detail::kSmallRingBytes);
    byteRingInit(&r.f4f5, r.f4f5Data, api_detail::kSmallRingBytes);
    r.state = 1;
    const auto packets = rtpTemplates();
    for (int i = 0; i < 11000; ++i) {
        const Bytes b = m.mutate(packets[m.below(static_cast<std::uint32_t>(packets.size()))]);
        std::vector<std::uint8_t> exact(b);
        exact.shrink_to_fit();
        api_detail::SectionHeader h;
        const std::int32_t rc = api_detail::parseHeader(exact.data(), static_cast<std::uint32_t>(exact.size()), &h);
        if (rc == 0) {
            ASSERT_LE(h.listOffset + h.len, exact.size());
        }
        api_detail::receivePacket(parserSlot, exact.data(), static_cast<std::uint32_t>(exact.size()), 0,
                                         static_cast<std::uint16_t>(i));
        if (msgRingCount(&r.delivery) > 900) msgRingClear(&r.delivery);
    }
    msgRingClear(&r.delivery);
    EXPECT_EQ(byteRingUsed(&r.sysex), 0u);  // every message's bytes went back

    // Still working: a fresh session carries a note each way.
    {
        std::lock_guard lock(collected().mutex);
        collected().received.clear();
    }
    inviteByIn(0x0A0B0C0D);
    syncClock();
    std::uint32_t now = 0;
    rtpNow(appleMidiHandle(0), &now);
    this->data.sendTo(stackPort() + 1, rtpPacket(40000, now, 0x0A0B0C0D, {0x24, 0x00, 0x90, 0x3C, 0x64}));
    clock.advance(0.05);
    ASSERT_TRUE(eventually([] {
        for (const auto& b : received()) {
            if (b == Bytes{0x90, 0x3C, 0x64}) return true;
        }
        return false;
    }));
    const Bytes note{0x90, 0x40, 0x64};
    rtpMidiSend(slot, note.data(), 3);
    clock.advance(0.005);
    auto p = this->data.receiveMatching([](const Bytes& b) {
        return isRtp(b) && b.size() >= 17 && b[14] == 0x90 && b[15] == 0x40 && b[16] == 0x64;
    });
    EXPECT_TRUE(p);
}

}  // namespace
}  // namespace nw::rtpmidi
