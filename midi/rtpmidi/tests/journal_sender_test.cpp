// The sending side of the recovery journal: what each chapter holds after a
// run of packets, byte for byte, checked once more by tshark's RTP-MIDI
// dissector; ageing, checkpoints and the history cut when a journal is too big.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/FieldPacker.h"
#include "midi/rtpmidi/JournalReceiver.h"
#include "midi/rtpmidi/JournalSender.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "support/Hex.h"
#include "support/Pcap.h"
#include "support/TsharkQuirks.h"

namespace nw::rtpmidi {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Packet = std::vector<Bytes>;

constexpr std::uint16_t kFirst = 100;

// A sender journal fed packet by packet, as the command thread does after each packet left.
struct Journal {
    explicit Journal(bool sequencer) {
        journalSenderInit(state.get(), sequencer, sequencer);
        msgRingInit(&ring, records, 128);
        byteRingInit(&sysex, sysexData, sizeof sysexData);
        journalSenderStart(state.get(), kFirst);
    }
    std::int32_t send(const Packet& messages) {
        for (const Bytes& b : messages) {
            MidiMessage m;
            midiMsgInit(&m);
            if (b[0] == 0xF0 || b[0] == 0xF7) {  // System Exclusive lives in the byte ring, as the tokenizer puts it
                EXPECT_EQ(midiMsgBeginInRing(&m, &sysex), 0);
                for (std::uint8_t v : b) EXPECT_EQ(midiMsgAppend(&m, v), 0);
                m.kind = midiKindOf(b.front(), b.back());
                EXPECT_EQ(journalReserve(state.get(), &m), 0);
            } else {
                EXPECT_EQ(midiMsgSetInline(&m, b.data(), b.size()), 0);
            }
            EXPECT_EQ(msgRingPush(&ring, &m), 0);
        }
        const std::int32_t rc = journalRecord(state.get(), next, &ring, static_cast<std::uint32_t>(messages.size()));
        msgRingClear(&ring);
        ++next;
        return rc;
    }
    Bytes encode(std::uint32_t capacity = 1200) const {
        Bytes out(1200);
        const std::int32_t n = journalEncode(state.get(), out.data(), capacity);
        if (n < 0) return {};
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
    std::unique_ptr<JournalSenderState> state = std::make_unique<JournalSenderState>();
    MidiMessage records[128];
    MidiMessageRing ring;
    std::uint8_t sysexData[4096];
    ByteRing sysex;
    std::uint16_t next = kFirst;
};

std::string hex(const Bytes& b) { return testing::hexBytes(b); }

// An RTP packet with an empty command list and the journal (J = 1).
Bytes rtpWithJournal(std::uint16_t seq, const Bytes& journal) {
    const std::uint8_t head[] = {0x80, 97, static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq), 0, 0, 0,
                                 0,    0,  0,  0, 1, 0x40};
    // Sized once and filled: g++ 12 misreads an insert after a braced list as out of bounds.
    Bytes p(sizeof head + journal.size());
    std::copy(std::begin(head), std::end(head), p.begin());
    std::copy(journal.begin(), journal.end(), p.begin() + sizeof head);
    return p;
}

// tshark 4.0 decodes only the first log of a chapter X, and shows its DATA
// without the closing byte: the fields below ask it for no more than that,
// and the byte-exact journals hold the rest.
struct Case {
    const char* name;
    bool sequencer;
    std::vector<Packet> packets;
    const char* journal;  // hex, checkpoint 00 64
    std::vector<const char*> fields;  // tshark fields ...
    const char* decoded;              // ... and what it prints for them (tab-separated)
};

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"program with bank", false, {{{0xB2, 0x00, 0x01}, {0xB2, 0x20, 0x02}, {0xC2, 0x05}}},
         "20 00 64 10 06 80 05 81 02",
         {"rtpmidi.cj_chapter_p_program", "rtpmidi.cj_chapter_p_bank_msb", "rtpmidi.cj_chapter_p_bank_lsb"}, "5\t0x01\t0x02"},
        {"bank select awaiting its program", false, {{{0xB2, 0x00, 0x01}, {0xB2, 0x20, 0x02}}},
         "20 00 64 10 08 40 01 00 01 20 02", {"rtpmidi.cj_chapter_c_number", "rtpmidi.cj_chapter_c_value"},
         "0,32\t0x01,0x02"},
        {"controller changed later", false, {{{0xB0, 0x07, 100}}, {{0xB0, 0x07, 90}}},
         "20 00 64 00 06 40 00 07 5a", {"rtpmidi.cj_chapter_c_number", "rtpmidi.cj_chapter_c_value"}, "7\t0x5a"},
        {"note switched off later", false, {{{0x90, 0x3C, 0x64}}, {{0x80, 0x3C, 0x40}}},
         "20 00 64 00 06 08 00 77 08",
         {"rtpmidi.cj_chapter_n_length", "rtpmidi.cj_chapter_n_low", "rtpmidi.cj_chapter_n_high"}, "0\t7\t7"},
        {"note on", false, {{{0x90, 0x3C, 0x64}}},
         "20 00 64 00 07 08 81 f1 3c 64", {"rtpmidi.cj_chapter_n_log_note", "rtpmidi.cj_chapter_n_log_velocity"},
         "60\t100"},
        {"all notes off empties the notes", false,
         {{{0x90, 0x3C, 0x64}, {0x90, 0x40, 0x50}}, {{0xB0, 0x7B, 0x00}}},
         "20 00 64 00 06 40 00 7b 00", {"rtpmidi.cj_chapter_c_number"}, "123"},
        {"older changes age to S 1", false, {{{0xB0, 0x07, 100}}, {}},
         "a0 00 64 80 06 40 80 87 64", {"rtpmidi.cj_chapter_c_sflag"}, "1,1"},
        {"pitch bend", false, {{{0xE5, 0x00, 0x40}}},
         "20 00 64 28 05 10 00 40", {"rtpmidi.cj_chapter_w_first", "rtpmidi.cj_chapter_w_second"}, "0x00\t0x40"},
        {"reset controllers empties the bend", false, {{{0xE0, 0x00, 0x40}}, {{0xB0, 0x79, 0x00}}},
         "20 00 64 00 06 40 00 79 00", {"rtpmidi.cj_chapter_c_number"}, "121"},
        {"data entry of a selected registered parameter stays out", false,
         {{{0xB0, 0x65, 0x00}, {0xB0, 0x64, 0x00}, {0xB0, 0x06, 0x02}, {0xB0, 0x26, 0x00}}}, "80 00 64", {}, ""},
        {"the null parameter deselects", false,
         {{{0xB0, 0x65, 0x00}, {0xB0, 0x64, 0x00}, {0xB0, 0x65, 0x7F}, {0xB0, 0x64, 0x7F}, {0xB0, 0x06, 0x05}}},
         "20 00 64 00 06 40 00 06 05", {"rtpmidi.cj_chapter_c_number"}, "6"},
        {"aftertouch is not journaled", false, {{{0xD0, 0x40}, {0xA0, 0x3C, 0x10}}}, "80 00 64", {}, ""},
        {"song position", true, {{{0xF2, 0x10, 0x00}}}, "40 00 64 10 05 10 00 60",
         {"rtpmidi.sj_chapter_q_cflag", "rtpmidi.sj_chapter_q_clock"}, "1\t96"},
        {"start and three clocks", true, {{{0xFA}, {0xF8}, {0xF8}, {0xF8}}}, "40 00 64 10 05 70 00 02",
         {"rtpmidi.sj_chapter_q_nflag", "rtpmidi.sj_chapter_q_dflag", "rtpmidi.sj_chapter_q_clock"}, "1\t1\t2"},
        {"stop after start", true, {{{0xFA}, {0xF8}, {0xF8}}, {{0xFC}}}, "40 00 64 10 05 30 00 01",
         {"rtpmidi.sj_chapter_q_nflag", "rtpmidi.sj_chapter_q_clock"}, "0\t1"},
        {"no sequencer chapter in AppleMIDI sessions", false, {{{0xFA}, {0xF8}, {0xF2, 0x10, 0x00}}}, "80 00 64", {},
         ""},
        {"System Exclusive message", true, {{{0xF0, 0x7D, 0x01, 0x02, 0xF7}}}, "40 00 64 04 07 2f 00 7d 01 82",
         {"rtpmidi.sj_chapter_x_sta", "rtpmidi.sj_chapter_x_count", "rtpmidi.sj_chapter_x_data"}, "0x03\t0\t7d01"},
        {"segments in two packets", true, {{{0xF0, 0x01, 0x02, 0xF0}}, {{0xF7, 0x03, 0xF7}}},
         "40 00 64 04 0a 2c 00 01 82 3f 01 02 83",
         {"rtpmidi.sj_chapter_x_fflag", "rtpmidi.sj_chapter_x_count", "rtpmidi.sj_chapter_x_dflag"}, "0\t0\t1"},
        {"start and dropped data", true, {{{0xFA}, {0xF0, 0x7D, 0xF5}}}, "40 00 64 14 06 40 2e 00 fd",
         {"rtpmidi.sj_chapter_q_nflag", "rtpmidi.sj_chapter_x_sta"}, "1\t0x02"},
        {"a cancelled segment has no data", true, {{{0xF0, 0x01, 0xF0}, {0xF7, 0xF4}}},
         "40 00 64 04 08 2c 00 81 35 01 01", {"rtpmidi.sj_chapter_x_sta", "rtpmidi.sj_chapter_x_dflag"}, "0x00\t1"},
        {"no System Exclusive chapter in AppleMIDI sessions", false, {{{0xF0, 0x7D, 0x01, 0x02, 0xF7}}}, "80 00 64",
         {}, ""},
    };
    return table;
}

TEST(JournalSender, ChaptersHoldTheLastStateByteForByte) {
    for (const Case& c : cases()) {
        Journal j(c.sequencer);
        for (const Packet& p : c.packets) ASSERT_EQ(j.send(p), 0) << c.name;
        EXPECT_EQ(hex(j.encode()), c.journal) << c.name;
    }
}

TEST(JournalSender, TsharkDecodesEveryJournalAsWritten) {
    NW_REQUIRE_PROGRAM("tshark", "tshark");
    nw::testing::TestHome home;
    // One frame per case; tshark prints the fields asked for by any case, one line per frame.
    std::vector<testing::CapturedDatagram> frames;
    std::vector<std::string> fields;
    for (const Case& c : cases()) {
        Journal j(c.sequencer);
        for (const Packet& p : c.packets) j.send(p);
        frames.push_back({5005, 5005, rtpWithJournal(j.next, j.encode())});
        for (const char* f : c.fields)
            if (std::find(fields.begin(), fields.end(), f) == fields.end()) fields.push_back(f);
    }
    const std::string pcap = (home.root() / "journal.pcap").string();
    ASSERT_TRUE(testing::writePcap(pcap, frames));
    std::vector<std::string> args{"tshark", "-r", pcap, "-d", "udp.port==5005,rtp", "-d", "rtp.pt==97,rtpmidi",
                                  "-T", "fields", "-e", "_ws.malformed", "-e", "rtpmidi.check_Seq_num"};
    for (const std::string& f : fields) {
        args.push_back("-e");
        args.push_back(f);
    }
    const auto r = nw::testing::runProcess(args);
    std::size_t pos = 0;
    for (const Case& c : cases()) {
        const std::size_t end = r.out.find('\n', pos);
        ASSERT_NE(end, std::string::npos) << c.name;
        std::vector<std::string> got;
        std::size_t f = pos;
        for (;;) {
            const std::size_t tab = r.out.find('\t', f);
            if (tab == std::string::npos || tab > end) {
                got.push_back(r.out.substr(f, end - f));
                break;
            }
            got.push_back(r.out.substr(f, tab - f));
            f = tab + 1;
        }
        pos = end + 1;
        ASSERT_EQ(got.size(), fields.size() + 2) << c.name;
        EXPECT_EQ(got[0], "") << c.name << ": malformed";
        EXPECT_EQ(got[1], "100") << c.name;
        std::string decoded;
        for (const char* name : c.fields) {
            const auto at = std::find(fields.begin(), fields.end(), name) - fields.begin();
            decoded += (decoded.empty() ? "" : "\t") + got[static_cast<std::size_t>(at) + 2];
        }
        EXPECT_EQ(decoded, c.decoded) << c.name;
    }
}

TEST(JournalSender, CheckpointsCutHistoryAndNeverMoveBack) {
    Journal j(false);
    j.send({{0x90, 0x3C, 0x64}});  // 100
    j.send({{0xB1, 0x07, 0x40}});  // 101
    j.send({{0xC2, 0x05}});        // 102
    EXPECT_EQ(journalOldest(j.state.get()), 100);
    EXPECT_EQ(journalCheckpoint(j.state.get(), 103), kApiInvalid);  // never sent
    EXPECT_EQ(journalCheckpoint(j.state.get(), 100), 0);
    EXPECT_EQ(journalOldest(j.state.get()), 101);
    EXPECT_EQ(hex(j.encode()), "21 00 65 88 06 40 80 87 40 10 06 80 05 00 00");
    // A late acknowledgement of 99 would reach back to history that is gone.
    EXPECT_EQ(journalCheckpoint(j.state.get(), 99), 0);
    EXPECT_EQ(hex(j.encode()).substr(0, 8), "21 00 65");
    // The last packet acknowledged: header only, pointing past it, until new MIDI.
    EXPECT_EQ(journalCheckpoint(j.state.get(), 102), 0);
    EXPECT_EQ(journalOldest(j.state.get()), -1);
    EXPECT_EQ(hex(j.encode()), "80 00 67");
    j.send({});  // keep-alive 103
    EXPECT_EQ(hex(j.encode()), "80 00 67");
    EXPECT_EQ(journalCheckpoint(j.state.get(), 103), -1);  // nothing was held
    EXPECT_EQ(hex(j.encode()), "80 00 68");
    j.send({{0xE0, 0x01, 0x02}});  // 104
    EXPECT_EQ(hex(j.encode()), "20 00 68 00 05 10 01 02");
}

TEST(JournalSender, SysExLogsHoldTheirBytesAndReservationsUntilTheCheckpointPassesThem) {
    Journal j(true);
    j.send({{0xF0, 0x7D, 0x01, 0xF7}});  // 100
    j.send({{0xF0, 0x7D, 0x02, 0xF7}});  // 101
    EXPECT_EQ(byteRingUsed(&j.sysex), 8u);
    EXPECT_EQ(j.state->reserved.load(), 2u);
    EXPECT_EQ(journalOldest(j.state.get()), 100);
    ASSERT_EQ(journalCheckpoint(j.state.get(), 100), 0);
    EXPECT_EQ(byteRingUsed(&j.sysex), 4u);
    EXPECT_EQ(j.state->reserved.load(), 1u);
    EXPECT_EQ(hex(j.encode()), "40 00 65 04 06 2f 01 7d 82");
    ASSERT_EQ(journalCheckpoint(j.state.get(), 101), 0);
    EXPECT_EQ(byteRingUsed(&j.sysex), 0u);
    EXPECT_EQ(j.state->reserved.load(), 0u);
    EXPECT_EQ(hex(j.encode()), "80 00 66");

    // 1024 logs at most: the host's send path is refused the next one, until one is given back.
    MidiMessage sysex, note;
    const std::uint8_t on[] = {0x90, 0x3C, 0x64};
    midiMsgSetInline(&note, on, 3);
    midiMsgInit(&sysex);
    midiMsgBeginInRing(&sysex, &j.sysex);
    for (std::uint8_t b : {0xF0, 0x01, 0xF7}) midiMsgAppend(&sysex, b);
    sysex.kind = kKindSysExComplete;
    for (std::uint32_t i = 0; i < kSysExLogs; ++i) ASSERT_EQ(journalReserve(j.state.get(), &sysex), 0) << i;
    EXPECT_EQ(journalReserve(j.state.get(), &sysex), kApiNoRoom);
    EXPECT_EQ(journalReserve(j.state.get(), &note), 0);
    journalUnreserve(j.state.get(), &sysex);
    EXPECT_EQ(journalReserve(j.state.get(), &sysex), 0);
    Journal apple(false);
    for (std::uint32_t i = 0; i <= kSysExLogs; ++i) ASSERT_EQ(journalReserve(apple.state.get(), &sysex), 0);
}

TEST(JournalSender, SerialNumbersWrapAround) {
    auto state = std::make_unique<JournalSenderState>();
    journalSenderInit(state.get(), false, false);
    journalSenderStart(state.get(), 65534);
    MidiMessage records[4];
    MidiMessageRing ring;
    msgRingInit(&ring, records, 4);
    const std::uint8_t on[] = {0x90, 0x3C, 0x64};
    for (std::uint16_t seq : {65534, 65535, 0, 1}) {
        MidiMessage m;
        midiMsgInit(&m);
        midiMsgSetInline(&m, on, 3);
        msgRingPush(&ring, &m);
        journalRecord(state.get(), seq, &ring, 1);
        msgRingClear(&ring);
    }
    EXPECT_EQ(journalOldest(state.get()), 1);  // one log per note: the newest
    EXPECT_EQ(journalCheckpoint(state.get(), 0), 0);
    EXPECT_EQ(journalOldest(state.get()), 1);
    EXPECT_EQ(journalCheckpoint(state.get(), 2), kApiInvalid);
    EXPECT_EQ(journalCheckpoint(state.get(), 1), 0);
    EXPECT_EQ(journalOldest(state.get()), -1);
}

TEST(JournalSender, FullJournalShrinksByMovingTheCheckpointPacketByPacket) {
    // 16 channels of 64 notes, one channel per packet: far more than a packet holds.
    Journal j(false);
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        Packet p;
        for (std::uint8_t n = 0; n < 64; ++n) p.push_back({static_cast<std::uint8_t>(0x90 | ch), n, 0x40});
        j.send(p);
    }
    Bytes out(1200);
    EXPECT_EQ(journalEncode(j.state.get(), out.data(), 1200), kApiNoRoom);
    std::int32_t cuts = 0, n;
    while ((n = journalEncode(j.state.get(), out.data(), 1200)) == kApiNoRoom) {
        const std::int32_t oldest = journalOldest(j.state.get());
        ASSERT_GE(oldest, 0);
        ASSERT_EQ(journalCheckpoint(j.state.get(), static_cast<std::uint16_t>(oldest)), 0);
        ++cuts;
    }
    // Each channel journal is 3 + 2 + 128 bytes: 9 of them fit in 1200 bytes.
    EXPECT_EQ(cuts, 7);
    EXPECT_EQ(n, 3 + 9 * 133);
    EXPECT_EQ(out[0], 0x28);  // S 0, A 1, TOTCHAN 8
    EXPECT_EQ((out[1] << 8) | out[2], kFirst + 7);
    EXPECT_EQ(journalEncode(j.state.get(), out.data(), 2), kApiNoRoom);
}

}  // namespace
}  // namespace nw::rtpmidi

namespace nw::rtpmidi {
namespace {

// What a musician's stream leaves set per channel, kept independently of the journal.
struct ChannelModel {
    int notes[128];
    int controllers[128];
    int program = -1, bankMsb = -1, bankLsb = -1;
    int pendingMsb = -1, pendingLsb = -1;
    int bendLsb = -1, bendMsb = -1;
    ChannelModel() {
        std::fill(std::begin(notes), std::end(notes), 0);
        std::fill(std::begin(controllers), std::end(controllers), -1);
    }
    void apply(const Bytes& m) {
        const int kind = m[0] & 0xF0;
        if (kind == 0x90 && m[2] != 0) notes[m[1]] = m[2];
        if (kind == 0x80 || (kind == 0x90 && m[2] == 0)) notes[m[1]] = 0;
        if (kind == 0xE0) bendLsb = m[1], bendMsb = m[2];
        if (kind == 0xC0) {
            program = m[1];
            bankMsb = pendingMsb;
            bankLsb = pendingMsb < 0 ? -1 : pendingLsb;
            pendingMsb = pendingLsb = -1;
        }
        if (kind != 0xB0) return;
        const int n = m[1];
        if (n == 0) pendingMsb = m[2], pendingLsb = 0;
        if (n == 32 && pendingMsb >= 0) pendingLsb = m[2];
        if (n == 120 || n >= 123) std::fill(std::begin(notes), std::end(notes), 0);
        if (n == 121) bendLsb = bendMsb = -1;
        if (n != 0 && n != 32 && n != 6 && n != 38 && (n < 96 || n > 101)) controllers[n] = m[2];
    }
};

// A seeded stream on four channels with clocks and System Exclusive messages
// (a vendor session's journal): every packet's journal fits, tshark finds
// nothing malformed in any of them, and the last one rebuilds the stream's
// channel state in a receiver that heard none of it.
TEST(JournalSender, SeededStreamJournalsFitDecodeAndRebuildTheState) {
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    Journal j(true);
    ChannelModel model[16];
    bool modeUsed[16][8] = {};
    std::vector<testing::CapturedDatagram> frames;
    int messages = 0;
    while (messages < 3000) {
        Packet p;
        for (int k = pick(6); k >= 0 && messages < 3000; --k, ++messages) {
            const auto ch = static_cast<std::uint8_t>(pick(4) * 3);
            const auto v = static_cast<std::uint8_t>(pick(128)), w = static_cast<std::uint8_t>(pick(128));
            Bytes m;
            switch (pick(10)) {
                case 0: case 1: case 2: m = {static_cast<std::uint8_t>(0x90 | ch), v, static_cast<std::uint8_t>(1 + pick(127))}; break;
                case 3: m = {static_cast<std::uint8_t>(0x80 | ch), v, w}; break;
                case 4: m = {static_cast<std::uint8_t>(0xB0 | ch), static_cast<std::uint8_t>(1 + pick(5) * 7), w}; break;
                case 5:
                    p.push_back({static_cast<std::uint8_t>(0xB0 | ch), 0, w});
                    p.push_back({static_cast<std::uint8_t>(0xB0 | ch), 32, v});
                    model[ch].apply(p[p.size() - 2]);
                    model[ch].apply(p.back());
                    m = {static_cast<std::uint8_t>(0xC0 | ch), v};
                    break;
                case 6: m = {static_cast<std::uint8_t>(0xE0 | ch), v, w}; break;
                case 7:
                    if (pick(4) == 0) {  // a System Exclusive message of up to 200 bytes, or a clock
                        m = {0xF0, 0x7D};
                        for (int k = pick(197); k > 0; --k) m.push_back(static_cast<std::uint8_t>(pick(128)));
                        m.push_back(0xF7);
                    } else {
                        m = {static_cast<std::uint8_t>(pick(2) != 0 ? 0xF8 : 0xD0 | ch), v};
                        if (m[0] == 0xF8) m.resize(1);
                    }
                    break;
                case 8:
                    for (const Bytes& r : {Bytes{static_cast<std::uint8_t>(0xB0 | ch), 101, 0},
                                           Bytes{static_cast<std::uint8_t>(0xB0 | ch), 100, static_cast<std::uint8_t>(pick(8))},
                                           Bytes{static_cast<std::uint8_t>(0xB0 | ch), 6, v}}) {
                        p.push_back(r);
                        model[ch].apply(r);
                    }
                    m = {static_cast<std::uint8_t>(0xB0 | ch), 38, w};
                    break;
                default: {
                    const int mode = pick(6);  // 120, 121, 123, 124, 125, 127: each at most once per channel
                    static const std::uint8_t numbers[] = {120, 121, 123, 124, 125, 127};
                    if (modeUsed[ch][mode]) continue;
                    modeUsed[ch][mode] = true;
                    m = {static_cast<std::uint8_t>(0xB0 | ch), numbers[mode], 0};
                }
            }
            p.push_back(m);
            model[ch].apply(m);
        }
        ASSERT_EQ(j.send(p), 0);
        if (pick(8) == 0) {  // an acknowledgement somewhere between the checkpoint and the last packet
            const auto back = static_cast<std::uint16_t>(pick(4));
            journalCheckpoint(j.state.get(), static_cast<std::uint16_t>(j.next - 1 - back));
        }
        Bytes out(1200);
        std::int32_t n;
        while ((n = journalEncode(j.state.get(), out.data(), 1200)) == kApiNoRoom) {
            const std::int32_t oldest = journalOldest(j.state.get());
            ASSERT_GE(oldest, 0);
            journalCheckpoint(j.state.get(), static_cast<std::uint16_t>(oldest));
        }
        ASSERT_GT(n, 0);
        ASSERT_LE(n, 1200);
        out.resize(static_cast<std::size_t>(n));
        frames.push_back({5005, 5005, rtpWithJournal(j.next, out)});
    }
    {  // the stream ends with a System Exclusive message, so that the last journal holds one
        ASSERT_EQ(j.send({{0xF0, 0x7D, 0x01, 0x02, 0xF7}}), 0);
        const Bytes out = j.encode();
        ASSERT_FALSE(out.empty());
        frames.push_back({5005, 5005, rtpWithJournal(j.next, out)});
    }
    NW_REQUIRE_PROGRAM("tshark", "tshark");
    nw::testing::TestHome home;
    const std::string pcap = (home.root() / "stream.pcap").string();
    ASSERT_TRUE(testing::writePcap(pcap, frames));
    const auto r = nw::testing::runProcess({"tshark", "-r", pcap, "-d", "udp.port==5005,rtp", "-d",
                                            "rtp.pt==97,rtpmidi", "-Y", "_ws.malformed", "-T", "fields", "-e",
                                            "frame.number"});
    // Frames tshark calls malformed must hold a construct it misreads (support/TsharkQuirks.h).
    std::istringstream flagged(r.out);
    for (std::string line; std::getline(flagged, line);) {
        const std::size_t frame = std::stoul(line);
        ASSERT_LE(frame, frames.size());
        EXPECT_TRUE(testing::tsharkMisreadsJournal(frames[frame - 1].bytes)) << "frame " << frame << " is malformed";
    }
    const auto all = nw::testing::runProcess({"tshark", "-r", pcap, "-d", "udp.port==5005,rtp", "-d",
                                              "rtp.pt==97,rtpmidi", "-Y", "rtpmidi", "-T", "fields", "-e", "frame.number"});
    EXPECT_EQ(static_cast<std::size_t>(std::count(all.out.begin(), all.out.end(), '\n')), frames.size());

    // The last journal, after an acknowledgement of nothing, rebuilds everything.
    // (The cut history is covered by what was acknowledged, so compare only
    // what is still journaled against the model.)
    auto receiver = std::make_unique<JournalReceiverState>();
    journalReceiverInit(receiver.get(), true, true);  // the system chapters walked and rebuilt too
    MidiMessage records[1100];
    MidiMessageRing delivery;
    msgRingInit(&delivery, records, 1100);
    std::vector<std::uint8_t> rebuiltData(32768);
    ByteRing rebuilt;
    byteRingInit(&rebuilt, rebuiltData.data(), rebuiltData.size());
    RepairContext ctx;
    ctx.delivery = &delivery;
    ctx.sysex = &rebuilt;
    ctx.clockRate = 10000;
    const Bytes& last = frames.back().bytes;
    const Bytes journalBytes(last.begin() + 13, last.end());
    ASSERT_EQ(journalApply(receiver.get(), &ctx, journalBytes.data(), static_cast<std::uint32_t>(journalBytes.size()), true), 0);
    EXPECT_EQ(smallSetCount(&receiver->warnings), 0u) << std::hex << receiver->warnings.values[0];
    // Every System Exclusive message the journal still holds comes out whole.
    std::uint32_t sysexRebuilt = 0;
    for (std::uint32_t i = 0; i < msgRingCount(&delivery); ++i) {
        const MidiMessage* m = msgRingAt(&delivery, i);
        if (midiMsgByteAt(m, 0) != 0xF0) continue;
        EXPECT_EQ(midiMsgByteAt(m, m->length - 1), 0xF7);
        ++sysexRebuilt;
    }
    EXPECT_GT(sysexRebuilt, 0u);
    EXPECT_EQ(sysexRebuilt, sysexLogCount(j.state->x));
    const std::uint16_t checkpoint = j.state->checkpoint;
    EXPECT_EQ(checkpoint, static_cast<std::uint16_t>((journalBytes[1] << 8) | journalBytes[2]));
    for (int ch = 0; ch < 16; ch += 3) {
        const ReceivedChannel& got = receiver->channels[ch];
        const ChannelModel& want = model[ch];
        for (int n = 0; n < 128; ++n) {
            // Notes and controllers the journal still covers match the stream's last values.
            if (got.noteValid[n]) {
                EXPECT_EQ(got.noteVelocity[n], want.notes[n]) << ch << " note " << n;
            }
            if (got.controllerValid[n]) {
                EXPECT_EQ(got.controllerValue[n], want.controllers[n]) << ch << " cc " << n;
            }
        }
        if (got.programValid) {
            EXPECT_EQ(got.program, want.program) << ch;
            EXPECT_EQ(got.bank.bank.b != 0 ? got.bank.bank.msb : -1, want.bankMsb) << ch;
        }
        if (got.bendValid) {
            EXPECT_EQ(got.bendMsb, want.bendMsb) << ch;
        }
    }
}

}  // namespace
}  // namespace nw::rtpmidi
