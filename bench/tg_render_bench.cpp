// The voice renderer: one 64-frame block with all 64 channels sounding (16-bit
// loops at spread pitches through the open low-pass), inside the denormal
// scope the core opens. Goal: at most a fifth of a block's real-time length,
// 0.29 ms at 44 100 Hz.
#include "sources_softsynth/klib/Klib.h"
#include "sources_softsynth/renderer/SvtgModel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace ksyn::spcm::svtg;
using ksyn::spcm::svtg::SQV048::CSvtgModel;

void BM_RenderBlock64Voices(benchmark::State& state) {
    float mix[8 * kBlock] = {};
    std::unique_ptr<CSvtgModel> m(CSvtgModel::Create(mix));
    std::vector<int16_t> wave(2050);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<int16_t>(20000 * std::sin(2 * M_PI * double(i) / 2048.0));
    for (int c = 0; c < CSvtgModel::kChannels; ++c) {
        VtgChnl* rec = m->GetRecord(c % CSvtgModel::kRecords);
        rec->wave.format = 3;
        rec->wave.data = wave.data();
        rec->wave.loopLen = 2048;
        rec->pitch = static_cast<int16_t>(c * 53 - 1600);
        rec->filter.cutoff = static_cast<int16_t>(12000 + c * 50);
        rec->filter.resonance = 13;
        rec->aegAttackRate = 100;
        rec->aegDecay1Rate = rec->aegDecay2Rate = 20;
        rec->aegDecay1Level = 20;
        rec->aegDecay2Level = 40;
        rec->lfo.speed = 500;
        rec->lfo.voicePitch = 20;
        m->channel(c).KeyOn(rec);
        m->channelState(c) = kChRunning;
    }
    for (auto _ : state) {
        KlibFtzDaz guard;
        KlibFill(mix, 8 * kBlock, 0.0f);
        m->Render();
        benchmark::DoNotOptimize(mix[0]);
    }
    state.counters["running"] = m->CountRunning();
}
BENCHMARK(BM_RenderBlock64Voices);

}  // namespace
BENCHMARK_MAIN();
