// MIDI file export of a sequence, read back with python3-mido: tempo, time
// signature, the set-up options, transposition, one track per channel in
// block order; format 0 against mido's own merge; and fluidsynth renders the
// exports to sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "sequencer/SongSeq.h"
#include "sequencer/SongToSMFConverter.h"

namespace nw::sequencer {
namespace {

// The script is run from the source tree in two modes: "describe" prints one MIDI file as text
// lines, and "merged" compares two files. The strings expected by the tests below must match its
// output exactly.
const std::string kLines = std::string(NW_TEST_SOURCE_DIR) + "/support/smf_lines.py";
using Lines = std::vector<std::string>;

// Positions and gates are in sequence ticks, 240 to a beat, while the exported file has 480 to a
// beat. Both double on the way out: the default gate of 240 reads back as 480. Velocity is fixed
// at 100.
SongEventRef note(std::uint32_t tick, std::uint8_t key, std::uint16_t gate = 240) {
    return makeEvent<SongEventNoteOn>(tick, key, 100, gate);
}

class SmfExport : public ::testing::Test {
protected:
    void SetUp() override { dispatch::markMainThread(); }

    // The block length is fixed at 960 ticks, or 4 beats; only the location varies, and it takes
    // part in ordering the exported tracks. A refused track is recorded as a failure but still
    // returned, because a gtest ASSERT cannot be used in a function that returns a value.
    SongTrackRef add(std::uint8_t ch, const std::string& name, const EventList& events, std::uint64_t location = 0) {
        auto t = std::make_shared<SongTrack>(events);
        t->setTrackCh(ch);
        t->setTrackName(name);
        t->setTrackBlockRange({location, 960});
        EXPECT_TRUE(seq->SEQAddTrackOnMainThreadOnly(t));
        return t;
    }

    Lines describe(const std::vector<std::uint8_t>& smf) {
        const auto path = home.tmp() / ("export" + std::to_string(serial++) + ".mid");
        nw::testing::writeFile(path, smf);
        const auto r = nw::testing::runProcess({nw::testing::systemPython(), kLines, "describe", path.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        Lines out;
        std::istringstream in(r.out);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

    static bool has(const Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Counts the lines that contain the text, not its occurrences. Callers put spaces round a
    // word, as in " tempo ", to match a whole field.
    static std::size_t count(const Lines& lines, const std::string& part) {
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
                                                      [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }

    nw::testing::TestHome home;
    // Advances with each describe call, so a test that exports twice writes export0.mid and then
    // export1.mid.
    int serial = 0;
    SongSeqRef seq = std::make_shared<SongSeq>();
};

TEST_F(SmfExport, TempoAndTimeSignature) {
    NW_REQUIRE_PYTHON("mido");
    add(0, "Piano", {note(0, 60)});
    const auto smf = seq->smfDataWithBpm(120.0f, 0, false);
    const Lines l = describe(smf);
    // The fields are format 1, 480 ticks per beat and 2 tracks: one for tempo and time signature,
    // one for channel 0.
    EXPECT_TRUE(has(l, "header 1 480 2")) << ::testing::PrintToString(l);
    // 60,000,000 microseconds per minute / 120 beats = 500,000 per beat; the last field is the
    // tick.
    EXPECT_TRUE(has(l, "0 tempo 500000 0"));
    // The same tempo is looked for in the raw bytes, without a parser in between: meta event FF
    // 51, length 3, then 0x07A120 = 500000.
    const std::vector<std::uint8_t> tempoBytes{0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    EXPECT_NE(std::search(smf.begin(), smf.end(), tempoBytes.begin(), tempoBytes.end()), smf.end());
    EXPECT_TRUE(has(l, "0 timesig 4 4 24 8 0"));
    // The second argument is a power of two, not the denominator itself: 2^3 = 8 gives 6/8.
    ASSERT_TRUE(seq->setTimeSignatureWithNumerator(6, 3));
    EXPECT_TRUE(has(describe(seq->smfDataWithBpm(90.0f, 0, false)), "0 timesig 6 8 48 8 0"));
    // No tempo rather than a division by zero.
    EXPECT_EQ(count(describe(seq->smfDataWithBpm(0.0f, 0, false)), " tempo "), 0u);
}

TEST_F(SmfExport, SetUpOptions) {
    NW_REQUIRE_PYTHON("mido");
    // The track holds two different programs: 9 in an event and 33 in the voice setting below. The
    // numbers differ so that the exported program line shows which one was used.
    auto t = add(3, "Bass", {note(0, 40), makeEvent<SongEventProgramChange>(0, 9)});
    t->enableTrackVoiceBankSelectMsb(0, 112, 33);
    struct Case {
        std::int32_t options;
        std::uint8_t numerator, exponent;
        Lines present;
        std::size_t tracks;
        std::uint32_t noteTick;
    };
    // Option value 1 adds a separate track for the system exclusive message; value 2 writes bank
    // select and program into the channel's track. With both, the voice is sent at tick 1440 and
    // the music starts on a bar line at least 4 beats in: 1920 in 4/4, but 2880 in 3/4, where one
    // bar of 1440 is too short and two are needed. With neither, the music starts at 0.
    const Case cases[] = {
        {3, 4, 2, {"1 sysex 43104c00007e00 0", "2 control 3 0 0 1440", "2 control 3 32 112 1440", "2 program 3 33 1440"}, 3, 1920},
        {3, 3, 2, {"1 sysex 43104c00007e00 0", "2 program 3 33 1440"}, 3, 2880},
        {2, 4, 2, {"1 control 3 0 0 0", "1 control 3 32 112 0", "1 program 3 33 0"}, 2, 1920},
        {0, 4, 2, {}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "options " << c.options << " in " << int(c.numerator));
        ASSERT_TRUE(seq->setTimeSignatureWithNumerator(c.numerator, c.exponent));
        const Lines l = describe(seq->smfDataWithBpm(120.0f, c.options, false));
        EXPECT_TRUE(has(l, "header 1 480 " + std::to_string(c.tracks))) << ::testing::PrintToString(l);
        for (const std::string& p : c.present) EXPECT_TRUE(has(l, p)) << p << "\n" << ::testing::PrintToString(l);
        // With a single channel in use its track is the last one: index 1 straight after the tempo
        // track, or index 2 when the system exclusive track stands between them.
        const std::string k = std::to_string(c.tracks - 1);
        EXPECT_TRUE(has(l, k + " note 3 40 100 " + std::to_string(c.noteTick) + " 480")) << ::testing::PrintToString(l);
        EXPECT_TRUE(has(l, k + " name Bass"));
        // The program-change event of the track is never exported.
        EXPECT_EQ(count(l, " program "), (c.options & 2) ? 1u : 0u);
        if (c.options == 0) {
            EXPECT_EQ(count(l, " control "), 0u);
        }
    }
}

TEST_F(SmfExport, NotesAndChannelTracks) {
    NW_REQUIRE_PYTHON("mido");
    // The tracks are added in channel order 5, 2, 2, 3, so the expected order 3, 5, 2 cannot come
    // from insertion: the block's start decides first, then the channel number.
    auto high = add(5, "High", {note(0, 124)});
    high->setOctaveOffset(1);
    auto low = add(2, "Low", {note(0, 3)}, 960);
    low->setTransposeOffset(-5);
    low->enableTrackVoiceBankSelectMsb(0, 0, 10);
    // The loop covers 1920 ticks, far past the notes on this channel, so the end of the exported
    // track can only come from the loop.
    low->SEQSetLoopStartPositionOnMainThreadOnly(0, 1920);
    low->SEQEnableLoopOnMainThreadOnly(true);
    auto second = add(2, "Second", {note(480, 70)}, 960);
    // A program other than the first track's 10 shows which voice is kept when two tracks share a
    // channel: the one program line carries 10, and 20 is dropped.
    second->enableTrackVoiceBankSelectMsb(0, 0, 20);
    add(3, "Mid", {note(240, 64)});
    const Lines l = describe(seq->smfDataWithBpm(100.0f, 2, false));
    // Channels 3 and 5 start at 0, channel 2 at 960: tracks 3, 5, 2; 4 beats of set-up.
    EXPECT_TRUE(has(l, "header 1 480 4")) << ::testing::PrintToString(l);
    // 240 sequence ticks become 480, plus 4 beats of set-up at 480 = 1920, which gives 2400.
    EXPECT_TRUE(has(l, "1 note 3 64 100 2400 480"));
    EXPECT_TRUE(has(l, "2 note 5 124 100 1920 480"));   // 124 + 12 folds back to 124
    EXPECT_TRUE(has(l, "3 note 2 10 100 1920 480"));    // 3 - 5 folds up to 10
    EXPECT_TRUE(has(l, "3 note 2 70 100 2880 480"));    // the second channel-2 track joins the first
    EXPECT_TRUE(has(l, "3 name Low"));
    EXPECT_FALSE(has(l, "3 name Second"));
    EXPECT_TRUE(has(l, "3 program 2 10 0"));
    EXPECT_EQ(count(l, " program 2 "), 1u);
    EXPECT_TRUE(has(l, "3 end 5760"));  // the loop end of 8 beats + 4 beats of set-up
}

TEST_F(SmfExport, APlayingSequenceGivesNothing) {
    add(0, "Piano", {note(0, 60)});
    // Exporting once before the start proves that there is something to write, so the empty
    // results afterwards come from playing.
    ASSERT_FALSE(seq->smfDataWithBpm(120.0f, 0, false).empty());
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
    EXPECT_TRUE(seq->smfDataWithBpm(120.0f, 0, false).empty());
    EXPECT_TRUE(seq->smfDataWithBpm(120.0f, 0, true).empty());
}

TEST_F(SmfExport, FluidsynthRendersBothFormats) {
    NW_REQUIRE_PROGRAM("fluidsynth", "fluidsynth");
    NW_REQUIRE_PROGRAM("sox", "sox");
    const std::string font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    NW_REQUIRE_FILE(font, "fluid-soundfont-gm");
    add(0, "Piano", {note(0, 60), note(240, 64), note(480, 67), note(720, 72, 480)});
    add(9, "Drums", {note(0, 36), note(480, 38)});
    for (bool format0 : {true, false}) {
        SCOPED_TRACE(format0 ? "format 0" : "format 1");
        const auto smf = seq->smfDataWithBpm(120.0f, 3, format0);
        ASSERT_FALSE(smf.empty());
        const auto mid = home.tmp() / "song.mid", wav = home.tmp() / "song.wav";
        nw::testing::writeFile(mid, smf);
        // A level above zero shows only that the file was read and something sounded; pitches and
        // times are covered by the mido tests.
        EXPECT_GT(nw::testing::fluidsynthRenderedRms(font, mid.string(), wav.string()), 0.0);
    }
}

// Format 1 to format 0.

std::vector<std::uint8_t> formatOne(const std::string& tracksHex, const char* tracks = "0002") {
    return nw::testing::hexBytes(std::string("4D546864 00000006 0001 ") + tracks + " 0060" + tracksHex);
}

TEST(SmfFormatOneToZero, MergesAsMidoDoes) {
    NW_REQUIRE_PYTHON("mido");
    nw::testing::TestHome home;
    const auto in = home.tmp() / "one.mid", out = home.tmp() / "zero.mid";
    // The three channel tracks have events on the same ticks, so the merge must also get the order
    // of simultaneous events right. Each of the six rounds takes 72 ticks, which puts the tempo
    // change at 192 between events of the other tracks. The last note-offs fall on 384, and the
    // tracks end at 384, 394 and 474, so the merged end has to come from the longest one.
    const auto made = nw::testing::runPython(R"(
import sys, mido
f = mido.MidiFile(type=1, ticks_per_beat=96)
t0 = mido.MidiTrack(); f.tracks.append(t0)
t0.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
t0.append(mido.MetaMessage('time_signature', numerator=3, denominator=4, time=0))
t0.append(mido.MetaMessage('set_tempo', tempo=450000, time=192))
for ch in (0, 1, 9):
    t = mido.MidiTrack(); f.tracks.append(t)
    t.append(mido.MetaMessage('track_name', name='T%d' % ch, time=0))
    t.append(mido.Message('program_change', channel=ch, program=ch, time=0))
    for i in range(6):
        t.append(mido.Message('note_on', channel=ch, note=60 + i, velocity=90, time=0 if i == 0 else 48))
        t.append(mido.Message('note_on', channel=ch, note=64 + i, velocity=80, time=0))  # running status
        t.append(mido.Message('control_change', channel=ch, control=11, value=i, time=0))
        t.append(mido.Message('note_on', channel=ch, note=60 + i, velocity=0, time=24))
        t.append(mido.Message('note_on', channel=ch, note=64 + i, velocity=0, time=0))
    t.append(mido.Message('sysex', data=[0x7E, 0x7F, 0x09, 0x01], time=0))
    t.append(mido.Message('pitchwheel', channel=ch, pitch=-100, time=0))
    t.append(mido.MetaMessage('end_of_track', time=10 * ch))
f.save(sys.argv[1])
)", {in.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto one = nw::testing::readFile(in);
    const auto converter = SmfFormatOneToZero::initWithSMF(one);
    ASSERT_TRUE(converter.has_value());
    const auto zero = converter->convert();
    ASSERT_TRUE(zero.has_value());
    nw::testing::writeFile(out, *zero);
    const auto r = nw::testing::runProcess({nw::testing::systemPython(), kLines, "merged", in.string(), out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "same\n");
}

TEST(SmfFormatOneToZero, DamagedFilesGiveNothing) {
    const std::string eot = "00FF2F00";
    // A first track with no music: a chunk of 4 bytes that holds only the end-of-track event at
    // delta 0.
    const std::string tempo = "4D54726B 00000004 " + eot;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    auto shortFile = formatOne(tempo + "4D54726B 00000008 00903C64 " + eot);
    // One byte less than the header needs.
    shortFile.resize(13);
    auto noHeader = formatOne(tempo + "4D54726B 00000008 00903C64 " + eot);
    noHeader[0] = 'R';
    auto format2 = formatOne(tempo + "4D54726B 00000008 00903C64 " + eot);
    // Byte 9 is the low byte of the format field, after the 4-byte tag, the 4-byte length and the
    // high byte.
    format2[9] = 2;
    auto smpte = formatOne(tempo + "4D54726B 00000008 00903C64 " + eot);
    // The top bit of byte 12 marks the division as SMPTE frames instead of ticks per beat.
    smpte[12] = 0xE7;
    // Apart from the edited headers, the damage lies in the track data. The chunk past the data
    // declares 0x10 = 16 bytes but has 8. The cut event ends on status byte 80 with no note or
    // velocity. The leading data byte 3C comes before any status byte that it could run on from.
    const Case cases[] = {
        {"under 14 bytes", shortFile},
        {"no MThd", noHeader},
        {"format 2", format2},
        {"SMPTE division", smpte},
        {"no tracks", formatOne(tempo, "0000")},
        {"chunk past the data", formatOne(tempo + "4D54726B 00000010 00903C64 " + eot)},
        {"event cut at the end", formatOne(tempo + "4D54726B 00000006 00903C64 0080")},
        {"no end of track", formatOne(tempo + "4D54726B 00000004 00903C64")},
        {"5-byte variable-length number", formatOne(tempo + "4D54726B 0000000C 8181818100903C64 " + eot)},
        {"leading data byte", formatOne(tempo + "4D54726B 00000007 003C64 " + eot)},
        {"times beyond 32 bits", formatOne(tempo + "4D54726B 00000012 FFFFFF7F 903C64 FFFFFF7F 803C00 " + eot +
                                           "4D54726B 00000000", "0003")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto converter = SmfFormatOneToZero::initWithSMF(c.data);
        // Damage may be noticed at either stage: initWithSMF can refuse the data, or convert can
        // give nothing later. Both count as a pass.
        if (converter) {
            EXPECT_FALSE(converter->convert().has_value());
        }
    }
    // The same track whole converts.
    const auto good = SmfFormatOneToZero::initWithSMF(formatOne(tempo + "4D54726B 00000008 00903C64 " + eot));
    ASSERT_TRUE(good.has_value());
    EXPECT_TRUE(good->convert().has_value());
}

TEST(SmfFormatOneToZero, SeededMutationsNeverReadOutside) {
    // The unchanged file must convert, or the mutations would only exercise early refusals. Its
    // second track holds running status (603E50 has no status byte) and a system exclusive event,
    // so edits reach those paths too.
    const auto base = formatOne("4D54726B 0000000B 00FF510307A120 00FF2F00"
                                "4D54726B 00000013 00903C64 603E50 003C00 00F00243F7 00FF2F00");
    ASSERT_TRUE(SmfFormatOneToZero::initWithSMF(base)->convert().has_value());
    // The fixed seed makes a failing mutation repeatable.
    std::mt19937 rng(7);
    for (int i = 0; i < 10000; ++i) {
        auto m = base;
        // The limit is drawn anew on each pass, but the number of edits still stays between 1 and
        // 3.
        for (int e = 0; e < 1 + static_cast<int>(rng() % 3); ++e) {
            // Edits start at byte 14, so the header stays valid and the damage reaches the track
            // parsing.
            const std::size_t at = 14 + rng() % (m.size() - 14);
            if (rng() % 3 == 0) m.resize(at); else m[at] = static_cast<std::uint8_t>(rng());
            // A cut at 14 leaves only the header; another pass would then take a remainder by zero
            // when choosing the position.
            if (m.size() <= 14) break;
        }
        // Cutting a vector keeps its capacity, so a read just past the end could still land in
        // owned memory. Giving the spare room back lets a memory checker notice it.
        m.shrink_to_fit();
        if (const auto c = SmfFormatOneToZero::initWithSMF(m)) (void)c->convert();
    }
}

TEST(SmfFormatOneToZero, VariableLengthNumbers) {
    std::uint8_t b[4];
    // Four bytes of 7 bits each hold 28 bits, so 0x0FFFFFFF is the largest value; one more gives
    // 0, meaning nothing was encoded.
    EXPECT_EQ(SmfFormatOneToZero::encode(b, 0x0FFFFFFF), 4);
    EXPECT_EQ(nw::testing::hexString({b, b + 4}), "FF FF FF 7F ");
    EXPECT_EQ(SmfFormatOneToZero::encode(b, 0x10000000), 0);
    std::uint32_t v = 0;
    const std::uint8_t five[] = {0x81, 0x81, 0x81, 0x81, 0x00};
    // decode returns the number of bytes it used, even for a five-byte number. Refusing such a
    // number is left to the conversion, as the damaged-file test expects.
    EXPECT_EQ(SmfFormatOneToZero::decode(five, 5, &v), 5);
    const std::uint8_t two[] = {0x81, 0x00};
    EXPECT_EQ(SmfFormatOneToZero::decode(two, 2, &v), 2);
    EXPECT_EQ(v, 128u);
    // The only byte offered has its continuation bit set, so the number is incomplete and the
    // result is 0.
    EXPECT_EQ(SmfFormatOneToZero::decode(two, 1, &v), 0);
}

}  // namespace
}  // namespace nw::sequencer
