// The analysis engine's per-hop front end: the beat detector's hop (pair
// sums, 512-point spectrum, onset tracker), the semitone spectrum of one
// 16384-sample frame, and the decoding of ten seconds of observations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analysis/beat/BeatTempoHmm.h"
#include "analysis/beat/CBeatDetect.h"
#include "analysis/spectrum/CHpcp.h"

namespace {

std::vector<float> noise(std::size_t n) {
    std::vector<float> x(n);
    unsigned s = 12345;
    for (float& v : x) {
        s = s * 1664525u + 1013904223u;
        v = static_cast<float>(s >> 8) / 16777216.0f - 0.5f;
    }
    return x;
}

// One second of audio (245 hops) through the detector; the rate is in
// seconds of audio per second.
void BM_BeatDetectOneSecond(benchmark::State& state) {
    const auto x = noise(245 * 180);
    for (auto _ : state) {
        state.PauseTiming();
        Bexto::CBeatDetect detector(1024, 180, 3, true, 44100, 100, 200);
        state.ResumeTiming();
        for (std::size_t at = 0; at + 180 <= x.size(); at += 180) detector.addData(x.data() + at, 180);
        benchmark::DoNotOptimize(detector.frameCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BeatDetectOneSecond);

void BM_SemitoneFrame(benchmark::State& state) {
    Hpcp::CHpcp hpcp(12, 6, "C0", 16384, 0, 10, 0, 44100, 48, 3, 0, true);
    const auto x = noise(16384);
    for (auto _ : state) {
        hpcp.process(x.data(), 16384);
        benchmark::DoNotOptimize(hpcp.featureData(Hpcp::CHpcp::kSemitonePower));
    }
}
BENCHMARK(BM_SemitoneFrame);

void BM_DecodeTenSeconds(benchmark::State& state) {
    const auto x = noise(817);
    for (auto _ : state) {
        state.PauseTiming();
        Bexto::BeatTempoHmm model(12, 148, 3, 73, 148, 113.08f, 33.92f);
        for (float v : x) model.addObservation({std::fabs(v) * 6.0f, boost::none});
        state.ResumeTiming();
        model.decode();
        benchmark::DoNotOptimize(model.path().data());
    }
}
BENCHMARK(BM_DecodeTenSeconds);

}  // namespace

BENCHMARK_MAIN();
