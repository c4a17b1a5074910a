// The three effect blocks chained as the tone generator runs them (variation,
// then chorus, then reverb, each in place), at 44 100 Hz with noise in, in
// 256-frame groups of four 64-frame calls; one run per variation type with
// the default reverb (1/0) and chorus (65/0). Goal: the worst type at most
// 0.58 ms per 256 frames (a tenth of their 5.8 ms). A second figure runs the
// chain over the silence after a loud burst, once the blocks have stopped,
// against a running chain: a stopped chain costs only its peak tests, so it
// should stay far below the running figure (goal: at most 2× a running block).
// The same two figures for the whole effect host on its eight-lane mix buffer
// (noise in lanes 0-7, the ramps and the output scale included).
#include "sources_softsynth/EffectHost.h"
#include "sources_softsynth/effects/EffectIF.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using keff::CKeffIF;
using keff::KeffBufferPair;

// 2^16 samples of uniform noise in ±0.5.
std::vector<float> Noise(unsigned seed) {
    std::vector<float> noise(1 << 16);
    std::mt19937 rng {seed};
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    for (float& x : noise) x = u(rng);
    return noise;
}

// The variation types each running figure is taken for (LSB 0).
const std::vector<int64_t> kVariationMsbs {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 20, 65,
                                          66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78};

// The three blocks, each on its own 64-frame pair.
struct Chain {
    std::unique_ptr<CKeffIF> var {keff::CreateVariationBlock()}, cho {keff::CreateChorusBlock()},
        rev {keff::CreateReverbBlock()};
    std::vector<float> vl, vr, cl, cr, rl, rr;
    std::vector<float> noise = Noise(3);

    Chain(int msb, int lsb) : vl(64), vr(64), cl(64), cr(64), rl(64), rr(64) {
        var->SetParameter(1, 0, static_cast<int16_t>(msb));
        var->SetParameter(2, 0, static_cast<int16_t>(lsb));
        cho->SetParameter(1, 0, 65);
        cho->SetParameter(2, 0, 0);
        rev->SetParameter(1, 0, 1);
        rev->SetParameter(2, 0, 0);
        for (int i = 0; i < 200; ++i) Call(i * 64, 1.0f);  // past the fades
    }
    void Call(size_t pos, float level) {
        const size_t o = pos % (noise.size() - 384);
        for (int i = 0; i < 64; ++i) {
            vl[i] = level * noise[o + i];
            vr[i] = level * noise[o + 64 + i];
            cl[i] = level * noise[o + 128 + i];
            cr[i] = level * noise[o + 192 + i];
            rl[i] = level * noise[o + 256 + i];
            rr[i] = level * noise[o + 320 + i];
        }
        KeffBufferPair v {vl.data(), vr.data()}, c {cl.data(), cr.data()}, r {rl.data(), rr.data()};
        var->Process(v, v, 64);
        cho->Process(c, c, 64);
        rev->Process(r, r, 64);
        benchmark::DoNotOptimize(rl.data());
    }
};

// The effect host with the variation type as a system effect, noise in all
// eight lanes.
struct HostRun {
    float mix[8 * 64] = {};
    std::unique_ptr<ksyn::spcm::CSuefIF> host {ksyn::spcm::CreateEffectHost(mix)};
    std::vector<float> noise = Noise(5);

    HostRun(int msb, int lsb) {
        host->SetEffectParam(21, 0, 1);
        host->SetEffectParam(8, 0, msb);
        host->SetEffectParam(9, 0, lsb);
        for (int i = 0; i < 200; ++i) Call(i * 64, 1.0f);
    }
    void Call(size_t pos, float level) {
        const size_t o = pos % (noise.size() - 512);
        for (int i = 0; i < 512; ++i) mix[i] = level * noise[o + i];
        host->Process();
        benchmark::DoNotOptimize(mix);
    }
};

// Either run (Chain or HostRun) over noise, one variation type a run.
template <class Run>
void Running256(benchmark::State& state) {
    Run run(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    size_t pos = 0;
    for (auto _ : state) {
        for (int k = 0; k < 4; ++k) run.Call(pos += 64, 1.0f);
    }
    state.SetLabel("variation " + std::to_string(state.range(0)) + "/" + std::to_string(state.range(1)));
}

// After a 1 s burst and 3 s of silence the blocks have stopped (the chorus
// after 0x8000 frames; the reverb and variation need 0x20000, about 3 s).
template <class Run>
void SilentAfterBurst(benchmark::State& state) {
    Run run(7, 0);
    size_t pos = 0;
    for (int i = 0; i < 44100 / 64; ++i) run.Call(pos += 64, 1.0f);
    for (int i = 0; i < 3 * 44100 / 64 + 64; ++i) run.Call(pos += 64, 0.0f);
    for (auto _ : state) {
        for (int k = 0; k < 4; ++k) run.Call(pos += 64, 0.0f);
    }
}

void BM_EffectChain256(benchmark::State& state) { Running256<Chain>(state); }
void BM_EffectChainSilentAfterBurst(benchmark::State& state) { SilentAfterBurst<Chain>(state); }
void BM_EffectHost256(benchmark::State& state) { Running256<HostRun>(state); }
void BM_EffectHostSilentAfterBurst(benchmark::State& state) { SilentAfterBurst<HostRun>(state); }

BENCHMARK(BM_EffectChain256)->ArgsProduct({kVariationMsbs, {0}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectChainSilentAfterBurst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectHost256)->ArgsProduct({kVariationMsbs, {0}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectHostSilentAfterBurst)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
