// Damaged files answer their status and leave the sequence as it was; seeded
// mutations never crash or read outside the data; the writer's byte-level
// promises (note-off order, end of track, tempo limits); the track edits.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "platform/audio/sequence/MusicSequence.h"
#include "platform/testing/Bytes.h"

namespace audio = nw::platform::audio;
using nw::testing::Bytes;
using nw::testing::hexBytes;

namespace {

// Builds a file with one track chunk. The header text holds the six bytes of format, track count
// and division; the track text is the body without its length, which is worked out here.
Bytes file(const std::string& header, const std::string& track) {
    Bytes f = hexBytes("4D546864 00000006" + header);
    const Bytes body = hexBytes(track);
    const Bytes t = hexBytes("4D54726B");
    f.insert(f.end(), t.begin(), t.end());
    // The length goes out high byte first, each cast keeping the low eight bits: the 18 bytes of
    // kGoodTrack give 00 00 00 12.
    for (int s = 24; s >= 0; s -= 8) f.push_back(static_cast<std::uint8_t>(body.size() >> s));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// Key 3C starts at tick 0. After 0x60 ticks key 3E starts with no status byte of its own (running
// status), and 3C ends through a note-on of velocity 0. After 0x60 more, a real note-off ends 3E
// with release velocity 0x10.
const std::string kGoodTrack = "00 90 3C 64  60 3E 50  00 3C 00  60 80 3E 10  00 FF 2F 00";

// A sequence with one known note, to see that a failed load leaves it alone.
void loadKnown(audio::MusicSequence& seq) {
    // The delta 81 40 is 1 * 128 + 64 = 192 ticks, which at 96 per quarter gives the note the 2
    // beats checked after each failed load.
    ASSERT_EQ(seq.loadSmfData(file("0000 0001 0060", "00 90 30 7F  81 40 80 30 00  00 FF 2F 00")), audio::kSequenceNoErr);
}

}  // namespace

TEST(SmfRead, DamagedFilesAnswerTheirStatusAndChangeNothing) {
    struct Broken {
        const char* what;
        Bytes data;
        audio::SequenceStatus status;
    };
    Bytes shortFile = file("0000 0001 0060", kGoodTrack);
    // One byte less than the 14 of a header chunk, with the MThd mark still in place, so size
    // alone is the reason to refuse it.
    shortFile.resize(13);
    Bytes chunkPast = file("0000 0001 0060", kGoodTrack);
    // The header takes 14 bytes and the MTrk mark 4, so the length is in bytes 18 to 21 and its
    // low byte is 21.
    chunkPast[21] += 1;  // the track's length now says one byte more than there is
    // Each entry breaks one thing. A division with its top bit set, as in E728, means SMPTE time.
    // The cut meta announces 5 bytes and has 2; the cut SysEx announces 9 and has 3. The
    // variable-length number goes on to a fifth byte, where the format allows four.
    const Broken cases[] = {
        {"under 14 bytes", shortFile, audio::kSequenceErrNotMidiFile},
        {"no MThd", hexBytes("52494646 00000006 0000 0001 0060 4D54726B 00000004 00FF2F00"), audio::kSequenceErrNotMidiFile},
        {"format 2", file("0002 0001 0060", kGoodTrack), audio::kSequenceErrFormatUnsupported},
        {"SMPTE division", file("0000 0001 E728", kGoodTrack), audio::kSequenceErrDivisionUnsupported},
        {"chunk past the data", chunkPast, audio::kSequenceErrChunkPastData},
        {"event cut at the end", file("0000 0001 0060", "00 90 3C 64  60 80 3C"), audio::kSequenceErrEventPastData},
        {"meta cut at the end", file("0000 0001 0060", "00 FF 01 05 41 42"), audio::kSequenceErrEventPastData},
        {"SysEx cut at the end", file("0000 0001 0060", "00 F0 09 43 10 F7"), audio::kSequenceErrEventPastData},
        {"5-byte variable-length number", file("0000 0001 0060", "81 81 81 81 00 90 3C 64  00 FF 2F 00"),
         audio::kSequenceErrVariableLength},
        {"leading data byte", file("0000 0001 0060", "00 3C 64  00 FF 2F 00"), audio::kSequenceErrNoRunningStatus},
    };
    for (const Broken& b : cases) {
        SCOPED_TRACE(b.what);
        audio::MusicSequence seq;
        loadKnown(seq);
        // The streamed part runs only when the comparison fails, so a passing case loads the
        // broken data once.
        EXPECT_EQ(seq.loadSmfData(b.data), b.status) << audio::sequenceStatusName(seq.loadSmfData(b.data));
        ASSERT_EQ(seq.trackCount(), 1u);
        ASSERT_EQ(seq.trackAtIndex(0)->eventCount(), 1u);
        EXPECT_EQ(seq.trackAtIndex(0)->events()[0].note()->note, 0x30);
        EXPECT_FLOAT_EQ(seq.trackAtIndex(0)->events()[0].note()->duration, 2.0f);
    }
}

TEST(SmfRead, TenThousandSeededMutationsNeverCrashOrReadOutside) {
    // A tempo chunk and a music chunk with running status, a SysEx, a text meta, a note-off and a
    // program change, so that mutations can reach many branches of the reader. The lengths 0B and
    // 22 match the bodies; an edit to the text must keep them so.
    Bytes base = hexBytes("4D546864 00000006 0001 0002 0060"
                          "4D54726B 0000000B 00FF5103 07A120 00FF2F00"
                          "4D54726B 00000022 00903C64 603E50 003C00 00F00343 10F7 00FF0103 414243 60803E10 00C005 00FF2F00");
    audio::MusicSequence check;
    // The unchanged bytes must load, or the refusals below would say nothing about the mutations.
    ASSERT_EQ(check.loadSmfData(base), audio::kSequenceNoErr);
    // The fixed seed gives the same files on every run, so a failure can be repeated. Adding,
    // removing or moving a call to rng() changes all the files after it.
    std::mt19937 rng(20261228);
    int loaded = 0;
    for (int i = 0; i < 10000; ++i) {
        Bytes m = base;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = rng() % m.size();
            switch (rng() % 4) {
            case 0: m[at] = static_cast<std::uint8_t>(rng()); break;
            case 1: m[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
            case 2: m.resize(at); break;
            default: m.insert(m.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng())); break;
            }
            // A cut at position 0 leaves nothing, and the next edit would then take a remainder by
            // zero.
            if (m.empty()) m.push_back(0);
        }
        // A copy of exactly the mutated size, so ASan sees any read past it.
        auto* exact = new std::uint8_t[m.size()];
        std::copy(m.begin(), m.end(), exact);
        audio::MusicSequence seq;
        if (seq.loadSmfData(exact, m.size()) == audio::kSequenceNoErr) {
            ++loaded;
            Bytes out;
            // Whatever the reader accepts, the writer must be able to write, however odd the
            // values a mutation left in it.
            EXPECT_EQ(seq.smfData(out), audio::kSequenceNoErr);
        }
        delete[] exact;
    }
    // Some files must load and some must be refused; otherwise the loop would exercise only one
    // side of the reader.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 10000);
}

TEST(SmfWrite, NoteOffsComeFirstOnATickAndTheTrackEndsAtItsLength) {
    audio::MusicSequence seq;
    audio::MusicTrack* t = seq.newTrack();
    // Key 60 ends at beat 1 exactly where it starts again; a controller at beat 1 too.
    ASSERT_EQ(t->add(0.0, audio::MidiNoteMessage{2, 60, 100, 33, 1.0f}), 0);
    ASSERT_EQ(t->add(1.0, audio::MidiChannelMessage{0xB2, 7, 90}), 0);
    ASSERT_EQ(t->add(1.0, audio::MidiNoteMessage{2, 60, 90, 0, 0.5f}), 0);
    t->setLength(4.0);
    Bytes out;
    ASSERT_EQ(seq.smfData(out), audio::kSequenceNoErr);
    // At 480 ticks per quarter (01E0) the first note-off comes after 83 60 = 480 ticks with
    // release velocity 0x21 = 33. The controller and the new note-on follow with delta 0, in the
    // order they were added. 81 70 = 240 ticks is the half beat, and 89 30 = 1200 ticks runs from
    // tick 720 to the track's length, 1920.
    const Bytes expected = hexBytes(
        "4D546864 00000006 0001 0002 01E0"
        "4D54726B 00000004 00FF2F00"
        "4D54726B 0000001B 00923C64 8360823C21 00B2075A 00923C5A 8170823C00 8930FF2F00");
    EXPECT_EQ(nw::testing::hexString(out), nw::testing::hexString(expected));
}

TEST(SmfWrite, TempoLimits) {
    struct Case {
        double bpm;
        const char* chunk0;  // the tempo track's body
    };
    // 120 bpm is 500000 microseconds, 07A120. 3.5 bpm would be about 17142857, above the field's
    // 16777215.
    const Case cases[] = {
        {120.0, "00FF510307A120 00FF2F00"},
        {3.5, "00FF5103FFFFFF 00FF2F00"},   // slower than the 3-byte field holds: its largest value
        {0.0, "00FF2F00"},                   // no tempo, rather than a division by zero
        {-5.0, "00FF2F00"},
        {std::numeric_limits<double>::quiet_NaN(), "00FF2F00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpm);
        audio::MusicSequence seq;
        // The track accepts even 0, negative and NaN tempos; it is the writer that leaves them
        // out.
        ASSERT_EQ(seq.tempoTrack().add(0.0, audio::ExtendedTempoEvent{c.bpm}), 0);
        Bytes out;
        ASSERT_EQ(seq.smfData(out), audio::kSequenceNoErr);
        const Bytes body = hexBytes(c.chunk0);
        // 22 is the 14-byte header plus the chunk's mark and length. With no music track, chunk 0
        // runs to the end of the file, so this also shows that nothing follows it.
        EXPECT_EQ(nw::testing::hexString(Bytes(out.begin() + 22, out.end())), nw::testing::hexString(body));
    }
}

TEST(MusicTrackEdits, RangesMoveCutCopyAndMerge) {
    // Shows each event as its beat and data1. It works for channel messages only, since it uses
    // channelMessage() without a check.
    auto beatsOf = [](const audio::MusicTrack& t) {
        std::vector<std::pair<double, int>> v;
        for (const auto& e : t.events()) v.emplace_back(e.beat, e.channelMessage()->data1);
        return v;
    };
    // Events at beats 0 to 3, each with its first beat as data1, so a pair such as {1, 3} reads as
    // the event from beat 3, now at 1.
    auto fresh = [] {
        audio::MusicTrack t;
        for (int i = 0; i < 4; ++i) t.add(i, audio::MidiChannelMessage{0xB0, static_cast<std::uint8_t>(i), 0});
        return t;
    };
    using V = std::vector<std::pair<double, int>>;
    {
        auto t = fresh();
        t.add(1.0, audio::MidiChannelMessage{0xB0, 9, 0});  // after the event already at 1
        EXPECT_EQ(beatsOf(t), (V{{0, 0}, {1, 1}, {1, 9}, {2, 2}, {3, 3}}));
    }
    {
        auto t = fresh();
        // The range takes in its start but not its end: the event at 3 stays, and nothing moves
        // into the gap.
        ASSERT_EQ(t.clear(1, 3), 0);
        EXPECT_EQ(beatsOf(t), (V{{0, 0}, {3, 3}}));
    }
    {
        auto t = fresh();
        // Unlike clear, cut closes the gap: the event at 3 moves back by the 2 beats removed.
        ASSERT_EQ(t.cut(1, 3), 0);
        EXPECT_EQ(beatsOf(t), (V{{0, 0}, {1, 3}}));
    }
    {
        auto t = fresh();
        ASSERT_EQ(t.moveEvents(0, std::numeric_limits<double>::max(), 8), 0);
        EXPECT_EQ(beatsOf(t), (V{{8, 0}, {9, 1}, {10, 2}, {11, 3}}));
        // Takes the events at 10 and 11. Both would land below 0, so both stop at 0 and keep their
        // order, 2 before 3.
        ASSERT_EQ(t.moveEvents(10, 12, -20), 0);  // nothing goes before 0
        EXPECT_EQ(beatsOf(t), (V{{0, 2}, {0, 3}, {8, 0}, {9, 1}}));
    }
    {
        auto t = fresh();
        const auto src = fresh();
        // Makes room first: the target's events from beat 1 on move by the 2 beats copied, and the
        // source's events at 0 and 1 land at 1 and 2.
        ASSERT_EQ(t.copyInsert(src, 0, 2, 1), 0);
        EXPECT_EQ(beatsOf(t), (V{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 3}}));
    }
    {
        auto t = fresh();
        // Merge moves nothing already there. The track is its own source here, so the copies,
        // landing at 0.5 and 1.5, must not disturb the reading of the range.
        ASSERT_EQ(t.merge(t, 2, 4, 0.5), 0);
        EXPECT_EQ(beatsOf(t), (V{{0, 0}, {0.5, 2}, {1, 1}, {1.5, 3}, {2, 2}, {3, 3}}));
    }
    {
        auto t = fresh();
        EXPECT_EQ(t.add(std::numeric_limits<double>::infinity(), audio::MidiChannelMessage{}), audio::kSequenceErrParameter);
        EXPECT_EQ(t.add(-1, audio::MidiChannelMessage{}), audio::kSequenceErrParameter);
        // The refused adds must leave the four events as they were.
        EXPECT_EQ(t.eventCount(), 4u);
    }
}
