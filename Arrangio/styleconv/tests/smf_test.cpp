// The MIDI file model: a round trip checked by python3-mido, running status,
// the result codes, event orders, and damaged files that must fail cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "Arrangio/styleconv/Smf.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

using namespace Arrangio::styleconv;
using nw::testing::hexBytes;
using nw::testing::readFile;
using nw::testing::writeFile;

namespace {

// Takes the first part by value and extends that copy, so a shared constant such as kHeader can be
// passed again and again.
Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Wraps a body in an MTrk header. Just the low 16 bits of the length are written, so a body must
// stay below 65536 bytes; one of 8 bytes gets the length 00 00 00 08.
Bytes track(const Bytes& body) {
    Bytes t = {'M', 'T', 'r', 'k', 0, 0, std::uint8_t(body.size() >> 8), std::uint8_t(body.size())};
    return cat(t, body);
}

// Format 0, one track and 0x60 = 96 ticks per quarter note.
const Bytes kHeader = hexBytes("4D546864 00000006 0000 0001 0060");

// A plain value copy of an event. The defaulted comparison covers every field, so one EXPECT_EQ on
// two lists checks status, channel, time and data together.
struct Ev {
    std::uint8_t status, ch, meta;
    std::uint64_t time;
    std::uint8_t d1, d2;
    Bytes data;
    bool operator==(const Ev&) const = default;
};

// Copies the list out of the track, so the result does not depend on what happens to the track
// later.
std::vector<Ev> events(const CTrk& t) {
    std::vector<Ev> out;
    for (const auto& e : t.getEvntList())
        out.push_back({e->getStatus(), e->getCh(), e->getMetaType(), e->getTime(), e->post(0), e->post(1), e->data()});
    return out;
}

}  // namespace

// Compares decoded messages instead of bytes, because two writers may use running status
// differently and still store the same music.
TEST(SmfModel, MidoCorpusRoundTripsToEqualMessages) {
    NW_REQUIRE_PYTHON("mido");
    nw::testing::TestHome home;
    const auto in = home.tmp() / "corpus.mid", out = home.tmp() / "stored.mid";
    // The corpus puts the voice message kinds on channels 0 and 9 and aims at the edges: both ends
    // of the pitch wheel, a note on with velocity 0 and a delta of 100000 ticks, which needs three
    // bytes as a variable-length number.
    const auto made = nw::testing::runPython(R"(
import sys, mido
f = mido.MidiFile(type=1, ticks_per_beat=384)
t0 = mido.MidiTrack(); f.tracks.append(t0)
t0.append(mido.MetaMessage('track_name', name='Tempo', time=0))
t0.append(mido.MetaMessage('set_tempo', tempo=600000, time=0))
t0.append(mido.MetaMessage('time_signature', numerator=3, denominator=4, time=0))
t0.append(mido.MetaMessage('set_tempo', tempo=400000, time=768))
for ch in (0, 9):
    t = mido.MidiTrack(); f.tracks.append(t)
    t.append(mido.Message('program_change', channel=ch, program=5, time=0))
    t.append(mido.Message('control_change', channel=ch, control=7, value=90, time=0))
    t.append(mido.Message('sysex', data=[0x43, 0x10, 0x4C, 0, 0, 0x7E, 0], time=0))
    t.append(mido.Message('note_on', channel=ch, note=60, velocity=100, time=0))
    t.append(mido.Message('note_on', channel=ch, note=64, velocity=90, time=0))
    t.append(mido.Message('pitchwheel', channel=ch, pitch=-8192, time=10))
    t.append(mido.Message('pitchwheel', channel=ch, pitch=8191, time=0))
    t.append(mido.Message('aftertouch', channel=ch, value=33, time=5))
    t.append(mido.Message('polytouch', channel=ch, note=60, value=20, time=0))
    t.append(mido.MetaMessage('marker', text='Main A', time=0))
    t.append(mido.Message('note_off', channel=ch, note=60, velocity=0, time=200))
    t.append(mido.Message('note_off', channel=ch, note=64, velocity=64, time=0))
    t.append(mido.Message('note_on', channel=ch, note=65, velocity=1, time=100000))
    t.append(mido.Message('note_on', channel=ch, note=65, velocity=0, time=1))
f.save(sys.argv[1])
)", {in.string()});
    // Checked before the load, so that a failing script shows its own error text and not a
    // misleading load failure.
    ASSERT_EQ(made.exitCode, 0) << made.err;
    CSmf smf;
    ASSERT_EQ(smf.load(readFile(in)), 0u);
    // One tempo track and one track for each of the two channels.
    EXPECT_EQ(smf.getTrkList().size(), 3u);
    EXPECT_EQ(smf.getHead().division, 384);
    Bytes stored;
    ASSERT_EQ(smf.store(stored), 0u);
    writeFile(out, stored);
    // The track counts are compared first because zip stops at the shorter list and would hide a
    // lost track. Each message dictionary holds its delta time, so timing is checked too.
    const auto same = nw::testing::runPython(R"(
import sys, mido
a, b = mido.MidiFile(sys.argv[1]), mido.MidiFile(sys.argv[2])
assert a.type == b.type and a.ticks_per_beat == b.ticks_per_beat, (a.type, b.type)
assert len(a.tracks) == len(b.tracks)
for ta, tb in zip(a.tracks, b.tracks):
    la, lb = [m.dict() for m in ta], [m.dict() for m in tb]
    assert la == lb, (la, lb)
print(sum(len(t) for t in a.tracks))
)", {in.string(), out.string()});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    // Shows that the comparison did not run over empty tracks. The tempo track has 4 messages and
    // an end of track, each channel track 14 and an end of track: 5 + 15 + 15 = 35.
    EXPECT_EQ(same.out, "35\n");
}

TEST(SmfModel, RunningStatusContinuesAcrossMetaAndSysEx) {
    // mido's reader misreads a data byte after a SysEx, so the expected events
    // are written out by hand.
    const Bytes file = cat(kHeader, track(hexBytes("00 90 3C 64  00 FF 01 03 61 62 63  10 3E 64  00 F0 02 7E F7"
                                                   "  10 40 64  00 80 40 00  00 FF 2F 00")));
    CSmf smf;
    ASSERT_EQ(smf.load(file.data(), file.size()), 0u);
    // Times are sums of the deltas: 0x10 twice gives 16 and 32. The notes 3E and 40 come without a
    // status byte in the file and still read as 0x90. SysEx data keeps its closing F7 but not the
    // length byte.
    const std::vector<Ev> want = {
        {0x90, 0, 0, 0, 0x3C, 0x64, {}},  {0xFF, 0, 0x01, 0, 0, 0, {'a', 'b', 'c'}},
        {0x90, 0, 0, 16, 0x3E, 0x64, {}}, {0xF0, 0, 0, 16, 0, 0, {0x7E, 0xF7}},
        {0x90, 0, 0, 32, 0x40, 0x64, {}}, {0x80, 0, 0, 32, 0x40, 0, {}},
        {0xFF, 0, 0x2F, 32, 0, 0, {}}};
    EXPECT_EQ(events(*smf.getTrk(0)), want);
    Bytes stored;
    ASSERT_EQ(smf.store(stored), 0u);
    // The writer writes the status again after a meta or SysEx event.
    EXPECT_EQ(stored, cat(kHeader, track(hexBytes("00 90 3C 64  00 FF 01 03 61 62 63  10 90 3E 64  00 F0 02 7E F7"
                                                    "  10 90 40 64  00 80 40 00  00 FF 2F 00"))));
}

TEST(SmfModel, EndOfTrackHandling) {
    // The list of times includes the end of track, and eotAt is its index, which is the last one
    // in each case.
    struct Case { const char* what; Bytes body; std::vector<std::uint64_t> times; std::size_t eotAt; };
    // In the first case the early end of track at tick 0 disappears and the note off after it at
    // 16 is still read, leaving times 0, 16, 16. In the second the delta 0x20 puts the last event
    // at 32, and the added end of track takes the same time.
    const Case cases[] = {
        {"inside the track: dropped", hexBytes("00 90 3C 64 00 FF 2F 00 10 80 3C 00 00 FF 2F 00"), {0, 16, 16}, 2},
        {"missing: appended at the last event", hexBytes("00 90 3C 64 20 80 3C 00"), {0, 32, 32}, 2},
        {"with a data byte: replaced", hexBytes("00 90 3C 64 08 FF 2F 01 00"), {0, 8}, 1},
    };
    for (const auto& c : cases) {
        const Bytes file = cat(kHeader, track(c.body));
        CSmf smf;
        ASSERT_EQ(smf.load(file.data(), file.size()), 0u) << c.what;
        const auto ev = events(*smf.getTrk(0));
        // Must stop the test on a mismatch, since the checks below index the list by the expected
        // positions.
        ASSERT_EQ(ev.size(), c.times.size()) << c.what;
        for (std::size_t i = 0; i < ev.size(); ++i) EXPECT_EQ(ev[i].time, c.times[i]) << c.what << " " << i;
        EXPECT_EQ(ev[c.eotAt].meta, 0x2F) << c.what;
        EXPECT_TRUE(ev[c.eotAt].data.empty()) << c.what;
    }
}

TEST(SmfModel, ResultCodesOfThePointerLoad) {
    // A complete file that loads by itself, so a failure in the cases built on it comes from the
    // bytes added behind it.
    const Bytes good = cat(kHeader, track(hexBytes("00 90 3C 64 00 FF 2F 00")));
    struct Case { const char* what; Bytes data; Result code; };
    // Three groups of faults with codes of their own: chunk framing, a bad MThd and bad event
    // data. The FE case starts with a valid note, which shows that one bad event fails the whole
    // load. Two spare bytes are too few for a chunk header, so they count as an error and not as
    // padding.
    const Case cases[] = {
        {"empty", {}, 0x80000001},
        {"chunk code missing from the table", cat(good, hexBytes("58585858 00000000")), 0x80000035},
        {"two bytes after the last chunk", cat(good, hexBytes("4D54")), 0x80000025},
        {"MThd of length 5", hexBytes("4D546864 00000005 0000 0001 00"), 0x80000036},
        {"MThd cut short", hexBytes("4D546864 00000006 0000"), 0x80000036},
        {"empty MTrk", cat(kHeader, hexBytes("4D54726B 00000000")), 0x80000257},
        {"data byte without running status", cat(kHeader, track(hexBytes("00 3C 64"))), 0x80000A57},
        {"status F1", cat(kHeader, track(hexBytes("00 F1 00"))), 0x80000A57},
        {"status FE", cat(kHeader, track(hexBytes("00 90 3C 64 00 FE"))), 0x80000A57},
    };
    for (const auto& c : cases) {
        CSmf smf;
        // Passes a null pointer for the empty case explicitly, since data() of an empty vector may
        // or may not be null.
        EXPECT_EQ(smf.load(c.data.empty() ? nullptr : c.data.data(), c.data.size()), c.code) << c.what;
    }
    CSmf smf;
    EXPECT_EQ(smf.load(Bytes{}), 0x80000001u);
    // The vector overload reports the inner code wrapped by nest, while the empty input above
    // gives its plain code.
    EXPECT_EQ(smf.load(cat(kHeader, hexBytes("4D54726B 00000000"))), nest(0x80000257, 2));
    // A known chunk other than MThd and MTrk is skipped, even past the data end.
    EXPECT_EQ(smf.load(cat(good, hexBytes("4341534D 0000FFFF 01 02"))), 0u);
    // The same object has been loaded several times by now; the count of one shows that tracks do
    // not pile up from load to load.
    EXPECT_EQ(smf.getTrkList().size(), 1u);
    // Any number of MThd chunks; the last wins.
    EXPECT_EQ(smf.load(cat(good, hexBytes("4D546864 00000006 0001 0007 01E0"))), 0u);
    EXPECT_EQ(smf.getHead().format, 1);
    // The header count is kept as read and not checked against the tracks: here it says 7 while
    // the file holds one.
    EXPECT_EQ(smf.getHead().trackCount, 7);
    EXPECT_EQ(smf.getHead().division, 480);
}

TEST(SmfModel, StoreResultsAndTrackCountAsSet) {
    CSmf smf;
    // Filled beforehand, so the empty result after the failure shows that store clears the output
    // instead of leaving old bytes.
    Bytes out = {1, 2, 3};
    EXPECT_EQ(smf.store(out), 0x80000014u);
    EXPECT_TRUE(out.empty());
    smf.getTrkList().push_back(std::make_unique<CTrk>());
    // Ticks 10 and then 5 would need a negative delta, which the format cannot express. The store
    // refuses the list until sortEvent has put it in order.
    for (std::uint64_t t : {10, 5}) {
        auto* e = new CEvnt;
        e->setStatus(0x90);
        e->setTime(t);
        smf.getTrk(0)->pushBackEvent(e);
    }
    EXPECT_EQ(smf.store(out), 0x80003424u);
    EXPECT_TRUE(out.empty());
    smf.getTrk(0)->sortEvent();
    smf.getHead().trackCount = 9;
    ASSERT_EQ(smf.store(out), 0u);
    // The 8 bytes of chunk header and 2 of format put the track count at bytes 10 and 11, high
    // byte first, so index 11 is its low byte.
    EXPECT_EQ(out[11], 9) << "the header's track count as the caller set it";
    // A channel status with its low nibble set is not a status of the model.
    smf.getTrk(0)->getEvntList().front()->setStatus(0x91);
    // The model keeps the channel apart from the status, so note on is 0x90 for every channel and
    // 0x91 makes the store fail.
    EXPECT_TRUE(failed(smf.store(out)));
}

TEST(SmfModel, VariableLengthQuantities) {
    const CChunkBase base;
    // Seven bits per byte, highest group first, with bit 7 set on all but the last: 128 is 1 * 128
    // + 0, so 81 00. 0x0FFFFFFF is the largest value that fits four bytes.
    const std::pair<std::uint64_t, const char*> table[] = {
        {0, "00"}, {127, "7F"}, {128, "81 00"}, {0x0FFFFFFF, "FF FF FF 7F"}, {0x10000000, "81 80 80 80 00"}};
    for (const auto& [value, text] : table) {
        Bytes b;
        base.setDeltaTime(b, value);
        EXPECT_EQ(b, hexBytes(text)) << value;
        std::size_t pos = 0;
        // Starts at 1 so that the first row, which decodes to 0, proves that the reader wrote the
        // value.
        std::uint64_t back = 1;
        if (b.size() > 4) {
            // Past 28 bits: five bytes, which no MIDI file holds.
            EXPECT_EQ(base.getDeltaTime(b.data(), b.size(), pos, back), 0x80000003u) << value;
            // The position stops in front of the fifth byte, after the four that were taken.
            EXPECT_EQ(pos, 4u);
            continue;
        }
        EXPECT_EQ(base.getDeltaTime(b.data(), b.size(), pos, back), 0u);
        EXPECT_EQ(back, value);
        EXPECT_EQ(pos, b.size());
    }
    const Bytes unterminated = hexBytes("81 80");
    std::size_t pos = 0;
    std::uint64_t v = 0;
    // The data ends while bit 7 still announces another byte. The value so far is 1 * 128 + 0 =
    // 0x80, and the code differs from the one for too many bytes.
    EXPECT_EQ(base.getDeltaTime(unterminated.data(), unterminated.size(), pos, v), 0x80000002u);
    EXPECT_EQ(v, 0x80u) << "the value so far";
    // Four bytes at most, leading zero groups included: the fifth is refused
    // before its value could wrap.
    const Bytes four = hexBytes("80 80 80 01");
    // The reader moves the position forward, so it has to go back to 0 for each new buffer.
    pos = 0;
    EXPECT_EQ(base.getDeltaTime(four.data(), four.size(), pos, v), 0u);
    EXPECT_EQ(v, 1u);
    // Twelve zero groups and a 1 would decode to just 1, yet the read is refused: the limit is on
    // the number of bytes, not on the size of the value.
    const Bytes many = hexBytes("80 80 80 80 80 80 80 80 80 80 80 80 01");
    pos = 0;
    EXPECT_EQ(base.getDeltaTime(many.data(), many.size(), pos, v), 0x80000003u);
}

TEST(SmfModel, EventOrdersWithinATick) {
    auto ev = [](std::uint8_t status, std::uint64_t t, std::uint8_t d1, std::uint8_t d2 = 0) {
        auto* e = new CEvnt;
        e->setStatus(status);
        e->setTime(t);
        e->setPost(d1, d2);
        return e;
    };
    // A note on with velocity 0 counts as a note end, so key 61 goes ahead of key 60. Since the
    // rule leaves some pairs unordered, the result depends on which events get compared, and
    // another sorting algorithm could give another list.
    CTrk t;
    t.pushBackEvent(ev(0x90, 0, 60, 100));
    t.pushBackEvent(ev(0xB0, 0, 7, 100));
    t.pushBackEvent(ev(0x90, 0, 61, 0));
    t.pushBackEvent(ev(0x80, 0, 62));
    t.pushBackEvent(ev(0x90, 0, 63, 50));
    t.sortEventWithNoteOnOff();
    std::vector<int> keys;
    for (const auto& e : t.getEvntList()) keys.push_back(e->post(0));
    // The exact list merge sort: halves [60 on, CC 7] and [61 on-0, 62 off, 63 on];
    // the note rule never orders a note against the controller.
    EXPECT_EQ(keys, (std::vector<int>{62, 61, 60, 7, 63}));

    // The two inserts differ at equal times: insertEvnt goes behind events of the same tick,
    // insertBeforeEvnt in front of them. Around key 1 at tick 10, key 4 lands after it and key 5
    // before it.
    CTrk u;
    u.pushBackEvent(ev(0x90, 10, 1));
    u.insertBeforeEvnt(ev(0x90, 20, 2));
    u.insertEvnt(ev(0x90, 5, 3));
    u.insertEvnt(ev(0x90, 10, 4));
    u.insertBeforeEvnt(ev(0x90, 10, 5));
    keys.clear();
    for (const auto& e : u.getEvntList()) keys.push_back(e->post(0));
    EXPECT_EQ(keys, (std::vector<int>{3, 5, 1, 4, 2}));
    // An event that is not in the track. The search uses its time: at 7 it meets an event at 10
    // and gives up with a code, while at 100 it runs to the end and reports success with nothing
    // removed.
    CEvnt stranger;
    stranger.setTime(7);
    EXPECT_EQ(u.deleteEvnt(&stranger), 0x80000004u) << "a later event is met first";
    stranger.setTime(100);
    EXPECT_EQ(u.deleteEvnt(&stranger), 0u);
    EXPECT_EQ(u.getEvntList().size(), 5u);
    // Here the pointer is one the track holds, so the event is removed, and the pointer must not
    // be used afterwards.
    EXPECT_EQ(u.deleteEvnt(u.getEvntList().back().get()), 0u);
    EXPECT_EQ(u.getEvntList().size(), 4u);
    CTrk merged;
    // Merging leaves the source intact: the second round adds the same four events again, 4 + 4 =
    // 8.
    merged << u;
    merged << u;
    EXPECT_EQ(merged.getEvntList().size(), 8u);
}

TEST(SmfModel, DamagedFilesFailWithoutReadingOutsideTheData) {
    // Every cut and many single-byte changes of a small file: each load ends
    // with a code or success, inside the data (AddressSanitizer watches).
    const Bytes good = cat(kHeader, track(hexBytes("00 90 3C 64 00 FF 01 03 61 62 63 10 3E 64 00 F0 02 7E F7"
                                                   " 83 60 C0 05 00 E0 00 40 00 FF 2F 00")));
    // Starts at one byte and ends with the whole file. The result is ignored because some cuts may
    // still load.
    for (std::size_t n = 1; n <= good.size(); ++n) {
        CSmf smf;
        smf.load(good.data(), n);
    }
    // A fixed seed makes a failing round repeatable, as the standard defines the sequence of
    // mt19937.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        Bytes bad = good;
        // One to three bytes change per round. A new byte may equal the old one, so some rounds
        // can leave the file whole.
        for (int k = 0; k < 1 + round % 3; ++k) bad[random() % bad.size()] = std::uint8_t(random());
        CSmf smf;
        const Result r = smf.load(bad.data(), bad.size());
        // A damaged file that still loads goes through the writer as well. Its result is ignored,
        // since the writer may refuse such a model.
        if (r == 0) {
            Bytes out;
            smf.store(out);
        }
    }
    // Counts that would wrap a position.
    for (const char* body : {"00 F0 FF FF FF FF FF FF FF FF FF 7F", "00 FF 01 FF FF FF FF FF FF FF FF FF 7F"}) {
        // The length fields claim far more than the few bytes present, so adding them to the
        // position must not wrap round and pass the bounds check.
        const Bytes file = cat(kHeader, track(hexBytes(body)));
        CSmf smf;
        EXPECT_TRUE(failed(smf.load(file.data(), file.size()))) << body;
    }
    // A delta time of more than four bytes is not MIDI data.
    const Bytes longDelta = cat(kHeader, track(hexBytes("FF FF FF FF FF FF FF FF FF 7F 90 3C 64")));
    CSmf smf;
    EXPECT_TRUE(failed(smf.load(longDelta.data(), longDelta.size())));
    // The largest delta that four bytes can hold, 0x0FFFFFFF, is accepted. The track has no end
    // marker, which is not an error either, as the reader appends one.
    const Bytes fourBytes = cat(kHeader, track(hexBytes("FF FF FF 7F 90 3C 64")));
    CSmf four;
    EXPECT_EQ(four.load(fourBytes.data(), fourBytes.size()), 0u);
}
