// The render thread's tick: one proceedSeqTimer(1) of a looping sequence whose
// tracks hold a dense phrase (a note every 60 ticks and a controller every 30),
// note-offs included. Main-queue posts from clean-ups are drained between runs.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/SongSeq.h"

namespace {

using namespace nw::sequencer;

struct Quiet : SongTrackNoteOffDelegate {
    void trackSendNoteOffCh(SongTrackNoteOff&, std::uint8_t, std::uint8_t, std::uint32_t) override {}
};

void BM_SequenceTick(benchmark::State& state) {
    nw::dispatch::markMainThread();
    Quiet quiet;
    auto seq = std::make_shared<SongSeq>();
    seq->setNoteOffTrackDelegate(&quiet);
    seq->setLoopRangeWithStartPosition(0, 3840, false);
    seq->setLoop(true);
    SongTrackDelegate silent;
    for (std::int64_t t = 0; t < state.range(0); ++t) {
        auto track = std::make_shared<SongTrack>();
        track->setDelegate(&silent);
        EventList events;
        for (std::uint32_t tick = 0; tick < 3840; tick += 30) {
            if (tick % 60 == 0) events.push_back(makeEvent<SongEventNoteOn>(tick, 60, 100, 50));
            events.push_back(makeEvent<SongEventControlChange>(tick, 1, std::uint8_t(tick % 128)));
        }
        track->SEQInsertEventsOnMainThreadOnly(events, false);
        seq->addTrack(track);
        seq->startTrack(track);
    }
    seq->startSeqWithPreCountMeasure(0);
    seq->proceedSeqTimer(1);
    for (auto _ : state) seq->proceedSeqTimer(1);
    nw::dispatch::drainMainQueue();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_SequenceTick)->Arg(1)->Arg(16)->Arg(128);

}  // namespace

BENCHMARK_MAIN();
