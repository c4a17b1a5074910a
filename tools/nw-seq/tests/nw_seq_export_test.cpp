// nw-seq export, run as a program on a project built through the model and
// saved by the archiver; the files it writes are read by python3-mido and
// rendered by fluidsynth with Debian's GM SoundFont.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "model/ModelArchive.h"
#include "model/ModelManager.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "support/ExportProjectFixture.h"
#include "support/MidoReading.h"

namespace nw::sequencer {
namespace {

struct Dump {
    int type = -1;
    std::vector<std::vector<std::string>> tracks;  // lines per track
    std::vector<std::string> notes(int channel) const {
        std::vector<std::string> out;
        const std::string prefix = std::to_string(channel) + " note ";
        for (const auto& t : tracks)
            for (const auto& l : t)
                if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
        return out;
    }
};

Dump dump(const std::filesystem::path& mid) {
    Dump d;
    for (const std::string& line : test::midoChannelLines(mid)) {
        if (line.rfind("type ", 0) == 0) {
            d.type = std::stoi(line.substr(5));
        } else if (line.rfind("track", 0) == 0) {
            d.tracks.emplace_back();
        } else if (!d.tracks.empty()) {
            d.tracks.back().push_back(line);
        }
    }
    return d;
}

// "key tick" for keys first.. at one beat (480) apart from `at`.
std::vector<std::string> beats(int firstKey, int count, int at, int keyCycle = 0) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::to_string(firstKey + (keyCycle ? i % keyCycle : i)) + " " + std::to_string(at + 480 * i));
    return out;
}

class NwSeqExport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = new nw::testing::TestHome;
        ASSERT_TRUE(test::buildExportProject(project()));
    }
    static void TearDownTestSuite() {
        delete home;
        home = nullptr;
    }
    static std::filesystem::path project() { return home->tmp() / "song.nwv1"; }
    static std::filesystem::path exported(const std::string& what, int device) {
        const auto out = home->tmp() / (what + std::to_string(device) + ".mid");
        const auto r = nw::testing::runProcess({NW_SEQ_BIN, "export", project().string(), what,
                                                std::to_string(device), out.string(), "--render", "source"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return out;
    }
    static nw::testing::TestHome* home;
};

nw::testing::TestHome* NwSeqExport::home = nullptr;

TEST_F(NwSeqExport, SongForDevice0IsFormat0WithEveryNoteAtTwiceItsSongTick) {
    NW_REQUIRE_PYTHON("mido");
    const Dump d = dump(exported("song", 0));
    EXPECT_EQ(d.type, 0);
    auto ch2 = beats(40, 8, 0);
    const auto second = beats(50, 8, 480 * 8);
    ch2.insert(ch2.end(), second.begin(), second.end());
    EXPECT_EQ(d.notes(2), ch2);
    EXPECT_EQ(d.notes(3), beats(30, 28, 480 * 4, 4));  // beats 4-31, looping
    EXPECT_TRUE(d.notes(0).empty());                    // pattern phrases are not in the song
}

// The content database holds no voice table: each part keeps its own voice
// (parts 2 and 3: bank 0/0, programs 1 and 81).
TEST_F(NwSeqExport, SongForDevice1IsFormat1WithThePartsVoicesAndTheMusicFromTheSecondMeasure) {
    NW_REQUIRE_PYTHON("mido");
    const Dump d = dump(exported("song", 1));
    EXPECT_EQ(d.type, 1);
    for (const auto& [ch, program] : {std::pair{2, 1}, std::pair{3, 81}}) {
        SCOPED_TRACE(ch);
        const std::string c = std::to_string(ch);
        bool found = false;
        for (const auto& t : d.tracks) {
            if (std::find(t.begin(), t.end(), c + " pgm " + std::to_string(program) + " 0") == t.end()) continue;
            found = true;
            EXPECT_NE(std::find(t.begin(), t.end(), c + " cc 0 0 0"), t.end());
            EXPECT_NE(std::find(t.begin(), t.end(), c + " cc 32 0 0"), t.end());
        }
        EXPECT_TRUE(found) << "no track with program " << program << " at 0 on channel " << ch;
    }
    EXPECT_EQ(d.notes(2).front(), "40 1920");
    EXPECT_EQ(d.notes(3).front(), "30 " + std::to_string(1920 + 480 * 4));
}

TEST_F(NwSeqExport, PatternStringsTheChainTogether) {
    NW_REQUIRE_PYTHON("mido");
    const Dump d = dump(exported("pattern", 0));
    EXPECT_EQ(d.type, 0);
    auto ch0 = beats(60, 16, 0);
    const auto b = beats(80, 16, 7680);
    ch0.insert(ch0.end(), b.begin(), b.end());
    EXPECT_EQ(d.notes(0), ch0);
}

// The export project in 3/4: every export writes 3/4, and the set-up before
// the music is whole 3/4 measures (device 2: the music from beat 6).
TEST_F(NwSeqExport, A3By4ProjectExportsIn3By4WithTheMusicAfterWhole3By4Measures) {
    NW_REQUIRE_PYTHON("mido");
    auto& mm = model::ModelManager::sharedManager();
    ASSERT_TRUE(test::buildExportProject());
    mm.commonModel().setCommonTimeSig(16);  // 3/4
    const auto waltz = home->tmp() / "waltz.nwv1";
    ASSERT_TRUE(model::archiveModelFile(
        std::shared_ptr<const foundation::Archivable>(std::shared_ptr<void>(), &mm.project()), waltz));
    mm.newProject();
    struct Case {
        const char* what;
        int device;
        int firstPatternNote;  // ticks at 480 per quarter; -1: not checked
    };
    for (const Case c : {Case{"pattern", 0, 0}, Case{"pattern", 1, -1}, Case{"pattern", 2, 6 * 480},
                         Case{"song", 1, -1}, Case{"song", 2, -1}}) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.device));
        const auto out = home->tmp() / ("waltz-" + std::string(c.what) + std::to_string(c.device) + ".mid");
        const auto r = nw::testing::runProcess({NW_SEQ_BIN, "export", waltz.string(), c.what, std::to_string(c.device),
                                                out.string(), "--render", "source"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto lines = test::pythonLines(R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
first = None
for t in f.tracks:
    now = 0
    for m in t:
        now += m.time
        if m.type == 'time_signature':
            print('sig', m.numerator, m.denominator, now)
        elif m.type == 'note_on' and m.velocity > 0 and (first is None or now < first):
            first = now
print('first', first)
)",
                                             out);
        ASSERT_FALSE(lines.empty());
        const std::vector<std::string> sigs(lines.begin(), lines.end() - 1);
        ASSERT_FALSE(sigs.empty());
        for (const std::string& sig : sigs) EXPECT_EQ(sig.substr(0, 8), "sig 3 4 ") << sig;
        if (c.firstPatternNote >= 0) {
            EXPECT_EQ(lines.back(), "first " + std::to_string(c.firstPatternNote));
        }
    }
}

TEST_F(NwSeqExport, FluidsynthRendersEveryExport) {
    NW_REQUIRE_PROGRAM("fluidsynth", "fluidsynth");
    NW_REQUIRE_PROGRAM("sox", "sox");
    const std::string font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    NW_REQUIRE_FILE(font, "fluid-soundfont-gm");
    for (const auto& [what, device] : std::vector<std::pair<std::string, int>>{{"song", 0}, {"song", 1}, {"pattern", 0}}) {
        SCOPED_TRACE(what + " " + std::to_string(device));
        const auto mid = exported(what, device);
        const auto wav = home->tmp() / (what + std::to_string(device) + ".wav");
        EXPECT_GT(nw::testing::fluidsynthRenderedRms(font, mid.string(), wav.string()), 0.0);
    }
}

TEST_F(NwSeqExport, AFileThatDoesNotDecodeFailsWithOneLineAndNoOutput) {
    const auto bad = home->tmp() / "bad.nwv1", out = home->tmp() / "bad.mid";
    nw::testing::writeFile(bad, nw::testing::textBytes("bplist00 not really"));
    const auto r = nw::testing::runProcess({NW_SEQ_BIN, "export", bad.string(), "song", "0", out.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(bad.string()), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}


// The project with block 1's data cut off inside its track: the song would
// miss its music, so nothing is written.
TEST_F(NwSeqExport, ASongBlockWhoseDataDoesNotReadFailsWithOneLineAndNoOutput) {
    auto& mm = model::ModelManager::sharedManager();
    ASSERT_TRUE(test::buildExportProject());
    const std::vector<std::uint8_t> truncated = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                                 'M', 'T', 'r', 'k', 0, 0, 0x03, 0xE8, 0x00, 0x90, 60, 100};
    mm.songPhraseModelAtIndex(1)->setSmfData(plist::Data(truncated.begin(), truncated.end()));
    const auto cut = home->tmp() / "cut.nwv1", out = home->tmp() / "cut.mid";
    ASSERT_TRUE(model::archiveModelFile(
        std::shared_ptr<const foundation::Archivable>(std::shared_ptr<void>(), &mm.project()), cut));
    mm.newProject();
    for (const char* what : {"song", "pattern"}) {
        const auto r = nw::testing::runProcess({NW_SEQ_BIN, "export", cut.string(), what, "0", out.string(),
                                                "--render", "source"});
        EXPECT_EQ(r.exitCode, 1) << what;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(cut.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("song block 1"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << what;
    }
}

}  // namespace
}  // namespace nw::sequencer
