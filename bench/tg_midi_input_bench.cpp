// The tone generator's MIDI input on the render thread: a burst of channel
// messages (notes and controllers across 16 channels) and the longest QV part
// change (256 records), each through the parser to the parts.
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Core {
    std::vector<uint8_t> image = nwtest::SyntheticImage();
    TgWaveConfig config;
    std::unique_ptr<CKsynIF> core;
    Core() {
        PrepareWaveTable(image.data(), image.size(), &config);
        core.reset(CreateTgCore(&config));
    }
};

}  // namespace

static void BM_TgChannelMessageBurst(benchmark::State& state) {
    Core c;
    for (auto _ : state) {
        for (uint8_t ch = 0; ch < 16; ++ch) {
            const uint8_t on[3] = {static_cast<uint8_t>(0x90 | ch), 60, 100};
            const uint8_t cc[3] = {static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(90 + (ch & 7))};
            const uint8_t bend[3] = {static_cast<uint8_t>(0xE0 | ch), 0, 0x50};
            const uint8_t off[3] = {static_cast<uint8_t>(0x80 | ch), 60, 0};
            c.core->MidiIn(on, 3);
            c.core->MidiIn(cc, 3);
            c.core->MidiIn(bend, 3);
            c.core->MidiIn(off, 3);
        }
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_TgChannelMessageBurst);

static void BM_TgLongQvPartChange(benchmark::State& state) {
    Core c;
    std::vector<uint8_t> m = {0xF0, 0x43, 0x10, 0x4C, 0x08, 0x01, 0x00};
    while (m.size() < 7 + 256) m.push_back(static_cast<uint8_t>(m.size() & 0x3F));
    m.push_back(0xF7);
    for (auto _ : state) c.core->MidiIn(m.data(), static_cast<int>(m.size()));
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_TgLongQvPartChange);

static void BM_TgGmSystemOn(benchmark::State& state) {
    Core c;
    const uint8_t gmOn[6] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const uint8_t qvOn[9] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    for (auto _ : state) {
        c.core->MidiIn(gmOn, 6);  // resets group 0: sixteen parts
        c.core->MidiIn(qvOn, 9);
    }
}
BENCHMARK(BM_TgGmSystemOn);

BENCHMARK_MAIN();
