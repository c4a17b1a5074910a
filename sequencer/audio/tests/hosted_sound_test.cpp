// Hosted units sounding through the engine: MDA ePiano played from output
// queue 0 into a mixdown that sox reads, the conversion at unity, a mono
// unit on both channels, and what keeps a unit silent.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "platform/audio/MusicDeviceNodes.h"
#include "platform/testing/Process.h"
#include "support/HostedEngine.h"

namespace nw::sequencer {
namespace {

using test::HostedEngine;

double soxFigure(const std::vector<std::string>& args, const std::string& key) {
    std::vector<std::string> argv = {"sox"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = testing::runProcess(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::smatch m;
    if (!std::regex_search(r.err, m, std::regex(key + R"(:\s+(-?[0-9.]+))"))) return NAN;
    return std::stod(m[1]);
}

constexpr int kCyclesPerSecond = 44100 / 256 + 1;

// Plays note 60/100 for 1 s through queue 0 and 2.5 s after, into `mix`.
void playEPianoNote(HostedEngine& e, const std::filesystem::path& mix, std::uint8_t options) {
    ASSERT_TRUE(e.engine->startRecordingWithFile(mix, false));
    e.noteOut(0x90, 60, 100, options);
    e.cycles(kCyclesPerSecond);
    e.noteOut(0x80, 60, 0, options);
    e.cycles(kCyclesPerSecond * 5 / 2);
    ASSERT_TRUE(e.engine->stopRecording());
}

TEST(HostedSound, EPianoPlaysANoteIntoTheMixdownAndReleasesToSilence) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    NW_REQUIRE_PROGRAM("soxi", "sox");
    NW_REQUIRE_FILE("/usr/lib/lv2/mda.lv2/manifest.ttl", "mda-lv2");
    HostedEngine e;
    e.cores.last->value = 0.0f;
    ASSERT_TRUE(e.connect(test::kEPianoURI, 0));
    e.manager->setEnableExternalInstrumentOnTGSlot(0, true);
    e.routeFirstChannelsToSlots();
    const auto mix = e.home.root() / "epiano.wav";
    playEPianoNote(e, mix, 1);

    const auto info = testing::runProcess({"soxi", mix.string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Channels       : 2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Sample Rate    : 44100"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Precision      : 16-bit"), std::string::npos) << info.out;
    EXPECT_GT(soxFigure({mix.string(), "-n", "trim", "0", "0.5", "stat"}, "RMS     amplitude"), 0.01);
    // From 1 s after the note-off to the end: digital silence.
    const double after = static_cast<double>(kCyclesPerSecond * 256) / 44100 + 1.0;
    EXPECT_EQ(soxFigure({mix.string(), "-n", "trim", std::to_string(after), "stat"}, "Maximum amplitude"), 0.0);
    // The tone generator's core heard nothing of the routed notes.
    for (const auto& m : e.cores.last->midiLog()) EXPECT_NE(m[0] & 0xF0, 0x90) << "a note reached the core";
}

TEST(HostedSound, NothingOfEPianoIsHeardDisabledOrNeverHosted) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    NW_REQUIRE_FILE("/usr/lib/lv2/mda.lv2/manifest.ttl", "mda-lv2");
    struct Case {
        const char* what;
        bool disable;
        std::uint8_t options;
    };
    for (const Case& c : {Case{"slot disabled", true, 1}, Case{"option 9", false, 9}}) {
        HostedEngine e;
        e.cores.last->value = 0.0f;
        ASSERT_TRUE(e.connect(test::kEPianoURI, 0)) << c.what;
        e.manager->setEnableExternalInstrumentOnTGSlot(0, !c.disable);
        e.routeFirstChannelsToSlots();
        const auto mix = e.home.root() / "silent.wav";
        playEPianoNote(e, mix, c.options);
        EXPECT_EQ(soxFigure({mix.string(), "-n", "stat"}, "Maximum amplitude"), 0.0) << c.what;
    }
}

TEST(HostedSound, FloatEntersTheMixAtUnitySaturatingAndAMonoUnitFeedsBothChannels) {
    struct Case {
        float in;
        std::int32_t out;
    };
    constexpr std::int32_t kFull = 1 << 24;
    const Case cases[] = {{1.0f, kFull},       {0.5f, kFull / 2}, {-0.25f, -kFull / 4}, {2.0f, kFull},
                          {-1e30f, -kFull},    {NAN, 0},          {INFINITY, kFull},    {0.0f, 0},
                          {1.0f / kFull, 1},   {-1.5f / kFull, -1}};
    for (const Case& c : cases) EXPECT_EQ(platform::audio::hostedFloatTo824(c.in), c.out) << c.in;

    // The test unit is mono: its sine comes out alike on left and right, at
    // its level 0.25 of full scale.
    HostedEngine e;
    e.cores.last->value = 0.0f;
    ASSERT_TRUE(e.connect(test::kTestSineURI, 0));
    e.manager->setEnableExternalInstrumentOnTGSlot(0, true);
    e.routeFirstChannelsToSlots();
    e.noteOut(0x90, 69, 100);
    e.cycles(3);
    std::int32_t peak = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(e.driver->left()[i], e.driver->right()[i]) << i;
        peak = std::max(peak, std::abs(e.driver->left()[i]));
    }
    EXPECT_NEAR(peak, kFull / 4, kFull / 200);
}

}  // namespace
}  // namespace nw::sequencer
