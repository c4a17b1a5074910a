// The dense General MIDI file (python3-mido writes it: 60 s, fifteen melodic
// channels asking 64 notes at once, drums on channel 10) through the
// converted table, read and played as nw-tgrender plays it: the pool's peak
// (word 78 05) never passes its 32 channels, the renderer never runs more
// than its 64, and nothing is allocated or freed from the first Process call
// to the end of the render (every MidiIn and Process call in between).
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "sources_softsynth/Core.h"
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/Renderer.h"
#include "sources_softsynth/tests/support/RenderAllocCount.h"
#include "tools/nw-tgrender/MidiFileReader.h"
#include "tools/nw-tgrender/RenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(TgDenseFile, PoolAndRendererStayInTheirLimitsAndNothingAllocates) {
    const fs::path table = fs::path(NW_RESOURCE_DIR) / "Noteweave.tbl";
    NW_REQUIRE_FILE(table.string(), "the build's Noteweave.tbl");
    NW_REQUIRE_PYTHON("mido");
    nw::testing::TestHome home;
    fs::create_directories(home.tmp());
    const fs::path dense = home.tmp() / "dense.mid";
    std::ifstream script(NW_TEST_SOURCE_DIR "/../../bench/make_dense_midi.py");
    std::stringstream text;
    text << script.rdbuf();
    auto made = nw::testing::runPython(text.str(), {dense.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    std::vector<uint8_t> image = readAll(table);
    TgWaveConfig config;
    ASSERT_EQ(PrepareWaveTable(image.data(), image.size(), &config), 0u);
    std::vector<nw::tgrender::TimedMessage> messages;
    std::string error;
    ASSERT_TRUE(nw::tgrender::ReadMidiFile(readAll(dense), &messages, &error)) << error;
    std::unique_ptr<CKsynIF> core(CreateTgCore(&config));
    ASSERT_NE(core, nullptr);
    core->SetSampleRate(44100.0f);
    nw::tgrender::SendStartupMessages(core.get());
    auto* sutg = static_cast<ksyn::spcm::SQV048::CSutg*>(core.get());

    const uint8_t peakWord[4] = {0x78, 0x05, 0x00, 0x00};
    int maxPeak = 0, maxRunning = 0, readFailures = 0;
    std::optional<nwtest::RenderingScope> rendering;
    nw::tgrender::RenderOptions options;
    options.dry = true;
    options.observer = [&](bool before) {
        if (before) {
            if (!rendering) {
                nwtest::gRenderAllocs = 0;
                rendering.emplace();
            }
            return;
        }
        // The counts are read outside the counted stretch.
        nwtest::SetRendering(false);
        TgParameterQuery q {peakWord, 0};
        if (core->GetAdditionalData(1, &q, sizeof q) != kKsynOk) ++readFailures;
        maxPeak = std::max<int>(maxPeak, q.result);
        maxRunning = std::max(maxRunning, sutg->renderer()->CountRunning());
        nwtest::SetRendering(true);
    };
    nw::tgrender::StereoBuffer out;
    const long frames = nw::tgrender::RenderMessages(core.get(), messages, 44100, &out, options);
    rendering.reset();
    EXPECT_GE(frames, 60L * 44100);
    EXPECT_EQ(readFailures, 0);
    EXPECT_EQ(nwtest::gRenderAllocs.load(), 0);
    EXPECT_EQ(maxPeak, 32);  // the file asks for more: the pool is full, never beyond it
    EXPECT_LE(maxRunning, 64);
    EXPECT_GE(maxRunning, 24);  // and the render was busy
}
