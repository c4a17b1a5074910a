// The sequencer hub's tick drive: one render cycle's worth of due ticks (3;
// 2.79 per 256-frame cycle at 120 bpm) with all 208 pattern phrases loaded
// (a note every 60 ticks, a controller every 30) and eight of them playing,
// their MIDI entering the sequencer's output queue, which is emptied between
// iterations. Goal: under 116 us, 2 % of the 5.805 ms cycle.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "model/ModelManager.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/hub/SequenceManager.h"
#include "support/TestCore.h"

namespace {

namespace seq = nw::sequencer;

struct NullPort : seq::MidiOutputPort {
    void sendMidiMessage(const std::uint8_t*, std::uint16_t) override {}
    void sendMidiForOxaWithMessage(const std::uint8_t*, std::uint16_t, std::int32_t) override {}
};

// Empties the queue; answers how many messages it held.
std::size_t emptyQueue(seq::MultiChannelAUPlayer& engine, int queue) {
    seq::MidiByteRing& ring = engine.outputQueueForTesting(queue);
    std::uint8_t len = 0, bytes[256];
    std::size_t n = 0;
    while (seq::MidiByteRingGet(&ring, &len)) {
        seq::MidiByteRingRead(&ring, bytes, len - 1u, false);
        ++n;
    }
    return n;
}

void BM_HubTickDriveOneCycle(benchmark::State& state) {
    nw::dispatch::markMainThread();
    const auto dir = std::filesystem::temp_directory_path() / ("nw-hub-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        seq::test::TestBundle bundle(dir);
        seq::test::TestCoreFactory cores;
        nw::platform::ManualClock clock(100.0);
        nw::platform::ScopedClock scoped(clock);
        NullPort port;
        seq::MultiChannelAUPlayer::Dependencies e;
        e.driver = std::make_shared<nw::platform::audio::OfflineDriver>();
        e.toneGenerator = cores.factory();
        e.machineName = "x86_64";
        e.outputPort = &port;
        seq::MultiChannelAUPlayer engine(std::move(e));
        seq::SequenceManager::Dependencies h;
        h.engine = &engine;
        h.clock = &clock;
        h.startAudio = false;  // the benchmark drives the ticks itself
        seq::SequenceManager hub(std::move(h));
        auto& mm = nw::model::ModelManager::sharedManager();
        mm.newProject();
        for (int s = 0; s < seq::kSectionCount; ++s) mm.sectionModelAtIndex(s)->setSectionLength(16);
        for (int slot = 0; slot < seq::kPatternPhraseCount; ++slot) {
            hub.createPatternPhraseAtIndex(slot, std::nullopt);
            seq::EventList events;
            for (std::uint32_t t = 0; t < 3840; t += 30) {
                events.push_back(seq::makeEvent<seq::SongEventControlChange>(t, 11, static_cast<std::uint8_t>(t % 128)));
                if (t % 60 == 0)
                    events.push_back(seq::makeEvent<seq::SongEventNoteOn>(t, static_cast<std::uint8_t>(48 + t % 24), 90, 50));
            }
            hub.pattSeq()->setEvents(events, hub.patternPhraseAtIndex(slot)->songTrack());
        }
        hub.enablePatternPhrasePlaybackAtIndexArray({0, 1, 2, 3, 4, 5, 6, 7}, 0, false);
        hub.start();
        seq::MidiTimer& timer = *hub.midiTimer();
        const seq::Timeval now{};
        {
            nw::dispatch::RenderThreadScope render;
            hub.midiTimer(timer, 3, &now, 1);  // past the count-in request
        }
        nw::dispatch::drainMainQueue();
        emptyQueue(engine, seq::kQueueSequencer);
        std::size_t queued = 0;
        for (auto _ : state) {
            {
                nw::dispatch::RenderThreadScope render;
                hub.midiTimer(timer, 3, &now, 0);
            }
            state.PauseTiming();
            queued += emptyQueue(engine, seq::kQueueSequencer);
            nw::dispatch::drainMainQueue();
            state.ResumeTiming();
        }
        // About 8 x (3/60 notes + 3/30 controllers) = 1.2 messages a cycle, note-offs aside.
        state.counters["messages_per_cycle"] =
            static_cast<double>(queued) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
        hub.stop();
        nw::dispatch::drainMainQueue();
        hub.clearAllPhrases();
        nw::dispatch::drainMainQueue();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HubTickDriveOneCycle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
