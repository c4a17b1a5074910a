// The render thread's post path: posting a small task and the main queue's
// drain running it. Here one thread plays both sides.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/dispatch/Dispatch.h"

namespace {

void BM_RenderPostAndDrain(benchmark::State& state) {
    nw::dispatch::markMainThread();
    const auto batch = static_cast<std::uint32_t>(state.range(0));
    std::uint64_t sum = 0;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < batch; ++i) {
            std::uint64_t* target = &sum;
            benchmark::DoNotOptimize(nw::dispatch::postFromRenderThread([target, i] { *target += i; }));
        }
        benchmark::DoNotOptimize(nw::dispatch::drainMainQueue());
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * batch);
}
BENCHMARK(BM_RenderPostAndDrain)->Arg(1)->Arg(64)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
