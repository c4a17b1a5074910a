// The MIDI parser on a dense stream: running-status notes, controllers, clock.
#include <benchmark/benchmark.h>

#include <vector>

#include "midi/MidiParser.h"

namespace {

// Feeds one prepared byte stream to a parser again and again, with a delegate that only counts the
// callbacks it gets. Parser and delegate are set up once and live through all iterations, so the
// count keeps growing and parser state carries over from one pass to the next.
struct Sink : nw::midi::MidiParserDelegate {
    long count = 0;
    bool receiveNoteOnOfChannel(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) override {
        ++count;
        return true;
    }
    bool receiveControlChangeOfChannel(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) override {
        ++count;
        return true;
    }
    bool receiveRealtime(std::uint8_t, std::uint8_t) override {
        ++count;
        return true;
    }
};

void BM_MidiParserStream(benchmark::State& state) {
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < 1000; ++i) {
        // The second note has no status byte and relies on the 0x90 before it: i = 5 gives 90 05
        // 64, 06 00, F8, B0 07 05. Each round adds nine bytes, 9000 in all.
        stream.insert(stream.end(), {0x90, std::uint8_t(i % 128), 0x64, std::uint8_t((i + 1) % 128), 0x00, 0xF8,
                                     0xB0, 0x07, std::uint8_t(i % 128)});
    }
    nw::midi::MidiParser parser;
    Sink sink;
    parser.setMidiReceiver(&sink);
    for (auto _ : state) {
        parser.setMidiData(stream.data(), static_cast<std::uint32_t>(stream.size()), 0);
        benchmark::DoNotOptimize(sink.count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(BM_MidiParserStream);

}  // namespace

BENCHMARK_MAIN();
