// The framework's MIDI file model: loading and storing a rendered-size track,
// and the thin-out pass over it.
#include <benchmark/benchmark.h>

#include "Arrangio/styleconv/Smf.h"
#include "Arrangio/styleconv/ThinOut.h"

using namespace Arrangio::styleconv;

namespace {

// Eight measures of sixteenth notes with controller moves on four channels.
Bytes renderedSizeFile() {
    CSmf smf;
    smf.getHead() = CHead{};
    // The count is set by hand and has to match the single track pushed below.
    smf.getHead().trackCount = 1;
    smf.getTrkList().push_back(std::make_unique<CTrk>());
    CTrk& t = *smf.getTrk(0);
    for (std::uint64_t step = 0; step < 8 * 16; ++step) {
        for (std::uint8_t ch = 0; ch < 4; ++ch) {
            auto on = new CEvnt;
            on->setStatus(0x90);
            on->setCh(ch);
            // Times are absolute ticks, and the eight events of a step share one, so events are
            // appended in time order.
            on->setTime(step * 120);
            // Pitches stay within 48 to 71: step 5 on channel 2 gives 37 % 24 = 13, so 61.
            on->setPost(std::uint8_t(48 + (step * 7 + ch) % 24), 100);
            t.pushBackEvent(on);
            auto cc = new CEvnt;
            cc->setStatus(0xB0);
            cc->setCh(ch);
            cc->setTime(step * 120);
            // The value cycles from 64 to 71, so successive controller events on a channel always
            // differ.
            cc->setPost(11, std::uint8_t(64 + step % 8));
            t.pushBackEvent(cc);
        }
    }
    auto eot = new CEvnt;
    eot->setStatus(0xFF);
    eot->setMetaType(0x2F);
    // This is tick 15360, one step after the last events at 15240.
    eot->setTime(8 * 16 * 120);
    t.pushBackEvent(eot);
    Bytes out;
    smf.store(out);
    return out;
}

void BM_SmfLoadStore(benchmark::State& state) {
    const Bytes file = renderedSizeFile();
    for (auto _ : state) {
        CSmf smf;
        smf.load(file.data(), file.size());
        Bytes out;
        smf.store(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}
BENCHMARK(BM_SmfLoadStore);

void BM_ThinOut(benchmark::State& state) {
    const Bytes file = renderedSizeFile();
    ThinOutTables tables;
    for (auto _ : state) {
        // The pass gets a mutable track, so each iteration reloads the file with the clock stopped
        // and starts from the same events. Destroying smf at the end of the iteration is still
        // timed.
        state.PauseTiming();
        CSmf smf;
        smf.load(file.data(), file.size());
        state.ResumeTiming();
        tables.thinoutSameEvent(smf.getTrk(0), true, true);
    }
}
BENCHMARK(BM_ThinOut);

}  // namespace

BENCHMARK_MAIN();
