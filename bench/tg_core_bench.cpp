// The tone generator's render loop: one 10 ms-sized Process call (441 frames)
// through the block loop, leftover buffer, control tick, master ramp and clip.
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

static void BM_TgCoreProcess441(benchmark::State& state) {
    std::vector<uint8_t> image = nwtest::SyntheticImage();
    TgWaveConfig config;
    PrepareWaveTable(image.data(), image.size(), &config);
    std::unique_ptr<CKsynIF> core(CreateTgCore(&config));
    std::vector<float> l(441), r(441);
    float* out[2] = {l.data(), r.data()};
    for (auto _ : state) {
        core->Process(out, 441);
        benchmark::DoNotOptimize(l.data());
    }
}
BENCHMARK(BM_TgCoreProcess441);

static void BM_PrepareSyntheticWaveTable(benchmark::State& state) {
    const std::vector<uint8_t> sealed = nwtest::SyntheticImage();
    for (auto _ : state) {
        std::vector<uint8_t> image = sealed;
        TgWaveConfig config;
        benchmark::DoNotOptimize(PrepareWaveTable(image.data(), image.size(), &config));
    }
}
BENCHMARK(BM_PrepareSyntheticWaveTable);

BENCHMARK_MAIN();
