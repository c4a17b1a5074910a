// Song name and performer of MIDI files written by python3-mido, with "KFIH"
// chunks added by struct; the rewritten copies read back by mido.
#include <gtest/gtest.h>

#include <cstdlib>

#include "instrument/FileDataCtr.h"
#include "instrument/FileInfoMng.h"
#include "instrument/SmfFileDataCtr.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::instrument {
namespace {

// Writes every fixture into argv[1]. kfih(texts) is a "KFIH" chunk of tick-0 text events.
const char* kFixtures = R"PY(
import mido, struct, sys
d = sys.argv[1] + '/'
def vl(n):
    out = [n & 0x7f]; n >>= 7
    while n: out.insert(0, (n & 0x7f) | 0x80); n >>= 7
    return bytes(out)
def kfih(*texts):
    body = b''.join(b'\x00\xff\x01' + vl(len(t)) + t for t in texts) + b'\x00\xff\x2f\x00'
    return b'KFIH' + struct.pack('>I', len(body)) + body
def smf(type_, tracks):
    f = mido.MidiFile(type=type_)
    for msgs in tracks:
        t = mido.MidiTrack(); t.extend(msgs); f.tracks.append(t)
    return f
def save(name, f, before=b'', after=b''):
    f.save(d + name)
    raw = open(d + name, 'rb').read()
    open(d + name, 'wb').write(raw[:14] + before + raw[14:] + after)
notes = [mido.Message('note_on', note=60, velocity=90, time=0), mido.Message('note_off', note=60, time=480)]
save('name0.mid', smf(1, [[mido.MetaMessage('track_name', name='Blue Rondo', time=0)] + notes, notes]))
save('nameLate.mid', smf(1, [[mido.MetaMessage('track_name', name='Late', time=10)] + notes]))
jp = 'KFln:JP:曲[きょく]:x'.encode('cp932')
save('jp.mid', smf(0, [notes]), after=kfih(jp))
trk = [mido.MetaMessage('text', text='KFln:L1:From Track:::::Track Player', time=0)] + notes
k = 'KFln:L1:From Chunk'.encode('latin-1')
save('kfihAfter.mid', smf(0, [trk]), after=kfih(k))
save('kfihBefore.mid', smf(0, [trk]), before=kfih(k))
save('slashKfln.mid', smf(0, [notes]), after=kfih(b'KFln:L1:AC/DC Live'))
save('slashName.mid', smf(1, [[mido.MetaMessage('track_name', name='AC/DC Live', time=0)] + notes]))
save('onlyJp.mid', smf(0, [notes]), after=kfih('KFln:JP:名前'.encode('cp932')))
save('noKfih.mid', smf(0, [notes]))
save('notSmf.mid', smf(0, [notes]))
open(d + 'notSmf.mid', 'r+b').write(b'RIFF')
)PY";

// Every test gets its own home and a newly written set of fixtures, so a test may add or overwrite
// files without affecting the others. The Python script writes the files, SmfFileDataCtr reads or
// rewrites them, and mido then serves as an independent reader of the result.
struct SongInfoTest : ::testing::Test {
    nw::testing::TestHome home;
    // Initialised from home, so it must stay declared after it: members are initialised in
    // declaration order.
    std::filesystem::path dir = home.tmp() / "fx";
    void SetUp() override {
        NW_REQUIRE_PYTHON("mido");
        std::filesystem::create_directories(dir);
        const auto r = nw::testing::runPython(kFixtures, {dir.string()});
        // A fatal failure in SetUp keeps the test body from running, so a broken script is
        // reported once with its error output instead of as a series of missing files.
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // A new reader is used for each call, so no name can carry over from an earlier file. In these
    // fixtures kind 3 goes with the "KFln:L1:" text and kind 4 with "KFln:JP:".
    std::pair<std::string, std::string> read(const char* name, std::uint64_t kind = 3) {
        SmfFileDataCtr c;
        EXPECT_TRUE(c.getSongInfo(dir / name, kind)) << name;
        return {c.songName(), c.performer()};
    }
    // The tracks as mido sees them, as text.
    std::string midoTracks(const std::filesystem::path& p) {
        // Format, track count and each message are printed as text, so equal output before and
        // after a rewrite means that the music is unchanged, wherever the KFIH bytes went.
        const auto r = nw::testing::runPython(
            "import mido, sys\nf = mido.MidiFile(sys.argv[1])\n"
            "print(f.type, len(f.tracks), [[str(m) for m in t] for t in f.tracks])\n",
            {p.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
};

// A KF text takes precedence over what the track holds, and the two are not merged: the track in
// the kfih files names a performer, yet the result is empty because the chunk's text has none. A
// track name counts only at tick 0, so the one with a delta of 10 is ignored.
TEST_F(SongInfoTest, NamesFromTrackNamesAndKfTexts) {
    struct Case {
        const char* file;
        std::uint64_t kind;
        const char* song;
        const char* performer;
    };
    const Case cases[] = {
        {"name0.mid", 3, "Blue Rondo", ""},
        {"nameLate.mid", 3, "", ""},                        // after a non-zero delta: no name
        {"jp.mid", 4, "曲", ""},                            // the reading in brackets goes
        {"kfihAfter.mid", 3, "From Chunk", ""},  // the chunk's text wins whole, in either order
        {"kfihBefore.mid", 3, "From Chunk", ""},
        {"slashKfln.mid", 3, "ACDC Live", ""},               // "/" dropped from a KF text
        {"slashName.mid", 3, "AC/DC Live", ""},              // and kept in a track name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto [song, performer] = read(c.file, c.kind);
        EXPECT_EQ(song, c.song);
        EXPECT_EQ(performer, c.performer);
    }
    SmfFileDataCtr c;
    // The fixture is a valid song whose first four bytes were overwritten, so the header tag alone
    // causes the refusal.
    EXPECT_FALSE(c.getSongInfo(dir / "notSmf.mid", 3));
    EXPECT_FALSE(c.getSongInfo(dir / "missing.mid", 3));
}

// The source chunk holds just a Japanese text, so writing kind 3 has to insert a new event rather
// than replace one. The test follows that through the file size, the event's position, the chunk's
// length field, and a read of both kinds.
TEST_F(SongInfoTest, WritingKindThreeBeforeAJapaneseTextGrowsTheChunk) {
    const auto out = dir / "out.mid";
    nw::testing::writeFile(out, nw::testing::Bytes(100000, 0xEE));  // longer than the result: cut
    SmfFileDataCtr w;
    w.setSongName("Étude");
    ASSERT_TRUE(w.chgSongInfo(dir / "onlyJp.mid", out, 3));
    const auto src = nw::testing::readFile(dir / "onlyJp.mid");
    const auto got = nw::testing::readFile(out);
    // The new event: 00 FF 01, length 13, "KFln:L1:Étude" in Latin-1.
    const nw::testing::Bytes ev = nw::testing::hexBytes("00 FF 01 0D 4B 46 6C 6E 3A 4C 31 3A C9 74 75 64 65");
    // The event takes 17 bytes: three of delta and event type, one length byte, and 13 of text,
    // since É is a single byte in Latin-1. An exact size also proves that none of the 100000
    // filler bytes remain.
    ASSERT_EQ(got.size(), src.size() + ev.size());
    const std::string s(src.begin(), src.end());
    const std::size_t kfih = s.find("KFIH");
    ASSERT_NE(kfih, std::string::npos);
    // Offset 8 skips the chunk's four-byte tag and four-byte length, so the new event comes first,
    // ahead of the Japanese one.
    EXPECT_TRUE(std::equal(ev.begin(), ev.end(), got.begin() + static_cast<std::ptrdiff_t>(kfih + 8)));
    // Reads a big-endian length. Each byte is widened to unsigned before the shift, so a high bit
    // shifted by 24 cannot land in the sign of an int.
    auto size = [](const nw::testing::Bytes& b, std::size_t at) {
        return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
    };
    // The length field has to grow by the same 17 bytes, here from 20 to 37; otherwise a reader
    // would stop before the chunk's end-of-track event.
    EXPECT_EQ(size(got, kfih + 4), size(src, kfih + 4) + ev.size());
    SmfFileDataCtr r;
    ASSERT_TRUE(r.getSongInfo(out, 3));
    EXPECT_EQ(r.songName(), "Étude");
    ASSERT_TRUE(r.getSongInfo(out, 4));
    EXPECT_EQ(r.songName(), "名前") << "the Japanese text stays";
    EXPECT_EQ(midoTracks(out), midoTracks(dir / "onlyJp.mid"));

    // Rewriting the Latin-1 text now replaces it in place.
    const auto again = dir / "again.mid";
    nw::testing::writeFile(again, {});
    SmfFileDataCtr w2;
    w2.setSongName("Nocturne");
    w2.setPerformer("Ana");
    // The source is now the previous output, which already has a Latin-1 text, so this takes the
    // replacing path, with a longer name and a performer added.
    ASSERT_TRUE(w2.chgSongInfo(out, again, 3));
    ASSERT_TRUE(r.getSongInfo(again, 3));
    EXPECT_EQ(r.songName(), "Nocturne");
    EXPECT_EQ(r.performer(), "Ana");
}

// Without a KFIH chunk the original bytes are copied unchanged and a new chunk follows them, so
// the source must be an exact prefix of the output and the tag must start at the old end of the
// file.
TEST_F(SongInfoTest, WritingIntoAFileWithoutKfihAppendsOne) {
    const auto out = dir / "out.mid";
    nw::testing::writeFile(out, {});
    SmfFileDataCtr w;
    w.setSongName("Appended");
    ASSERT_TRUE(w.chgSongInfo(dir / "noKfih.mid", out, 3));
    const auto src = nw::testing::readFile(dir / "noKfih.mid");
    const auto got = nw::testing::readFile(out);
    // Fatal because the comparison below reads as many bytes from got as src has.
    ASSERT_GT(got.size(), src.size());
    EXPECT_TRUE(std::equal(src.begin(), src.end(), got.begin()));
    EXPECT_EQ(std::string(got.begin() + static_cast<std::ptrdiff_t>(src.size()),
                          got.begin() + static_cast<std::ptrdiff_t>(src.size() + 4)),
              "KFIH");
    EXPECT_EQ(midoTracks(out), midoTracks(dir / "noKfih.mid"));
    SmfFileDataCtr r;
    ASSERT_TRUE(r.getSongInfo(out, 3));
    EXPECT_EQ(r.songName(), "Appended");

    // Nothing to write, a name Latin-1 cannot hold, or a format-1 file: no output.
    SmfFileDataCtr empty;
    EXPECT_FALSE(empty.chgSongInfo(dir / "noKfih.mid", out, 3));
    SmfFileDataCtr jp;
    jp.setSongName("曲");
    EXPECT_FALSE(jp.chgSongInfo(dir / "noKfih.mid", out, 3));
    // w has just written the same name successfully, so what differs here is the file, which is
    // format 1.
    EXPECT_FALSE(w.chgSongInfo(dir / "name0.mid", out, 3));
}

// The entry joins the folder and its own name, then fills in the format and song name from that
// file. A name that is empty, made of dots or holding a separator must not be opened, and the
// entry then ends up with the unknown format and no song name.
TEST_F(SongInfoTest, TheListEntryReadsOnlyNamesThatStayInTheFolder) {
    ::setenv("LANGUAGE", "en", 1);
    FileInfoMng entry("kfihAfter.mid", FileInfoMng::kFile, 100);
    entry.setSongInfoWithTgPath(dir.string());
    EXPECT_EQ(entry.smfFormatType(), 0);
    EXPECT_EQ(entry.songName(), std::optional<std::string>("From Chunk"));
    // A copy outside the folder that such names would reach.
    std::filesystem::copy_file(dir / "name0.mid", home.tmp() / "outside.mid");
    for (const char* name : {"../outside.mid", "..", ".", "", "sub\\x.mid"}) {
        SCOPED_TRACE(name);
        FileInfoMng e(name, FileInfoMng::kFile, 1);
        // A name is set beforehand to show that a refused entry drops its old one.
        e.setSongName("old");
        e.setSongInfoWithTgPath(dir.string());
        EXPECT_EQ(e.smfFormatType(), FileInfoMng::kUnknownSmfFormat);
        EXPECT_FALSE(e.songName().has_value());
    }
    // The name belongs to a readable song, so it is the folder kind alone that stops the read.
    FileInfoMng folder("kfihAfter.mid", FileInfoMng::kDownloadFolder, 0);
    folder.setSongInfoWithTgPath(dir.string());
    EXPECT_EQ(folder.smfFormatType(), FileInfoMng::kUnknownSmfFormat);
}

TEST(FileDataCtrTest, RefusedLengthsAndTheEndOfTheFile) {
    nw::testing::TestHome home;
    const auto p = home.tmp() / "big.bin";
    nw::testing::Bytes data(400000);
    // Neighbouring bytes differ and the pattern repeats every 256, so a read that is off by a few
    // bytes fails the comparison.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13);
    nw::testing::writeFile(p, data);
    auto f = FileDataCtr::initWithFilePath(p);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->getDataWithLen(307201));
    EXPECT_EQ(f->status(), FileDataCtr::kRefused);
    EXPECT_FALSE(f->getDataWithLen(0));
    // Reads that cross the cache's end.
    f->setReadPt(307100);
    const auto a = f->getDataWithLen(200);
    ASSERT_TRUE(a);
    EXPECT_TRUE(std::equal(a->begin(), a->end(), data.begin() + 307100));
    // Ten bytes remain of 400000. Asking for 11 is refused and leaves the position alone, so the
    // next read of 10 still succeeds. After that nothing remains, and the status becomes
    // kEndOfFile instead of kRefused.
    f->setReadPt(399990);
    EXPECT_FALSE(f->getDataWithLen(11));
    EXPECT_EQ(f->status(), FileDataCtr::kRefused);
    EXPECT_TRUE(f->getDataWithLen(10));
    EXPECT_FALSE(f->getDataWithLen(1));
    EXPECT_EQ(f->status(), FileDataCtr::kEndOfFile);

    // Temporary files: distinct, in the link's folder, the rand sequence untouched.
    std::srand(77);
    const int expected = std::rand();
    std::srand(77);
    const auto t1 = FileDataCtr::CreateTempFile(".mid"), t2 = FileDataCtr::CreateTempFile(".mid");
    EXPECT_EQ(std::rand(), expected);
    ASSERT_FALSE(t1.empty());
    EXPECT_NE(t1, t2);
    EXPECT_EQ(t1.filename().string().substr(0, 1), "_");
    EXPECT_EQ(t1.extension(), ".mid");
}

}  // namespace
}  // namespace nw::instrument
