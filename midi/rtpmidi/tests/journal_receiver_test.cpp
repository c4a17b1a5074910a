// The receiving side of the recovery journal, with crafted packets: which
// packets are taken, dropped or repaired, what the repairs inject ahead of the
// packet's own commands, and the events each case raises.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/FieldPacker.h"
#include "midi/rtpmidi/RtpApiSession.h"

namespace nw::rtpmidi {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A receiver block fed straight from the command thread's side.
struct Receiver {
    explicit Receiver(bool vendor) {
        auto& r = slot->receiver;
        msgRingInit(&r.delivery, r.deliveryRecords, api_detail::kDeliveryRecords);
        byteRingInit(&r.sysex, r.sysexData, api_detail::kSysExRingBytes);
        byteRingInit(&r.mtc, r.mtcData, api_detail::kSmallRingBytes);
        byteRingInit(&r.f4f5, r.f4f5Data, api_detail::kSmallRingBytes);
        journalReceiverInit(&r.journal, vendor, vendor);
        r.state = 1;
        slot->clockRate = 10000;
        slot->eventCallback = [](std::int32_t, std::int32_t e, void* user) {
            static_cast<Receiver*>(user)->events.push_back(e);
        };
        slot->eventUser = this;
    }
    // A packet with one note-on 90 40 50 as its own command, then the journal (if any).
    std::int32_t feed(std::uint16_t seq, const Bytes& journal = {}) { return feedList(seq, {0x90, 0x40, 0x50}, journal); }
    // A packet with one command of its own (fewer than 15 bytes).
    std::int32_t feedList(std::uint16_t seq, const Bytes& command, const Bytes& journal) {
        Bytes p(12, 0);
        p[0] = 0x80;
        p[1] = 97;
        p.push_back(static_cast<std::uint8_t>((journal.empty() ? 0x20 : 0x60) | (command.size() + 1)));
        p.push_back(0x00);
        p.insert(p.end(), command.begin(), command.end());
        p.insert(p.end(), journal.begin(), journal.end());
        return api_detail::receivePacket(*slot, p.data(), static_cast<std::uint32_t>(p.size()), 0, seq);
    }
    // The delivery queue's messages as hex, emptied.
    std::vector<std::string> drain() {
        std::vector<std::string> out;
        auto& r = slot->receiver;
        while (MidiMessage* m = msgRingPeek(&r.delivery)) {
            std::string s;
            char buf[4];
            for (std::uint64_t i = 0; i < m->length; ++i) {
                std::snprintf(buf, sizeof buf, "%s%02x", i == 0 ? "" : " ", midiMsgByteAt(m, i));
                s += buf;
            }
            out.push_back(s);
            journalReceiverAfterDelivery(&r.journal, m);
            msgRingDrop(&r.delivery);
        }
        return out;
    }
    std::unique_ptr<api_detail::Slot> slot = std::make_unique<api_detail::Slot>();
    std::vector<std::int32_t> events;
};

using Strings = std::vector<std::string>;
using Events = std::vector<std::int32_t>;

Bytes journal(std::uint16_t checkpoint, std::initializer_list<std::uint8_t> channels, std::uint8_t header = 0x20) {
    Bytes j{header, static_cast<std::uint8_t>(checkpoint >> 8), static_cast<std::uint8_t>(checkpoint)};
    j.insert(j.end(), channels);
    return j;
}

const std::initializer_list<std::uint8_t> kNote60On = {0x00, 0x07, 0x08, 0x81, 0xF1, 0x3C, 0x64};

TEST(JournalReceiver, LossesAreRepairedOnlyWhenTheJournalCoversThem) {
    struct Case {
        const char* name;
        Bytes last;  // journal of packet 13
        std::int32_t rc;
        Strings delivered;
        Events events;
    };
    const std::vector<Case> cases = {
        {"no journal", {}, 0, {"90 40 50"}, {kEventLossNotRepaired}},
        {"S 1: the lost packet changed nothing", journal(12, kNote60On, 0xA0), 0, {"90 40 50"}, {}},
        {"checkpoint 12 covers 12", journal(12, kNote60On), 0, {"90 3c 64", "90 40 50"}, {kEventJournalApplied}},
        {"checkpoint 5 still covers it", journal(5, kNote60On), 0, {"90 3c 64", "90 40 50"}, {kEventJournalApplied}},
        {"checkpoint 13 leaves 12 uncovered", journal(13, kNote60On), 0, {"90 40 50"}, {kEventLossNotRepaired}},
        {"checkpoint 14 is after the packet", journal(14, kNote60On), kApiMalformed, {}, {}},
    };
    for (const Case& c : cases) {
        Receiver r(false);
        ASSERT_EQ(r.feed(10), 0);
        ASSERT_EQ(r.feed(11), 0);
        r.drain();
        EXPECT_EQ(r.feed(13, c.last), c.rc) << c.name;
        EXPECT_EQ(r.drain(), c.delivered) << c.name;
        EXPECT_EQ(r.events, c.events) << c.name;
    }
}

TEST(JournalReceiver, OldDuplicateAndBackwardCheckpointPacketsAreDropped) {
    Receiver r(false);
    ASSERT_EQ(r.feed(200), 0);
    ASSERT_EQ(r.feed(201, journal(195, {0x00, 0x05, 0x10, 0x00, 0x40}, 0xA0)), 0);  // in order: checkpoint 195
    r.drain();
    EXPECT_EQ(r.feed(201), kApiMalformed);  // duplicate: silently
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(r.feed(51), kApiMalformed);  // 150 behind
    EXPECT_EQ(r.events, Events{kEventSequenceJump});
    r.events.clear();
    // Checkpoint 190 is older than the 195 already seen.
    EXPECT_EQ(r.feed(203, journal(190, kNote60On)), kApiMalformed);
    EXPECT_TRUE(r.drain().empty());
    EXPECT_TRUE(r.events.empty());
    // A packet 13 later with no journal: loss reported, packet taken.
    EXPECT_EQ(r.feed(214), 0);
    EXPECT_EQ(r.drain(), Strings{"90 40 50"});
    EXPECT_EQ(r.events, Events{kEventLossNotRepaired});
}

// Channel 0, chapter C: bank select MSB 3 and LSB 4 with no program change after them.
const std::initializer_list<std::uint8_t> kPendingBank34 = {0x00, 0x08, 0x40, 0x01, 0x00, 0x03, 0x20, 0x04};

TEST(JournalReceiver, ChaptersInjectWhatTheReceiverMissed) {
    struct Case {
        const char* name;
        bool vendor;
        Bytes before;  // delivered as packet 11's journal-free content is always 90 40 50; these are prior repairs
        Bytes journal13;
        Strings delivered;
        Events events;
    };
    // Packet 11 carries its note; the prior state comes from packet 11's journal applied as the first packet.
    const std::vector<Case> cases = {
        {"controller held with the same value", false, journal(1, {0x00, 0x06, 0x40, 0x00, 0x07, 0x5A}),
         journal(12, {0x00, 0x06, 0x40, 0x00, 0x07, 0x5A}), {"90 40 50"}, {kEventJournalApplied}},
        {"controller held with another value", false, journal(1, {0x00, 0x06, 0x40, 0x00, 0x07, 0x50}),
         journal(12, {0x00, 0x06, 0x40, 0x00, 0x07, 0x5A}), {"b0 07 5a", "90 40 50"}, {kEventJournalApplied}},
        {"pitch bend never received", false, {}, journal(12, {0x00, 0x05, 0x10, 0x00, 0x40}),
         {"e0 00 40", "90 40 50"}, {kEventJournalApplied}},
        {"note switched off in the lost packet", false, journal(1, kNote60On),
         journal(12, {0x00, 0x06, 0x08, 0x00, 0x77, 0x08}), {"80 3c 00", "90 40 50"}, {kEventJournalApplied}},
        {"program with a new bank", false, journal(1, {0x18, 0x06, 0x80, 0x05, 0x00, 0x00}),
         journal(12, {0x18, 0x06, 0x80, 0x05, 0x81, 0x02}), {"b3 00 01", "b3 20 02", "c3 05", "90 40 50"},
         {kEventJournalApplied}},
        {"same program, same bank", false, journal(1, {0x18, 0x06, 0x80, 0x05, 0x81, 0x02}),
         journal(12, {0x18, 0x06, 0x80, 0x05, 0x81, 0x02}), {"90 40 50"}, {kEventJournalApplied}},
        {"bank select awaiting its program, missed", false, {}, journal(12, kPendingBank34),
         {"b0 00 03", "b0 20 04", "90 40 50"}, {kEventJournalApplied}},
        {"bank select awaiting its program, held", false, journal(1, kPendingBank34), journal(12, kPendingBank34),
         {"90 40 50"}, {kEventJournalApplied}},
        {"bank select awaiting its program, held with another LSB", false, journal(1, kPendingBank34),
         journal(12, {0x00, 0x08, 0x40, 0x01, 0x00, 0x03, 0x20, 0x05}), {"b0 20 05", "90 40 50"},
         {kEventJournalApplied}},
        {"controller log with A 1 is not supported", false, {}, journal(12, {0x00, 0x06, 0x40, 0x00, 0x07, 0xDA}),
         {"90 40 50"}, {kEventLossNotRepaired}},
        {"chapter C under H 1 is not supported", false, {}, journal(12, {0x04, 0x06, 0x40, 0x00, 0x07, 0x5A}),
         {"90 40 50"}, {kEventLossNotRepaired}},
        {"AppleMIDI: a 3-byte Q ahead of the channel journal", false, {},
         journal(12, {0x10, 0x05, 0x10, 0x00, 0x60, 0x00, 0x06, 0x40, 0x00, 0x07, 0x5A}, 0x60),
         {"b0 07 5a", "90 40 50"}, {kEventJournalApplied}},
        {"channel journal longer than the packet", false, {}, journal(12, {0x00, 0x09, 0x40, 0x00, 0x07, 0x5A}), {},
         {}},
        {"system chapters running past the system journal", true, {},
         journal(12, {0x10, 0x03, 0x10, 0x00, 0x60}, 0x40), {}, {}},
        {"N logs and OFFBITS running past the chapter", false, {}, journal(12, {0x00, 0x07, 0x08, 0x01, 0x77, 0x3C, 0x64}),
         {}, {}},
    };
    for (const Case& c : cases) {
        Receiver r(c.vendor);
        ASSERT_EQ(r.feed(11, c.before.empty() ? Bytes{} : c.before), 0) << c.name;
        r.drain();
        r.events.clear();
        const std::int32_t rc = r.feed(13, c.journal13);
        EXPECT_EQ(rc, c.delivered.empty() ? kApiMalformed : 0) << c.name;
        EXPECT_EQ(r.drain(), c.delivered) << c.name;
        EXPECT_EQ(r.events, c.events) << c.name;
    }
}

TEST(JournalReceiver, FirstPacketJournalSetsTheStateBeforeItsCommands) {
    Receiver r(false);
    ASSERT_EQ(r.feed(500, journal(490, {0x18, 0x06, 0x80, 0x05, 0x00, 0x00})), 0);
    EXPECT_EQ(r.drain(), (Strings{"c3 05", "90 40 50"}));
    EXPECT_EQ(r.events, Events{kEventJournalApplied});
}

TEST(JournalReceiver, NotesStillOnAreReplayedAfterTheFirstRepairOfTheChapter) {
    Receiver r(false);
    // 3C and 3E on with velocity 100 (from a first packet's journal).
    ASSERT_EQ(r.feed(11, journal(1, {0x00, 0x09, 0x08, 0x82, 0xF1, 0x3C, 0x64, 0x3E, 0x64})), 0);
    r.drain();
    // The lost packet struck 3C again at 90; 3E follows it in the chapter and is struck again.
    ASSERT_EQ(r.feed(13, journal(12, {0x00, 0x09, 0x08, 0x82, 0xF1, 0x3C, 0x5A, 0x3E, 0x64})), 0);
    EXPECT_EQ(r.drain(), (Strings{"80 3c 00", "90 3c 5a", "80 3e 00", "90 3e 64", "90 40 50"}));
}


// Chapter X after the loss of packet 12, which held F0 7D 01 02 F7; packet 11
// held F0 7D 01 01 F7 (each journal log below is S 0, C 1, D 1, L 1, STA 3).
TEST(JournalReceiver, ChapterXDeliversAMissedSysExOnceAheadOfThePacket) {
    const Bytes held = {0xF0, 0x7D, 0x01, 0x01, 0xF7};
    const Bytes both = {0x40, 0x00, 0x0B, 0x04, 0x0C, 0x2F, 0x00, 0x7D, 0x01, 0x81, 0x2F, 0x01, 0x7D, 0x01, 0x82};
    struct Case {
        const char* name;
        bool vendor;
        bool deliverHeld;  // packet 11's message delivered before packet 13 arrives
        Bytes journal13;
        std::int32_t rc;
        Strings delivered;
        Events events;
    };
    const std::vector<Case> cases = {
        {"the receiver holds the first", true, true, both, 0, {"f0 7d 01 02 f7", "90 40 50"}, {kEventJournalApplied}},
        {"the first still waits for delivery", true, false, both, 0,
         {"f0 7d 01 01 f7", "f0 7d 01 02 f7", "90 40 50"}, {kEventJournalApplied}},
        {"DATA runs past the chapter", true, true, {0x40, 0x00, 0x0B, 0x04, 0x06, 0x2F, 0x00, 0x7D, 0x01}, kApiMalformed,
         {}, {}},
        {"a log with TCOUNT is not supported", true, true, {0x40, 0x00, 0x0B, 0x04, 0x06, 0x6F, 0x00, 0x00, 0xFD}, 0,
         {"90 40 50"}, {kEventLossNotRepaired}},
        {"AppleMIDI sessions ignore the chapter", false, true, both, 0, {"90 40 50"}, {kEventJournalApplied}},
    };
    for (const Case& c : cases) {
        Receiver r(c.vendor);
        ASSERT_EQ(r.feed(10), 0);
        r.drain();
        ASSERT_EQ(r.feedList(11, held, {}), 0);
        Strings first;
        if (c.deliverHeld) first = r.drain();
        r.events.clear();
        EXPECT_EQ(r.feedList(13, {0x90, 0x40, 0x50}, c.journal13), c.rc) << c.name;
        Strings got = r.drain();
        if (c.deliverHeld) {
            EXPECT_EQ(first, Strings{"f0 7d 01 01 f7"}) << c.name;
        }
        EXPECT_EQ(got, c.delivered) << c.name;
        EXPECT_EQ(r.events, c.events) << c.name;
        if (c.rc != 0) continue;
        // The same journal once more after the loss of 14: nothing is delivered twice.
        r.events.clear();
        EXPECT_EQ(r.feedList(15, {0x90, 0x40, 0x50}, c.journal13), 0) << c.name;
        EXPECT_EQ(r.drain(), Strings{"90 40 50"}) << c.name;
    }
}

// Journals holding every chapter, from which the fuzz test mutates.
std::vector<Bytes> fuzzTemplates() {
    return {
        // Channel 0: P, C (two logs), M, W, N (two logs and OFFBITS), E, T, A.
        {0x20, 0, 0, 0x00, 0x1E, 0xFF, 0x05, 0x81, 0x02, 0x01, 0x07, 0x5A, 0x0A, 0x40, 0x40, 0x03, 0x00,
         0x00, 0x40, 0x02, 0x77, 0x3C, 0x64, 0x3E, 0x64, 0x08, 0x00, 0x3C, 0x40, 0x01, 0x00, 0x3C, 0x10},
        // 128 note logs: LEN 127, LOW 15, HIGH 0.
        [] {
            Bytes j{0x20, 0, 0, 0x01, 0x05, 0x08, 0x7F, 0xF0};
            for (int n = 0; n < 128; ++n) j.insert(j.end(), {static_cast<std::uint8_t>(n), 0x40});
            j[3] = static_cast<std::uint8_t>(((j.size() - 3) >> 8) & 3);
            j[4] = static_cast<std::uint8_t>((j.size() - 3) & 0xFF);
            return j;
        }(),
        // System journal: D (B, J log, Y log), V, Q with TIMETOOLS, F with COMPLETE and PARTIAL, X with FIRST and DATA;
        // then channel 1 with C.
        {0x60, 0, 0, 0x7C, 0x1D, 0x4A, 0x01, 0x00, 0x02, 0x01, 0x01, 0x18, 0x00, 0x60, 0x01, 0x02, 0x03,
         0x60, 0, 0, 0, 1, 0, 0, 0, 2, 0x3F, 0x05, 0x82, 0x01, 0x7D, 0x81, 0x08, 0x06, 0x40, 0x00, 0x07, 0x50},
        // System journal with X alone: a complete message, then a first segment with FIRST.
        {0x40, 0, 0, 0x04, 0x0C, 0x2F, 0x00, 0x7D, 0x01, 0x82, 0x3C, 0x01, 0x04, 0x05, 0x86},
    };
}

TEST(JournalReceiver, MutatedJournalsAreDroppedOrTakenAndOnlyWellFormedMidiIsQueued) {
    std::mt19937 rng(20261227);
    const auto templates = fuzzTemplates();
    for (const bool isVendor : {false, true}) {
        for (const Bytes& t : templates) {  // unmutated, each is walked whole and applied
            Receiver r(isVendor);
            ASSERT_EQ(r.feed(1), 0);
            Bytes j = t;
            j[2] = 2;
            ASSERT_EQ(r.feed(3, j), 0) << (&t - templates.data()) << (isVendor ? " vendor" : " AppleMIDI");
            EXPECT_FALSE(r.drain().empty());
            ASSERT_FALSE(r.events.empty());
            EXPECT_EQ(r.events.back(), isVendor && t[0] == 0x60 ? kEventLossNotRepaired : kEventJournalApplied);
        }
    }
    Receiver vendor(true), apple(false);
    std::uint16_t seq = 1;
    for (int i = 0; i < 100000; ++i) {
        Receiver& r = (i & 1) != 0 ? vendor : apple;
        Bytes j = templates[rng() % templates.size()];
        const auto checkpoint = static_cast<std::uint16_t>(seq + 1);
        j[1] = static_cast<std::uint8_t>(checkpoint >> 8);
        j[2] = static_cast<std::uint8_t>(checkpoint);
        switch (rng() % 4) {
            case 0: j.resize(rng() % (j.size() + 1)); break;                    // cut short
            case 1: j.insert(j.end(), rng() % 8, static_cast<std::uint8_t>(rng())); break;  // run on
            default: break;
        }
        for (unsigned k = rng() % 4 + 1; k > 0 && !j.empty(); --k) {
            std::uint8_t& b = j[rng() % j.size()];
            b = (rng() % 2) != 0 ? static_cast<std::uint8_t>(rng()) : static_cast<std::uint8_t>(b ^ (1u << (rng() % 8)));
        }
        ASSERT_EQ(r.feed(seq), 0);  // a valid packet, then one lost, so that the journal is walked
        const std::int32_t rc = r.feed(static_cast<std::uint16_t>(seq + 2), j);
        ASSERT_TRUE(rc == 0 || rc == kApiMalformed) << i << " rc " << rc;
        auto& ring = r.slot->receiver.delivery;
        while (MidiMessage* m = msgRingPeek(&ring)) {
            const std::uint8_t status = midiMsgByteAt(m, 0);
            ASSERT_GE(status, 0x80) << i;
            if (status < 0xF0) {
                ASSERT_EQ(m->length, midiLengthOf(status)) << i;
                for (std::uint64_t k = 1; k < m->length; ++k) ASSERT_LT(midiMsgByteAt(m, k), 0x80) << i;
            }
            journalReceiverAfterDelivery(&r.slot->receiver.journal, m);
            msgRingDrop(&ring);
        }
        seq = static_cast<std::uint16_t>(seq + 3);
    }
}

}  // namespace
}  // namespace nw::rtpmidi

namespace nw::rtpmidi {
namespace {

// The receiver's transport from the messages it was given, then packet 13's
// chapter Q after the loss of 12; what is injected ahead of the packet's note.
TEST(JournalReceiver, ChapterQBringsTheTransportToTheJournals) {
    struct Case {
        const char* name;
        Bytes before;  // real-time and song position messages received first
        Bytes q;       // the chapter
        Strings injected;
    };
    const std::vector<Case> cases = {
        // Clocks differ.
        {"running, journal 4 clocks ahead", {0xFA, 0xF8, 0xF2, 0x10, 0x00, 0xF8}, {0x70, 0x00, 0x64},
         {"f8", "f8", "f8", "f8"}},
        {"stopped, journal running ahead", {0xFA, 0xF8, 0xF2, 0x10, 0x00, 0xF8, 0xFC}, {0x70, 0x00, 0x64},
         {"fb", "f8", "f8", "f8", "f8"}},
        {"running, journal stopped ahead", {0xFA, 0xF8, 0xF2, 0x10, 0x00, 0xF8}, {0x30, 0x00, 0x64},
         {"f8", "f8", "f8", "f8", "fc"}},
        {"running, journal behind at a song position", {0xFA, 0xF8, 0xF2, 0x10, 0x00, 0xF8}, {0x50, 0x00, 0x30},
         {"fc", "fa", "f2 08 00"}},
        {"running, journal behind with its downbeat", {0xFA, 0xF8, 0xF2, 0x10, 0x00, 0xF8}, {0x70, 0x00, 0x1A},
         {"fc", "fa", "f8", "f8", "f8"}},
        {"journal behind at clock 0 with its downbeat", {0xFA, 0xF8, 0xF8, 0xF8}, {0x60}, {"fc", "fa", "f8"}},
        {"a position no song position pointer can express", {0xFA, 0xF8, 0xF8}, {0x50, 0x00, 0x07}, {}},
        // Clocks equal.
        {"stopped after a transport command, journal running with its downbeat", {0xFA, 0xFC}, {0x60}, {"fb", "f8"}},
        {"running at a song position, journal at it without its downbeat", {0xFA, 0xF8, 0xF2, 0x10, 0x00, 0xF8},
         {0x50, 0x00, 0x60}, {"f2 10 00"}},
        {"running, journal stopped with the same state", {0xFA, 0xF8, 0xF8}, {0x30, 0x00, 0x01}, {"fc"}},
        {"never started, journal running at 0", {}, {0x40}, {"fc", "fa"}},
        {"same state: nothing", {0xFA, 0xF8, 0xF8}, {0x70, 0x00, 0x01}, {}},
    };
    for (const Case& c : cases) {
        Receiver r(true);
        ASSERT_EQ(r.feed(10), 0);
        for (std::size_t i = 0; i < c.before.size();) {
            const std::uint32_t n = c.before[i] == 0xF2 ? 3 : 1;
            MidiMessage m;
            midiMsgInit(&m);
            midiMsgSetInline(&m, &c.before[i], n);
            journalReceiverRecord(&r.slot->receiver.journal, 10, &m);
            i += n;
        }
        ASSERT_EQ(r.feed(11), 0);
        r.drain();
        r.events.clear();
        Bytes j{0x40, 0x00, 0x0C, 0x10, static_cast<std::uint8_t>(2 + c.q.size())};
        j.insert(j.end(), c.q.begin(), c.q.end());
        ASSERT_EQ(r.feed(13, j), 0) << c.name;
        Strings expected = c.injected;
        expected.push_back("90 40 50");
        EXPECT_EQ(r.drain(), expected) << c.name;
        const bool fails = std::string(c.name).find("express") != std::string::npos;
        EXPECT_EQ(r.events, Events{fails ? kEventJournalApplyFailed : kEventJournalApplied}) << c.name;
    }
}

}  // namespace
}  // namespace nw::rtpmidi
