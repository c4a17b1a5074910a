// A dense stream of notes on sixteen channels through the whole core (MIDI
// input, parts, keys, drivers, renderer): the pool never holds more than its
// 32 channels, the renderer never runs more than its 64, and nothing is
// allocated or freed inside MidiIn and Process.
#include "sources_softsynth/Core.h"
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/Renderer.h"
#include "sources_softsynth/StartupMessages.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"
#include "sources_softsynth/tests/support/RenderAllocCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

struct Message {
    std::array<uint8_t, 3> bytes;
    int length;
};

}  // namespace

TEST(TgDense, SixteenBusyChannelsStayInThePoolAndNothingAllocates) {
    std::vector<uint8_t> image = nwtest::SyntheticImage();
    TgWaveConfig config;
    ASSERT_EQ(PrepareWaveTable(image.data(), image.size(), &config), 0u);
    std::unique_ptr<CKsynIF> core(CreateTgCore(&config));
    ASSERT_NE(core, nullptr);
    for (const ksyn::StartupMessage& m : ksyn::kStartupMessages) core->MidiIn(m.bytes, static_cast<int>(m.length));
    auto* sutg = static_cast<ksyn::spcm::SQV048::CSutg*>(core.get());
    // Every 10 ms each channel starts a note and ends the one it started 200 ms ago.
    constexpr int kSteps = 400, kHold = 20;
    std::vector<std::vector<Message>> steps(kSteps);
    for (int ch = 0; ch < 16; ++ch)
        if (ch != 9) steps[0].push_back({{static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(ch % 3), 0}, 2});
    auto noteOf = [](int step, int ch) {
        if (ch == 9) return (step % 3 == 0) ? 36 : (step % 3 == 1) ? 38 : 42;
        return 30 + (step * 7 + ch * 5) % 60;
    };
    for (int s = 0; s < kSteps; ++s)
        for (int ch = 0; ch < 16; ++ch) {
            const auto status = static_cast<uint8_t>(ch);
            if (s >= kHold) steps[static_cast<size_t>(s)].push_back({{static_cast<uint8_t>(0x80 | status), static_cast<uint8_t>(noteOf(s - kHold, ch)), 64}, 3});
            steps[static_cast<size_t>(s)].push_back({{static_cast<uint8_t>(0x90 | status), static_cast<uint8_t>(noteOf(s, ch)), 100}, 3});
        }
    float left[256], right[256];
    float* out[2] = {left, right};
    const uint8_t peakWord[4] = {0x78, 0x05, 0x00, 0x00};
    int maxPeak = 0, maxRunning = 0;
    nwtest::gRenderAllocs = 0;
    for (const std::vector<Message>& step : steps) {
        {
            nwtest::RenderingScope rendering;
            for (const Message& m : step) core->MidiIn(m.bytes.data(), m.length);
            core->Process(out, 256);
            core->Process(out, 185);
        }
        TgParameterQuery q {peakWord, 0};
        ASSERT_EQ(core->GetAdditionalData(1, &q, sizeof q), kKsynOk);
        maxPeak = std::max<int>(maxPeak, q.result);
        maxRunning = std::max(maxRunning, sutg->renderer()->CountRunning());
    }
    EXPECT_EQ(nwtest::gRenderAllocs.load(), 0);
    EXPECT_EQ(maxPeak, 32);  // busy enough to fill the pool, never beyond it
    EXPECT_LE(maxRunning, 64);
    EXPECT_GT(maxRunning, 0);
}

TEST(TgDense, AllSoundOffLeavesExactSilenceWithin50Ms) {
    std::vector<uint8_t> image = nwtest::SyntheticImage();
    TgWaveConfig config;
    ASSERT_EQ(PrepareWaveTable(image.data(), image.size(), &config), 0u);
    for (uint8_t controller : {uint8_t {120}, uint8_t {123}}) {
        std::unique_ptr<CKsynIF> core(CreateTgCore(&config));
        ASSERT_NE(core, nullptr);
        for (const ksyn::StartupMessage& m : ksyn::kStartupMessages) core->MidiIn(m.bytes, static_cast<int>(m.length));
        // The effects off: their tails are not the voices' silence.
        for (const auto& w : ksyn::kDryEffectWords) {
            TgParameterBytes word {w, 4};
            ASSERT_EQ(core->SetAdditionalData(0, &word, sizeof word), kKsynOk);
        }
        std::vector<float> left(44100), right(44100);
        auto render = [&](int from, int frames) {
            for (int f = from; f < from + frames; f += 256) {
                float* out[2] = {left.data() + f, right.data() + f};
                core->Process(out, std::min(256, from + frames - f));
            }
        };
        for (int ch = 0; ch < 16; ++ch) {
            const uint8_t on[3] = {static_cast<uint8_t>(0x90 | ch), 60, 100};
            core->MidiIn(on, 3);
        }
        render(0, 8820);
        float loud = 0;
        for (int i = 0; i < 8820; ++i) loud = std::max(loud, std::abs(left[static_cast<size_t>(i)]));
        EXPECT_GT(loud, 0.001f) << "controller " << int(controller);
        for (int ch = 0; ch < 16; ++ch) {
            const uint8_t off[3] = {static_cast<uint8_t>(0xB0 | ch), controller, 0};
            core->MidiIn(off, 3);
        }
        // All sound off ends at once; all notes off lets the releases run
        // (the synthetic voices release in 0.6 s), so it is checked later.
        const int quiet = controller == 120 ? 8820 + 2205 : 8820 + 35280;
        render(8820, 44100 - 8820);
        for (int i = quiet; i < 44100; ++i) {
            ASSERT_EQ(left[static_cast<size_t>(i)], 0.0f) << "controller " << int(controller) << " frame " << i;
            ASSERT_EQ(right[static_cast<size_t>(i)], 0.0f) << "controller " << int(controller) << " frame " << i;
        }
    }
}
