// The phrase-to-style converter: the one-section image, checked byte for byte
// and read back by python3-mido, and the choice of the source track.
#include <gtest/gtest.h>

#include "Arrangio/SMFToStyleConverter.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "platform/testing/Bytes.h"

using namespace nw::testing;
using Arrangio::makeData;
using Arrangio::SMFToStyleConverter;

namespace {

// Format 1, division 480: a tempo track and a track of four notes.
const char* kWritePhrase = R"(
import sys, mido
f = mido.MidiFile(type=1, ticks_per_beat=480)
t0 = mido.MidiTrack(); f.tracks.append(t0)
t0.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
t1 = mido.MidiTrack(); f.tracks.append(t1)
for i, n in enumerate([60, 64, 67, 72]):
    t1.append(mido.Message('note_on', note=n, velocity=100, time=0 if i == 0 else 120))
    t1.append(mido.Message('note_off', note=n, velocity=0, time=360))
f.save(sys.argv[1])
)";

// Prints the markers and the notes with absolute ticks of the first track.
const char* kReadImage = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
t = 0
for m in f.tracks[0]:
    t += m.time
    if m.type == 'marker': print('marker', m.text)
    elif m.type in ('note_on', 'note_off'): print(m.type, t, m.note)
)";

// The 95 bytes of CASM for the default parameters (root 0, type 0, pattern
// type 0x10001, highest key 7, limits 0 and 127, retrigger off).
const char* kDefaultCasm =
    "43 41 53 4D 00 00 00 57 43 53 45 47 00 00 00 4F 53 64 65 63 00 00 00 06 4D 61 69 6E 20 41"
    "43 74 62 32 00 00 00 39 00 6E 6F 20 6E 61 6D 65 20 08 00 0F FF 03 FF FF FF FF 00 00 00 7F"
    "01 00 07 00 7F 00 01 00 07 00 7F 00 01 00 07 00 7F 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00";

// The 54 bytes between the track's length field and the copied phrase body, at offsets 22 to 75 of
// the image.
const char* kFixedPrefixAfterLength =
    "00 FF 58 04 04 02 18 08 00 FF 06 04 44 56 4E 32 00 FF 03 08 4D 79 20 53 74 79 6C 65"
    "00 FF 06 04 53 49 6E 74 00 F0 05 7E 7F 09 01 F7 00 FF 06 06 4D 61 69 6E 20 41";

// Reads a big-endian chunk length, so 00 00 01 E0 gives 256 + 224 = 480. The casts come before the
// shifts because a top byte of 0x80 or more would otherwise be shifted into the sign bit of an
// int. The caller must make sure that four bytes exist at p.
std::uint32_t be32(const Bytes& b, std::size_t p) {
    return (std::uint32_t(b[p]) << 24) | (std::uint32_t(b[p + 1]) << 16) | (std::uint32_t(b[p + 2]) << 8) | b[p + 3];
}

// Gives each test a fresh phrase file written by mido, its bytes, and the events of its second
// track as the expected body. The ASSERT in SetUp keeps a test from running on a phrase that was
// never written.
class SMFToStyle : public ::testing::Test {
protected:
    void SetUp() override {
        NW_REQUIRE_PYTHON("mido");
        phrasePath = home.tmp() / "phrase.mid";
        const auto r = nw::testing::runPython(kWritePhrase, {phrasePath.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        phrase = readFile(phrasePath);
        // The second MTrk body (track 1): after MThd (14) and the tempo track.
        const std::size_t t0 = 14, t1 = t0 + 8 + be32(phrase, t0 + 4);
        // Skips the eight bytes of chunk type and length, so body starts at the first delta time
        // and runs through the end-of-track event. If the tempo track held 11 bytes, t1 would be
        // 14 + 8 + 11 = 33 and body would start at 41.
        body = Bytes(phrase.begin() + std::ptrdiff_t(t1 + 8), phrase.begin() + std::ptrdiff_t(t1 + 8 + be32(phrase, t1 + 4)));
        track1At = t1;
    }

    nw::testing::TestHome home;
    std::filesystem::path phrasePath;
    // phrase is the whole file; body is just the events of track 1, without its chunk header.
    Bytes phrase, body;
    // Offset of track 1's chunk type in phrase; its length field starts four bytes later.
    std::size_t track1At = 0;
};

}  // namespace

TEST_F(SMFToStyle, ImageOfAMidoPhraseIsByteExactAndReadsBackInMido) {
    SMFToStyleConverter converter;
    ASSERT_TRUE(converter.setSourcePatternSMFData(makeData(phrase), 1));
    EXPECT_EQ(converter.division(), 480);
    const auto image = converter.convertToStyle();
    ASSERT_TRUE(image);
    const std::size_t e = body.size();
    // File header, track chunk header, fixed events, phrase body and CASM, in that order. This
    // must be an ASSERT, because the slices below use fixed offsets and would run outside a
    // shorter image.
    ASSERT_EQ(image->size(), 14 + 8 + 54 + e + 95);

    const Bytes& img = *image;
    // The last two bytes are the phrase's division, 0x01E0 = 480, carried over from the source.
    EXPECT_EQ(Bytes(img.begin(), img.begin() + 14), hexBytes("4D 54 68 64 00 00 00 06 00 00 00 01 01 E0"));
    EXPECT_EQ(Bytes(img.begin() + 14, img.begin() + 18), textBytes("MTrk"));
    // The track length covers the fixed events and the body but not the 95 CASM bytes, which
    // follow the track as a chunk of their own.
    EXPECT_EQ(be32(img, 18), 54 + e);
    EXPECT_EQ(Bytes(img.begin() + 22, img.begin() + 76), hexBytes(kFixedPrefixAfterLength));
    EXPECT_EQ(Bytes(img.begin() + 76, img.begin() + std::ptrdiff_t(76 + e)), body);
    EXPECT_EQ(hexString(Bytes(img.end() - 95, img.end())), hexString(hexBytes(kDefaultCasm)));

    const auto imagePath = home.tmp() / "image.sty";
    writeFile(imagePath, img);
    const auto r = nw::testing::runPython(kReadImage, {imagePath.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Same notes at the same ticks as the source's track 1 (mido numbers the
    // source's tracks, so read track 1 of the source by a second script).
    const auto srcNotes = nw::testing::runPython(R"(
import sys, mido
f = mido.MidiFile(sys.argv[1]); t = 0
for m in f.tracks[1]:
    t += m.time
    if m.type in ('note_on', 'note_off'): print(m.type, t, m.note)
)", {phrasePath.string()});
    ASSERT_EQ(srcNotes.exitCode, 0) << srcNotes.err;
    // Equal ticks on both sides show that the fixed events ahead of the body do not shift the
    // notes.
    EXPECT_EQ(r.out, "marker DVN2\nmarker SInt\nmarker Main A\n" + srcNotes.out);
    // Guards the comparison above, which would also hold if both scripts printed no notes. The 15
    // characters are the first line, its newline and the start of the second.
    EXPECT_EQ(srcNotes.out.substr(0, 15), "note_on 0 60\nno");
}

TEST_F(SMFToStyle, BodyWithoutEndOfTrackGetsOneAppended) {
    // Cut the final 00 FF 2F 00 of track 1 and shorten its length.
    ASSERT_EQ(Bytes(body.end() - 4, body.end()), hexBytes("00 FF 2F 00"));
    Bytes cut = phrase;
    // Trimming the end of the file trims track 1 because it is the last chunk.
    cut.resize(cut.size() - 4);
    const std::uint32_t len = be32(cut, track1At + 4) - 4;
    // Rewriting the two low bytes of the length is enough here, as a body of four notes stays far
    // below 65536 bytes. Without this the chunk would claim four bytes more than the file has.
    cut[track1At + 7] = std::uint8_t(len);
    cut[track1At + 6] = std::uint8_t(len >> 8);

    SMFToStyleConverter whole, shortened;
    ASSERT_TRUE(whole.setSourcePatternSMFData(makeData(phrase), 1));
    ASSERT_TRUE(shortened.setSourcePatternSMFData(makeData(cut), 1));
    const auto a = whole.convertToStyle(), b = shortened.convertToStyle();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(b->size(), a->size());  // 4 bytes less body, 4 bytes appended
    // Whole images are compared, so the appended event must match the one mido wrote, and the
    // track length must count it.
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(be32(*b, 18), 54 + (body.size() - 4) + 4);
}

// Separates two outcomes. A malformed source returns false and leaves the converter as it was; a
// well-formed file that lacks the wanted track returns true but clears the source. A true answer
// therefore does not mean there is something to convert.
TEST(SMFToStyleSource, RefusesBadSourcesAndKeepsNoTrackBeyondTheLast) {
    const Bytes header = hexBytes("4D 54 68 64 00 00 00 06 00 00 00 01 00 60");
    const Bytes track = hexBytes("4D 54 72 6B 00 00 00 04 00 FF 2F 00");
    // Takes its first argument by value, so header can be reused for every case.
    auto cat = [](Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; };
    // An empty chunk of another type sits where track 0 should be, so the search for track 1 fails
    // before reaching a track.
    Bytes casmFirst = cat(header, hexBytes("43 41 53 4D 00 00 00 00"));
    // The chunk claims 9 bytes but 4 follow.
    Bytes pastEnd = cat(header, hexBytes("4D 54 72 6B 00 00 00 09 00 FF 2F 00"));
    struct Case { const char* what; Bytes data; std::uint8_t track; bool answer; };
    const Case cases[] = {
        {"13 bytes", Bytes(header.begin(), header.begin() + 13), 0, false},
        {"no MThd", cat(hexBytes("4D 54 68 65 00 00 00 06 00 00 00 01 00 60"), track), 0, false},
        {"other chunk before the wanted one", cat(casmFirst, track), 1, false},
        {"wanted chunk past the data", pastEnd, 0, false},
        {"only track 0, asked for track 1", cat(header, track), 1, true},
        {"header only", header, 0, true},
    };
    for (const auto& c : cases) {
        SMFToStyleConverter converter;
        const auto before = makeData(hexBytes("00 FF 2F 00"));
        // Seeding a source first makes both outcomes visible: kept after a refusal, replaced by
        // null after an accepted file without the track.
        converter.setSourcePatternSMF(before);
        EXPECT_EQ(converter.setSourcePatternSMFData(makeData(c.data), c.track), c.answer) << c.what;
        if (c.answer) {
            EXPECT_EQ(converter.sourcePatternSMF(), nullptr) << c.what;
            EXPECT_EQ(converter.convertToStyle(), nullptr) << c.what;
        } else {
            // Compares pointers, so the very same data object must still be held, not an equal
            // copy.
            EXPECT_EQ(converter.sourcePatternSMF(), before) << "a refusal keeps the old source: " << c.what;
        }
    }
}

TEST(SMFToStyleImage, ParametersReachTheChannelTable) {
    SMFToStyleConverter c;
    // This setter takes bare track events, with no file or chunk header, unlike
    // setSourcePatternSMFData.
    c.setSourcePatternSMF(makeData(hexBytes("00 90 3C 64 60 80 3C 00 00 FF 2F 00")));
    c.setSourceChordRoot(0x102);  // only the low byte is written
    c.setSourceChordType(10);
    c.setPatternType(0x020304);
    c.setHighestKey(5);
    c.setLowLimit(0x85);
    c.setHighLimit(100);
    c.setTimeSignatureNumerator(3);
    c.setTimeSignatureDenominatorExponent(3);
    // Taken before the switch is turned on, so the two tables differ in the retrigger setting
    // alone.
    const auto withoutRetrigger = c.ctab2ChunkData();
    c.setIsRetriggerOn(true);
    const auto ctb2 = c.ctab2ChunkData();
    // Eight bytes of chunk type and length plus a payload of 57 (0x39).
    ASSERT_EQ(ctb2->size(), 65u);
    EXPECT_EQ((*ctb2)[26], 2);
    EXPECT_EQ((*ctb2)[27], 10);
    for (int zone = 0; zone < 3; ++zone) {
        // The three zones start at 30, 36 and 42 and hold the same six bytes. Pattern 0x020304 is
        // split: 02 and 03 lead, 04 comes last. Between them stand highest key 5, low limit 0x85,
        // written unchanged although it is above 127, and high limit 100 (0x64).
        EXPECT_EQ(Bytes(ctb2->begin() + 30 + 6 * zone, ctb2->begin() + 36 + 6 * zone), hexBytes("02 03 05 85 64 04"));
        EXPECT_EQ((*withoutRetrigger)[35 + 6 * zone], 0) << "no retrigger rule while retrigger is off";
    }
    const auto track = c.trackChunkData();
    // Skips the chunk header; the numerator 3 and exponent 3 set above appear as 03 03, meaning
    // 3/8.
    EXPECT_EQ(Bytes(track->begin() + 8, track->begin() + 16), hexBytes("00 FF 58 04 03 03 18 08"));
    c.resetAllParameters();
    EXPECT_EQ(c.patternType(), 0x10001);
    EXPECT_EQ(c.highestKey(), 7);
    EXPECT_EQ(c.highLimit(), 127);
    EXPECT_TRUE(c.isRetriggerOn()) << "the reset leaves the retrigger switch";
    // The reset drops the source too, so a converter needs a new one before it can convert again.
    EXPECT_EQ(c.sourcePatternSMF(), nullptr);
    Bytes small = {1, 2, 3};
    // Three bytes cannot hold a chunk's type and length, so the buffer must come back untouched.
    SMFToStyleConverter::resetLengthDataOfChunk(small);
    EXPECT_EQ(small, (Bytes{1, 2, 3}));
}
