// All Sound Off end to end, in the suite SettingsEndToEnd (its fixture in
// support/SettingsEndToEndFixture.h): the real hub, the engine on the offline
// driver with the real tone generator on the build's wave table, and the
// app's MIDI port on the virtual MIDI system. With a key sounding, the page's
// button sends control change 120 on every channel to the instrument's
// destination in channel order (read back by mido), and the rendered sound,
// with the tone generator's effects off as a dry render sets them, is below
// -60 dBFS within 0.1 s (measured by sox on the rendered samples).
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/controls/knobs/CustomButton.h"
#include "content/views/AppConfigSystemOtherView.h"
#include "content/views/tests/support/SettingsEndToEndFixture.h"
#include "platform/testing/Process.h"
#include "sources_softsynth/StartupMessages.h"

namespace nw::content::views {
namespace {

using e2e::Bytes;
using e2e::SettingsEndToEnd;

// The build's wave table, found on the first call (before the fixture's test
// bundle points the resources elsewhere) and kept.
const std::filesystem::path& buildWaveTable() {
    static const std::filesystem::path table = foundation::resourceDirectory() / "Noteweave.tbl";
    return table;
}

sequencer::ToneGeneratorFactory realToneGenerator() {
    sequencer::ToneGeneratorFactory factory;
    factory.downloadedWaveDataFilePath = [table = buildWaveTable()] { return table; };
    return factory;
}

// A mono 32-bit float WAV file of `samples` at 44.1 kHz.
void writeWav(const std::filesystem::path& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * sizeof(float));
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3);  // IEEE float
    u16(1);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(32);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// sox's "Maximum amplitude" of a stretch of the file, -1 when sox gives none.
double soxMaximum(const std::filesystem::path& wav, double from, double length) {
    const auto r = nw::testing::runProcess(
        {"sox", wav.string(), "-n", "trim", std::to_string(from), std::to_string(length), "stat"});
    const auto at = r.err.find("Maximum amplitude:");
    if (r.exitCode != 0 || at == std::string::npos) {
        ADD_FAILURE() << "sox: " << r.err;
        return -1;
    }
    return std::stod(r.err.substr(at + std::strlen("Maximum amplitude:")));
}

class SoundingAllSoundOff : public SettingsEndToEnd {
public:
    SoundingAllSoundOff() : SettingsEndToEnd(realToneGenerator()) {}

    // Renders `seconds` cycle by cycle, keeping both channels' samples, then
    // lets the engine's MIDI output thread hand on what it holds.
    void render(double seconds, std::vector<float>& into) {
        const int n = static_cast<int>(std::ceil(seconds * 44100.0 / 256.0));
        for (int i = 0; i < n; ++i) {
            clock_.advance(256.0 / 44100.0);
            ASSERT_TRUE(driver_->renderCycles(1));
            for (std::uint32_t f = 0; f < driver_->lastFrames(); ++f) {
                into.push_back(static_cast<float>(driver_->left()[f]) / (1 << 24));
                into.push_back(static_cast<float>(driver_->right()[f]) / (1 << 24));
            }
        }
        engine_->midiOutputThread().stop();
        engine_->midiOutputThread().start();
    }
    static std::vector<float> mono(const std::vector<float>& stereo) {
        // The louder of the two channels, frame by frame.
        std::vector<float> out;
        for (std::size_t i = 0; i + 1 < stereo.size(); i += 2)
            out.push_back(std::fabs(stereo[i]) > std::fabs(stereo[i + 1]) ? stereo[i] : stereo[i + 1]);
        return out;
    }

    void TestBody() override;
};

void SoundingAllSoundOff::TestBody() {
    NW_REQUIRE_AVAILABLE(nw::testing::missingFile(buildWaveTable().string(), "fluid-soundfont-gm"));
    NW_REQUIRE_AVAILABLE(nw::testing::missingProgram("sox", "sox"));
    auto* tg = engine_->softToneGenerator();
    ASSERT_NE(tg, nullptr);
    ASSERT_TRUE(tg->hasCore());
    ASSERT_EQ(tg->waveDataPath(), buildWaveTable());
    // The effects off: their tails are not the voices' sound.
    for (const auto& w : ksyn::kDryEffectWords) {
        TgParameterBytes word{w, 4};
        ASSERT_EQ(tg->setAdditionalDataAtIndex(0, &word, sizeof word), 0u);
    }

    window_ = std::make_unique<app::AppWindow>();
    window_->makeKey();
    std::unique_ptr<AppConfigSystemOtherView> page;
    {
        // Its pictures from the build's bundle, not the test bundle.
        nw::testing::ScopedEnvironmentVariable resources("NOTEWEAVE_RESOURCES",
                                                         buildWaveTable().parent_path().c_str());
        page = std::make_unique<AppConfigSystemOtherView>(QRect(8, 56, 970, 556), window_->rootView());
    }

    // A key sounds: a held note on channel 0 through the hub.
    const std::uint8_t noteOn[3] = {0x90, 60, 110};
    hub_->outMidiMessageFromMainThread(noteOn, 3);
    std::vector<float> before;
    render(0.3, before);
    const auto heard = mono(before);
    float loud = 0;
    for (std::size_t i = heard.size() / 2; i < heard.size(); ++i) loud = std::max(loud, std::fabs(heard[i]));
    ASSERT_GT(loud, 0.01f) << "the key does not sound";
    midi_.clearSent();

    QTest::mouseClick(&page->allSoundOffButton(), Qt::LeftButton);
    std::vector<float> after;
    render(0.4, after);

    // What the destination received, without the port's active sensing
    // (0xFE, a real-time byte that may fall anywhere).
    Bytes received;
    for (const Bytes& packet : midi_.sent(midi_.destination(synth_)))
        for (std::uint8_t b : packet)
            if (b != 0xFE) received.push_back(b);
    Bytes expected;
    for (std::uint8_t ch = 0; ch < 16; ++ch) expected.insert(expected.end(), {static_cast<std::uint8_t>(0xB0 + ch), 0x78, 0});
    std::string hex;
    for (std::uint8_t b : received) hex += std::to_string(b) + " ";
    EXPECT_EQ(received, expected) << hex;

    const auto wav = home_.root() / "after.wav";
    writeWav(wav, mono(after));
    // Still sounding right after the tap (the release has begun) ...
    EXPECT_GT(soxMaximum(wav, 0.0, 0.005), 0.001);
    // ... and below -60 dBFS (0.001 of full scale) from 0.1 s on.
    const double tail = soxMaximum(wav, 0.1, 0.3);
    EXPECT_GE(tail, 0.0);
    EXPECT_LT(tail, 0.001);

    NW_REQUIRE_AVAILABLE(nw::testing::missingPythonModules({"mido"}));
    const auto read = nw::testing::runPython(R"(
import sys, mido
parser = mido.Parser()
parser.feed([int(b) for b in sys.argv[1].split()])
for m in parser:
    print(m.type, getattr(m, "channel", "-"), getattr(m, "control", "-"), getattr(m, "value", "-"))
)",
                                             {hex});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    std::string want;
    for (int ch = 0; ch < 16; ++ch) want += "control_change " + std::to_string(ch) + " 120 0\n";
    EXPECT_EQ(read.out, want);
}

// Registered by hand so that its fixture is the suite's class itself (the
// suite's other tests are TEST_F on it) while it builds the real tone
// generator.
[[maybe_unused]] const auto* const kRegistered = ::testing::RegisterTest(
    "SettingsEndToEnd", "AllSoundOffWithAKeySoundingReachesTheDestinationAndSilencesTheToneGenerator", nullptr,
    nullptr, __FILE__, __LINE__, []() -> SettingsEndToEnd* { return new SoundingAllSoundOff; });

}  // namespace
}  // namespace nw::content::views
