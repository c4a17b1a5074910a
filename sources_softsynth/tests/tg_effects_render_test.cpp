// nw-tgrender with the effects on and with --dry, on a python-mido file of
// piano and string chords with reverb and chorus sends, against fluidsynth
// rendering the same file with its reverb and chorus on and off (sox reads
// every WAV); and the files nw-tgrender refuses.
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

TEST(TgEffectsRender, WetEnergyAgainstFluidsynthAndTheTail) {
    NW_REQUIRE_PROGRAM("fluidsynth", "fluidsynth");
    NW_REQUIRE_PROGRAM("sox", "sox");
    NW_REQUIRE_FILE(kSoundFont, "fluid-soundfont-gm");
    NW_REQUIRE_FILE((fs::path(NW_RESOURCE_DIR) / "Noteweave.tbl").string(), "the build's Noteweave.tbl");
    NW_REQUIRE_PYTHON("numpy", "mido");
    nw::testing::TestHome home;
    fs::create_directories(home.tmp());
    std::ifstream script(NW_TEST_SOURCE_DIR "/scripts/wet_render.py");
    std::stringstream text;
    text << script.rdbuf();
    auto r = nw::testing::runPython(text.str(), {NW_TGRENDER_BIN, kSoundFont, home.tmp().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::map<std::string, double> v;
    std::istringstream in(r.out);
    std::string name;
    double value;
    while (in >> name >> value) v[name] = value;
    ASSERT_EQ(v.size(), 7u) << r.out;
    std::cout << r.out;
    EXPECT_GT(v["fluid_ratio"], 0.05) << "fluidsynth's effects should be audible";
    EXPECT_GT(v["ours_ratio"], v["fluid_ratio"] / 10) << r.out;
    EXPECT_LT(v["ours_ratio"], v["fluid_ratio"] * 10) << r.out;
    // The wet render runs past the dry one until its tail has been quiet 0.5 s.
    EXPECT_LT(v["ours_tail_peak"], 1.0 / 32768);
    EXPECT_LT(v["dry_tail_peak"], 1.0 / 32768);
    EXPECT_GT(v["ours_longer_s"], 0.3) << "the reverb's tail";
    EXPECT_LT(v["ours_longer_s"], 10.0);
    EXPECT_EQ(v["dry_rate"], 44100);
}

// Format 0 with the given division; one note.
std::string oneNoteFile(uint8_t divHi, uint8_t divLo) {
    const std::string track("\x00\x90\x3C\x40\x60\x80\x3C\x00\x00\xFF\x2F\x00", 12);
    std::string f("MThd\0\0\0\6\0\0\0\1", 12);
    f.push_back(static_cast<char>(divHi));
    f.push_back(static_cast<char>(divLo));
    f += std::string("MTrk\0\0\0", 7);
    f.push_back(static_cast<char>(track.size()));
    return f + track;
}

TEST(TgEffectsRender, RefusesSmpteTimeAndZeroDivisionWithOneLine) {
    NW_REQUIRE_FILE((fs::path(NW_RESOURCE_DIR) / "Noteweave.tbl").string(), "the build's Noteweave.tbl");
    nw::testing::TestHome home;
    fs::create_directories(home.tmp());
    struct Case {
        const char* what;
        uint8_t hi, lo;
        int exit;
        const char* says;
    };
    for (Case c : {Case {"SMPTE 25 fps", 0xE7, 40, 1, "SMPTE"}, Case {"division 0", 0, 0, 1, "division of 0"},
                   Case {"480 a quarter", 0x01, 0xE0, 0, ""}}) {
        const fs::path mid = home.tmp() / "one.mid", wav = home.tmp() / "one.wav";
        fs::remove(wav);
        std::ofstream(mid, std::ios::binary) << oneNoteFile(c.hi, c.lo);
        auto o = nw::testing::runProcess({NW_TGRENDER_BIN, mid.string(), wav.string(), "--dry"});
        EXPECT_EQ(o.exitCode, c.exit) << c.what << ": " << o.err;
        EXPECT_EQ(fs::exists(wav), c.exit == 0) << c.what;
        if (c.exit == 0) continue;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.what << ": " << o.err;
        EXPECT_NE(o.err.find(mid.string()), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
}

}  // namespace
