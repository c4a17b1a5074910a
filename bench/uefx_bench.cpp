// The effect-type library's messages on a recording host with its log off:
// message 0 and each message 1 of every registered effect id at 44.1 kHz. The
// goal: every message under 2 % of a 256-frame block at 44.1 kHz (116 us).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "uEffect/frame/up_base_effect_type_manager.h"
#include "uEffect/testing/RecordingHost.h"

namespace {

using keff::up::testing::RecordingHost;

void initialise(benchmark::State& state, uint32_t id) {
    auto host = RecordingHost::forEffectId(id);
    host->setLogging(false);
    for (auto _ : state) {
        host->start();
        benchmark::ClobberMemory();
    }
}

void parameter(benchmark::State& state, uint32_t id, int index) {
    auto host = RecordingHost::forEffectId(id);
    host->setLogging(false);
    host->start();
    const uint16_t lo = host->range(1, index), hi = host->range(0, index);
    bool high = false;
    for (auto _ : state) {
        host->set(index, high ? hi : lo);
        host->ticks(1);
        high = !high;
        benchmark::ClobberMemory();
    }
}

// Registered from main: the type map is built by the library's own load-time
// initialiser, which need not have run when this file's initialisers do.
void registerAll() {
    for (uint32_t id = 0; id < keff::up::kTypeMapSize; ++id) {
        if (!keff::up::up_FindEffectType(id)) continue;
        benchmark::RegisterBenchmark(("uefx/" + std::to_string(id) + "/message0").c_str(), initialise, id);
        for (int i = 0; i < 16; ++i)
            benchmark::RegisterBenchmark(("uefx/" + std::to_string(id) + "/message1/" + std::to_string(i)).c_str(),
                                         parameter, id, i);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
