// Hosted instruments: one 256-frame mixer cycle with 16 instances of the
// test instrument on inputs 1 to 16, each hearing two MIDI messages from its
// ring and the host's time:Position, its float output converted and mixed.
// Goal: the host's own share (rings, atom sequences, time:Position,
// conversion, mixing) under 0.29 ms, 5 % of the 5.805 ms cycle; the test
// instrument's own sine is included in the figure, so it bounds that share.
#include <benchmark/benchmark.h>
#include <lilv/lilv.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/MusicDeviceNodes.h"
#include "sequencer/audio/Lv2Instrument.h"

namespace {

using nw::sequencer::Lv2Instrument;

void BM_HostedCycle16Slots(benchmark::State& state) {
    setenv("LV2_PATH", NW_TEST_LV2_PATH, 1);
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, "http://noteweave.test/lv2/sine");
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    if (plugin == nullptr) {
        state.SkipWithError("the test instrument is not in the bench's LV2 folder");
        lilv_node_free(uri);
        lilv_world_free(world);
        return;
    }
    nw::sequencer::UridMap urids;
    nw::sequencer::HostTimeBlocks blocks;
    blocks.isHostPlaying = [] { return true; };
    blocks.currentHostTempo = [] { return 120.0; };
    blocks.currentHostBeat = [] { return 2.0; };
    blocks.currentHostTimeSignature = [](float* n, std::uint32_t* d) {
        *n = 4;
        *d = 4;
    };
    nw::platform::audio::Mixer mixer;
    mixer.setInputCount(17);
    std::vector<std::shared_ptr<Lv2Instrument>> units;
    std::vector<nw::platform::audio::MusicDeviceNodes::NodeID> ids;
    for (std::uint32_t bus = 1; bus <= 16; ++bus) {
        std::shared_ptr<Lv2Instrument> u = Lv2Instrument::create(world, plugin, 44100, 256, urids, &blocks, nullptr);
        u->activate();
        const auto node = mixer.nodes().add(&Lv2Instrument::render, u.get(), u);
        mixer.nodes().connect(node, bus);
        units.push_back(u);
        ids.push_back(node);
    }
    mixer.nodes().update();
    std::vector<nw::platform::audio::Sample824> left(256), right(256);
    nw::platform::audio::AudioBufferList io;
    io.buffers[0] = left.data();
    io.buffers[1] = right.data();
    nw::platform::audio::AudioTimeStamp time;
    std::uint8_t key = 0;
    for (auto _ : state) {
        for (auto& u : units) {
            u->send(0x90, static_cast<std::uint8_t>(60 + key % 12), 100);
            u->send(0x80, static_cast<std::uint8_t>(60 + (key + 11) % 12), 0);
        }
        ++key;
        mixer.render(time, 256, io);
        benchmark::DoNotOptimize(left.data());
    }
    // Instances are freed while their world still exists.
    for (auto id : ids) mixer.nodes().remove(id);
    mixer.nodes().updateAndWait();
    units.clear();
    lilv_node_free(uri);
    lilv_world_free(world);
}
BENCHMARK(BM_HostedCycle16Slots)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
