// Tables converted from Debian's SoundFonts by nw-sf2tbl: the quick
// timgm6mb-soundfont for the converter's own checks and a smaller mutation
// run, and the build's FluidR3 table when it exists.
#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/drivers/DrvCh.h"
#include "sources_softsynth/keys/NoteKey.h"
#include "sources_softsynth/keys/VoiceAssign.h"
#include "sources_softsynth/WaveTableDump.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/tests/support/PreparedTable.h"
#include "sources_softsynth/tests/support/WaveTableMutation.h"
#include "sources_softsynth/tests/support/TgMainFixture.h"
#include "sources_softsynth/tests/support/ZoneReads.h"

#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The dump's checks of a GM table: 128 programs at (0, 0) and (121, 0), the
// kit at (127, 0, 0) and (120, 0, 0) sounding every GM percussion note.
void expectGeneralMidi(const std::string& dump) {
    std::set<int> gm, gm2;
    std::istringstream lines(dump);
    std::string line;
    bool inKit = false;
    std::set<int> kitNotes;
    while (std::getline(lines, line)) {
        int msb, lsb, prog;
        if (line.rfind("kit ", 0) == 0) {
            inKit = line.rfind("kit 127 0 0 ", 0) == 0;
            continue;
        }
        if (inKit && line.rfind("  note ", 0) == 0) {
            kitNotes.insert(std::stoi(line.substr(7)));
            continue;
        }
        std::istringstream f(line);
        if (!(f >> msb >> lsb >> prog)) continue;
        if (msb == 0 && lsb == 0) gm.insert(prog);
        if (msb == 121 && lsb == 0) gm2.insert(prog);
    }
    EXPECT_EQ(gm.size(), 128u);
    EXPECT_EQ(gm2.size(), 128u);
    EXPECT_NE(dump.find("\n127 0 0 "), std::string::npos);
    EXPECT_NE(dump.find("\n120 0 0 "), std::string::npos);
    for (int n = 35; n <= 81; ++n) EXPECT_TRUE(kitNotes.count(n)) << "GM percussion note " << n;
}

}  // namespace

class ConvertedTable : public ::testing::Test {
protected:
    nw::testing::TestHome home;
    std::filesystem::path tbl = home.tmp() / "tim.tbl";
    std::filesystem::path voices = home.tmp() / "tim.json";
    void SetUp() override {
        NW_REQUIRE_AVAILABLE(std::string(NW_TIMGM_SF2).empty() ? "TimGM6mb.sf2 is missing (Debian package timgm6mb-soundfont)" : "");
        std::filesystem::create_directories(home.tmp());
        nw::testing::ProcessResult r =
            nw::testing::runProcess({NW_SF2TBL_BIN, NW_TIMGM_SF2, tbl.string(), "--voices", voices.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("voices"), std::string::npos);  // the log of what was not expressed ends with a count
    }
};

TEST_F(ConvertedTable, TimGm6mbTableIsAcceptedAndGeneralMidi) {
    std::vector<uint8_t> image = readFile(tbl);
    TgWaveConfig cfg;
    ASSERT_EQ(PrepareWaveTable(image.data(), image.size(), &cfg), 0u);
    nw::testing::ProcessResult dump = nw::testing::runProcess({NW_TBLDUMP_BIN, tbl.string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    expectGeneralMidi(dump.out);
    EXPECT_NE(dump.out.find("\n119 0 0 "), std::string::npos);
    EXPECT_NE(dump.out.find("\n118 0 0 "), std::string::npos);

    // Every zone as the channel drivers will read it: the SoundFont's pan is
    // the channel's pan, no level is lost and the pitch follows the note.
    {
        VCE_LIB zones;
        zones.InitVceLib(cfg.voiceLibrary, cfg.voiceLibraryLength);
        int count = 0;
        nwtest::ForEachZone(zones, [&](const nwtest::ZoneReads& z) {
            ++count;
            EXPECT_EQ(z.pan, std::clamp<int>(z.wave[nwtbl::kWrPan], 1, 127));
            EXPECT_EQ(z.levelAttenuation, 0);
            EXPECT_EQ(z.keyFollow, 0);
            EXPECT_EQ(z.noteShift, 0);
            // Tuning indexes of 7 bits; the fine one never more than 50 cents.
            int fine = z.wave[nwtbl::kWrFine] < 64 ? z.wave[nwtbl::kWrFine] : z.wave[nwtbl::kWrFine] - 128;
            EXPECT_LE(std::abs(fine * 25 / 32), 50);
        });
        EXPECT_GT(count, 128);
    }

    // The voice list, read by the system python, names exactly the table's
    // non-alias voices with their names.
    NW_REQUIRE_PYTHON();
    nw::testing::ProcessResult list = nw::testing::runPython(
        "import json, sys\n"
        "for v in json.load(open(sys.argv[1])):\n"
        "    print(v['msb'], v['lsb'], v['program'], v['category'] != '', v['name'])\n",
        {voices.string()});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    VCE_LIB lib;
    lib.InitVceLib(cfg.voiceLibrary, cfg.voiceLibraryLength);
    std::istringstream in(list.out);
    int count = 0, msb, lsb, prog;
    std::string hasCategory, name;
    while (in >> msb >> lsb >> prog >> hasCategory && std::getline(in, name)) {
        ++count;
        EXPECT_NE(msb, 121);
        EXPECT_NE(msb, 120);
        EXPECT_EQ(hasCategory, "True");
        EXPECT_EQ(" " + lib.pvd.Name(lib.pvd.EntryOf(msb, prog, lsb)), name) << msb << " " << lsb << " " << prog;
    }
    int tableVoices = 0;
    for (int m : {0, 127})
        for (int p = 0; p < 128; ++p)
            for (int l = 0; l < 128; ++l) tableVoices += lib.pvd.EntryOf(m, p, l) >= 0;
    EXPECT_EQ(count, tableVoices);
    EXPECT_GE(count, 129);

    // Drum note data: the fallback bytes, changed only where the SoundFont
    // says something; receive note-on (row 10) stays on, and the hi-hats
    // share one alternate group while the kick and the snare are in none
    // (a non-zero group cuts every other note of that group).
    for (int note = 13; note <= 91; ++note) {
        const uint8_t* d = lib.DrumNoteData(127, 0, 0, note);
        ASSERT_NE(d, nullptr) << note;
        EXPECT_NE(d[10], 0) << note;
        // Full level, and a coarse tune that brings the note from pitch 60
        // back to its own key (the kit's zones are rooted at their keys).
        EXPECT_EQ(d[2], 127) << note;
        EXPECT_EQ(d[0], 64 + note - 60) << note;
        EXPECT_EQ(d[1], 64) << note;
        EXPECT_EQ(d[22], 64) << note;
        EXPECT_EQ(d[23], 64) << note;
    }
    // A GS reset selects banks 119 and 118: they answer as 0 and 127.
    for (int p = 0; p < 128; ++p) {
        EXPECT_EQ(lib.pvd.EntryOf(119, p, 0), lib.pvd.EntryOf(0, p, 0)) << p;
        EXPECT_EQ(lib.pvd.EntryOf(118, p, 0), lib.pvd.EntryOf(127, p, 0)) << p;
    }
    EXPECT_GE(lib.pvd.EntryOf(119, 0, 0), 0);
    EXPECT_GE(lib.pvd.EntryOf(118, 0, 0), 0);
    EXPECT_EQ(lib.DrumNoteData(127, 0, 0, 42)[3], lib.DrumNoteData(127, 0, 0, 46)[3]);
    EXPECT_NE(lib.DrumNoteData(127, 0, 0, 42)[3], 64);
    EXPECT_NE(lib.DrumNoteData(127, 0, 0, 42)[3], 0);
    EXPECT_EQ(lib.DrumNoteData(127, 0, 0, 36)[3], 0);
    EXPECT_EQ(lib.DrumNoteData(127, 0, 0, 38)[3], 0);
}

TEST_F(ConvertedTable, DamagedConvertedTablesAreRefusedOrSafeToWalk) {
    std::vector<uint8_t> plain = readFile(tbl);
    TgWaveConfig cfg;
    ASSERT_EQ(PrepareWaveTable(plain.data(), plain.size(), &cfg), 0u);  // now plain, in place
    nwtest::MutationStats s = nwtest::RunMutations(plain, 40, 99, 10);
    EXPECT_EQ(s.accepted + s.refused, 40);
    EXPECT_GT(s.refused, 0);
}

TEST(BuiltWaveTable, FluidTableInTheResourceFolderIsGeneralMidi) {
    std::filesystem::path tbl = std::filesystem::path(NW_RESOURCE_DIR) / "Noteweave.tbl";
    NW_REQUIRE_FILE(tbl.string(), "fluid-soundfont-gm");
    nw::testing::ProcessResult dump = nw::testing::runProcess({NW_TBLDUMP_BIN, tbl.string()});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    expectGeneralMidi(dump.out);
    EXPECT_TRUE(std::filesystem::exists(tbl.parent_path() / "Noteweave-voices.json"));
}

TEST(BuiltWaveTable, ConverterRefusesADamagedSoundFont) {
    nw::testing::TestHome home;
    std::filesystem::create_directories(home.tmp());
    std::filesystem::path bad = home.tmp() / "bad.sf2", out = home.tmp() / "out.tbl";
    // A RIFF header whose length is shorter than its own form type.
    for (char length : {'\0', '\2'}) {
        std::string bytes = std::string("RIFF") + length + std::string(3, '\0') + "sfbk" + std::string(64, '\x55');
        std::ofstream(bad, std::ios::binary) << bytes;
        nw::testing::ProcessResult r =
            nw::testing::runProcess({NW_SF2TBL_BIN, bad.string(), out.string(), "--voices", (home.tmp() / "v.json").string()});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("not a SoundFont 2 file"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// A sample chunk of no bytes (the headers name samples all the same): one
// line, exit 1, no table and no voice list.
TEST(BuiltWaveTable, ConverterRefusesAnEmptySampleChunk) {
    NW_REQUIRE_PYTHON();
    nw::testing::TestHome home;
    std::filesystem::create_directories(home.tmp());
    const std::filesystem::path sf2 = home.tmp() / "empty.sf2", out = home.tmp() / "out.tbl", voices = home.tmp() / "v.json";
    std::ifstream script(NW_TEST_SOURCE_DIR "/scripts/make_zone_sf2.py");
    const std::string text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    nw::testing::ProcessResult made = nw::testing::runPython(text, {sf2.string(), "--no-samples"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    nw::testing::ProcessResult r = nw::testing::runProcess({NW_SF2TBL_BIN, sf2.string(), out.string(), "--voices", voices.string()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("no sample data"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(sf2.string()), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(voices));
}

TEST(BuiltWaveTable, DumpRefusesADamagedFileWithOneLine) {
    nw::testing::TestHome home;
    std::filesystem::create_directories(home.tmp());
    std::filesystem::path bad = home.tmp() / "bad.tbl";
    std::ofstream(bad, std::ios::binary) << "NWTB but nothing else of a table";
    nw::testing::ProcessResult r = nw::testing::runProcess({NW_TBLDUMP_BIN, bad.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("refused"), std::string::npos);
}

// One zone of a SoundFont written by our script, converted: the amplitude
// envelope rises from silence to the zone's attenuation, holds there, decays
// to the sustain; the delays, LFO rate and envelope amounts land where the
// drivers read them, in the units the SoundFont gives.
TEST(ConvertedZone, EnvelopeLfoAndModulationAmountsFollowTheSoundFont) {
    NW_REQUIRE_PYTHON();
    nw::testing::TestHome home;
    std::filesystem::create_directories(home.tmp());
    const std::filesystem::path sf2 = home.tmp() / "zone.sf2", tbl = home.tmp() / "zone.tbl";
    std::ifstream script(NW_TEST_SOURCE_DIR "/scripts/make_zone_sf2.py");
    const std::string text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    // Attenuation 60 cB, hold -1200 tc (0.5 s), volume delay -3986 tc (0.1 s),
    // sustain 120 cB, vibrato 50 cents at 0 abs cents (8.176 Hz) after -2786 tc
    // (0.2 s), modulation envelope 2400 cents to the filter and 100 to pitch.
    nw::testing::ProcessResult made = nw::testing::runPython(
        text, {sf2.string(), "48=60", "35=-1200", "33=-3986", "37=120", "6=50", "24=0", "23=-2786", "11=2400",
               "8=6000", "7=100"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    nw::testing::ProcessResult conv = nw::testing::runProcess({NW_SF2TBL_BIN, sf2.string(), tbl.string(), "--voices", (home.tmp() / "zone.json").string()});
    ASSERT_EQ(conv.exitCode, 0) << conv.err;
    nwtest::PreparedTable table(readFile(tbl));
    ASSERT_EQ(table.status, 0u);
    VCE_LIB& lib = table.lib;
    SelectedElement sel[4];
    ASSERT_EQ(table.selectFirstVoice(sel), 1);
    const uint8_t* e = sel[0].element;
    const uint8_t* w = sel[0].wave;
    using namespace nwtbl;
    const uint8_t* c = lib.pvd.BlockC(e, w);
    // 0.4 of the 60 cB attenuation, then the 120 cB of the sustain, in 0.375 dB steps.
    const int att = 6, sustain = 6 + 32;
    EXPECT_EQ(c[kAegLevel0], 255);
    EXPECT_EQ(c[kAegLevel1], att);
    EXPECT_EQ(c[kAegLevel2], att);  // the hold: a decay between equal levels
    EXPECT_EQ(c[kAegLevel3], sustain);
    EXPECT_EQ(c[kAegRate4], 0);
    EXPECT_EQ(c[kAegRelease], c[kAegReleaseDamper]);
    // A decay covers half its full range in the hold: the table time is twice 0.5 s.
    const double holdSpan = SvtgRateSeconds(kSvtgTables.B, c[kAegRate2]) / 2;
    EXPECT_GT(holdSpan, 0.5 / 1.2);
    EXPECT_LT(holdSpan, 0.5 * 1.2);
    EXPECT_NE(rd16(c + kAegCurveVel), kNone16);
    EXPECT_EQ(c[kAegVelDepth] >> 4, 15);
    EXPECT_EQ(rd16(lib.pvd.KeyRange(w) + kKrDelay), 10);
    const uint8_t* a = lib.pvd.BlockA(e, w);
    EXPECT_EQ(rd16(a + kLfoDelay), 20);
    EXPECT_EQ(rd16(a + kLfoPitch), 50);
    // The speed byte is the speed-table index nearest 817.6 (0.01 Hz).
    EXPECT_LE(std::abs(DrvLfoSpeed(a[kLfoSpeed]) - 817.6), 14.1);
    for (int x : {a[kLfoSpeed] - 1, a[kLfoSpeed] + 1})
        EXPECT_GE(std::abs(DrvLfoSpeed(x) - 817.6), std::abs(DrvLfoSpeed(a[kLfoSpeed]) - 817.6));
    const uint8_t* b = lib.pvd.BlockB(e, w);
    EXPECT_EQ(b[kPegDepth], 64);
    EXPECT_EQ(static_cast<int16_t>(rd16(b + kPegLevel1)), 100);
    const uint8_t* d = lib.pvd.BlockD(e, w);
    // Level x 128 x depth / 8192 is the amount in cents.
    EXPECT_EQ(static_cast<int16_t>(rd16(d + kFegLevel1 + 2)) * 128 * static_cast<int8_t>(d[kFegDepth]) / 8192, 2400);

    // The same through a note: the record the drivers fill.
    nwtest::TgMidiFixture f(readFile(tbl));
    f.send({0xC0, 0});
    f.send({0x90, 60, 100});
    const ksyn::spcm::svtg::VtgChnl* r = nullptr;
    for (int i = 0; i < AOBJ_C::kChannels && !r; ++i)
        if (f.main->aobj.ckey(i).parent) r = f.main->aobj.ckey(i).drv.record();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->aegInitLevel, 255);
    EXPECT_EQ(r->aegAttackLevel, att);
    EXPECT_EQ(r->aegDecay2Level, sustain);
    EXPECT_EQ(r->delayTime, 10);
    EXPECT_EQ(r->lfoDelay, 20);
    EXPECT_EQ(r->lfo.speed, DrvLfoSpeed(a[kLfoSpeed]));
    EXPECT_EQ(r->peg.level[0], 100);
    EXPECT_EQ(r->feg.level[0], 2400);
}

// A zone's attenuation at the share the table applies (0.4, in 0.375 dB
// steps) and its scale tuning as the key follow: a share of the distance
// from the sample's root key (60 in the script), fixed pitch at 0, the note
// itself at 100, at most 200 percent.
TEST(ConvertedZone, AttenuationShareAndScaleTuning) {
    NW_REQUIRE_PYTHON();
    nw::testing::TestHome home;
    std::filesystem::create_directories(home.tmp());
    std::ifstream script(NW_TEST_SOURCE_DIR "/scripts/make_zone_sf2.py");
    const std::string text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    struct Case {
        int attenuation, scale;
        int steps, follow, share, centre;
        bool fixed;
    } cases[] = {
        {0, 100, 0, 0, 0, 60, false},      {60, 30, 6, 8, 30, 60, false},   {1440, 0, 154, 0, 0, 60, true},
        {375, 50, 40, 8, 50, 60, false},   {100, 250, 11, 8, 200, 60, false}, {15, 17, 2, 8, 17, 60, false},
    };
    using namespace nwtbl;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attenuation " << c.attenuation << " scale " << c.scale);
        const std::filesystem::path sf2 = home.tmp() / "z.sf2", tbl = home.tmp() / "z.tbl";
        nw::testing::ProcessResult made = nw::testing::runPython(
            text, {sf2.string(), "48=" + std::to_string(c.attenuation), "56=" + std::to_string(c.scale)});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        nw::testing::ProcessResult conv = nw::testing::runProcess(
            {NW_SF2TBL_BIN, sf2.string(), tbl.string(), "--voices", (home.tmp() / "z.json").string()});
        ASSERT_EQ(conv.exitCode, 0) << conv.err;
        nwtest::PreparedTable table(readFile(tbl));
        ASSERT_EQ(table.status, 0u);
        SelectedElement sel[4];
        ASSERT_EQ(table.selectFirstVoice(sel), 1);
        const uint8_t* c0 = table.lib.pvd.BlockC(sel[0].element, sel[0].wave);
        EXPECT_EQ(c0[kAegLevel1], c.steps);
        const uint8_t* kr = table.lib.pvd.KeyRange(sel[0].wave);
        EXPECT_EQ(kr[kKrFollow], c.follow);
        if (c.follow) {
            EXPECT_EQ(kr[kKrFollowShare], c.share);
        }
        EXPECT_EQ(static_cast<int8_t>(kr[kKrCentre]), c.centre);
        uint8_t pitch = 0, hundredths = 0;
        KeyPitch(kr, 72, &pitch, &hundredths);
        if (!c.fixed) {
            EXPECT_EQ(pitch * 100 + hundredths, 6000 + 12 * (c.follow ? c.share : 100)) << "note 72";
        }
    }
}
